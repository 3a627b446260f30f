// AThread: the handle over AThreadImpl.
#include "runtime/AThread.h"

#include <utility>

namespace com_qw_dropwell_util_2_3_3 {

// Forwards each call to the AThreadImpl that the handle alone owns; the caller's function is moved
// into it at construction, and destroying the handle destroys that object, which requests
// cancellation but does not wait for the thread to end.
AThread::AThread(std::function<void()> function)
    : fImpl(std::make_unique<AThreadImpl>(std::move(function))) {}

AThread::~AThread() = default;

int AThread::Start() { return fImpl->Start(); }

int AThread::Cancel() { return fImpl->Cancel(); }

int AThread::Kill() { return fImpl->Kill(); }

int AThread::WaitForThreadToEnd() { return fImpl->WaitForThreadToEnd(); }

bool AThread::TimedJoin(unsigned long timeout) { return fImpl->TimedJoin(timeout); }

bool AThread::IsRunning() const { return fImpl->IsRunning(); }

int AThread::GetThreadState() const { return fImpl->GetThreadState(); }

void AThread::Sleep(unsigned long microseconds) { AThreadImpl::Sleep(microseconds); }

} // namespace com_qw_dropwell_util_2_3_3
