// AThreadController: named threads created, started, stopped and joined by name.
#include "runtime/AThreadController.h"

#include "foundation/AQWBadParameterException.h"
#include "foundation/SingletonDatabase.h"

#include <utility>

namespace com_qw_dropwell_util_2_3_3 {

// Routes calls to the AThread stored under the caller's name pointer. Starting, stopping, joining
// and sleeping go through one look-up that throws for an empty slot, so CreateThread has to come
// before them. The two state queries answer for an empty slot instead of throwing.
AThreadController::AThreadController() = default;

AThreadController::~AThreadController() { fThreads.clear(); }

AThreadController* AThreadController::Instance() {
    return SingletonHolder<AThreadController>::Instance();
}

AThread& AThreadController::Named(const char* name) {
    std::unique_ptr<AThread>& thread = fThreads[name];
    if (!thread)
        throw AQWBadParameterException();
    return *thread;
}

void AThreadController::CreateThread(const char* name, std::function<void()> function) {
    std::unique_ptr<AThread>& thread = fThreads[name];
    if (thread)
        throw AQWBadParameterException();
    // The reference is the map slot itself, so this fills it in place; if construction throws, the
    // slot stays empty and the name can be used again.
    thread = std::make_unique<AThread>(std::move(function));
}

int AThreadController::Start(const char* name) { return Named(name).Start(); }

int AThreadController::Cancel(const char* name) { return Named(name).Cancel(); }

int AThreadController::Kill(const char* name) { return Named(name).Kill(); }

int AThreadController::WaitForThreadToEnd(const char* name) {
    return Named(name).WaitForThreadToEnd();
}

bool AThreadController::TimedJoin(const char* name, unsigned long timeout) {
    return Named(name).TimedJoin(timeout);
}

void AThreadController::Sleep(const char* name, unsigned long microseconds) {
    // Called only for its check: an unknown name throws before any time is spent sleeping.
    Named(name);
    AThread::Sleep(microseconds);
}

bool AThreadController::IsRunning(const char* name) {
    // Even this query can insert a slot, which is why it is not const.
    const std::unique_ptr<AThread>& thread = fThreads[name];
    return thread && thread->IsRunning();
}

int AThreadController::GetThreadState(const char* name) {
    const std::unique_ptr<AThread>& thread = fThreads[name];
    return thread ? thread->GetThreadState() : 0;
}

void AThreadController::LogCurrentThreadStates() {
    for (const auto& entry : fThreads)
        static_cast<void>(entry);
}

} // namespace com_qw_dropwell_util_2_3_3
