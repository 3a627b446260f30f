// ACondition: the handle over AConditionImpl.
#include "runtime/ACondition.h"

namespace com_qw_dropwell_util_2_3_3 {

// Forwards to the AConditionImpl made here, unwrapping the AMutex for the waits; status codes come
// back unchanged as return values, so callers must check them.
ACondition::ACondition() : fImpl(std::make_unique<AConditionImpl>()) {}

ACondition::~ACondition() = default;

int ACondition::Wait(AMutex& mutex) { return fImpl->Wait(mutex.GetImpl()); }

int ACondition::TimedWait(AMutex& mutex, unsigned long timeout) {
    return fImpl->TimedWait(mutex.GetImpl(), timeout);
}

int ACondition::Signal() { return fImpl->Signal(); }

int ACondition::Broadcast() { return fImpl->Broadcast(); }

} // namespace com_qw_dropwell_util_2_3_3
