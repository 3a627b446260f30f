// Custom-media records read from dictionaries: required and optional keys, values of another
// type, list entries left out, assignment and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "foundation/AQWExceptions.h"
#include "media/ACustomMediaType.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;
using mediatest::Dict;
using mediatest::Key;
using mediatest::MediaBody;
using mediatest::Profile;
using mediatest::Text;

using AProfileInfo = ACustomMediaType::AProfileInfo;
using ACalibrationInfo = ACustomMediaType::ACalibrationInfo;

// The three ways in which reading a record can end: a missing required key gives kNotFound, a
// value of the wrong type gives kBadParameter.
enum class AOutcome { kBuilt, kNotFound, kBadParameter };

// Runs the callable and turns the two expected exceptions into a value, so that a table can hold
// the outcome. Other exceptions are not caught and fail the test.
template <class Make>
AOutcome Outcome(Make make) {
    try {
        make();
        return AOutcome::kBuilt;
    } catch (AQWNotFoundException const&) {
        return AOutcome::kNotFound;
    } catch (AQWBadParameterException const&) {
        return AOutcome::kBadParameter;
    }
}

// Pieces of a dictionary body. The cases join them, leaving one out or replacing one, so that each
// differs from a good entry in a single key.
const std::string kName = Key("ICCName", "Glossy Pro");
const std::string kID = "<key>ProfileIdNumber</key><integer>7</integer>";
const std::string kURL = Key("URL", "file:///p/glossy.icc");

TEST(ProfileInfo, RequiredAndOptionalKeys) {
    // The gloss enhancer is the only optional key: missing or of another type, it reads as empty
    // and the entry is still built. The other three keys throw. Cases that are not built carry a
    // null gloss, which the loop must not reach.
    struct ACase {
        const char* why;
        std::string body;
        AOutcome outcome;
        const char* gloss;  // the gloss enhancer written back
    } const cases[] = {
        {"all four", kName + kID + kURL + Key("GlossEnhancer", "FULLPAGE"), AOutcome::kBuilt,
         "FULLPAGE"},
        {"no gloss enhancer", kName + kID + kURL, AOutcome::kBuilt, ""},
        {"gloss enhancer of another type", kName + kID + kURL + "<key>GlossEnhancer</key><true/>",
         AOutcome::kBuilt, ""},
        {"no name", kID + kURL, AOutcome::kNotFound, nullptr},
        {"no id", kName + kURL, AOutcome::kNotFound, nullptr},
        {"no URL", kName + kID, AOutcome::kNotFound, nullptr},
        {"a number as name", "<key>ICCName</key><integer>3</integer>" + kID + kURL,
         AOutcome::kBadParameter, nullptr},
        {"a string as id", kName + Key("ProfileIdNumber", "7") + kURL, AOutcome::kBadParameter,
         nullptr},
        {"an array as URL", kName + kID + "<key>URL</key><array/>", AOutcome::kBadParameter,
         nullptr},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.why);
        const ADictionary entry = Dict(c.body);
        // The braces matter: AProfileInfo(entry); would declare a new variable called entry
        // instead of building a record from this one. The assertion stops the test on a wrong
        // outcome, before the record is built again outside Outcome.
        ASSERT_EQ(c.outcome, Outcome([&] { AProfileInfo{entry}; }));
        if (c.outcome != AOutcome::kBuilt) continue;
        const AProfileInfo profile(entry);
        EXPECT_EQ("Glossy Pro", Text(profile.GetProfileName()));
        EXPECT_EQ(7, profile.GetProfileID());
        EXPECT_EQ("file:///p/glossy.icc", Text(profile.GetProfileURL()));

        const ADictionary written = profile.GetDictionary();
        // Left empty by GetData if the key was not written, so an absent enhancer and an empty one
        // both pass as "".
        AQWString gloss;
        written.GetData(AQWString("GlossEnhancer"), &gloss);
        EXPECT_EQ(c.gloss, Text(gloss));
        // Starts at a value other than 7, so the check fails if the id was not written.
        int id = 0;
        written.GetData(AQWString("ProfileIdNumber"), &id);
        EXPECT_EQ(7, id);
        // The written dictionary must itself be readable as an entry, with all the required keys
        // in place.
        const AProfileInfo back(written);
        EXPECT_EQ("Glossy Pro", Text(back.GetProfileName()));
        EXPECT_EQ("file:///p/glossy.icc", Text(back.GetProfileURL()));
        // The gloss is compared through its effect: both records must give the same answer to a
        // FULLPAGE request.
        EXPECT_EQ(profile.ContainsGlossyEnhancement(AQWString("FULLPAGE")),
                  back.ContainsGlossyEnhancement(AQWString("FULLPAGE")));
    }
}

TEST(ProfileInfo, AssignmentKeepsItsTargetOnFailure) {
    AProfileInfo profile(Dict(kName + kID + kURL + Key("GlossEnhancer", "FULLPAGE")));
    // Neither failing dictionary has a gloss enhancer. An assignment that changed fields before
    // finding the bad URL would lose FULLPAGE, which the check below would show. The new record
    // has to be read completely before the old one is touched.
    EXPECT_THROW(profile = Dict(kName + kID), AQWNotFoundException);
    EXPECT_THROW(profile = Dict(kName + kID + "<key>URL</key><integer>1</integer>"),
                 AQWBadParameterException);
    EXPECT_EQ(7, profile.GetProfileID());
    EXPECT_EQ("file:///p/glossy.icc", Text(profile.GetProfileURL()));
    EXPECT_TRUE(profile.ContainsGlossyEnhancement(AQWString("FULLPAGE")));

    // A successful assignment replaces the whole record. The new entry names no gloss enhancer, so
    // the old FULLPAGE must go and not linger.
    profile = Dict(Key("ICCName", "Matte") + "<key>ProfileIdNumber</key><integer>9</integer>" +
                   Key("URL", "file:///p/matte.icc"));
    EXPECT_EQ(9, profile.GetProfileID());
    EXPECT_EQ("Matte", Text(profile.GetProfileName()));
    EXPECT_FALSE(profile.ContainsGlossyEnhancement(AQWString("FULLPAGE")));
}

TEST(ProfileInfo, GlossEnhancementTest) {
    // UNDEFINED is served by every entry listed, even one that names no enhancer. INKEDAREA is
    // served by FULLPAGE, but not by INKEDAREA itself. The remaining requests need an equal name
    // with the same case, so "Satin" does not get SATIN, and an entry without an enhancer serves
    // only the empty request.
    struct ACase {
        const char* made;  // "-": the entry names none
        const char* requested;
        bool served;
    } const cases[] = {
        {"-", "UNDEFINED", true},          {"FULLPAGE", "UNDEFINED", true},
        {"INKEDAREA", "UNDEFINED", true},  {"FULLPAGE", "INKEDAREA", true},
        {"INKEDAREA", "INKEDAREA", false}, {"-", "INKEDAREA", false},
        {"FULLPAGE", "FULLPAGE", true},    {"FULLPAGE", "fullpage", false},
        {"INKEDAREA", "FULLPAGE", false},  {"SATIN", "SATIN", true},
        {"SATIN", "Satin", false},         {"-", "", true},
        {"-", "FULLPAGE", false},          {"FULLPAGE", "", false},
        {"UNDEFINED", "undefined", false},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(std::string(c.made) + " asked for " + c.requested);
        const std::string entry = Profile(1, "file:///p.icc", c.made);
        // Profile returns a whole list entry, but Dict takes only the body. The cut drops the 6
        // characters of "<dict>" in front and the 7 of "</dict>" at the end, 13 in all, so it
        // depends on nothing standing outside these tags.
        const AProfileInfo profile(Dict(entry.substr(6, entry.size() - 13)));
        EXPECT_EQ(c.served, profile.ContainsGlossyEnhancement(AQWString(c.requested)));
    }
}

TEST(CalibrationInfo, ObsoleteFlag) {
    // Only a real boolean will do: the string "true" and the integer 1 are not converted, and a
    // missing flag is not taken as false.
    struct ACase {
        std::string body;
        AOutcome outcome;
        bool obsolete;
    } const cases[] = {
        {"<key>Obsolete</key><true/>", AOutcome::kBuilt, true},
        {"<key>Obsolete</key><false/>", AOutcome::kBuilt, false},
        {"", AOutcome::kNotFound, false},
        {Key("Obsolete", "true"), AOutcome::kBadParameter, false},
        {"<key>Obsolete</key><integer>1</integer>", AOutcome::kBadParameter, false},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.body);
        const ADictionary entry = Dict(c.body);
        // Braces again, since parentheses would declare a variable named entry. The assertion
        // keeps a wrong outcome from reaching the second construction below.
        ASSERT_EQ(c.outcome, Outcome([&] { ACalibrationInfo{entry}; }));
        if (c.outcome != AOutcome::kBuilt) continue;
        const ACalibrationInfo calibration(entry);
        EXPECT_EQ(c.obsolete, calibration.IsObsoleted());
        // Starts as the opposite of the expected flag, so a key that was not written makes the
        // comparison fail.
        bool written = !c.obsolete;
        calibration.GetDictionary().GetData(AQWString("Obsolete"), &written);
        EXPECT_EQ(c.obsolete, written);
    }
    ACalibrationInfo kept(true);
    // As with profiles, a failed assignment leaves the old flag, which the next line sees as still
    // true.
    EXPECT_THROW(kept = Dict(""), AQWNotFoundException);
    EXPECT_TRUE(kept.IsObsoleted());
    kept = Dict("<key>Obsolete</key><false/>");
    EXPECT_FALSE(kept.IsObsoleted());
}

TEST(CustomMediaRecord, RequiredKeysAloneGiveTheDefaults) {
    // The unknown key "Other" must not disturb the reading.
    const ACustomMediaType media(Dict(MediaBody("m1", "GLOSSY", 4) + Key("Other", "ignored")));
    EXPECT_EQ("Media m1", Text(media.GetPaperName()));
    EXPECT_EQ("m1", Text(media.GetMediaID()));
    EXPECT_EQ("GLOSSY", Text(media.GetOriginalMediaID()));
    EXPECT_EQ("cat-m1", Text(media.GetCategoryID()));
    EXPECT_EQ("normal", Text(media.GetQualityDefault()));
    EXPECT_EQ("off", Text(media.GetMaxDetailDefault()));
    // Comes from the reader, as the dictionary has no such key. The default-constructed media
    // below has an empty value instead, so UNDEFINED is a default of reading and not of the type.
    EXPECT_EQ("UNDEFINED", Text(media.GetGlossEnhancementDefault()));
    EXPECT_TRUE(media.GetProfileList().empty());
    EXPECT_TRUE(media.GetCalibrationList().empty());
    // Reading does not resolve: the factory id stays empty until InitializeFactoryOriginal is
    // called.
    EXPECT_TRUE(media.GetFactoryOriginalMediaID().IsEmpty());

    const ACustomMediaType empty;
    EXPECT_TRUE(empty.GetGlossEnhancementDefault().IsEmpty());
    EXPECT_TRUE(empty.GetPaperName().IsEmpty());
}

TEST(CustomMediaRecord, MissingOrMistypedKeys) {
    // Leaving out one of these must throw, unlike the gloss enhancer and the two lists, which are
    // optional.
    const char* const required[] = {"Name",
                                    "ID",
                                    "ParentID",
                                    "CategoryID",
                                    "DefaultQuality",
                                    "DefaultMaxDetail",
                                    "ProfileIDByDefault"};
    for (const char* key : required) {
        SCOPED_TRACE(key);
        // The media without the key, and with it holding a value of another type (an array is
        // of another type for every key).
        std::string without, mistyped;
        // Builds two bodies for the key under test: "without" holds the other six keys, "mistyped"
        // holds all seven with an array under this one.
        for (const char* other : required) {
            if (std::string(other) == key) {
                mistyped += std::string("<key>") + key + "</key><array/>";
                continue;
            }
            // Needs an integer even when another key is under test: the string "x" would itself be
            // a bad parameter and hide the result being looked for. Turning one side into
            // std::string makes this a comparison of text and not of pointers.
            std::string entry = other == std::string("ProfileIDByDefault")
                                    ? "<key>ProfileIDByDefault</key><integer>1</integer>"
                                    : Key(other, "x");
            without += entry;
            mistyped += entry;
        }
        EXPECT_EQ(AOutcome::kNotFound, Outcome([&] { ACustomMediaType{Dict(without)}; }));
        EXPECT_EQ(AOutcome::kBadParameter, Outcome([&] { ACustomMediaType{Dict(mistyped)}; }));
    }
    // Everything but "ProfileIDByDefault", with lists that read well.
    std::string body = MediaBody("m", "P");
    // Cuts at the key and drops everything after it, so this counts on MediaBody writing the other
    // required keys earlier.
    body = body.substr(0, body.find("<key>ProfileIDByDefault"));
    // A profile list that reads well does not make up for the missing default id.
    EXPECT_EQ(AOutcome::kNotFound, Outcome([&] {
                  ACustomMediaType{Dict(body + "<key>ICCProfiles</key><array>" +
                                        Profile(1, "file:///a.icc", "-") + "</array>")};
              }));
}

TEST(CustomMediaRecord, OptionalKeysOfAnotherTypeTakeTheirDefaults) {
    // All three optional keys are present but of the wrong type: an integer for a name, a string
    // and a dictionary for lists. Required keys would throw here; these read as if they were
    // absent.
    const ACustomMediaType media(
        Dict(MediaBody("m", "P") + "<key>DefaultGlossEnhancer</key><integer>2</integer>" +
             Key("ICCProfiles", "not a list") + "<key>CalibrationInfo</key><dict/>"));
    EXPECT_EQ("UNDEFINED", Text(media.GetGlossEnhancementDefault()));
    EXPECT_TRUE(media.GetProfileList().empty());
    EXPECT_TRUE(media.GetCalibrationList().empty());

    // The name is kept as it stands, without being checked against a set of known enhancers.
    const ACustomMediaType named(Dict(MediaBody("m", "P") + Key("DefaultGlossEnhancer", "FULL")));
    EXPECT_EQ("FULL", Text(named.GetGlossEnhancementDefault()));
}

TEST(CustomMediaRecord, EntriesThatCannotBeReadAreLeftOutInOrder) {
    // An entry that AProfileInfo refuses with a not-found exception when read alone. Inside a list
    // it must cost only itself, not the whole media.
    const std::string noURL =
        "<dict>" + Key("ICCName", "n") + "<key>ProfileIdNumber</key><integer>2</integer></dict>";
    // Of six profile entries, three are left out: the one without a URL, the string and the
    // integer. Ids 1, 3 and 5 remain in that order. Of four calibration entries, the empty
    // dictionary and the bare boolean go, which leaves the first and the last.
    const ACustomMediaType media(
        Dict(MediaBody("m", "P") + "<key>ICCProfiles</key><array>" + Profile(1, "file:///1", "-") +
             noURL + "<string>no entry</string>" + Profile(3, "file:///3", "-") +
             "<integer>4</integer>" + Profile(5, "file:///5", "FULLPAGE") + "</array>" +
             "<key>CalibrationInfo</key><array><dict><key>Obsolete</key><true/></dict><dict/>"
             "<true/><dict><key>Obsolete</key><false/></dict></array>"));
    // Asserted and not just expected, because the lines below index into the list.
    ASSERT_EQ(3u, media.GetProfileList().size());
    EXPECT_EQ(1, media.GetProfileList()[0].GetProfileID());
    EXPECT_EQ(3, media.GetProfileList()[1].GetProfileID());
    EXPECT_EQ(5, media.GetProfileList()[2].GetProfileID());
    ASSERT_EQ(2u, media.GetCalibrationList().size());
    EXPECT_TRUE(media.GetCalibrationList()[0].IsObsoleted());
    EXPECT_FALSE(media.GetCalibrationList()[1].IsObsoleted());

    const ACustomMediaType emptyLists(Dict(MediaBody("m", "P") +
                                           "<key>ICCProfiles</key><array/>"
                                           "<key>CalibrationInfo</key><array/>"));
    EXPECT_TRUE(emptyLists.GetProfileList().empty());
    EXPECT_TRUE(emptyLists.GetCalibrationList().empty());
}

TEST(CustomMediaRecord, DefaultProfileIdStoredAsAReal) {
    // The integer default id is cut off first, so that the dictionary holds the key only once, as
    // a real. The search text does not hit "ICCProfiles", since there "Profile" does not follow
    // directly after the opening tag.
    const ACustomMediaType media(
        Dict(MediaBody("m", "P", 1).substr(0, MediaBody("m", "P", 1).find("<key>Profile")) +
             "<key>ProfileIDByDefault</key><real>4.0</real>" + "<key>ICCProfiles</key><array>" +
             Profile(4, "file:///4", "SATIN") + "</array>"));
    int id = 0;
    AQWString url;
    // The default id is checked through its effect. SATIN does not serve FULLPAGE, so the answer
    // is level 1, and profile 4 is found only if 4.0 was read as 4. This also shows that an
    // unresolved media can be asked.
    EXPECT_EQ(1, media.FindBestProfile(AQWString("FULLPAGE"), id, url));
    EXPECT_EQ(4, id);
    EXPECT_EQ("file:///4", Text(url));
}

TEST(CustomMediaRecord, AssignmentFromADictionary) {
    std::vector<ACustomMediaType> list{ACustomMediaType(Dict(MediaBody("child", "parent"))),
                                       ACustomMediaType(Dict(MediaBody("parent", "FACTORY")))};
    // Gives the child a factory id and a link to the parent, both of which must outlast a failed
    // assignment and be gone after a successful one.
    list[0].InitializeFactoryOriginal(list);
    // Refers to the element itself, so the assignments below change the list. It stays valid only
    // while the list is not resized.
    ACustomMediaType& child = list[0];
    ASSERT_EQ("FACTORY", Text(child.GetFactoryOriginalMediaID()));

    std::string noName = MediaBody("other", "elsewhere");
    // Starts the body at the ID key, which drops the name written before it.
    noName = noName.substr(noName.find("<key>ID"));
    EXPECT_THROW(child = Dict(noName), AQWNotFoundException);
    // The body already has a good name. The second entry for the same key has to take its place
    // for the wrong type to show.
    EXPECT_THROW(child = Dict(MediaBody("other", "x") + "<key>Name</key><false/>"),
                 AQWBadParameterException);
    EXPECT_EQ("Media child", Text(child.GetPaperName()));
    EXPECT_EQ("parent", Text(child.GetOriginalMediaID()));
    EXPECT_EQ("FACTORY", Text(child.GetFactoryOriginalMediaID()));

    // A fresh record: unresolved, its custom original gone (it no longer reaches the parent).
    list[1] = Dict(
        MediaBody("parent", "FACTORY", 1,
                  "<key>ICCProfiles</key><array>" + Profile(6, "file:///6", "-") + "</array>"));
    // Assigning the same ids again still discards the earlier resolution; nothing is carried over
    // because the ids agree.
    child = Dict(MediaBody("child", "parent"));
    EXPECT_TRUE(child.GetFactoryOriginalMediaID().IsEmpty());
    int id = -5;
    AQWString url;
    // The parent now has a profile, and UNDEFINED is served by any profile, so a link left over
    // from before would give level 2 and id 6. Level 0 and the untouched -5 show that the link is
    // gone.
    EXPECT_EQ(0, child.FindBestProfile(AQWString("UNDEFINED"), id, url));
    EXPECT_EQ(-5, id);
}

TEST(CustomMediaRecord, CopiesShareTheCustomOriginal) {
    std::vector<ACustomMediaType> list{ACustomMediaType(Dict(MediaBody("child", "parent"))),
                                       ACustomMediaType(Dict(MediaBody("parent", "FACTORY")))};
    list[0].InitializeFactoryOriginal(list);
    // Both copies are made after resolving, so the factory id and the link to the parent have to
    // come along without another call.
    const ACustomMediaType copy(list[0]);
    ACustomMediaType assigned_;
    assigned_ = list[0];
    // Makes both addresses in the loop below pointers to const. With the plain object their types
    // would differ, and the braced list would not compile.
    const ACustomMediaType& assigned = assigned_;
    EXPECT_EQ("FACTORY", Text(copy.GetFactoryOriginalMediaID()));
    EXPECT_EQ("FACTORY", Text(assigned.GetFactoryOriginalMediaID()));

    // Replacing the parent in the list shows through both copies: they refer to the element,
    // not to a copy of it.
    list[1] = Dict(
        MediaBody("parent", "FACTORY", 8,
                  "<key>ICCProfiles</key><array>" + Profile(8, "file:///8", "SATIN") + "</array>"));
    // Neither copy has profiles of its own, so level 2 with id 8 can come only from the replaced
    // parent. It follows that such copies depend on the list: it must stay alive and must not move
    // its elements while they are asked.
    for (const ACustomMediaType* media : {&copy, &assigned}) {
        int id = 0;
        AQWString url;
        EXPECT_EQ(2, media->FindBestProfile(AQWString("SATIN"), id, url));
        EXPECT_EQ(8, id);
        EXPECT_EQ("file:///8", Text(url));
    }
}

}  // namespace
