#include "heuristics/AJSGVVPaperTypeHeuristic.h"

#include <vector>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "foundation/AQWString.h"
#include "heuristics/DummyMediaName.h"
#include "runtime/RegisteredClassKeys.h"
#include "values/ASettingValueResource.h"

using namespace com_qw_dropwell_util_2_3_3;

AJSGVVPaperTypeHeuristic::AClassFactory<AJSGVVPaperTypeHeuristic>
    AJSGVVPaperTypeHeuristic::sFactory(kHeuristicClassKeys[6]);

namespace {
const bool sRegistered = (AJSGVVPaperTypeHeuristic::sFactory.Register(), true);
}  // namespace

void AJSGVVPaperTypeHeuristic::Execute(ValuePick<unsigned int>& pick) {
    AJobSettings& job = RequireJob();
    std::vector<unsigned int>& list = pick.values();
    for (auto element = list.begin(); element != list.end();) {
        ASetting const* own = job.SettingFromCodeName(GetSettingCodeName());
        if (IsDummyMediaName(own->ResolveValueReference(*element).ToCodeString())) {
            element = list.erase(element);
        } else {
            ++element;
        }
    }
}
