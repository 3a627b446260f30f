// AThread: runs a caller's function on a new thread that can be stopped, joined or joined
// with a time limit. Times are in microseconds.
#ifndef QW_RUNTIME_ATHREAD_H
#define QW_RUNTIME_ATHREAD_H

#include "runtime/AThreadImpl.h"

#include <functional>
#include <memory>

namespace com_qw_dropwell_util_2_3_3 {

class AThread {
public:
    // State 0; nothing runs until Start.
    explicit AThread(std::function<void()> function);
    AThread(const AThread&) = delete;
    AThread& operator=(const AThread&) = delete;
    virtual ~AThread();

    int Start();
    int Cancel();
    int Kill();
    int WaitForThreadToEnd();
    bool TimedJoin(unsigned long timeout);
    bool IsRunning() const;
    int GetThreadState() const;

    static void Sleep(unsigned long microseconds);

private:
    std::unique_ptr<AThreadImpl> fImpl;
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
