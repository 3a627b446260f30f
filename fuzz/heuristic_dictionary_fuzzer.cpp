// Heuristic dictionaries read from fuzzed property-list bytes, as a printer description or a
// stored job hands them over: each dictionary is created through each of the five kinds for
// a setting of a small fixed job. What is created writes a dictionary that creates an equal
// one, and runs Execute on the fixed job. An exception of the library's family is an answer;
// a crash, a hang or a leak is a fault.
//
// To cover the heuristics of another kind or another setting, add the settings they read to
// BuildJob and their code names to the kind's list in kTargets, and seed the corpus with
// their dictionaries.
#include <map>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/EnabledState.h"
#include "engine/IJSGAVVHeuristic.h"
#include "engine/IJSGVHeuristic.h"
#include "engine/IJSGVVHeuristic.h"
#include "engine/IJSRFJTHeuristic.h"
#include "engine/IJSSVHeuristic.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWExceptions.h"
#include "foundation/AutoResource.h"
#include "runtime/ACRJSHeuristic.h"
#include "values/ACRSettingValue.h"
#include "values/AIntegerValue.h"
#include "values/APaperSize.h"
#include "values/APaperSource.h"
#include "values/ASettingValue.h"
#include "values/ASettingValueResource.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

ASettingValueResource Plain(char const* codeName) {
    auto* value = static_cast<ASettingValue*>(ACRSettingValue::Create(ASettingValue::kTypeName));
    value->SetCodeName(AQWString(codeName));
    value->SetUserName(AQWString(codeName));
    return ASettingValueResource(value);
}

ASettingValueResource State(CFStringRef codeName, int state) {
    return ASettingValueResource(
        AIntegerValue::CreateFromParameters(AQWString(codeName), AQWString(codeName), state));
}

ASettingValueResource Size(char const* codeName, double width, double height) {
    ASettingValueResource size(ACRSettingValue::Create(APaperSize::kTypeName));
    value_cast<APaperSize>(size)->SetCodeName(AQWString(codeName));
    value_cast<APaperSize>(size)->SetPaperRect(PMRect{0, 0, height, width});
    return size;
}

ASettingValueResource Integer(int n) {
    return ASettingValueResource(AIntegerValue::CreateFromParameters(n));
}

ASettingValueResource Source(char const* codeName, PMRect range, bool ignore) {
    ASettingValueResource source(ACRSettingValue::Create(APaperSource::kTypeName));
    value_cast<APaperSource>(source)->SetCodeName(AQWString(codeName));
    value_cast<APaperSource>(source)->SetSupportedPaperSizes(range);
    value_cast<APaperSource>(source)->SetMediaSizesValidationIgnore(ignore);
    return source;
}

ASetting* Add(AJobSettings& job, char const* codeName,
              std::vector<ASettingValueResource> const& values, std::size_t current = 0) {
    std::unique_ptr<ASetting> setting(
        new ASetting(AQWString(codeName), AQWString(codeName), false));
    setting->SetDefaultValidValues(ValuePick<ASettingValueResource>(values, values.front()));
    setting->SetValue(values[current], false, false);
    job.AddSetting(setting.get());
    return setting.release();
}

// The fixed job: a custom physical size (600 × 800 points) that a narrow duplexer cannot
// take, two-sided printing with its companion, a feed, trays, media and colour modes.
std::unique_ptr<AJobSettings> BuildJob() {
    std::unique_ptr<AJobSettings> job(new AJobSettings(false));
    Add(*job, "QWPhysicalPaperSize",
        {Size("letter", 612, 792), Size("custom", 600, 800), Size("custom-borderless", 0, 0)}, 1);
    ASettingValueResource borderless = Size("letter-borderless", 612, 792);
    value_cast<APaperSize>(borderless)->SetFullBleed(true);
    Add(*job, "QWPaperInfo",
        {Size("letter", 612, 792), Size("custom", 600, 800), borderless,
         Size("custom-borderless", 0, 0)},
        1);
    ASetting* duplex = Add(*job, "QWDuplex", {Plain("false"), Plain("true")}, 1);
    ASetting* companion = duplex->GetEnabledStateSetting(true);
    companion->SetDefaultValidValues(ValuePick<ASettingValueResource>(
        {State(kMutableEnabledStateCodeName, kMutableEnabledState),
         State(kMutableDisabledStateCodeName, kMutableDisabledState)},
        State(kMutableEnabledStateCodeName, kMutableEnabledState)));
    Add(*job, "QWDuplexFeed", {Plain("automatic"), Plain("manual")});
    Add(*job, "QWPaperSource",
        {Source("auto", PMRect{0, 0, 0, 0}, false),
         Source("rear", PMRect{360, 216, 1008, 612}, false),
         Source("manual", PMRect{1, 1, 2, 2}, true)});
    Add(*job, "QWPaperType", {Plain("plain"), Plain("dummy-1"), Plain("photo")});
    Add(*job, "QWColorMode", {Plain("colorsync"), Plain("application-managed"), Plain("gray")});
    // What the GetValue heuristics read: manual borderless on, a selected size with a twin,
    // the status values, the system versions and a setting for the margin range.
    Add(*job, "QWSelectedPhysicalPaperSize", {Size("letter", 612, 792), borderless});
    Add(*job, "QWManualBorderless", {Plain("true"), Plain("false")});
    Add(*job, "QWInvalidPaperSize", {Plain("false"), Plain("true")});
    Add(*job, "QWPhysicalPaperSizeIsManualBorderless", {Plain("true"), Plain("false")});
    Add(*job, "QWPhysicalPaperSizeHasBorderlessAnalog", {Plain("false"), Plain("true")});
    Add(*job, "QWManualBorderlessStatus", {Integer(0), Integer(1), Integer(2), Integer(3)});
    Add(*job, "QWOSVersion", {Integer(103), Integer(104), Integer(105)});
    Add(*job, "QWMarginsRange", {Integer(0), Integer(1), Integer(2)});
    return job;
}

template <class I>
using Owned = AutoResource<I*>;

void Run(IJSGVVHeuristic* heuristic, ASetting* setting) {
    ValuePick<unsigned int> pick =
        setting->GetValidValueRefs(setting->GetCurrentValueRefSet(), false);
    heuristic->Execute(pick);
    ValuePick<unsigned int> empty;
    heuristic->Execute(empty);
}
void Run(IJSGAVVHeuristic* heuristic, ASetting* setting) {
    std::map<unsigned int, ASettingValueResource> values = setting->GetAllValidValues(false);
    heuristic->Execute(values);
}
void Run(IJSGVHeuristic* heuristic, ASetting* setting) {
    ASettingValueResource value = setting->GetValue();
    heuristic->Execute(value);
}
void Run(IJSRFJTHeuristic* heuristic, ASetting* setting) {
    ASettingValueResource value = setting->GetValue();
    heuristic->Execute(value);
}
void Run(IJSSVHeuristic* heuristic, ASetting* setting) {
    const ASettingValueResource value = setting->GetValue();
    heuristic->Execute(value, value);
}

// Creates the heuristic of kind I for each of the settings, checks its dictionary's round
// trip and runs it; a family exception ends one attempt.
template <class I>
void Exercise(ADictionary const& dictionary, std::vector<char const*> const& codeNames) {
    for (char const* codeName : codeNames) {
        std::unique_ptr<AJobSettings> job = BuildJob();
        try {
            Owned<I> heuristic(
                ACRJSHeuristic<I>::Create(dictionary, AQWString(codeName), job.get()));
            qwfuzz::Check(heuristic.get() != nullptr, "creation answers a heuristic or raises");
            const ADictionary written = heuristic.get()->GetDictionary();
            Owned<I> again(ACRJSHeuristic<I>::Create(written, AQWString(codeName), job.get()));
            qwfuzz::Check(qwfuzz::EqualAsXML(written.GetCFDictionary(),
                                             again.get()->GetDictionary().GetCFDictionary()),
                          "a written dictionary creates an equal heuristic");
            Owned<I> clone(ACRJSHeuristic<I>::Clone(heuristic.get()));
            qwfuzz::Check(qwfuzz::EqualAsXML(written.GetCFDictionary(),
                                             clone.get()->GetDictionary().GetCFDictionary()),
                          "a clone writes the same dictionary");
            Run(heuristic.get(), job->SettingFromCodeName(AQWString(codeName)));
        } catch (AQWException const&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qwfuzz::Owned<CFDataRef> bytes(CFDataCreate(nullptr, data, static_cast<CFIndex>(size)));
    ADictionary dictionary;
    try {
        dictionary = ADictionary::FromPropertyList(bytes.get());
    } catch (AQWException const&) {
        return 0;
    }
    Exercise<IJSGVVHeuristic>(dictionary, {"QWDuplex", "QWDuplexEnabledState", "QWDuplexFeed",
                                           "QWPaperSource", "QWPaperType"});
    Exercise<IJSGAVVHeuristic>(dictionary, {"QWPaperType", "QWColorMode"});
    Exercise<IJSGVHeuristic>(dictionary,
                             {"QWPhysicalPaperSize", "QWPaperInfo", "QWSelectedPhysicalPaperSize",
                              "QWPhysicalPaperSizeHasBorderlessAnalog", "QWManualBorderlessStatus",
                              "QWOSVersion", "QWMarginsRange"});
    Exercise<IJSRFJTHeuristic>(dictionary, {"QWPhysicalPaperSize"});
    Exercise<IJSSVHeuristic>(dictionary, {"QWPaperType"});
    return 0;
}
