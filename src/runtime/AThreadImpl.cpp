// AThreadImpl: starting, stopping and joining a POSIX thread that runs a caller's function.
#include "runtime/AThreadImpl.h"

#include "foundation/AQWException.h"
#include "runtime/CriticalRegion.h"

#include <CoreServices/CoreServices.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <cxxabi.h>
#include <new>
#include <utility>

// What the handle and its thread share.
struct AThreadImpl::AShared {
    explicit AShared(std::function<void()> f) : function(std::move(f)) {
        pthread_condattr_t attributes;
        bool made = pthread_condattr_init(&attributes) == 0;
        made = made && pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC) == 0;
        made = made && pthread_cond_init(&ended, &attributes) == 0;
        pthread_condattr_destroy(&attributes);
        if (!made)
            throw std::bad_alloc();
        if (pthread_mutex_init(&lock, nullptr) != 0) {
            pthread_cond_destroy(&ended);
            throw std::bad_alloc();
        }
    }
    ~AShared() {
        pthread_cond_destroy(&ended);
        pthread_mutex_destroy(&lock);
    }
    AShared(const AShared&) = delete;
    AShared& operator=(const AShared&) = delete;

    std::function<void()> function;
    std::atomic<int> state{0};
    pthread_mutex_t lock;
    pthread_cond_t ended; // broadcast once `finished` is set
    bool finished = false; // guarded by `lock`
};

namespace {

enum { kConstructed = 0, kStarting = 1, kRunning = 2, kStopRequested = 3, kFinished = 4 };

// Holds a POSIX mutex for a scope, also while a cancellation unwinds it.
class AScopedLock {
public:
    explicit AScopedLock(pthread_mutex_t& mutex) : fMutex(mutex) { pthread_mutex_lock(&fMutex); }
    ~AScopedLock() { pthread_mutex_unlock(&fMutex); }
    AScopedLock(const AScopedLock&) = delete;
    AScopedLock& operator=(const AScopedLock&) = delete;

private:
    pthread_mutex_t& fMutex;
};

// Marks the thread finished when the entry point is left, by return or by cancellation.
class AFinishMark {
public:
    explicit AFinishMark(AThreadImpl::AShared& shared) : fShared(shared) {}
    ~AFinishMark() {
        AScopedLock hold(fShared.lock);
        fShared.finished = true;
        pthread_cond_broadcast(&fShared.ended);
    }
    AFinishMark(const AFinishMark&) = delete;
    AFinishMark& operator=(const AFinishMark&) = delete;

private:
    AThreadImpl::AShared& fShared;
};

struct timespec MonotonicDeadline(unsigned long microseconds) {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const unsigned long long nanos =
        static_cast<unsigned long long>(now.tv_nsec) + (microseconds % 1000000) * 1000ull;
    struct timespec deadline {};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(microseconds / 1000000 + nanos / 1000000000);
    deadline.tv_nsec = static_cast<long>(nanos % 1000000000);
    return deadline;
}

} // namespace

AThreadImpl::AThreadImpl(std::function<void()> function)
    : fShared(std::make_shared<AShared>(std::move(function))) {}

AThreadImpl::~AThreadImpl() {
    Cancel();
    if (fStarted && !fJoined)
        pthread_detach(fThread);
}

int AThreadImpl::Start() {
    fShared->state.store(kStarting);
    __qw_register_thread();
    // The new thread takes this share over and releases it.
    auto* share = new std::shared_ptr<AShared>(fShared);
    const int status = pthread_create(&fThread, nullptr, &AThreadImpl::ThreadEntryPoint, share);
    if (status != 0) {
        delete share;
        fShared->state.store(kConstructed);
        throw std::bad_alloc();
    }
    fStarted = true;
    return 0;
}

// glibc's cancellation unwinds with an exception that has no C++ object behind it; binding the
// rethrowing handler's reference to it is what the "null" check of UBSan would refuse.
__attribute__((no_sanitize("null"))) void* AThreadImpl::ThreadEntryPoint(void* context) {
    std::shared_ptr<AShared> shared;
    {
        auto* share = static_cast<std::shared_ptr<AShared>*>(context);
        shared.swap(*share);
        delete share;
    }
    AFinishMark mark(*shared);
    int expected = kStarting;
    shared->state.compare_exchange_strong(expected, kRunning); // a stop request stays
    try {
        shared->function();
    } catch (abi::__forced_unwind&) {
        throw; // cancellation must unwind on
    } catch (...) {
    }
    int previous = 0;
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
    shared->state.store(kFinished);
    return nullptr;
}

int AThreadImpl::Cancel() {
    if (!fStarted || fJoined)
        return 0;
    int state = fShared->state.load();
    while (state == kStarting || state == kRunning) {
        if (fShared->state.compare_exchange_weak(state, kStopRequested))
            return pthread_cancel(fThread);
    }
    return 0;
}

int AThreadImpl::Kill() { return Cancel(); }

int AThreadImpl::WaitForThreadToEnd() {
    if (!fStarted)
        return ESRCH;
    int status = 0;
    if (!fJoined) {
        status = pthread_join(fThread, nullptr);
        if (status == 0)
            fJoined = true;
    }
    fShared->state.store(kFinished);
    return status;
}

bool AThreadImpl::TimedJoin(unsigned long timeout) {
    if (!fStarted)
        return false;
    if (fJoined)
        return true;
    bool ended;
    {
        AScopedLock hold(fShared->lock);
        if (timeout == ULONG_MAX) {
            while (!fShared->finished)
                pthread_cond_wait(&fShared->ended, &fShared->lock);
        } else if (timeout != 0) {
            const struct timespec deadline = MonotonicDeadline(timeout);
            int status = 0;
            while (!fShared->finished && status != ETIMEDOUT)
                status = pthread_cond_timedwait(&fShared->ended, &fShared->lock, &deadline);
        }
        ended = fShared->finished;
    }
    if (!ended)
        return false;
    // The thread has left its function; the join only waits for it to exit.
    const int status = pthread_join(fThread, nullptr);
    if (status != 0)
        throw com_qw_dropwell_util_2_3_3::AQWException(status, nullptr, 0, nullptr);
    fJoined = true;
    return true;
}

bool AThreadImpl::IsRunning() const {
    const int state = fShared->state.load();
    return state == kStarting || state == kRunning || state == kStopRequested;
}

int AThreadImpl::GetThreadState() const { return fShared->state.load(); }

void AThreadImpl::Sleep(unsigned long microseconds) {
    // A duration is 32 bits, negative for microseconds: long sleeps go in pieces.
    const unsigned long kLongest = 0x7FFFFFFF;
    while (microseconds > 0) {
        const unsigned long piece = microseconds < kLongest ? microseconds : kLongest;
        AbsoluteTime until = AddDurationToAbsolute(-static_cast<Duration>(piece), UpTime());
        MPDelayUntil(&until);
        microseconds -= piece;
    }
}
