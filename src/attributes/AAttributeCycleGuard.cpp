// AAttributeCycleGuard: the nodes being built on this thread, innermost last.
#include "attributes/AAttributeCycleGuard.h"

#include <algorithm>
#include <vector>

#include "foundation/AQWBadParameterException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

std::vector<AAttribute const*>& Active() {
    thread_local std::vector<AAttribute const*> sActive;
    return sActive;
}

}  // namespace

AAttributeCycleGuard::AAttributeCycleGuard(AAttribute const* node) {
    std::vector<AAttribute const*>& active = Active();
    if (active.size() >= kMaxValueDepth ||
        std::find(active.begin(), active.end(), node) != active.end()) {
        throw AQWBadParameterException();
    }
    active.push_back(node);
}

AAttributeCycleGuard::~AAttributeCycleGuard() {
    Active().pop_back();
}

}  // namespace com_qw_dropwell_util_2_3_3
