// Custom media against a small job: the factory media, the black-ink and borderless tests,
// placeholder paper-type names, and the paper type made for a custom media.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaJobSupport.h"
#include "MediaTestSupport.h"
#include "foundation/AQWExceptions.h"
#include "media/ACustomMediaType.h"
#include "values/AStringValue.h"
#include "values/ValueTestSupport.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;
using mediatest::AMediaJob;
using mediatest::Dict;
using mediatest::MediaBody;
using mediatest::Profile;
using mediatest::Text;

// The one optional profile has id 1, the same as the default id, and names no gloss enhancer.
ACustomMediaType Media(std::string const& id, std::string const& parent, bool withProfile = false) {
    const std::string extra = withProfile ? "<key>ICCProfiles</key><array>" +
                                                Profile(1, "file:///1.icc", "-") + "</array>"
                                          : "";
    return ACustomMediaType(Dict(MediaBody(id, parent, 1, extra)));
}

TEST(CustomMediaJob, FactoryMediaAmongThePaperTypes) {
    AMediaJob job;
    // c reaches GLOSSY only through p, m reaches MATTE directly, and x names a factory media that
    // the job does not have.
    std::vector<ACustomMediaType> list{Media("c", "p"), Media("p", "GLOSSY"), Media("m", "MATTE"),
                                       Media("x", "NONE")};
    for (ACustomMediaType& media : list) media.InitializeFactoryOriginal(list);
    ASettingValueResource factory = list[0].GetFactoryMedia(job.job.get());
    // Pointers are compared because the result must be the job's own paper type, not merely one of
    // equal value.
    EXPECT_EQ(job.glossy.get(), factory.get());
    EXPECT_EQ(job.matte.get(), list[2].GetFactoryMedia(job.job.get()).get());
    EXPECT_THROW(list[3].GetFactoryMedia(job.job.get()), AQWNotFoundException);
    // Unresolved: looks for a paper type with an empty printer id.
    EXPECT_THROW(Media("c", "GLOSSY").GetFactoryMedia(job.job.get()), AQWNotFoundException);
    // A null job counts as a bad parameter, whereas a job with no paper types, tested next, counts
    // as not found.
    EXPECT_THROW(list[0].GetFactoryMedia(nullptr), AQWBadParameterException);

    AJobSettings empty(false);
    EXPECT_THROW(list[0].GetFactoryMedia(&empty), AQWNotFoundException);

    // Values of another class as the paper types.
    AMediaJob strings({ASettingValueResource(AStringValue::CreateFromParameters(AQWString("t")))});
    // The class of the values is checked, so this is a bad parameter and not a search that finds
    // nothing.
    EXPECT_THROW(list[0].GetFactoryMedia(strings.job.get()), AQWBadParameterException);
}

TEST(CustomMediaJob, BlackInkAndBorderlessFollowTheFactoryMedia) {
    AMediaJob job;
    // The cases below refer to these by index: 0 is glossy, 1 is plain, 2 has no factory media in
    // the job, and 3 is glossy by way of 0.
    std::vector<ACustomMediaType> list{Media("g", "GLOSSY"), Media("p", "PLAIN"),
                                       Media("n", "NONE"), Media("c", "g")};
    for (ACustomMediaType& media : list) media.InitializeFactoryOriginal(list);
    // Plain paper takes black ink, so both values fit it, while glossy fits only "false".
    // Borderless runs the other way: "true" fits glossy but not plain. Media 2 gets false instead
    // of the not-found exception, because its factory media is missing. "Profile" depends on the
    // media's own profiles, of which there are none here, so only "false" fits. An unknown key or
    // another spelling of a value is refused.
    struct ACase {
        int media;
        const char* key;
        const char* value;
        bool valid;
    } const cases[] = {
        {0, "BlackInk", "false", true},   {0, "BlackInk", "true", false},
        {1, "BlackInk", "true", true},    {1, "BlackInk", "false", true},
        {0, "Borderless", "true", true},  {1, "Borderless", "true", false},
        {1, "Borderless", "false", true}, {3, "Borderless", "true", true},
        {3, "BlackInk", "true", false},   {2, "BlackInk", "false", false},
        {0, "BlackInk", "False", false},  {0, "Profile", "false", true},
        {0, "Profile", "true", false},    {0, "Colour", "true", false},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(std::to_string(c.media) + " " + c.key + "_" + c.value);
        EXPECT_EQ(c.valid, list[c.media].IsValueValidForAttribute(
                               AQWString(c.key), AQWString(c.value), job.job.get()));
    }
    // A job without the settings, or none at all.
    AMediaJob bare(false);
    // Plain paper accepts this same value with the full job above, so only the missing settings
    // can make it fail. The same holds for the null job on the next line.
    EXPECT_FALSE(list[1].IsValueValidForBlackInk(AQWString("true"), bare.job.get()));
    EXPECT_FALSE(list[1].IsValueValidForBorderless(AQWString("false"), nullptr));
}

TEST(CustomMediaJob, PlaceholderNames) {
    AMediaJob job;
    // 0: glossy with a profile; 1: plain without; 2: derived from 0.
    std::vector<ACustomMediaType> list{Media("g", "GLOSSY", true), Media("p", "PLAIN"),
                                       Media("c", "g")};
    for (ACustomMediaType& media : list) media.InitializeFactoryOriginal(list);
    // A name fits when it starts with exactly "dummy-" and each part after that, split at "-", is
    // a Key_value pair that fits the media. With no parts it fits all three. For
    // "dummy-BlackInk_false-Borderless_true-Profile_false", media 0 fails on its profile, media 1
    // fails on borderless, and media 2 passes: it is glossy through 0, but the profile of 0 does
    // not count as its own. A doubled or trailing "-" leaves an empty part, which does not fit.
    struct ACase {
        const char* name;
        bool fits[3];
    } const cases[] = {
        {"dummy-", {true, true, true}},
        {"dummy-Profile_true", {true, false, false}},
        {"dummy-Profile_false", {false, true, true}},
        {"dummy-Profile_yes", {false, false, false}},
        {"dummy-Profile", {false, false, false}},
        {"dummy-Profile_true_x", {false, false, false}},
        {"dummy-Profile_true-", {false, false, false}},
        {"dummy--Profile_true", {false, false, false}},
        {"dummy-Colour_true", {false, false, false}},
        {"dummy-Borderless_true", {true, false, true}},
        {"dummy-BlackInk_true", {false, true, false}},
        {"dummy-BlackInk_false-Borderless_true-Profile_false", {false, false, true}},
        {"dummy-BlackInk_true-Borderless_false", {false, true, false}},
        {"Dummy-", {false, false, false}},
        {"dummy_", {false, false, false}},
        {"xxxxxx", {false, false, false}},
        {"xxxxxxProfile_true", {false, false, false}},
        {"dummy", {false, false, false}},
        {"d", {false, false, false}},
        {"", {false, false, false}},
    };
    for (const ACase& c : cases) {
        for (int m = 0; m < 3; ++m) {
            SCOPED_TRACE(std::string(c.name) + " against " + std::to_string(m));
            // Starts as the opposite of what is expected, so a call that throws before assigning
            // fails the comparison as well.
            bool fits = !c.fits[m];
            // Names shorter than the prefix, down to the empty one, must give false and not an
            // exception.
            EXPECT_NO_THROW(
                fits = list[m].MatchCustomMediaToDummyName(AQWString(c.name), job.job.get()));
            EXPECT_EQ(c.fits[m], fits);
        }
    }
    // "dummy-" fits this media when a job is given, so the null job alone decides the result.
    EXPECT_FALSE(list[0].MatchCustomMediaToDummyName(AQWString("dummy-"), nullptr));
}

TEST(CustomMediaJob, CreateCustomMediaFromTheFactoryMedia) {
    AMediaJob job;
    // This is the paper type inside the job, so what is set here is what CreateCustomMedia starts
    // from. The values let the checks below tell copied fields from replaced ones: "photo" and
    // "maker" must disappear, the margins and the gloss enhancer must survive.
    APaperType* glossy = value_cast<APaperType>(job.glossy);
    glossy->SetAutoDuplex(true);
    glossy->SetBlackInk(true);
    glossy->SetMarginLimitation(PMRect{1, 2, 3, 4});
    glossy->SetGlossEnhancerImpl(3);
    glossy->SetDummyMediaName(AQWString("dummy-Profile_true"));
    glossy->SetCategory(AQWString("photo"));
    glossy->SetVendor(AQWString("maker"));
    glossy->SetIsRuntimeUserName(true);

    // Two levels on purpose: name, id and category must come from u1 and the rest from the glossy
    // factory media, with nothing taken from "base".
    std::vector<ACustomMediaType> list{Media("u1", "base"), Media("base", "GLOSSY")};
    for (ACustomMediaType& media : list) media.InitializeFactoryOriginal(list);
    ASettingValueResource made = APaperType::CreateCustomMedia(list[0], job.job.get());
    // Stops the test if the job's own value came back, since the checks below need two separate
    // objects.
    ASSERT_NE(job.glossy.get(), made.get());
    APaperType* custom = value_cast<APaperType>(made);
    EXPECT_EQ("custom", Text(custom->GetCodeName()));
    EXPECT_EQ("Media u1", Text(custom->GetUserName()));
    EXPECT_EQ("u1", Text(custom->GetPrinterID()));
    EXPECT_EQ("cat-u1", Text(custom->GetCategory()));
    EXPECT_EQ("custom", Text(custom->GetVendor()));
    EXPECT_TRUE(custom->IsCustomMedia());
    // The original is named by the code name of the factory media, not by its printer id "GLOSSY"
    // or the custom parent "base".
    EXPECT_EQ("glossy", Text(custom->GetOriginalMediaName()));
    // The rest as copied.
    EXPECT_TRUE(custom->GetAutoDuplex());
    EXPECT_TRUE(custom->GetBlackInk());
    EXPECT_EQ(3, custom->GetGlossEnhancer());
    EXPECT_EQ(1, custom->GetOrdinalValue());
    // The rectangle's fields run top, left, bottom, right, so {1, 2, 3, 4} has left 2 and right 4.
    EXPECT_EQ(2, custom->GetMarginLimitation().left);
    EXPECT_EQ(4, custom->GetMarginLimitation().right);
    EXPECT_EQ("dummy-Profile_true", Text(custom->GetDummyMediaName()));
    // The name given is stored, although the factory media derives its own at run time: the
    // stored value restores with it.
    EXPECT_FALSE(custom->IsRuntimeUserName());
    EXPECT_TRUE(glossy->IsRuntimeUserName());
    // Goes through the stored form and back, to show that the custom name and the printer id are
    // both kept there.
    ASettingValueResource restored = valuetest::Read("APaperType", valuetest::Stored(made));
    ASSERT_FALSE(restored.empty());
    EXPECT_EQ("Media u1", Text(restored.ToUserString()));
    EXPECT_EQ("u1", Text(value_cast<APaperType>(restored)->GetPrinterID()));
    // The factory media is left as it was.
    EXPECT_EQ("glossy", Text(glossy->GetCodeName()));
    // Creating the custom media must work on a copy, because the job goes on using this object.
    EXPECT_EQ("GLOSSY", Text(glossy->GetPrinterID()));
    EXPECT_FALSE(glossy->IsCustomMedia());

    // Two custom media: equal as values (both "custom"), told apart by their printer ids.
    std::vector<ACustomMediaType> other{Media("u2", "GLOSSY")};
    other[0].InitializeFactoryOriginal(other);
    ASettingValueResource second = APaperType::CreateCustomMedia(other[0], job.job.get());
    // Equality does not look at the printer id, so code that must tell custom media apart has to
    // use ComparePaperTypesByID.
    EXPECT_TRUE(made == second);
    EXPECT_FALSE(ComparePaperTypesByID(made, second));
}

TEST(CustomMediaJob, CreateCustomMediaPassesFailuresOn) {
    AMediaJob job;
    std::vector<ACustomMediaType> list{Media("u", "NONE")};
    list[0].InitializeFactoryOriginal(list);
    // The exception of the failed factory media search comes out unchanged; no null or half-made
    // value is returned.
    EXPECT_THROW(APaperType::CreateCustomMedia(list[0], job.job.get()), AQWNotFoundException);

    // The string reads the same as the wanted id, so the failure comes from the class of the value
    // and not from its text.
    AMediaJob strings(
        {ASettingValueResource(AStringValue::CreateFromParameters(AQWString("NONE")))});
    EXPECT_THROW(APaperType::CreateCustomMedia(list[0], strings.job.get()),
                 AQWBadParameterException);

    // A factory media without a code name makes no copy.
    AMediaJob unnamed({mediatest::PaperType("", "NONE", 0)});
    // Here the paper type does match "NONE", so the search succeeds and it is the copying that
    // fails.
    EXPECT_THROW(APaperType::CreateCustomMedia(list[0], unnamed.job.get()),
                 AQWBadParameterException);
}

}  // namespace
