/*
 * Hides the application-managed colour mode once ColorSync matching is offered beside it.
 * FinalConstruct settles the version flag and Execute only reads it, so an object that skipped
 * FinalConstruct leaves the map untouched.
 */
#include "heuristics/AJSGAVVColorModesLeopardHeuristic.h"

#include <CoreServices/CoreServices.h>

#include "foundation/AQWString.h"
#include "runtime/RegisteredClassKeys.h"
#include "values/ASettingValueResource.h"
#include "values/SettingValueConstants.h"

using namespace com_qw_dropwell_util_2_3_3;

AJSGAVVColorModesLeopardHeuristic::AClassFactory<AJSGAVVColorModesLeopardHeuristic>
    AJSGAVVColorModesLeopardHeuristic::sFactory(kHeuristicClassKeys[32]);

namespace {
// Must stay below sFactory: statics of one file are initialised from top to bottom.
const bool sRegistered = (AJSGAVVColorModesLeopardHeuristic::sFactory.Register(), true);
}  // namespace

void AJSGAVVColorModesLeopardHeuristic::FinalConstruct(
    ACRJSHeuristicEnvir::AConstructParam* param) {
    AJSGetAllValidValuesHeuristic::FinalConstruct(param);
    if (param != nullptr && param->fPrototype != nullptr) {
        auto const* prototype =
            dynamic_cast<AJSGAVVColorModesLeopardHeuristic const*>(param->fPrototype);
        // A prototype of another class makes the cast null, and the flag is then false.
        fIsLeopardOrLater = prototype != nullptr && prototype->fIsLeopardOrLater;
        return;
    }
    SInt32 version = 0;
    // The mask drops the last hex digit: 0x1058 becomes 0x1050 and passes, while 0x1049 becomes
    // 0x1040 and fails.
    fIsLeopardOrLater =
        Gestalt(gestaltSystemVersion, &version) == noErr && (version & 0xFFF0) > 0x104F;
}

void AJSGAVVColorModesLeopardHeuristic::Execute(
    std::map<unsigned int, ASettingValueResource>& values) {
    if (!fIsLeopardOrLater || values.empty()) return;
    const AQWString colorSync(kColorSyncCodeName);
    const AQWString appManaged(kColorAppManagedCodeName);
    bool sawColorSync = false;
    auto remembered = values.end();
    for (auto entry = values.begin(); entry != values.end(); ++entry) {
        const AQWString codeName = entry->second.ToCodeString();
        if (codeName == colorSync) {
            sawColorSync = true;
        } else if (codeName == appManaged) {
            if (sawColorSync) {
                // The loop's iterator is invalid after this, so the method returns at once.
                values.erase(entry);
                return;
            }
            // ColorSync may still follow, so the entry is kept for the check after the loop; map
            // iterators stay valid meanwhile.
            remembered = entry;
        }
    }
    if (sawColorSync && remembered != values.end()) values.erase(remembered);
}
