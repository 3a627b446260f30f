// Property-list bytes read as a setting's stored conditional picks on a fixed small job,
// written back and read again: the second reading must equal the first, and malformed input
// must end in the library's exceptions.
#include <CoreFoundation/CoreFoundation.h>

#include <memory>

#include "FuzzSupport.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AArray.h"
#include "foundation/AQWException.h"
#include "values/ACRSettingValue.h"
#include "values/ASettingValue.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Makes a setting whose values are named after it with numbers from 1, so "QWDuplex" with 2 gives
// "QWDuplex1" and "QWDuplex2", the first of them also the default. At least one value is required,
// because front() on an empty list is undefined.
ASetting* AddSetting(AJobSettings& job, char const* codeName, int values) {
    std::unique_ptr<ASetting> setting(
        new ASetting(AQWString(codeName), AQWString(codeName), false));
    ValuePick<ASettingValueResource> pick;
    for (int i = 1; i <= values; ++i) {
        auto* value =
            static_cast<ASettingValue*>(ACRSettingValue::Create(ASettingValue::kTypeName));
        value->SetCodeName(AQWString(codeName) + AQWString(std::to_string(i).c_str()));
        pick.values().push_back(ASettingValueResource(value));
    }
    pick.defaultVal() = pick.values().front();
    setting->SetDefaultValidValues(pick);
    job.AddSetting(setting.get());
    // Given up only after AddSetting has returned, so that an exception on the way here still
    // deletes the setting.
    return setting.release();
}

// "QWPrintQuality" depends on "QWPaperType" and "QWDuplex"; built once.
ASetting* Reader() {
    // Kept by pointer and never deleted, so one job serves all inputs and each of them is read
    // against the same settings and values.
    static AJobSettings* sJob = [] {
        auto* job = new AJobSettings(false);
        ASetting* paper = AddSetting(*job, "QWPaperType", 4);
        ASetting* duplex = AddSetting(*job, "QWDuplex", 2);
        ASetting* quality = AddSetting(*job, "QWPrintQuality", 3);
        // The setting depended on comes first, the dependent one second.
        job->AddDependency(paper, quality);
        job->AddDependency(duplex, quality);
        return job;
    }();
    return sJob->SettingFromCodeName(AQWString("QWPrintQuality"));
}

// Keeps the order of the list, which lets the caller compare two readings entry by entry. The
// temporary that ToCFType returns lives until the end of the statement, so Append runs while its
// object is still held.
AArray Write(ASetting::ConditionalPicks const& list) {
    AArray form;
    for (ValueRefMapPick const& entry : list) form.Append(ToCFType(entry).get());
    return form;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Reader();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qwfuzz::Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    CFStringRef error = nullptr;
    qwfuzz::Owned<CFPropertyListRef> plist(
        CFPropertyListCreateFromXMLData(nullptr, bytes.get(), kCFPropertyListImmutable, &error));
    // The caller owns the error text that a failed parse hands back, so it is released here to
    // keep rejected inputs from leaking.
    if (error != nullptr) CFRelease(error);
    if (plist == nullptr) return 0;
    ASetting* reader = Reader();
    ASetting::ConditionalPicks first;
    try {
        // Takes a property list of whatever type, not just an array, so refusing a wrong shape is
        // left to the reader. Other exception types are not caught and end the run.
        reader->ValidValuesMapFromCFType(plist.get(), &first);
    } catch (AQWException const&) {
        return 0;
    }
    const AArray written = Write(first);
    ASetting::ConditionalPicks second;
    try {
        // This input comes from Write and not from the fuzzer, so a refusal, an acceptable answer
        // above, counts as a failure here.
        reader->ValidValuesMapFromCFType(written.Get(), &second);
    } catch (AQWException const&) {
        qwfuzz::Check(false, "a written form reads back");
    }
    // Has to come before the loop, which indexes the second list by the size of the first.
    qwfuzz::Check(second.size() == first.size(), "as many entries");
    for (size_t i = 0; i < first.size(); ++i) {
        qwfuzz::Check(second[i].first == first[i].first, "equal conditions");
        qwfuzz::Check(second[i].second == first[i].second, "equal picks");
        qwfuzz::Check(second[i].first.IsConsistent(reader->GetJobSettings()), "consistent tree");
    }
    qwfuzz::Check(CFEqual(Write(second).Get(), written.Get()), "the same form again");
    return 0;
}
