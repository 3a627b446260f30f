// The margin numbers' dictionary form.
#include "heuristics/AJSGetValueMarginHeuristic.h"

#include "foundation/AQWString.h"

using com_qw_dropwell_util_2_3_3::ADictionary;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;

// The header's extern declarations give these constants external linkage; without them in view,
// const at namespace scope would make each one local to this file.
const CFStringRef kRollFeederMarginDeltaKey = CFSTR("RollFeederMarginDelta");
const CFStringRef kMaxPrintSwathWidthKey = CFSTR("MaxPrintSwathWidth");
const CFStringRef kTwoSidedSideMarginDeltaKey = CFSTR("TwoSidedSideMarginDelta");

AJSGetValueMarginHeuristic::AClassFactory<AJSGetValueMarginHeuristic>
    AJSGetValueMarginHeuristic::sFactory("AJSGetValueMarginHeuristic");

namespace {
const bool sRegistered = (AJSGetValueMarginHeuristic::sFactory.Register(), true);

// Asks for the key before the data, so a number set earlier, by a prototype or a setter, survives
// a dictionary that does not mention it.
void ReadIfPresent(ADictionary const& dictionary, CFStringRef key, int& field) {
    const AQWString name(key);
    if (dictionary.ContainsKey(name)) {
        dictionary.GetData(name, &field);
    }
}

// Leaves 0 out because it is also the initial value of the fields: with 12, 0 and 0 only the first
// key is written, and a fresh heuristic reading that dictionary holds 12, 0 and 0 again. A
// heuristic that already holds a width of 500 keeps it on such a read, since the key is absent.
void WriteIfNotZero(ADictionary& dictionary, CFStringRef key, int field) {
    if (field != 0) {
        dictionary.SetData(AQWString(key), field);
    }
}

}  // namespace

void AJSGetValueMarginHeuristic::FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param) {
    AJSGetValueHeuristic::FinalConstruct(param);
    // Without a prototype the numbers keep their initial 0 until ReadDictionary or a setter
    // changes them.
    if (param == nullptr || param->fPrototype == nullptr) {
        return;
    }
    // A prototype of another class makes the cast yield null, and nothing is copied.
    auto const* prototype = dynamic_cast<AJSGetValueMarginHeuristic const*>(param->fPrototype);
    if (prototype != nullptr) {
        fRollFeederMarginDelta = prototype->fRollFeederMarginDelta;
        fMaxPrintSwathWidth = prototype->fMaxPrintSwathWidth;
        fTwoSidedSideMarginDelta = prototype->fTwoSidedSideMarginDelta;
    }
}

ADictionary AJSGetValueMarginHeuristic::GetDictionary() const {
    // Adds to the base's entries, so both parts travel in one dictionary. A further number has to
    // be handled here, in ReadDictionary and in FinalConstruct, or it is lost on one of the ways.
    ADictionary dictionary = AJSGetValueHeuristic::GetDictionary();
    WriteIfNotZero(dictionary, kRollFeederMarginDeltaKey, fRollFeederMarginDelta);
    WriteIfNotZero(dictionary, kMaxPrintSwathWidthKey, fMaxPrintSwathWidth);
    WriteIfNotZero(dictionary, kTwoSidedSideMarginDeltaKey, fTwoSidedSideMarginDelta);
    return dictionary;
}

void AJSGetValueMarginHeuristic::ReadDictionary(ADictionary const& dictionary) {
    AJSGetValueHeuristic::ReadDictionary(dictionary);
    ReadIfPresent(dictionary, kRollFeederMarginDeltaKey, fRollFeederMarginDelta);
    ReadIfPresent(dictionary, kMaxPrintSwathWidthKey, fMaxPrintSwathWidth);
    ReadIfPresent(dictionary, kTwoSidedSideMarginDeltaKey, fTwoSidedSideMarginDelta);
}

// Because value is left alone, the base's Execute sees the same object as before and skips its
// search for the setting's own value.
void AJSGetValueMarginHeuristic::ExecuteGetValue(ASettingValueResource&) {}
