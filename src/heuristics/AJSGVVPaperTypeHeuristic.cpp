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

// A placeholder that was the pick's default hands the default on to the first value left, so
// that repairing the job never stores a placeholder the user cannot see.
void AJSGVVPaperTypeHeuristic::Execute(ValuePick<unsigned int>& pick) {
    AJobSettings& job = RequireJob();
    std::vector<unsigned int>& list = pick.values();
    bool defaultErased = false;
    for (auto element = list.begin(); element != list.end();) {
        ASetting const* own = job.SettingFromCodeName(GetSettingCodeName());
        if (IsDummyMediaName(own->ResolveValueReference(*element).ToCodeString())) {
            if (*element == pick.defaultVal()) defaultErased = true;
            element = list.erase(element);
        } else {
            ++element;
        }
    }
    if (defaultErased) pick.defaultVal() = list.empty() ? kEmptyReference : list.front();
}
