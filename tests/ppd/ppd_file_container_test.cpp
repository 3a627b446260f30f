// The PPD-file container over fixtures opened with libcups: installable options read from
// the PPD's default choices (checked against libcups's marked defaults), presence for any
// option, every write refused.
#include "ppd/APPDFileSettingsContainer.h"

#include <cups/ppd.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "containers/ContainersTestSupport.h"

using namespace containertest;

namespace {

// The trailing slash lets a bare file name be appended to it directly.
std::string const kFixtures = std::string(QW_FIXTURES_DIR) + "/ppd/";

// unique_ptr skips its deleter for a null pointer, so a PPD that failed to open never reaches
// ppdClose.
struct APPDCloser {
    void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using APPD = std::unique_ptr<ppd_file_t, APPDCloser>;

// ppdOpenFile gives null for a file it cannot open, so the result can be empty and callers assert
// it before use.
APPD Open(std::string const& name) {
    return APPD(ppdOpenFile((kFixtures + name).c_str()));
}

ASettingValueResource Bool(bool value) {
    return ASettingValueResource(ABooleanValue::CreateFromParameters(value));
}

// The four installable options (booleans but the pens) and two other settings.
struct AInstallableJob {
    // Must stay the first member: members are initialised in declaration order, and the
    // initialisers below call Add, which uses the job. The raw pointers beside it own nothing.
    std::unique_ptr<AJobSettings> job{new AJobSettings(false)};
    ASetting* lower = AddBoolean("QWLowerTrayInstalled");
    ASetting* duplexer = AddBoolean("QWAutoDuplexerInstalled");
    ASetting* roll = AddBoolean("QWRollFeederInstalled");
    ASetting* pens = Add("QWPenConfigOptions", "ASettingValue",
                         {Named<ASettingValue>("Standard"), Named<ASettingValue>("Photo")});
    ASetting* pageSize = Add("PageSize", "ASettingValue",
                             {Named<ASettingValue>("Letter"), Named<ASettingValue>("A4")});
    ASetting* missing = Add("QWNoSuchOption", "ASettingValue", {Named<ASettingValue>("x")});

    // False comes first and so becomes the setting's own default. A read that gives "true"
    // therefore cannot have come from that default.
    ASetting* AddBoolean(char const* code) {
        return Add(code, "ABooleanValue", {Bool(false), Bool(true)});
    }
    // Takes values[0] as the default, so the list must not be empty. The raw pointer is kept
    // before release() hands the setting to the job, because the unique_ptr is null afterwards.
    ASetting* Add(char const* code, char const* type, std::vector<ASettingValueResource> values) {
        auto setting = std::make_unique<ASetting>(AQWString(code), AQWString(code), false);
        setting->SetTypeTag(AQWString(type));
        setting->SetDefaultValidValues(ValuePick<ASettingValueResource>(values, values[0]));
        ASetting* raw = setting.get();
        job->AddSetting(setting.release());
        return raw;
    }
};

// The value starts out empty, so a read that is refused and leaves it alone comes back as
// "(empty)". The container's own result goes out through answer.
std::string Read(ISettingsContainer& container, ASetting const& setting, bool* answer) {
    ASettingValueResource value;
    *answer = container.ReadSettingValue(setting, value);
    return Code(value);
}

// Each table setting read against libcups's marked default of its option.
void CheckAgainstMarkedDefaults(std::string const& fixture) {
    // Declared before the container, so it is destroyed after it: the container is made from a
    // bare pointer and the PPD has to outlast it.
    APPD ppd = Open(fixture);
    // A failed ASSERT leaves this helper but not the calling test, so the next fixture is still
    // checked. The streamed name tells which one failed.
    ASSERT_TRUE(ppd) << fixture;
    auto container = Adopt(APPDFileSettingsContainer::Create(ppd.get()));
    ASSERT_TRUE(container);
    AInstallableJob job;
    // Marks each option's default choice; before this ppdFindMarkedChoice would have nothing to
    // find. It serves the expected side of the comparison.
    ppdMarkDefaults(ppd.get());
    for (ASetting* setting : {job.lower, job.duplexer, job.roll, job.pens}) {
        std::string const code = setting->GetCodeName().GetCString();
        ppd_choice_t* const marked = ppdFindMarkedChoice(ppd.get(), code.c_str());
        ASSERT_NE(nullptr, marked) << fixture << ": " << code;
        std::string expected = marked->choice;
        // PPD booleans are spelled "True" and "False", while the boolean settings use the code
        // names "true" and "false". Pen choices are compared as they stand.
        if (setting != job.pens)
            expected = expected == "True" ? "true" : "false";
        bool answer = false;
        EXPECT_EQ(expected, Read(*container, *setting, &answer)) << fixture << ": " << code;
        EXPECT_TRUE(answer);
        EXPECT_TRUE(container->IsSettingPresent(*setting));
    }
}

// The two fixtures differ in their defaults: the duplexer reads false in the sample and true in
// the minimal one, the pens "Photo" and "Standard". A fixed answer could not pass both.
TEST(PPDFileContainer, DefaultsAgreeWithLibcups) {
    CheckAgainstMarkedDefaults("qw-sample.ppd");
    CheckAgainstMarkedDefaults("qw-minimal.ppd");
}

TEST(PPDFileContainer, BooleanChoices) {
    // "True" alone reads as true: "False" and "true" in lower case read as false.
    APPD ppd = Open("qw-sample.ppd");
    ASSERT_TRUE(ppd);
    auto container = Adopt(APPDFileSettingsContainer::Create(ppd.get()));
    AInstallableJob job;
    bool answer = false;
    EXPECT_EQ("true", Read(*container, *job.lower, &answer));
    EXPECT_EQ("false", Read(*container, *job.duplexer, &answer));
    EXPECT_EQ("false", Read(*container, *job.roll, &answer));
    // "Standard" is the setting's own default, so "Photo" has to come from the PPD.
    EXPECT_EQ("Photo", Read(*container, *job.pens, &answer));

    // The value passed back is a copy of its own.
    ASettingValueResource value;
    ASSERT_TRUE(container->ReadSettingValue(*job.lower, value));
    // Compares object addresses, not contents: both values have the code "true" but must be
    // separate objects.
    EXPECT_NE(job.lower->FindValueMatchingCodeName(AQWString("true")).get(), value.get());

    // No value equal to the choice: false, the value passed in stays.
    AInstallableJob other;
    // The PPD's choice is "True", which maps to "true", and this list offers just false.
    other.lower->SetDefaultValidValues(ValuePick<ASettingValueResource>({Bool(false)}, Bool(false)));
    // "photo" differs from the PPD's "Photo" in case alone, so this pins the match as
    // case-sensitive.
    other.pens->SetDefaultValidValues(ValuePick<ASettingValueResource>(
        {Named<ASettingValue>("Standard"), Named<ASettingValue>("photo")},
        Named<ASettingValue>("Standard")));
    for (ASetting* setting : {other.lower, other.pens}) {
        ASettingValueResource kept = Named<ASettingValue>("kept");
        EXPECT_FALSE(container->ReadSettingValue(*setting, kept));
        EXPECT_EQ("kept", Code(kept));
    }
}

TEST(PPDFileContainer, ADefaultChoiceThatIsNotUTF8MatchesNothing) {
    // A PPD in ISOLatin1 whose four installable defaults hold a Latin-1 byte each: no match,
    // the value passed in stays, and nothing is raised.
    APPD ppd = Open("qw-latin1-defaults.ppd");
    ASSERT_TRUE(ppd);
    auto container = Adopt(APPDFileSettingsContainer::Create(ppd.get()));
    AInstallableJob job;
    for (ASetting* setting : {job.lower, job.duplexer, job.roll, job.pens}) {
        SCOPED_TRACE(setting->GetCodeName().GetCString());
        ASettingValueResource kept = Named<ASettingValue>("kept");
        // Starts as true so that the check for false below proves the call returned and assigned
        // it.
        bool answer = true;
        EXPECT_NO_THROW(answer = container->ReadSettingValue(*setting, kept));
        EXPECT_FALSE(answer);
        EXPECT_EQ("kept", Code(kept));
        // Presence depends on the option being in the PPD, not on its default matching a value.
        EXPECT_TRUE(container->IsSettingPresent(*setting));
    }
}

TEST(PPDFileContainer, PresenceAndRefusedWrites) {
    APPD ppd = Open("qw-sample.ppd");
    ASSERT_TRUE(ppd);
    auto container = Adopt(APPDFileSettingsContainer::Create(ppd.get()));
    AInstallableJob job;
    EXPECT_TRUE(container->IsSettingPresent(*job.pageSize));
    bool answer = true;
    // PageSize is in the PPD with default "Letter", which is also one of the setting's values, yet
    // the read is refused: being present does not make an option readable here.
    EXPECT_EQ("(empty)", Read(*container, *job.pageSize, &answer));
    EXPECT_FALSE(answer);
    EXPECT_FALSE(container->IsSettingPresent(*job.missing));
    EXPECT_EQ("(empty)", Read(*container, *job.missing, &answer));
    EXPECT_FALSE(answer);

    for (ASetting* setting :
         {job.lower, job.duplexer, job.roll, job.pens, job.pageSize, job.missing}) {
        // Tried with the setting's current value and with an empty one, on readable, merely
        // present and absent options alike.
        EXPECT_FALSE(container->WriteSettingValue(*setting, setting->GetValue()));
        EXPECT_FALSE(container->WriteSettingValue(*setting, ASettingValueResource()));
    }
    // The refused writes must also leave the PPD's own defaults as they were.
    EXPECT_STREQ("True", ppdFindOption(ppd.get(), "QWLowerTrayInstalled")->defchoice);
    EXPECT_STREQ("Letter", ppdFindOption(ppd.get(), "PageSize")->defchoice);
    EXPECT_EQ(nullptr, container->QueryKeyValueAccessor());
}

// An option the PPD lacks gives no answer at all, unlike one whose default is "False", which is
// present and reads as "false".
TEST(PPDFileContainer, OptionsThePPDLacks) {
    APPD ppd = Open("two-constraints-b-first.ppd");
    ASSERT_TRUE(ppd);
    auto container = Adopt(APPDFileSettingsContainer::Create(ppd.get()));
    AInstallableJob job;
    for (ASetting* setting : {job.lower, job.duplexer, job.roll, job.pens}) {
        EXPECT_FALSE(container->IsSettingPresent(*setting));
        bool answer = true;
        EXPECT_EQ("(empty)", Read(*container, *setting, &answer));
        EXPECT_FALSE(answer);
    }
}

TEST(PPDFileContainer, CreateAndClone) {
    EXPECT_EQ(nullptr, APPDFileSettingsContainer::Create(nullptr));
    APPD ppd = Open("qw-minimal.ppd");
    ASSERT_TRUE(ppd);
    // The downcast reaches GetPPDFile and Clone. It is unchecked, so it relies on Create returning
    // exactly this shared object type.
    auto* created = static_cast<ASharedObject<ACRPPDFileSettingsContainer>*>(
        APPDFileSettingsContainer::Create(ppd.get()));
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(ppd.get(), created->GetPPDFile());
    auto clone = Adopt(static_cast<ISettingsContainer*>(created->Clone()));
    // The original was not adopted, so its reference is dropped by hand. Doing it before the reads
    // shows that the clone works without it.
    created->Release();
    ASSERT_TRUE(clone);
    AInstallableJob job;
    bool answer = false;
    EXPECT_EQ("true", Read(*clone, *job.duplexer, &answer));
    EXPECT_EQ("Standard", Read(*clone, *job.pens, &answer));
}

// Over a shared PPD the container and each clone hold it: it stays open when the caller's
// holder goes, and is closed once, with the last of them.
TEST(PPDFileContainer, ASharedPPDLivesWithItsLastHolder) {
    EXPECT_EQ(nullptr, APPDFileSettingsContainer::Create(APPDFileHolder()));
    EXPECT_FALSE(OpenPPDFileHolder((kFixtures + "no-such.ppd").c_str()));
    EXPECT_FALSE(OpenPPDFileHolder(nullptr));
    // Captured by reference in the deleter, so it is declared ahead of everything that may hold
    // the PPD.
    int closed = 0;
    APPDFileHolder holder(ppdOpenFile((kFixtures + "qw-minimal.ppd").c_str()),
                          [&closed](ppd_file_t* ppd) {
                              ++closed;
                              ppdClose(ppd);
                          });
    ASSERT_TRUE(holder);
    auto* created = static_cast<ASharedObject<ACRPPDFileSettingsContainer>*>(
        APPDFileSettingsContainer::Create(holder));
    ASSERT_NE(nullptr, created);
    EXPECT_EQ(holder.get(), created->GetPPDFile());
    // From here the container alone keeps the PPD open; after the next two lines the clone does.
    holder.reset();
    auto clone = Adopt(static_cast<ISettingsContainer*>(created->Clone()));
    created->Release();
    ASSERT_TRUE(clone);
    // The test's holder and the original container are both gone, and the clone still prevents the
    // close.
    EXPECT_EQ(0, closed);
    AInstallableJob job;
    bool answer = false;
    EXPECT_EQ("true", Read(*clone, *job.duplexer, &answer));
    EXPECT_TRUE(answer);
    // Drops the last holder, so the count goes from 0 to exactly 1.
    clone.Reset(nullptr);
    EXPECT_EQ(1, closed);

    // The same with the library's own opener. Its closes are not counted here, so the read after
    // the reset is what shows the PPD is still open.
    APPDFileHolder opened = OpenPPDFileHolder((kFixtures + "qw-minimal.ppd").c_str());
    ASSERT_TRUE(opened);
    auto over = Adopt(APPDFileSettingsContainer::Create(opened));
    opened.reset();
    EXPECT_EQ("Standard", Read(*over, *job.pens, &answer));
}

}  // namespace
