// AMutex and AMutex::ALock: the handle over AMutexImpl and its scoped lock.
#include "runtime/AMutex.h"

#include "foundation/AQWTimeoutException.h"

namespace com_qw_dropwell_util_2_3_3 {

AMutex::AMutex(bool recursive) : fImpl(std::make_unique<AMutexImpl>(recursive)) {}

AMutex::~AMutex() = default;

bool AMutex::Lock(unsigned long timeout) { return fImpl->Lock(timeout); }

int AMutex::Unlock() { return fImpl->Unlock(); }

AMutex::ALock::ALock(AMutex& mutex, unsigned long timeout) : fMutex(mutex) {
    if (!fMutex.Lock(timeout))
        throw AQWTimeoutException();
}

AMutex::ALock::~ALock() { fMutex.Unlock(); }

} // namespace com_qw_dropwell_util_2_3_3
