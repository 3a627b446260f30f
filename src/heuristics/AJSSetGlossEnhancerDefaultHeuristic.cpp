/*
 * Derives the target's gloss-enhancer value from the job's current paper type and stores it in the
 * target. The base class supplies both lookups, JobSetting for the paper type and GetTarget for
 * the setting to change.
 */
#include "heuristics/AJSSetGlossEnhancerDefaultHeuristic.h"

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "engine/QWSettingValue.h"
#include "values/APaperType.h"
#include "values/SettingValueConstants.h"

using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::kSettingCodeNames;
using com_qw_dropwell_util_2_3_3::ASetting;
using com_qw_dropwell_util_2_3_3::ASettingValueResource;
using com_qw_dropwell_util_2_3_3::QWSettingValue;

namespace {
// The paper type's gloss-enhancer number that asks for the whole page.
constexpr int kWholePageGlossEnhancer = 2;
}  // namespace

// The paper type alone decides; neither value nor the source is consulted.
void AJSSetGlossEnhancerDefaultHeuristic::Execute(ASettingValueResource, ASettingValueResource) {
    // Read before the target is fetched, so a failure here leaves the target unchanged.
    ASetting* paperType = JobSetting(AQWString(kSettingCodeNames[kQWPaperType]));
    const int number = QWSettingValue::ValueToPaperType(paperType->GetValue())->GetGlossEnhancer();
    // Number 2 gives the whole-page code name; 0, 1 or 3 gives the off one.
    const AQWString choice(number == kWholePageGlossEnhancer
                               ? com_qw_dropwell_util_2_3_3::kGlossEnhancerWholePageCodeName
                               : com_qw_dropwell_util_2_3_3::kGlossEnhancerOffCodeName);
    ASetting* target = GetTarget();
    const ASettingValueResource value = QWSettingValue::CreateGlossEnhancerValue(target, choice);
    target->SetValue(value, true, true);
}

AJSSetGlossEnhancerDefaultHeuristic::AClassFactory<AJSSetGlossEnhancerDefaultHeuristic> AJSSetGlossEnhancerDefaultHeuristic::sFactory("AJSSetGlossEnhancerDefaultHeuristic");

namespace {
// Must stay below the definition of sFactory: statics of one file are initialised in order, and
// Register needs a constructed factory.
const bool sRegistered = (AJSSetGlossEnhancerDefaultHeuristic::sFactory.Register(), true);
}
