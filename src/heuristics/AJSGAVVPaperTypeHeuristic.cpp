/*
 * Filters the paper types in a single pass over the map, judging each entry by its code name
 * alone.
 */
#include "heuristics/AJSGAVVPaperTypeHeuristic.h"

#include "heuristics/DummyMediaName.h"
#include "runtime/RegisteredClassKeys.h"
#include "values/ASettingValueResource.h"

using namespace com_qw_dropwell_util_2_3_3;

AJSGAVVPaperTypeHeuristic::AClassFactory<AJSGAVVPaperTypeHeuristic>
    AJSGAVVPaperTypeHeuristic::sFactory(kHeuristicClassKeys[33]);

namespace {
const bool sRegistered = (AJSGAVVPaperTypeHeuristic::sFactory.Register(), true);
}  // namespace

void AJSGAVVPaperTypeHeuristic::Execute(std::map<unsigned int, ASettingValueResource>& values) {
    for (auto entry = values.begin(); entry != values.end();) {
        if (IsDummyMediaName(entry->second.ToCodeString())) {
            // erase returns the next entry; the erased iterator can't be advanced, so only the
            // other branch increments.
            entry = values.erase(entry);
        } else {
            ++entry;
        }
    }
}
