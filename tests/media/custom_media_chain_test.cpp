// The derivation chain of custom media (chains, self-loops, cycles) and the best profile
// found along it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "media/ACustomMediaType.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;
using mediatest::Dict;
using mediatest::MediaBody;
using mediatest::Profile;
using mediatest::Text;

// A media with the given profiles (each "id|url|gloss", gloss "-" for none).
ACustomMediaType Media(std::string const& id, std::string const& parent, int defaultProfileID = 1,
                       std::vector<std::string> const& profiles = {}) {
    std::string extra;
    // With no profiles the key is left out altogether, so the media has no list rather than an
    // empty one.
    if (!profiles.empty()) {
        extra = "<key>ICCProfiles</key><array>";
        for (std::string const& p : profiles) {
            const auto bar1 = p.find('|'), bar2 = p.rfind('|');
            extra += Profile(std::stoi(p.substr(0, bar1)), p.substr(bar1 + 1, bar2 - bar1 - 1),
                             p.substr(bar2 + 1));
        }
        extra += "</array>";
    }
    return ACustomMediaType(Dict(MediaBody(id, parent, defaultProfileID, extra)));
}

std::vector<std::string> Factories(std::vector<ACustomMediaType> const& list) {
    std::vector<std::string> ids;
    for (ACustomMediaType const& media : list)
        ids.push_back(Text(media.GetFactoryOriginalMediaID()));
    return ids;
}

// Resolves in place and in list order. Resolved media refer to elements of this list, so it must
// be complete before the call and must not be resized afterwards.
void ResolveAll(std::vector<ACustomMediaType>& list) {
    for (ACustomMediaType& media : list) media.InitializeFactoryOriginal(list);
}

TEST(CustomMediaChain, ChainsEndAtTheFactoryMedia) {
    // Each expected id is the ParentID of the last media reached: one whose parent is not in the
    // list, or one whose parent was already visited. For x to a, a to b, b to a, the walk from x
    // ends at b, whose parent is "a", so all three get "a". Of two media called "d", x takes the
    // first and gets "ONE", while the second keeps its own "TWO".
    struct ACase {
        const char* why;
        std::vector<std::pair<std::string, std::string>> media;  // id, parent
        std::vector<std::string> factories;
    } const cases[] = {
        {"one level", {{"x", "GLOSSY"}}, {"GLOSSY"}},
        {"two levels", {{"x", "y"}, {"y", "MATTE"}}, {"MATTE", "MATTE"}},
        {"three levels, parents last",
         {{"x", "y"}, {"y", "w"}, {"w", "PLAIN"}},
         {"PLAIN", "PLAIN", "PLAIN"}},
        {"three levels, parents first",
         {{"w", "PLAIN"}, {"y", "w"}, {"x", "y"}},
         {"PLAIN", "PLAIN", "PLAIN"}},
        {"a self-loop", {{"a", "a"}}, {"a"}},
        {"two naming each other", {{"a", "b"}, {"b", "a"}}, {"a", "a"}},
        {"a longer cycle", {{"a", "b"}, {"b", "c"}, {"c", "a"}}, {"a", "a", "a"}},
        {"a chain into a cycle", {{"x", "a"}, {"a", "b"}, {"b", "a"}}, {"a", "a", "a"}},
        {"the first of two namesakes",
         {{"x", "d"}, {"d", "ONE"}, {"d", "TWO"}},
         {"ONE", "ONE", "TWO"}},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.why);
        std::vector<ACustomMediaType> list;
        for (auto const& m : c.media) list.push_back(Media(m.first, m.second));
        ResolveAll(list);
        // Compares length and order too, so each id is checked against the media at the same
        // position.
        EXPECT_EQ(c.factories, Factories(list));
    }
}

TEST(CustomMediaChain, FindCustomOriginalAndResolvingOnce) {
    std::vector<ACustomMediaType> list{Media("x", "d"), Media("d", "ONE"), Media("d", "TWO")};
    // Compares addresses: the result is the element of the list itself, and the first "d" rather
    // than the second.
    EXPECT_EQ(&list[1], list[0].FindCustomOriginal(list));
    // "ONE" is the id of no media in the list, which gives null and marks the end of the custom
    // part of the chain.
    EXPECT_EQ(nullptr, list[1].FindCustomOriginal(list));
    // Resolving x also resolves the first "d", which lies on its way. The second "d" is not on it
    // and stays unresolved.
    list[0].InitializeFactoryOriginal(list);
    EXPECT_EQ("ONE", Text(list[0].GetFactoryOriginalMediaID()));
    EXPECT_EQ("ONE", Text(list[1].GetFactoryOriginalMediaID()));
    EXPECT_TRUE(list[2].GetFactoryOriginalMediaID().IsEmpty());

    // A resolved media stays as it is, even against another list.
    std::vector<ACustomMediaType> other{Media("d", "OTHER")};
    // A second resolution that looked at this list would find "d" and end at "OTHER".
    list[0].InitializeFactoryOriginal(other);
    EXPECT_EQ("ONE", Text(list[0].GetFactoryOriginalMediaID()));
}

// The level is the expected return value: 2 for a profile that serves the requested gloss, 1 for
// falling back on the default id, 0 for neither. The list is not const because the check resolves
// it.
struct AProfileCase {
    const char* why;
    std::vector<ACustomMediaType> list;  // the first is asked
    const char* gloss;
    int level;
    int id;
    const char* url;
};

void CheckBestProfile(AProfileCase& c) {
    SCOPED_TRACE(c.why);
    ResolveAll(c.list);
    // Both outputs start with values that no profile has. An expected -7 therefore means the id
    // was left alone, while an expected "" means the URL was cleared even when nothing was found.
    int id = -7;
    AQWString url("stale");
    EXPECT_EQ(c.level, c.list[0].FindBestProfile(AQWString(c.gloss), id, url));
    EXPECT_EQ(c.id, id);
    EXPECT_EQ(c.url, Text(url));
}

TEST(CustomMediaBestProfile, LevelsAlongAChain) {
    AProfileCase cases[] = {
        {"a gloss match",
         {Media("c", "F", 1, {"1|file:///1|-", "2|file:///2|FULLPAGE"})},
         "INKEDAREA",
         2,
         2,
         "file:///2"},
        {"the first match wins",
         {Media("c", "F", 1, {"3|file:///3|SATIN", "4|file:///4|SATIN"})},
         "SATIN",
         2,
         3,
         "file:///3"},
        {"the default id, carried by a profile",
         {Media("c", "F", 5, {"5|file:///5|SATIN"})},
         "FULLPAGE",
         1,
         5,
         "file:///5"},
        {"a default id that no profile carries",
         {Media("c", "F", 9, {"5|file:///5|SATIN"})},
         "FULLPAGE",
         1,
         9,
         ""},
        {"no profiles, no original", {Media("c", "F")}, "FULLPAGE", 0, -7, ""},
        {"the UNDEFINED parent stops at level 0",
         {Media("c", "UNDEFINED", 9, {"5|file:///5|SATIN"}),
          Media("UNDEFINED", "F", 1, {"6|file:///6|FULLPAGE"})},
         "FULLPAGE",
         0,
         9,
         ""},
        {"the UNDEFINED parent with a match",
         {Media("c", "UNDEFINED", 9, {"5|file:///5|FULLPAGE"})},
         "FULLPAGE",
         2,
         5,
         "file:///5"},
        {"an original answering higher replaces id and URL",
         {Media("c", "p", 9, {"5|file:///5|SATIN"}), Media("p", "F", 1, {"6|file:///6|FULLPAGE"})},
         "FULLPAGE",
         2,
         6,
         "file:///6"},
        {"an original answering an equal level does not",
         {Media("c", "p", 9, {"5|file:///5|SATIN"}), Media("p", "F", 6, {"6|file:///6|MATTE"})},
         "FULLPAGE",
         1,
         9,
         ""},
        {"an original answering 1 replaces 0",
         {Media("c", "p"), Media("p", "F", 6, {"6|file:///6|MATTE"})},
         "FULLPAGE",
         1,
         6,
         "file:///6"},
        {"a match two levels up",
         {Media("c", "p"), Media("p", "g", 6, {"6|file:///6|MATTE"}),
          Media("g", "F", 1, {"7|file:///7|FULLPAGE"})},
         "FULLPAGE",
         2,
         7,
         "file:///7"},
        {"an UNDEFINED parent halfway stops the climb",
         {Media("c", "p"), Media("p", "UNDEFINED", 6, {"6|file:///6|MATTE"}),
          Media("UNDEFINED", "F", 1, {"7|file:///7|FULLPAGE"})},
         "FULLPAGE",
         0,
         -7,
         ""},
        {"a self-loop", {Media("c", "c", 3, {"3|file:///3|MATTE"})}, "FULLPAGE", 1, 3, "file:///3"},
        {"a cycle",
         {Media("a", "b", 3, {"3|file:///3|MATTE"}), Media("b", "a", 1, {"4|file:///4|FULLPAGE"})},
         "FULLPAGE",
         2,
         4,
         "file:///4"},
    };
    // Taken by reference, so the media are resolved in the vector they are then asked from.
    for (AProfileCase& c : cases) CheckBestProfile(c);
}

TEST(CustomMediaBestProfile, NoMediaIsAskedTwiceOnACycleOfPointers) {
    // Resolving a, then reading b afresh and resolving it, leaves a and b pointing at each
    // other.
    std::vector<ACustomMediaType> list{Media("a", "b", 3, {"3|file:///3|MATTE"}), Media("b", "a")};
    list[0].InitializeFactoryOriginal(list);
    // Assigning to the element keeps its address, so a still refers to it, and makes b unresolved
    // again, so that the next call can link it to a.
    list[1] = Dict(
        MediaBody("b", "a", 4,
                  "<key>ICCProfiles</key><array>" + Profile(4, "file:///4", "SATIN") + "</array>"));
    list[1].InitializeFactoryOriginal(list);
    // Neither MATTE nor SATIN serves FULLPAGE, so the search has to go round the whole cycle and
    // still return. Both answer level 1, and the media asked first keeps its own default: 3 for a,
    // 4 for b.
    for (int asked : {0, 1}) {
        SCOPED_TRACE(asked);
        int id = 0;
        AQWString url;
        EXPECT_EQ(1, list[asked].FindBestProfile(AQWString("FULLPAGE"), id, url));
        EXPECT_EQ(asked == 0 ? 3 : 4, id);
    }
    int id = 0;
    AQWString url;
    // Only b has a SATIN profile, so its level 2 beats the level 1 of a and brings id 4 with it.
    EXPECT_EQ(2, list[0].FindBestProfile(AQWString("SATIN"), id, url));
    EXPECT_EQ(4, id);
}

TEST(CustomMediaPlaceholder, ProfileValues) {
    const ACustomMediaType with = Media("c", "F", 1, {"1|file:///1|-"});
    const ACustomMediaType without = Media("c", "F");
    // The comparison is exact: "true" needs at least one profile, "false" needs none, and other
    // spellings fit neither media.
    struct ACase {
        const char* value;
        bool withProfiles, withoutProfiles;
    } const cases[] = {
        {"true", true, false},  {"false", false, true}, {"yes", false, false},
        {"True", false, false}, {"", false, false},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.withProfiles, with.IsValueValidForProfile(AQWString(c.value)));
        EXPECT_EQ(c.withoutProfiles, without.IsValueValidForProfile(AQWString(c.value)));
    }
}

}  // namespace
