// AThreadImpl: the POSIX thread behind AThread, its state and its timed join.
#ifndef QW_RUNTIME_ATHREADIMPL_H
#define QW_RUNTIME_ATHREADIMPL_H

#include <functional>
#include <memory>
#include <pthread.h>

// States: 0 constructed, 1 starting, 2 running, 3 stop requested, 4 finished.
//
// The function, the state and the "finished" mark live in a block that the new thread owns a
// share of, so a handle destroyed while its thread still runs (after a cancellation request,
// or after a timed join that gave up) frees nothing the thread still uses.
class AThreadImpl {
public:
    explicit AThreadImpl(std::function<void()> function);
    AThreadImpl(const AThreadImpl&) = delete;
    AThreadImpl& operator=(const AThreadImpl&) = delete;
    // Requests cancellation as Cancel does; a thread still running is left to end on its own.
    virtual ~AThreadImpl();

    // std::bad_alloc (state back to 0) when the thread cannot be created.
    int Start();
    // In states 1 and 2: a cancellation request and state 3; the platform's answer. Otherwise
    // nothing, answering 0.
    int Cancel();
    // The same as Cancel: a signal would end the whole process.
    int Kill();
    // Joins the thread and sets state 4; ESRCH for a thread never started.
    int WaitForThreadToEnd();
    // Microseconds: ULONG_MAX waits without limit, 0 looks once. True once the thread has ended
    // and been joined; false when the time ran out (the thread goes on) or it was never started.
    // A failed join throws an AQWException carrying the platform's result.
    bool TimedJoin(unsigned long timeout);
    bool IsRunning() const;
    int GetThreadState() const;

    // Blocks the calling thread for that many microseconds (a cancellation point).
    static void Sleep(unsigned long microseconds);
    static void* ThreadEntryPoint(void* context);

    struct AShared;

private:
    std::shared_ptr<AShared> fShared;
    pthread_t fThread{};
    bool fStarted = false;
    bool fJoined = false;
};

#endif
