// AAttributeCycleGuard: the nodes being built on this thread.
#include "attributes/AAttributeCycleGuard.h"

#include <unordered_set>

#include "foundation/AQWBadParameterException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

std::unordered_set<AAttribute const*>& Active() {
    thread_local std::unordered_set<AAttribute const*> sActive;
    return sActive;
}

}  // namespace

AAttributeCycleGuard::AAttributeCycleGuard(AAttribute const* node) : fNode(node) {
    std::unordered_set<AAttribute const*>& active = Active();
    // The size is tested first, so a full set is left unchanged. A throwing constructor runs no
    // destructor, so when the node is a duplicate, the entry of the outer guard stays until that
    // guard ends.
    if (active.size() >= kMaxValueDepth || !active.insert(node).second) {
        throw AQWBadParameterException();
    }
}

AAttributeCycleGuard::~AAttributeCycleGuard() {
    Active().erase(fNode);
}

}  // namespace com_qw_dropwell_util_2_3_3
