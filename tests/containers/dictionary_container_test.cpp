// The dictionary container: one entry per setting under its code name, holding the value's
// dictionary form, in the caller's own dictionary.
#include <gtest/gtest.h>

#include "ContainersTestSupport.h"
#include "containers/ADictionarySettingsContainer.h"

using namespace containertest;

TEST(DictionaryContainer, EveryValueClassReadsBackThroughAnotherContainer) {
    AEveryClassJob job;
    CF_auto_ptr<CFMutableDictionaryRef> dictionary = NewDictionary();
    // Two containers share one dictionary, so what the reader finds must have travelled through
    // the dictionary and not through anything the writer remembers.
    auto writer = Adopt(ADictionarySettingsContainer::Create(dictionary.get()));
    auto reader = Adopt(ADictionarySettingsContainer::Create(dictionary.get()));
    ASSERT_TRUE(writer && reader);
    // The job's lists run in parallel: firsts[i] is a value for settings[i].
    for (size_t i = 0; i < job.settings.size(); ++i) {
        ASetting const& setting = *job.settings[i];
        SCOPED_TRACE(setting.GetCodeName().GetCString());
        EXPECT_TRUE(writer->WriteSettingValue(setting, job.firsts[i]));
        // The entry is borrowed from the dictionary and must not be released here.
        CFTypeRef entry =
            CFDictionaryGetValue(dictionary.get(), setting.GetCodeName().GetCFString());
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(CFDictionaryGetTypeID(), CFGetTypeID(entry));
        EXPECT_TRUE(reader->IsSettingPresent(setting));
        ASettingValueResource back;
        EXPECT_TRUE(reader->ReadSettingValue(setting, back));
        EXPECT_TRUE(back == job.firsts[i]) << Code(back);
        // The type is compared as well as the value. Making one side a std::string compares the
        // characters, where two C strings would be compared by address.
        EXPECT_EQ(job.firsts[i].type().GetCString(), std::string(back.type().GetCString()));
    }
    // The equal count shows that no two settings share a code name and that writing leaves no
    // extra entries.
    EXPECT_EQ(CFIndex(job.settings.size()), CFDictionaryGetCount(dictionary.get()));
}

TEST(DictionaryContainer, EmptyValuesRemoveAndAbsentOrForeignEntriesEmptyTheValue) {
    AEveryClassJob job;
    ASetting const& setting = *job.settings[1];  // booleans
    CF_auto_ptr<CFMutableDictionaryRef> dictionary = NewDictionary();
    auto container = Adopt(ADictionarySettingsContainer::Create(dictionary.get()));
    // Holds false on purpose: an emptied value must be distinguishable from a boolean that is
    // merely false. The tests below copy it back into value before reading again, because a failed
    // read leaves value empty and a second check would prove nothing.
    const ASettingValueResource held(ABooleanValue::CreateFromParameters(false));

    // An absent entry empties the caller's value.
    ASettingValueResource value = held;
    EXPECT_FALSE(container->ReadSettingValue(setting, value));
    EXPECT_TRUE(value.empty());
    EXPECT_FALSE(container->IsSettingPresent(setting));

    // Written, then removed by an empty value; both answer true.
    EXPECT_TRUE(container->WriteSettingValue(setting, held));
    EXPECT_TRUE(container->WriteSettingValue(setting, ASettingValueResource()));
    EXPECT_EQ(0, CFDictionaryGetCount(dictionary.get()));
    EXPECT_TRUE(container->WriteSettingValue(setting, ASettingValueResource()));  // absent too
    value = held;
    EXPECT_FALSE(container->ReadSettingValue(setting, value));
    EXPECT_TRUE(value.empty());

    // An entry that is not a dictionary is present but reads as nothing.
    for (CFTypeRef foreign :
         {CFTypeRef(CFSTR("true")), CFTypeRef(kCFBooleanTrue), CFTypeRef(kCFNull)}) {
        // Setting the same key replaces the previous entry. The string "true" and the real boolean
        // resemble this setting's value, yet neither is converted, because an entry has to be a
        // dictionary.
        CFDictionarySetValue(dictionary.get(), setting.GetCodeName().GetCFString(), foreign);
        EXPECT_TRUE(container->IsSettingPresent(setting));
        value = held;
        EXPECT_FALSE(container->ReadSettingValue(setting, value));
        EXPECT_TRUE(value.empty());
    }
    // A dictionary that names no value reads as nothing too.
    CF_auto_ptr<CFMutableDictionaryRef> nameless = NewDictionary();
    // This entry has the right type but is empty, so the refusal now depends on its content.
    CFDictionarySetValue(dictionary.get(), setting.GetCodeName().GetCFString(), nameless.get());
    value = held;
    EXPECT_FALSE(container->ReadSettingValue(setting, value));
    EXPECT_TRUE(value.empty());
}

TEST(DictionaryContainer, CreateAndTheAccessor) {
    // A missing dictionary gives a null container here, not an exception.
    EXPECT_EQ(nullptr, ADictionarySettingsContainer::Create(nullptr));
    CF_auto_ptr<CFMutableDictionaryRef> dictionary = NewDictionary();
    auto container = Adopt(ADictionarySettingsContainer::Create(dictionary.get()));
    // Each query returns a reference that the caller must release, hence Adopt, though both
    // queries yield the same accessor object.
    auto first = Adopt(container->QueryKeyValueAccessor());
    auto second = Adopt(container->QueryKeyValueAccessor());
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
    // The accessor works on the caller's dictionary itself.
    first->SetValue(CFSTR("k"), kCFBooleanTrue, false);
    EXPECT_EQ(kCFBooleanTrue, CFDictionaryGetValue(dictionary.get(), CFSTR("k")));
    // The container and its accessor keep the dictionary: two more references, none after.
    EXPECT_EQ(2, CFGetRetainCount(dictionary.get()));
    container.Reset(nullptr);
    first.Reset(nullptr);
    // The accessor was queried twice, so both references have to go before it can let go of the
    // dictionary. The count of 1 that remains is the test's own.
    second.Reset(nullptr);
    EXPECT_EQ(1, CFGetRetainCount(dictionary.get()));
}

TEST(DictionaryContainer, AJobWrittenAndReadThroughTheEngine) {
    // Two separate jobs are used so that a value can reach the target through the dictionary
    // alone, matched by the setting's code name.
    AEveryClassJob source, target;
    for (size_t i = 0; i < source.settings.size(); ++i) {
        // Stores the second set of values, so the container receives what was set here and not
        // what the job started with.
        source.settings[i]->SetValue(source.seconds[i], false, false);
    }
    CF_auto_ptr<CFMutableDictionaryRef> dictionary = NewDictionary();
    auto container = Adopt(ADictionarySettingsContainer::Create(dictionary.get()));
    // The complete job is written before any setting is read, so an entry overwritten by a later
    // setting would show up in the comparison.
    for (ASetting* setting : source.settings) setting->WriteToContainer(*container);
    for (ASetting* setting : target.settings) setting->ReadFromContainer(*container);
    for (size_t i = 0; i < source.settings.size(); ++i) {
        EXPECT_TRUE(target.settings[i]->GetValue() == source.seconds[i])
            << source.settings[i]->GetCodeName().GetCString();
    }
}
