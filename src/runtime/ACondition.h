// ACondition: a condition variable used with an AMutex.
#ifndef QW_RUNTIME_ACONDITION_H
#define QW_RUNTIME_ACONDITION_H

#include "runtime/AConditionImpl.h"
#include "runtime/AMutex.h"

#include <memory>

namespace com_qw_dropwell_util_2_3_3 {

class ACondition {
public:
    ACondition();
    ACondition(const ACondition&) = delete;
    ACondition& operator=(const ACondition&) = delete;
    virtual ~ACondition();

    int Wait(AMutex& mutex);
    // Microseconds; 0 and ULONG_MAX wait without limit. A timeout answers -9586, the code of
    // AQWTimeoutException; a signal answers 0.
    int TimedWait(AMutex& mutex, unsigned long timeout);
    int Signal();
    int Broadcast();

private:
    std::unique_ptr<AConditionImpl> fImpl;
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
