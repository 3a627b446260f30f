// A property-list dictionary as a job's CUPS options: every setting of a small fixed job read
// through the PPD-dictionary container, written to a fresh store and read back. The one-to-one
// options must read back as they were read.
#include <CoreFoundation/CoreFoundation.h>

#include <memory>
#include <string>
#include <vector>

#include "../tests/containers/ContainersTestSupport.h"
#include "FuzzSupport.h"
#include "engine/JobSetting.h"
#include "ppd/APPDDictionarySettingsContainer.h"

using namespace containertest;
using qwfuzz::Owned;

namespace {

// A job with a fixed set of settings. The two vectors run in parallel: roundTrips[i] says whether
// settings[i] must read back unchanged. The pointers in settings are borrowed from the job, so
// they are valid only as long as this object lives.
struct AFixedJob {
    std::unique_ptr<AJobSettings> job{new AJobSettings(false)};
    std::vector<ASetting*> settings;
    std::vector<bool> roundTrips;

    // The last argument of each call is the round-trip promise. With true, the fuzzer insists that
    // the option is written and reads back equal; with false, it is still read and written, but
    // the outcome is not judged.
    AFixedJob() {
        AddNamed<ASettingValue>("Plain", {"A", "B"}, true);
        AddNamed<ASettingValue>(Code(kQWPrintQuality), {"draft", "best"}, true);
        AddNamed<ASettingValue>(Code(kQWOutputBin), {"upper", "lower"}, true);
        // An empty list leaves the setting without default valid values, so reading it cannot lean
        // on a list of known choices.
        AddNamed<ASettingValue>(Code(kQWDocumentName), {}, false);
        // A4 is built apart from the others because its PPD name has to be set before it goes into
        // the list; the letter size beside it is left without that step.
        ASettingValueResource a4 = Named<APaperSize>("iso-a4", 1);
        value_cast<APaperSize>(a4)->SetPPDName(AQWString("A4"));
        Add(Code(kQWPaperInfo), APaperSize::kTypeName, {a4, Named<APaperSize>("na-letter", 2)},
            false);
        Add(Code(kQWPhysicalPaperSize), APaperSize::kTypeName, {}, false);
        AddNamed<APaperType>(Code(kQWPaperType), {"dummy-photo", "photo", "plain"}, false);
        AddNamed<ASettingValue>(Code(kQWColorSyncProfile), {"p1"}, false);
        Add(Code(kQWDisableAutoCutter), ABooleanValue::kTypeName,
            {ASettingValueResource(ABooleanValue::CreateFromParameters(true)),
             ASettingValueResource(ABooleanValue::CreateFromParameters(false))},
            true);
        AddNamed<ASettingValue>(Code(kQW_AP_ColorMatching),
                                {"AP_ColorSyncMatching", "AP_VendorColorMatching"}, false);
        Add(Code(kQWTotalSidesImaged), AIntegerValue::kTypeName, {}, false);
        AddNamed<ASettingValue>(Code(kQWDuplex), {"true", "false"}, false);
        AddNamed<ASettingValue>(Code(kQWBindingMode), {"tablet", "booklet"}, false);
        Add(Code(kQWTumbleMode), AIntegerValue::kTypeName,
            {ASettingValueResource(AIntegerValue::CreateFromParameters(1)),
             ASettingValueResource(AIntegerValue::CreateFromParameters(2))},
            false);
        AddNamed<ASettingValue>(Code(kQWPrintOrientation), {"portrait", "landscape"}, false);
        AddNamed<ASettingValue>(Code(kQWPageOrientation), {"portrait", "landscape"}, false);
    }
    // Returns a std::string so that the text is copied out before the temporary AQWString behind
    // GetCString is destroyed.
    static std::string Code(int index) {
        return AQWString(kSettingCodeNames[index]).GetCString();
    }
    void Add(std::string const& code, char const* type,
             std::vector<ASettingValueResource> const& values, bool roundTrip) {
        auto setting = std::make_unique<ASetting>(AQWString(code.c_str()),
                                                  AQWString(code.c_str()), false);
        setting->SetTypeTag(AQWString(type));
        // The guard is needed because values[0], the first value, is taken as the current pick; an
        // empty vector has no such element.
        if (!values.empty())
            setting->SetDefaultValidValues(ValuePick<ASettingValueResource>(values, values[0]));
        // The raw pointer is noted while the unique_ptr still owns the setting; release then hands
        // ownership on to the job. Both vectors must grow together here, or the flags would slip
        // against the settings.
        settings.push_back(setting.get());
        roundTrips.push_back(roundTrip);
        job->AddSetting(setting.release());
    }
    template <class T>
    void AddNamed(std::string const& code, std::vector<char const*> const& names,
                  bool roundTrip) {
        std::vector<ASettingValueResource> values;
        // The size is read before the push, so numbers run from 1 in list order: "draft" becomes 1
        // and "best" becomes 2.
        for (char const* name : names)
            values.push_back(Named<T>(name, static_cast<int>(values.size()) + 1));
        Add(code, T::kTypeName, values, roundTrip);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    Owned<CFPropertyListRef> list(
        CFPropertyListCreateFromXMLData(nullptr, bytes.get(), kCFPropertyListImmutable, nullptr));
    // The null test must come first, since CFGetTypeID cannot take null. Arrays, strings and other
    // roots end the input here, which also makes the cast below valid.
    if (list == nullptr || CFGetTypeID(list.get()) != CFDictionaryGetTypeID())
        return 0;
    // The parsed list is immutable, while the container is given a mutable dictionary, hence the
    // copy. A capacity of 0 sets no limit.
    Owned<CFMutableDictionaryRef> options(CFDictionaryCreateMutableCopy(
        nullptr, 0, static_cast<CFDictionaryRef>(list.get())));
    auto container = Adopt(APPDDictionarySettingsContainer::Create(options.get()));
    qwfuzz::Check(static_cast<bool>(container), "a container over a dictionary");

    AFixedJob job;
    // One store collects the written options of the whole job. Each setting is read back straight
    // after its own write, so a later option that touches the same keys cannot disturb an earlier
    // comparison.
    CF_auto_ptr<CFMutableDictionaryRef> fresh = NewDictionary();
    auto written = Adopt(APPDDictionarySettingsContainer::Create(fresh.get()));
    for (std::size_t i = 0; i < job.settings.size(); ++i) {
        ASetting const& setting = *job.settings[i];
        // The answer is dropped: the call just has to cope with whatever type the input put under
        // the option's key.
        container->IsSettingPresent(setting);
        ASettingValueResource value;
        // An option that is absent, unreadable or empty is a normal result for arbitrary input,
        // and there is then nothing to write.
        if (!container->ReadSettingValue(setting, value) || value.empty())
            continue;
        // Write and read back run for every value obtained, including options without a round-trip
        // promise, so that their code is exercised too.
        bool const stored = written->WriteSettingValue(setting, value);
        ASettingValueResource again;
        bool const readBack = written->ReadSettingValue(setting, again);
        if (job.roundTrips[i]) {
            qwfuzz::Check(stored, "a one-to-one option is written");
            qwfuzz::Check(readBack && again == value, "a one-to-one option reads back");
        }
    }
    return 0;
}
