// The PPD-dictionary container over a dictionary store (and print settings with failures
// injected): the registration table, the standard handlers, the derived options and the
// sides count.
#include "ppd/APPDDictionarySettingsContainer.h"

#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "containers/ContainersTestSupport.h"
#include "platform/PrintCoreTestSupport.h"
#include "engine/JobSetting.h"
#include "tickets/AOstrelTicketUtilities.h"
#include "values/SettingValueConstants.h"

using namespace containertest;
using Container = com_qw_dropwell_util_2_3_3::APPDDictionarySettingsContainer;

namespace {

// Wraps the string in the owner type at once, because CFStringCreateWithCString returns a
// reference the caller must release. Conversion stops at the first NUL byte and gives null for
// bytes that are not valid UTF-8.
CF_auto_ptr<CFStringRef> Text(std::string const& text) {
    return CF_auto_ptr<CFStringRef>(
        CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
}

CF_auto_ptr<CFNumberRef> Number(long long value) {
    return CF_auto_ptr<CFNumberRef>(CFNumberCreate(nullptr, kCFNumberLongLongType, &value));
}

// Renders a stored value so that its type shows in the comparison: the number 3 becomes "#3" while
// the string "3" stays "3". A null reference becomes "(absent)", which is how the tests check that
// an option was removed.
std::string Describe(CFTypeRef value) {
    if (value == nullptr)
        return "(absent)";
    if (CFGetTypeID(value) == CFStringGetTypeID()) {
        // Stored texts must fit in 511 bytes plus the terminating NUL. The zero fill keeps the
        // buffer a valid string before the copy.
        char buffer[512] = {0};
        CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer,
                           kCFStringEncodingUTF8);
        return buffer;
    }
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        long long number = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberLongLongType, &number);
        return "#" + std::to_string(number);
    }
    return "(other)";
}

// A store of options: strings, or numbers written as "#<n>".
struct AStore {
    // The dictionary has to be declared before the container: members are initialised in
    // declaration order, and the container's initialiser takes the dictionary's pointer. Both then
    // work on one dictionary, so tests can set an option here and read it through the container,
    // or the reverse.
    CF_auto_ptr<CFMutableDictionaryRef> dictionary = NewDictionary();
    ASharedObjectPtr<ISettingsContainer> container =
        Adopt(Container::Create(dictionary.get()));

    // Chooses the stored type from the first character: "#5" is stored as the number 5, "5" as a
    // string. The empty check comes first, so an empty value is stored as an empty string, as the
    // "landscape" option needs. After "#" a decimal number must follow, since std::stoll throws
    // otherwise. Returning the store allows chained calls.
    AStore& Set(std::string const& key, std::string const& value) {
        if (!value.empty() && value[0] == '#')
            CFDictionarySetValue(dictionary.get(), Text(key).get(),
                                 Number(std::stoll(value.substr(1))).get());
        else
            CFDictionarySetValue(dictionary.get(), Text(key).get(), Text(value).get());
        return *this;
    }
    // Looks straight into the dictionary, past the container's handlers, so a test sees what was
    // really stored. The returned pointer is borrowed from the dictionary and is not released
    // here.
    std::string Get(std::string const& key) const {
        return Describe(CFDictionaryGetValue(dictionary.get(), Text(key).get()));
    }
    // The static cast holds because the container member is filled from Container::Create. It
    // gives tests the calls they make on the class itself, UnregisterAll and GetPrintOrientation.
    Container& Concrete() const { return *static_cast<Container*>(container.get()); }
};

// Settings under the rows' code names (and one without a row), each with a few values.
struct AJob {
    // The settings handed out as raw pointers by Add are passed to this job, so an AJob must
    // outlive each pointer a test takes from it.
    std::unique_ptr<AJobSettings> job{new AJobSettings(false)};

    // Builds one setting whose code name is the given code and hands it to the job. The first
    // entry of values becomes the picked default. The raw pointer is taken before release()
    // empties the unique_ptr, since it is what the caller gets back.
    ASetting* Add(std::string const& code, char const* type,
                  std::vector<ASettingValueResource> const& values) {
        auto setting = std::make_unique<ASetting>(AQWString(code.c_str()),
                                                  AQWString(code.c_str()), false);
        setting->SetTypeTag(AQWString(type));
        // An empty list must skip this call, because values[0] would read past the end. Tests use
        // that case on purpose for settings that have no valid values.
        if (!values.empty())
            setting->SetDefaultValidValues(ValuePick<ASettingValueResource>(values, values[0]));
        ASetting* raw = setting.get();
        job->AddSetting(setting.release());
        return raw;
    }
    // Makes one value per name and numbers them from 1 in list order: for {"a", "b"} the size is 0
    // and then 1 when each number is computed, so "a" gets 1 and "b" gets 2.
    template <class T>
    ASetting* AddNamed(std::string const& code, std::vector<char const*> const& names) {
        std::vector<ASettingValueResource> values;
        for (char const* name : names)
            values.push_back(Named<T>(name, static_cast<int>(values.size()) + 1));
        return Add(code, T::kTypeName, values);
    }
};

// Maps a kQW index to the setting's code name. This is the name of the setting, which for many
// rows differs from the option key the container uses in the store.
std::string CodeOf(int index) {
    return AQWString(kSettingCodeNames[index]).GetCString();
}

// Returns the code of whatever the read left in a value that starts out empty, and reports the
// success flag separately. A read can succeed and still leave the value empty.
std::string Read(ISettingsContainer& container, ASetting const& setting, bool* answer) {
    ASettingValueResource value;
    *answer = container.ReadSettingValue(setting, value);
    return Code(value);
}

// Folds the flag and the code into one text for table tests. "(false)" means the read was refused,
// while "(empty)" means it succeeded without giving a value; the colour matching cases depend on
// that difference.
std::string ReadOr(ISettingsContainer& container, ASetting const& setting) {
    bool answer = false;
    std::string const code = Read(container, setting, &answer);
    return answer ? code : "(false)";
}

// ---- the table

struct ARowCase {
    int setting;
    std::string key;
    bool readOnly;
};

// Checks that a row redirects a setting from its code name to its option key for reading, probing
// and writing alike. The value "b" is first stored under the code name as a decoy, which must
// neither be read nor make the setting count as present.
TEST(PPDDictionaryContainer, RowsReadAndWriteTheirOptionKeys) {
    // Rows read with the standard reader: the value stored under the row's key.
    for (auto const& [setting, key] : std::vector<std::pair<int, std::string>>{
             {kQWPrintQuality, "OutputMode"},
             {kQWOutputBin, "OutputBin"},
             {kQWDocumentName, "com.apple.print.JobInfo.PMJobName"},
             {kQWPaperType, "MediaType"}}) {
        AStore store;
        AJob job;
        ASetting* s = job.AddNamed<ASettingValue>(CodeOf(setting), {"a", "b"});
        store.Set(CodeOf(setting), "b");
        EXPECT_EQ("(false)", ReadOr(*store.container, *s)) << key;
        EXPECT_FALSE(store.container->IsSettingPresent(*s)) << key;
        store.Set(key, "b");
        EXPECT_EQ("b", ReadOr(*store.container, *s)) << key;
        EXPECT_TRUE(store.container->IsSettingPresent(*s)) << key;
        // Of the four rows here the document name alone refuses writes, so its option must still
        // hold "b" after the attempt while the others change to "a".
        bool const writable = setting != kQWDocumentName;
        EXPECT_EQ(writable, store.container->WriteSettingValue(*s, Named<ASettingValue>("a")));
        EXPECT_EQ(writable ? "a" : "b", store.Get(key)) << key;
        // The decoy is still "b" in both cases, which shows that a write does not also touch the
        // entry under the code name.
        EXPECT_EQ("b", store.Get(CodeOf(setting))) << key;
    }
}

// Runs two writes against each row, one with a value and one empty, and expects the store to stay
// exactly as it was. "kept" is no valid value of the setting, yet the probe at the end finds it
// present, so presence depends on the key being there and not on the value being readable.
TEST(PPDDictionaryContainer, ReadOnlyRowsRefuseWrites) {
    std::vector<ARowCase> const rows = {
        {kQWPaperInfo, "media", true},
        {kQWPhysicalPaperSize, "media", true},
        {kQWSelectedPhysicalPaperSize, "media", true},
        {kQW_AP_ColorMatching, "AP_ColorMatchingMode", true},
        {kQWSystemColorMatching, "AP_ColorMatchingMode", true},
        {kQWTotalSidesImaged, "com.apple.print.PrintSettings.PMTotalSidesImaged", true},
        {kQWDuplex, "QWDuplex", true},
        {kQWPrintOrientation, "com.apple.print.PrintSettings.PMOrientation", true},
        {kQWPageOrientation, "com.apple.print.PrintSettings.PMOrientation", true},
        {kQWDocumentName, "com.apple.print.JobInfo.PMJobName", true},
    };
    for (ARowCase const& row : rows) {
        AStore store;
        store.Set(row.key, "kept");
        AJob job;
        ASetting* s = job.AddNamed<ASettingValue>(CodeOf(row.setting), {"x"});
        EXPECT_FALSE(store.container->WriteSettingValue(*s, Named<ASettingValue>("x")))
            << row.key;
        // An empty value means removal for the standard writer, so a read-only row has to refuse
        // it as well; otherwise the option could be deleted through this path.
        EXPECT_FALSE(store.container->WriteSettingValue(*s, ASettingValueResource())) << row.key;
        // The count of 1 catches a write that leaves the row's own key alone but adds an entry
        // under some other key.
        EXPECT_EQ(1, CFDictionaryGetCount(store.dictionary.get())) << row.key;
        EXPECT_EQ("kept", store.Get(row.key)) << row.key;
        // Every row probes its own key.
        EXPECT_TRUE(store.container->IsSettingPresent(*s)) << row.key;
    }
}

// Shows that presence and readability are separate for derived settings. Writing the tumble mode
// stores "sides" and "QWDuplex"; the tumble and binding modes can then be read from those options
// although their own keys are missing and they probe as not present.
TEST(PPDDictionaryContainer, ProbesOfTheDerivedRows) {
    AStore store;
    AJob job;
    ASetting* tumble = job.AddNamed<ASettingValue>(CodeOf(kQWTumbleMode),
                                                   {"simplex", "duplex", "duplex-tumble"});
    ASetting* binding = job.AddNamed<ASettingValue>(CodeOf(kQWBindingMode), {"tablet", "booklet"});
    ASetting* duplex = job.AddNamed<ASettingValue>(CodeOf(kQWDuplex), {"true", "false"});
    // Mode 2 with no orientation option set is the portrait case: it stores "QWDuplexOnSide", from
    // which the tumble mode reads back as "duplex" and the binding as "booklet".
    ASSERT_TRUE(store.container->WriteSettingValue(
        *tumble, ASettingValueResource(AIntegerValue::CreateFromParameters(2))));
    EXPECT_FALSE(store.container->IsSettingPresent(*tumble));  // "QWTumbleMode" is never written
    EXPECT_TRUE(store.container->IsSettingPresent(*duplex));
    EXPECT_EQ("duplex", ReadOr(*store.container, *tumble));
    EXPECT_EQ("booklet", ReadOr(*store.container, *binding));
    EXPECT_FALSE(store.container->IsSettingPresent(*binding));
    // The binding is written under its own key with the standard writer.
    ASSERT_TRUE(store.container->WriteSettingValue(*binding, Named<ASettingValue>("tablet")));
    EXPECT_EQ("tablet", store.Get("QWBindingMode"));
    EXPECT_TRUE(store.container->IsSettingPresent(*binding));
    EXPECT_EQ("booklet", ReadOr(*store.container, *binding));  // read from the duplex options
}

// After unregistering, a setting with a row and one without behave the same: reads and probes
// answer false, even though matching options are in the store.
TEST(PPDDictionaryContainer, AfterUnregisterAllTheBaseAnswers) {
    AStore store;
    store.Set("Plain", "a").Set("OutputMode", "a");
    AJob job;
    ASetting* plain = job.AddNamed<ASettingValue>("Plain", {"a"});
    ASetting* quality = job.AddNamed<ASettingValue>(CodeOf(kQWPrintQuality), {"a"});
    store.Concrete().UnregisterAll();
    for (ASetting* s : {plain, quality}) {
        EXPECT_EQ("(false)", ReadOr(*store.container, *s));
        EXPECT_FALSE(store.container->IsSettingPresent(*s));
        // The write answers true although it stores nothing. The checks after the loop confirm
        // this, since both options still hold "a" and not "z".
        EXPECT_TRUE(store.container->WriteSettingValue(*s, Named<ASettingValue>("z")));
    }
    EXPECT_EQ("a", store.Get("Plain"));
    EXPECT_EQ("a", store.Get("OutputMode"));
}

TEST(PPDDictionaryContainer, CreateAndClone) {
    // The casts are required: a bare nullptr would not tell the compiler which Create overload is
    // meant.
    EXPECT_EQ(nullptr, Container::Create(static_cast<CFMutableDictionaryRef>(nullptr)));
    EXPECT_EQ(nullptr, Container::Create(static_cast<PMTicketRef>(nullptr)));
    EXPECT_EQ(nullptr, Container::Create(static_cast<PMPrintSettings>(nullptr)));
    AStore store;
    store.Set("OutputBin", "upper");
    AJob job;
    ASetting* bin = job.AddNamed<ASettingValue>(CodeOf(kQWOutputBin), {"upper", "lower"});
    // Clone is reached through the shared-object class, so the interface pointer is cast down
    // first. The result is wrapped by Adopt, like that of Create.
    auto* shared = static_cast<ASharedObject<ACRPPDDictionarySettingsContainer>*>(
        store.container.get());
    auto clone = Adopt(static_cast<ISettingsContainer*>(shared->Clone()));
    ASSERT_TRUE(clone);
    // The original container is let go before the clone is used, so the clone must work without
    // it. It still shares the dictionary: the later write of "lower" through the clone is visible
    // through the store.
    store.container.Reset(nullptr);
    EXPECT_EQ("upper", ReadOr(*clone, *bin));
    EXPECT_TRUE(clone->WriteSettingValue(*bin, Named<ASettingValue>("lower")));
    EXPECT_EQ("lower", store.Get("OutputBin"));
}

// ---- standard handlers

TEST(PPDDictionaryStandard, ReadsValidValuesByUniqueName) {
    AStore store;
    AJob job;
    ASetting* s = job.AddNamed<ASettingValue>("Plain", {"A", "B"});
    EXPECT_EQ("(false)", ReadOr(*store.container, *s));
    store.Set("Plain", "B");
    ASettingValueResource value;
    ASSERT_TRUE(store.container->ReadSettingValue(*s, value));
    EXPECT_EQ("B", Code(value));
    EXPECT_NE(s->FindValueMatchingCodeName(AQWString("B")).get(), value.get());  // a copy
    store.Set("Plain", "b");
    // The value is filled beforehand to prove that a refused read leaves the caller's value alone
    // instead of clearing it.
    ASettingValueResource kept = Named<ASettingValue>("kept");
    EXPECT_FALSE(store.container->ReadSettingValue(*s, kept));
    EXPECT_EQ("kept", Code(kept));
    store.Set("Plain", "#1");
    EXPECT_FALSE(store.container->ReadSettingValue(*s, kept));
    EXPECT_EQ("kept", Code(kept));
}

// With no valid values there is nothing to match the stored text against, so the read succeeds
// with the setting's current value. The text "anything" has no influence on the result.
TEST(PPDDictionaryStandard, NoValidValuesTakesTheCurrentValue) {
    AStore store;
    AJob job;
    ASetting* size = job.Add("Size", APaperSize::kTypeName, {});
    size->SetValue(Named<APaperSize>("letter", 1), false, false);
    store.Set("Size", "anything");
    EXPECT_EQ("letter", ReadOr(*store.container, *size));
}

TEST(PPDDictionaryStandard, WritesUniqueNamesAndRemoves) {
    AStore store;
    AJob job;
    ASetting* s = job.AddNamed<ASettingValue>("Plain", {"A", "B"});
    EXPECT_TRUE(store.container->WriteSettingValue(*s, Named<ASettingValue>("B")));
    EXPECT_EQ("B", store.Get("Plain"));
    EXPECT_TRUE(store.container->WriteSettingValue(*s, ASettingValueResource()));
    EXPECT_EQ("(absent)", store.Get("Plain"));
    // Removing an option that is already gone counts as success, so callers may clear a setting
    // without probing for it first.
    EXPECT_TRUE(store.container->WriteSettingValue(*s, ASettingValueResource()));
}

// Checks that an error from the print settings reaches the caller as false through three different
// writers: the standard one, the cut media one and the tumble one.
TEST(PPDDictionaryStandard, FailedWritesOverPrintSettingsAreReported) {
    namespace pc = qwplatform::testing;
    APMOwned<PMPrintSettings> settings(pc::CreatePrintSettings());
    auto container = Adopt(Container::Create(settings.get()));
    ASSERT_TRUE(container);
    AJob job;
    ASetting* s = job.AddNamed<ASettingValue>("Plain", {"A", "B"});
    ASetting* cut = job.Add(CodeOf(kQWDisableAutoCutter), ABooleanValue::kTypeName,
                            {ASettingValueResource(ABooleanValue::CreateFromParameters(true))});
    ASetting* tumble = job.AddNamed<ASettingValue>(CodeOf(kQWTumbleMode), {"simplex"});
    ASettingValueResource const two(AIntegerValue::CreateFromParameters(2));
    ASettingValueResource const yes(ABooleanValue::CreateFromParameters(true));

    // An injected failure is used up by one failing write. It is therefore armed again before each
    // of the three attempts, and the writes after them succeed without any reset.
    pc::InjectFailure(pc::ACall::kPrintSettingsSetValue, -1);
    EXPECT_FALSE(container->WriteSettingValue(*s, Named<ASettingValue>("B")));
    pc::InjectFailure(pc::ACall::kPrintSettingsSetValue, -1);
    EXPECT_FALSE(container->WriteSettingValue(*cut, yes));
    pc::InjectFailure(pc::ACall::kPrintSettingsSetValue, -1);
    EXPECT_FALSE(container->WriteSettingValue(*tumble, two));
    EXPECT_TRUE(container->WriteSettingValue(*s, Named<ASettingValue>("B")));
    EXPECT_EQ("B", ReadOr(*container, *s));
    EXPECT_TRUE(container->WriteSettingValue(*tumble, two));
    EXPECT_TRUE(container->WriteSettingValue(*cut, yes));
    // The container goes first, then the settings it was created over, and the PrintCore test
    // state is reset last, when neither object is in use any more.
    container.Reset(nullptr);
    settings.reset();
    pc::ResetPrintCore();
}

TEST(PPDDictionaryStandard, FailedWritesOverATicketAreReported) {
    namespace pc = qwplatform::testing;
    PMTicketRef ticket = nullptr;
    ASSERT_EQ(0, PMTicketCreate(nullptr, kPMPrintSettingsTicket, &ticket));
    auto container = Adopt(Container::Create(ticket));
    ASSERT_TRUE(container);
    AJob job;
    ASetting* s = job.AddNamed<ASettingValue>("Plain", {"A", "B"});
    ASetting* tumble = job.AddNamed<ASettingValue>(CodeOf(kQWTumbleMode), {"simplex"});
    pc::InjectFailure(pc::ACall::kTicketSetItem, -1);
    EXPECT_FALSE(container->WriteSettingValue(*s, Named<ASettingValue>("B")));
    // A failed write must leave nothing behind, so the option that was never stored cannot be
    // read.
    EXPECT_EQ("(false)", ReadOr(*container, *s));
    pc::InjectFailure(pc::ACall::kTicketSetItem, -1);
    EXPECT_FALSE(container->WriteSettingValue(
        *tumble, ASettingValueResource(AIntegerValue::CreateFromParameters(3))));
    EXPECT_TRUE(container->WriteSettingValue(*s, Named<ASettingValue>("B")));
    EXPECT_EQ("B", ReadOr(*container, *s));
    // A removal succeeds when the option is gone afterwards, also when it was never there.
    EXPECT_TRUE(container->WriteSettingValue(*s, ASettingValueResource()));
    EXPECT_EQ("(false)", ReadOr(*container, *s));
    EXPECT_TRUE(container->WriteSettingValue(*s, ASettingValueResource()));
    container.Reset(nullptr);
    PMTicketRelease(ticket);
    pc::ResetPrintCore();
}

// ---- derived options

TEST(PPDDictionaryDerived, PaperSizesByPPDName) {
    AStore store;
    AJob job;
    ASettingValueResource a4 = Named<APaperSize>("iso-a4", 1);
    value_cast<APaperSize>(a4)->SetPPDName(AQWString("A4"));
    ASettingValueResource letter = Named<APaperSize>("na-letter", 2);
    value_cast<APaperSize>(letter)->SetPPDName(AQWString("Letter"));
    ASetting* info = job.Add(CodeOf(kQWPaperInfo), APaperSize::kTypeName, {a4, letter});
    ASetting* physical = job.Add(CodeOf(kQWPhysicalPaperSize), APaperSize::kTypeName, {a4, letter});
    for (auto const& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"Letter", "na-letter"}, {"na-letter", "na-letter"}, {"A4", "iso-a4"},
             {"a4", "(false)"}, {"Legal", "(false)"}, {"#3", "(false)"}}) {
        store.Set("media", text);
        EXPECT_EQ(expected, ReadOr(*store.container, *info)) << text;
        EXPECT_EQ(expected, ReadOr(*store.container, *physical)) << text;
    }
}

// A text such as "Custom.300x400" selects the valid value "custom" and puts its dimensions into
// the paper rectangle, 300 into right and 400 into bottom. It is tried with a row and without one,
// so the standard reader has to handle it too.
TEST(PPDDictionaryDerived, CustomSizeCompletedOnTheCopy) {
    for (std::string const& code : {CodeOf(kQWPaperInfo), std::string("SizeWithoutRow")}) {
        AStore store;
        AJob job;
        ASetting* size = job.Add(code, APaperSize::kTypeName,
                                 {Named<APaperSize>("na-letter", 1), Named<APaperSize>("custom", 2)});
        // The setting without a row is looked up under its own code name, the paper setting under
        // its row's key, "media".
        store.Set(code == "SizeWithoutRow" ? code : "media", "Custom.300x400");
        ASettingValueResource value;
        ASSERT_TRUE(store.container->ReadSettingValue(*size, value)) << code;
        EXPECT_EQ("custom", Code(value));
        // The dimensions must be on the value handed out. If they were written to the setting's
        // own "custom" entry, one job's size would show up in later reads; the check on the
        // setting's entry guards against that.
        PMRect const rect = value_cast<APaperSize>(value)->GetPaperRect();
        EXPECT_EQ(300, rect.right) << code;
        EXPECT_EQ(400, rect.bottom) << code;
        // The setting's own custom size is untouched.
        PMRect const own =
            value_cast<APaperSize>(size->FindValueMatchingCodeName(AQWString("custom")))
                ->GetPaperRect();
        EXPECT_EQ(0, own.right) << code;
    }
}

TEST(PPDDictionaryDerived, CustomMediaLearnedAndRefused) {
    // Builds a fresh setting for each scenario, because a successful read of a custom text adds a
    // value to the setting and would affect the cases after it.
    auto makeJob = [](AJob& job) {
        ASettingValueResource dummy = Named<APaperType>("dummy-photo", 1);
        ASettingValueResource photo = Named<APaperType>("photo", 2);
        return job.Add(CodeOf(kQWPaperType), APaperType::kTypeName, {dummy, photo});
    };
    {
        AStore store;
        AJob job;
        ASetting* type = makeJob(job);
        // The text has four parts joined by "+". The last two, "dummy-photo" and "photo", both
        // name valid values of the setting, and that is what makes this text acceptable.
        store.Set("MediaType", "custom+PRN1+dummy-photo+photo");
        EXPECT_EQ("custom+PRN1+dummy-photo+photo", ReadOr(*store.container, *type));
        EXPECT_FALSE(type->FindValueMatchingCodeName(AQWString("custom+PRN1+dummy-photo+photo"))
                         .empty());
        // The second read meets the value that the first one added to the setting and must give
        // the same result.
        EXPECT_EQ("custom+PRN1+dummy-photo+photo", ReadOr(*store.container, *type));
        store.Set("MediaType", "photo");
        EXPECT_EQ("photo", ReadOr(*store.container, *type));
    }
    // Each text breaks one condition: an empty second, third or fourth part, a third or fourth
    // part naming no valid value, and finally a plain unknown name. A refused text must not be
    // added to the setting either, or the next read would accept it.
    for (std::string const text : {"custom++dummy-photo+photo", "custom+PRN1++photo",
                                   "custom+PRN1+dummy-photo+", "custom+PRN1+dummy-matte+photo",
                                   "custom+PRN1+dummy-photo+matte", "matte"}) {
        AStore store;
        AJob job;
        ASetting* type = makeJob(job);
        store.Set("MediaType", text);
        EXPECT_EQ("(false)", ReadOr(*store.container, *type)) << text;
        EXPECT_TRUE(type->FindValueMatchingCodeName(AQWString(text.c_str())).empty()) << text;
    }
}

TEST(PPDDictionaryDerived, CutMediaAndColourMatchingTexts) {
    AStore store;
    AJob job;
    ASetting* cut = job.Add(CodeOf(kQWDisableAutoCutter), ABooleanValue::kTypeName,
                            {ASettingValueResource(ABooleanValue::CreateFromParameters(true)),
                             ASettingValueResource(ABooleanValue::CreateFromParameters(false))});
    // The sense is inverted because the setting says whether cutting is disabled: "None", no
    // cutting, reads as true and "EndOfJob" as false. Both texts must match in case.
    for (auto const& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"None", "true"}, {"EndOfJob", "false"}, {"none", "(false)"},
             {"endofjob", "(false)"}, {"#1", "(false)"}}) {
        store.Set("CutMedia", text);
        EXPECT_EQ(expected, ReadOr(*store.container, *cut)) << text;
    }
    EXPECT_TRUE(store.container->WriteSettingValue(
        *cut, ASettingValueResource(ABooleanValue::CreateFromParameters(true))));
    EXPECT_EQ("None", store.Get("CutMedia"));
    EXPECT_TRUE(store.container->WriteSettingValue(
        *cut, ASettingValueResource(ABooleanValue::CreateFromParameters(false))));
    EXPECT_EQ("EndOfJob", store.Get("CutMedia"));
    // A value without "BoolValue": nothing written, false.
    EXPECT_FALSE(store.container->WriteSettingValue(*cut, Named<ASettingValue>("true")));
    EXPECT_EQ("EndOfJob", store.Get("CutMedia"));
    // An empty value is accepted but changes nothing here, unlike the standard writer, which would
    // remove the option.
    EXPECT_TRUE(store.container->WriteSettingValue(*cut, ASettingValueResource()));
    EXPECT_EQ("EndOfJob", store.Get("CutMedia"));

    ASetting* matching = job.AddNamed<ASettingValue>(
        CodeOf(kQW_AP_ColorMatching),
        {"AP_ColorSyncMatching", "AP_VendorColorMatching", "AP_ApplicationColorMatching"});
    ASetting* system = job.AddNamed<ASettingValue>(CodeOf(kQWSystemColorMatching),
                                                   {"AP_VendorColorMatching"});
    // The stored text and the value's name can differ: "AP_ColorSyncColorMatching" in the store
    // stands for the value "AP_ColorSyncMatching", and the value's name is itself not accepted as
    // a stored text. For a known text whose value the setting lacks, the read succeeds with an
    // empty value, which is what the system setting shows; unknown texts are refused.
    for (auto const& [text, expected, systemExpected] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"AP_ColorSyncColorMatching", "AP_ColorSyncMatching", "(empty)"},
             {"AP_VendorColorMatching", "AP_VendorColorMatching", "AP_VendorColorMatching"},
             {"AP_ApplicationColorMatching", "AP_ApplicationColorMatching", "(empty)"},
             {"AP_ColorSyncMatching", "(false)", "(false)"},
             {"ap_vendorcolormatching", "(false)", "(false)"}}) {
        store.Set("AP_ColorMatchingMode", text);
        EXPECT_EQ(expected, ReadOr(*store.container, *matching)) << text;
        EXPECT_EQ(systemExpected, ReadOr(*store.container, *system)) << text;
    }
}

struct AOrientationCase {
    std::map<std::string, std::string> options;
    int orientation;  // GetPrintOrientation
};

TEST(PPDDictionaryDerived, OrientationRules) {
    // "orientation-requested" counts first when it is 3 to 6, with 5 giving 4 and 6 giving 3.
    // Otherwise "landscape" counts by being there, even as "" or "false". A number-up of 2 or 6
    // turns the result, so "4" with "6" goes from 2 to 1, while 4 leaves it alone. PMOrientation
    // yields to the others: 4 beside a number-up of 2 gives 2, the same as number-up without it.
    std::vector<AOrientationCase> const cases = {
        {{}, 1},
        {{{"orientation-requested", "3"}}, 1},
        {{{"orientation-requested", "4"}}, 2},
        {{{"orientation-requested", "5"}}, 4},
        {{{"orientation-requested", "6"}}, 3},
        {{{"orientation-requested", "#5"}}, 4},
        {{{"orientation-requested", "5"}, {"number-up", "2"}}, 3},
        {{{"orientation-requested", "4"}, {"number-up", "6"}}, 1},
        {{{"orientation-requested", "4"}, {"number-up", "4"}}, 2},
        {{{"number-up", "6"}}, 2},
        {{{"number-up", "#2"}}, 1},
        {{{"landscape", ""}}, 2},
        {{{"landscape", "false"}, {"number-up", "2"}}, 1},
        {{{"orientation-requested", "7"}, {"landscape", "x"}}, 2},
        {{{"orientation-requested", "3"}, {"landscape", "x"}}, 1},
        {{{"com.apple.print.PrintSettings.PMOrientation", "#4"}}, 4},
        {{{"com.apple.print.PrintSettings.PMOrientation", "3"}}, 3},
        {{{"com.apple.print.PrintSettings.PMOrientation", "#4"}, {"landscape", ""}}, 2},
        {{{"com.apple.print.PrintSettings.PMOrientation", "#4"}, {"number-up", "2"}}, 2},
    };
    // Index 0 is a filler, so the orientation number can be used directly as an index: 1 is
    // portrait and 4 is reverse landscape.
    char const* const names[] = {"", "portrait", "landscape", "reverse-portrait",
                                 "reverse-landscape"};
    for (AOrientationCase const& c : cases) {
        AStore store;
        std::string label;
        for (auto const& [key, value] : c.options) {
            store.Set(key, value);
            label += key + "=" + value + " ";
        }
        EXPECT_EQ(c.orientation, store.Concrete().GetPrintOrientation()) << label;
        AJob job;
        ASetting* print = job.AddNamed<ASettingValue>(
            CodeOf(kQWPrintOrientation),
            {"portrait", "landscape", "reverse-portrait", "reverse-landscape"});
        ASetting* page = job.AddNamed<ASettingValue>(CodeOf(kQWPageOrientation),
                                                     {"portrait", "landscape"});
        EXPECT_EQ(names[c.orientation], ReadOr(*store.container, *print)) << label;
        // The page orientation follows the "landscape" option alone. With "orientation-requested"
        // set to "4" the print orientation is landscape, yet this read is still refused.
        EXPECT_EQ(c.options.count("landscape") ? "landscape" : "(false)",
                  ReadOr(*store.container, *page))
            << label;
    }
}

struct ADuplexCase {
    std::map<std::string, std::string> options;
    std::string duplex, binding, tumble;
};

TEST(PPDDictionaryDerived, DuplexBindingAndTumble) {
    std::string const land = "orientation-requested";
    // "QWDuplex" outranks "sides": "None" gives one-sided even beside a two-sided "sides", and a
    // number there refuses the read without trying "sides". An unknown text counts as one-sided.
    // Orientation matters for "QWDuplex", where "QWDuplexOnTop" is tablet in portrait but booklet
    // in landscape; for "sides" the short edge is tablet either way. Binding has no answer for
    // one-sided jobs.
    std::vector<ADuplexCase> const cases = {
        {{}, "(false)", "(false)", "(false)"},
        {{{"QWDuplex", "QWDuplexOnTop"}}, "true", "tablet", "duplex-tumble"},
        {{{"QWDuplex", "QWDuplexOnTop"}, {land, "4"}}, "true", "booklet", "duplex"},
        {{{"QWDuplex", "QWDuplexOnSide"}}, "true", "booklet", "duplex"},
        {{{"QWDuplex", "QWDuplexOnSide"}, {land, "5"}}, "true", "tablet", "duplex-tumble"},
        {{{"QWDuplex", "None"}, {"sides", "two-sided-long-edge"}}, "false", "(false)", "simplex"},
        {{{"QWDuplex", "qwduplexontop"}}, "false", "(false)", "simplex"},
        {{{"QWDuplex", "#3"}, {"sides", "two-sided-long-edge"}}, "(false)", "(false)", "(false)"},
        {{{"sides", "two-sided-short-edge"}}, "true", "tablet", "duplex-tumble"},
        {{{"sides", "two-sided-short-edge"}, {land, "4"}}, "true", "tablet", "duplex-tumble"},
        {{{"sides", "two-sided-long-edge"}}, "true", "booklet", "duplex"},
        {{{"sides", "two-sided-long-edge"}, {land, "4"}}, "true", "booklet", "duplex"},
        {{{"sides", "one-sided"}}, "false", "(false)", "simplex"},
        {{{"sides", "#2"}}, "(false)", "(false)", "(false)"},
    };
    for (ADuplexCase const& c : cases) {
        AStore store;
        std::string label;
        for (auto const& [key, value] : c.options) {
            store.Set(key, value);
            label += key + "=" + value + " ";
        }
        AJob job;
        ASetting* duplex = job.AddNamed<ASettingValue>(CodeOf(kQWDuplex), {"true", "false"});
        ASetting* binding =
            job.AddNamed<ASettingValue>(CodeOf(kQWBindingMode), {"tablet", "booklet"});
        ASetting* tumble = job.AddNamed<ASettingValue>(
            CodeOf(kQWTumbleMode), {"simplex", "duplex", "duplex-tumble", "simplex-tumble"});
        EXPECT_EQ(c.duplex, ReadOr(*store.container, *duplex)) << label;
        EXPECT_EQ(c.binding, ReadOr(*store.container, *binding)) << label;
        EXPECT_EQ(c.tumble, ReadOr(*store.container, *tumble)) << label;
    }
}

TEST(PPDDictionaryDerived, WriteTumblingInBothOrientations) {
    struct ACase {
        int mode;
        bool landscape;
        std::string sides, qwDuplex, readBack;
    };
    // Mode 3 in landscape stores the long edge and "QWDuplexOnSide". Reading turns
    // "QWDuplexOnSide" in landscape back into "duplex-tumble", whereas "sides" alone would give
    // "duplex", so the round trip relies on "QWDuplex" being read first. Mode 4 is stored as
    // one-sided and comes back as "simplex".
    std::vector<ACase> const cases = {
        {3, false, "two-sided-short-edge", "QWDuplexOnTop", "duplex-tumble"},
        {3, true, "two-sided-long-edge", "QWDuplexOnSide", "duplex-tumble"},
        {2, false, "two-sided-long-edge", "QWDuplexOnSide", "duplex"},
        {2, true, "two-sided-short-edge", "QWDuplexOnTop", "duplex"},
        {1, false, "one-sided", "None", "simplex"},
        {4, true, "one-sided", "None", "simplex"},
    };
    for (ACase const& c : cases) {
        AStore store;
        if (c.landscape)
            store.Set("landscape", "");
        // An earlier two-sided write must not survive a one-sided one.
        store.Set("sides", "two-sided-long-edge");
        AJob job;
        ASetting* tumble = job.AddNamed<ASettingValue>(
            CodeOf(kQWTumbleMode), {"simplex", "duplex", "duplex-tumble", "simplex-tumble"});
        ASetting* binding =
            job.AddNamed<ASettingValue>(CodeOf(kQWBindingMode), {"tablet", "booklet"});
        std::string const label = std::to_string(c.mode) + (c.landscape ? " landscape" : "");
        EXPECT_TRUE(store.container->WriteSettingValue(
            *tumble, ASettingValueResource(AIntegerValue::CreateFromParameters(c.mode))))
            << label;
        EXPECT_EQ(c.sides, store.Get("sides")) << label;
        EXPECT_EQ(c.qwDuplex, store.Get("QWDuplex")) << label;
        EXPECT_EQ(c.readBack, ReadOr(*store.container, *tumble)) << label;
        std::string const bound = c.readBack == "duplex"          ? "booklet"
                                  : c.readBack == "duplex-tumble" ? "tablet"
                                                                  : "(false)";
        EXPECT_EQ(bound, ReadOr(*store.container, *binding)) << label;
    }
    AStore store;
    AJob job;
    ASetting* tumble = job.AddNamed<ASettingValue>(CodeOf(kQWTumbleMode), {"simplex"});
    // An empty value is accepted without storing or removing anything, so the dictionary stays
    // empty.
    EXPECT_TRUE(store.container->WriteSettingValue(*tumble, ASettingValueResource()));
    EXPECT_EQ(0, CFDictionaryGetCount(store.dictionary.get()));
    // No "IntValue": one-sided.
    EXPECT_TRUE(store.container->WriteSettingValue(*tumble, Named<ASettingValue>("duplex")));
    EXPECT_EQ("None", store.Get("QWDuplex"));
}

// ---- total sides

struct ASidesCase {
    std::map<std::string, std::string> options;
    std::string expected;  // the count, or "(false)" with the value left as it was
};

TEST(PPDDictionaryTotalSides, Table) {
    std::string const total = "com.apple.print.PrintSettings.PMTotalSidesImaged";
    std::string const pages = "com.apple.print.PrintSettings.PMTotalBeginPages";
    std::string const rows = "com.apple.print.PrintSettings.PMLayoutRows";
    std::string const columns = "com.apple.print.PrintSettings.PMLayoutColumns";
    // Takes the options by value, so the three counts are added to a copy that is then returned.
    // The arguments are rows, columns and total pages, and the "#" prefix makes the store keep
    // them as numbers.
    auto layout = [&](std::map<std::string, std::string> options, int r, int c, int p) {
        options[rows] = "#" + std::to_string(r);
        options[columns] = "#" + std::to_string(c);
        options[pages] = "#" + std::to_string(p);
        return options;
    };
    // The total is split into copies, and the selected sides are multiplied by them. With a total
    // of 20, two pages per side and 10 pages, a copy has 5 sides, so there are 4 copies; pages 1-3
    // need 2 sides, which gives 8. An odd set rounds up and an even one down: 5 sides give 3 and
    // 2. Both filters combine: 1-5 with odd is 3 sides, times 2 copies, 6.
    std::vector<ASidesCase> const cases = {
        {layout({{total, "#10"}, {"page-ranges", "1-3"}}, 1, 1, 10), "3"},
        {layout({{total, "#20"}, {"page-ranges", "2-5,8"}}, 1, 1, 10), "10"},
        {layout({{total, "#6"}, {"page-set", "odd"}}, 2, 1, 12), "3"},
        {layout({{total, "#6"}, {"page-set", "EVEN"}}, 2, 1, 12), "3"},
        {layout({{total, "#5"}, {"page-set", "odd"}}, 1, 1, 5), "3"},
        {layout({{total, "#5"}, {"page-set", "Even"}}, 1, 1, 5), "2"},
        {layout({{total, "#5"}, {"page-set", "all"}}, 1, 1, 5), "5"},
        {layout({{total, "#5"}, {"page-set", "#1"}}, 1, 1, 5), "(false)"},
        {layout({{total, "#20"}, {"page-ranges", "1-5"}, {"page-set", "odd"}}, 1, 1, 10), "6"},
        {layout({{total, "#20"}, {"page-ranges", "1-3"}}, 2, 1, 10), "8"},
        {layout({{total, "#10"}, {"page-ranges", "1-10"}}, 1, 1, 10), "10"},
        {layout({{total, "#10"}, {"page-ranges", "1-10,12"}}, 1, 1, 10), "10"},
        // Ranges that select nothing: one copy's sides are the sheets per copy.
        {layout({{total, "#20"}, {"page-ranges", "0"}}, 1, 1, 10), "20"},
        {layout({{total, "#20"}, {"page-ranges", "3,,4"}, {"page-set", "odd"}}, 1, 1, 10), "10"},
        {layout({{total, "#20"}, {"page-ranges", "#3"}}, 1, 1, 10), "(false)"},
        {layout({{total, "#20"}, {"page-ranges", "#3"}, {"page-set", "odd"}}, 1, 1, 10), "10"},
        {layout({{total, "#0"}, {"page-ranges", "1-3"}}, 1, 1, 10), "0"},
        {{{total, "#7"}}, "7"},
        {{{total, "#7"}, {"page-ranges", "1-3"}, {pages, "#10"}}, "7"},
        {{{total, "#7"}, {"page-ranges", "1-3"}, {rows, "#1"}, {columns, "#1"}}, "(false)"},
        {{{"page-ranges", "1-3"}}, "(false)"},
        {{{total, "7"}}, "(false)"},
        // Counts near 2^32 (signed reads of unsigned counts) neither wrap nor divide by zero.
        {layout({{total, "#-1"}, {"page-ranges", "1-2"}}, 1, 1, -1), "2"},
        {layout({{total, "#-2"}, {"page-set", "odd"}}, -1, 1, -1), "-2"},
        {layout({{total, "#100"}, {"page-ranges", "1-2"}}, 65536, 65536, 100), "100"},
        {layout({{total, "#4000000000"}, {"page-ranges", "1-2"}}, 1, 1, 10), "0"},
    };
    for (ASidesCase const& c : cases) {
        AStore store;
        std::string label;
        for (auto const& [key, value] : c.options) {
            store.Set(key, value);
            // Shortens the long keys to the part after the last dot. A key without a dot stays
            // whole, because npos + 1 wraps to 0.
            label += key.substr(key.rfind('.') + 1) + "=" + value + " ";
        }
        AJob job;
        ASetting* sides = job.Add(CodeOf(kQWTotalSidesImaged), AIntegerValue::kTypeName, {});
        // Filled beforehand so that a refused read can be shown to leave the value as it was.
        ASettingValueResource value = Named<ASettingValue>("kept");
        bool const answer = store.container->ReadSettingValue(*sides, value);
        if (c.expected == "(false)") {
            EXPECT_FALSE(answer) << label;
            EXPECT_EQ("kept", Code(value)) << label;
        } else {
            ASSERT_TRUE(answer) << label;
            int count = 0;
            ASSERT_TRUE(value.get()->GetIntegerForKey(AQWString(kIntegerValueTag), count));
            // The count comes back as a signed int, so a total near 2^32 appears negative:
            // 4294967294 is expected as -2.
            EXPECT_EQ(std::stoll(c.expected), count) << label;
        }
    }
}

// Compares two implementations with each other instead of with fixed numbers, so a change to the
// parsing in one must be made in the other too. The texts include reversed, open, repeated, blank,
// non-numeric and very large ranges, each tried with page counts from 0 to 65535.
TEST(PPDDictionaryTotalSides, PageRangesAreTheTicketAdaptersCounts) {
    std::vector<std::string> const ranges = {
        "1-3", "2-5,8", "1-10", "1-10,12", "3,,4", "4,", "7-3", "3", "0", "-4", " 2 - 4 ",
        "1-65535", "1-99999999999", "5-", "", "1-9,1-9", "a-b"};
    for (unsigned int pages : {10u, 1u, 0u, 65535u}) {
        for (std::string const& text : ranges) {
            CF_auto_ptr<CFStringRef> cf = Text(text);
            EXPECT_EQ(AOstrelTicketUtilities::GetNumberOfPagesFromRanges(cf.get(), pages),
                      APPDDictionaryUtilities::GetNumberOfPagesFromRanges(cf.get(), pages))
                << text;
            // Each call gets its own mutable string, since the function may change the text it
            // parses. Comparing the strings afterwards checks that both implementations leave the
            // same text behind.
            AQWString a(cf.get(), kQWStringCategoryMutable), b(cf.get(), kQWStringCategoryMutable);
            EXPECT_EQ(AOstrelTicketUtilities::GetNumberOfPagesFromRange(a, pages),
                      APPDDictionaryUtilities::GetNumberOfPagesFromRange(b, pages))
                << text;
            EXPECT_TRUE(a == b) << text;
        }
    }
    EXPECT_EQ(0u, APPDDictionaryUtilities::GetNumberOfPagesFromRanges(nullptr, 10));
}

}  // namespace
