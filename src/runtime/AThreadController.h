// AThreadController: the process-wide registry of named threads for the driver's modules.
#ifndef QW_RUNTIME_ATHREADCONTROLLER_H
#define QW_RUNTIME_ATHREADCONTROLLER_H

#include "runtime/AThread.h"

#include <functional>
#include <map>
#include <memory>

namespace com_qw_dropwell_util_2_3_3 {

// Threads are keyed by the name's address, never by its text: callers pass the same pointer
// (typically a string constant) every time. A look-up of an unknown name leaves an empty entry
// that a later CreateThread fills; entries stay until the controller is destroyed.
class AThreadController {
public:
    AThreadController();
    AThreadController(const AThreadController&) = delete;
    AThreadController& operator=(const AThreadController&) = delete;
    // Destroys every thread (each cancels a thread still starting or running).
    virtual ~AThreadController();

    // The process-wide controller, made on first use.
    static AThreadController* Instance();

    // AQWBadParameterException when a thread is already stored under the name.
    void CreateThread(const char* name, std::function<void()> function);
    // These throw AQWBadParameterException when no thread is stored under the name.
    int Start(const char* name);
    int Cancel(const char* name);
    int Kill(const char* name);
    int WaitForThreadToEnd(const char* name);
    bool TimedJoin(const char* name, unsigned long timeout);
    // Blocks the calling thread, not the named one.
    void Sleep(const char* name, unsigned long microseconds);
    // False, and 0, when no thread is stored under the name.
    bool IsRunning(const char* name);
    int GetThreadState(const char* name);
    void LogCurrentThreadStates();

private:
    AThread& Named(const char* name);

    std::map<const char*, std::unique_ptr<AThread> > fThreads;
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
