// AThread: states, swallowed exceptions, cancellation (also by Kill), joins with and without a
// time limit, and handles that die before their threads.
#include "runtime/AThread.h"

#include "foundation/AQWExceptions.h"
#include "runtime/CriticalRegion.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <future>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>

using namespace com_qw_dropwell_util_2_3_3;

// Under AddressSanitizer, a cancelled thread's stack keeps the poisoned red zones of the frames
// that the cancellation unwound, and the sanitizer's own bookkeeping then trips over them.
// Frames on the sanitizer's fake stack leave the real stack clean.
extern "C" __attribute__((used, no_sanitize_address)) const char* __asan_default_options() {
    return "detect_stack_use_after_return=1";
}

namespace {

using Clock = std::chrono::steady_clock;

// Generous bound for things that happen "soon": never hit on a healthy machine.
constexpr auto kSoon = std::chrono::seconds(30);

// Waits until the thread reports the state, or gives up after kSoon.
bool ReachesState(const AThread& thread, int state) {
    const auto deadline = Clock::now() + kSoon;
    while (thread.GetThreadState() != state) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A gate the thread function waits at until the test opens it.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
};

TEST(Thread, NothingRunsBeforeStart) {
    std::atomic<int> runs{0};
    AThread thread([&] { ++runs; });
    EXPECT_EQ(0, thread.GetThreadState());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(0, thread.Cancel());
    EXPECT_EQ(0, thread.Kill());
    EXPECT_EQ(0, thread.GetThreadState());
    EXPECT_FALSE(thread.TimedJoin(0));
    EXPECT_EQ(ESRCH, thread.WaitForThreadToEnd());
    EXPECT_EQ(0, runs.load());
}

TEST(Thread, RunsOnceOnAThreadOfItsOwnAndRegistersIt) {
    EXPECT_EQ(ACriticalRegionMode::kOff, GetCriticalRegionMode());
    std::atomic<int> runs{0};
    pthread_t ranOn{};
    AThread thread([&] {
        ranOn = pthread_self();
        ++runs;
    });
    EXPECT_EQ(0, thread.Start());
    EXPECT_NE(ACriticalRegionMode::kOff, GetCriticalRegionMode());
    EXPECT_EQ(0, thread.WaitForThreadToEnd());
    EXPECT_EQ(1, runs.load());
    EXPECT_EQ(4, thread.GetThreadState());
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(pthread_equal(ranOn, pthread_self()));
    EXPECT_EQ(0, thread.Cancel());
    EXPECT_EQ(4, thread.GetThreadState());
}

TEST(Thread, ExceptionsFromTheFunctionAreSwallowed) {
    const std::function<void()> throwers[] = {
        [] { throw AQWNotFoundException(); },
        [] { throw std::string("text"); },
        [] { throw 7; },
    };
    for (const auto& thrower : throwers) {
        AThread thread(thrower);
        thread.Start();
        ASSERT_TRUE(thread.TimedJoin(ULONG_MAX));
        EXPECT_EQ(4, thread.GetThreadState());
        EXPECT_EQ(0, thread.WaitForThreadToEnd()); // already joined: no second join
    }
}

TEST(Thread, StatesWhileRunning) {
    Gate gate;
    AThread thread([opened = gate.opened] { opened.wait(); });
    thread.Start();
    EXPECT_TRUE(thread.IsRunning());
    ASSERT_TRUE(ReachesState(thread, 2));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.TimedJoin(0));
    gate.open.set_value();
    EXPECT_TRUE(thread.TimedJoin(ULONG_MAX));
    EXPECT_EQ(4, thread.GetThreadState());
    EXPECT_FALSE(thread.IsRunning());
}

// A function that never returns on its own; it stops only at a cancellation point.
struct Spinner {
    std::shared_ptr<std::atomic<int> > unwound = std::make_shared<std::atomic<int> >(0);
    std::function<void()> Function() const {
        return [unwound = unwound] {
            struct Witness {
                std::shared_ptr<std::atomic<int> > count;
                ~Witness() { ++*count; }
            } witness{unwound};
            for (;;)
                AThread::Sleep(1000);
        };
    }
};

TEST(Thread, CancelAndKillStopTheThreadByUnwinding) {
    for (const bool useKill : {false, true}) {
        Spinner spinner;
        AThread thread(spinner.Function());
        thread.Start();
        ASSERT_TRUE(ReachesState(thread, 2));
        EXPECT_EQ(0, useKill ? thread.Kill() : thread.Cancel());
        EXPECT_EQ(3, thread.GetThreadState());
        EXPECT_TRUE(thread.IsRunning());
        EXPECT_EQ(0, thread.Cancel()); // already requested: nothing
        EXPECT_EQ(0, thread.WaitForThreadToEnd());
        EXPECT_EQ(4, thread.GetThreadState());
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(1, spinner.unwound->load()); // the stack was unwound, the process lives on
    }
}

TEST(Thread, CancelledThreadIsSeenEndingByTimedJoin) {
    Spinner spinner;
    AThread thread(spinner.Function());
    thread.Start();
    thread.Cancel();
    EXPECT_TRUE(thread.TimedJoin(ULONG_MAX));
    EXPECT_EQ(3, thread.GetThreadState()); // the state stays what was last written
    EXPECT_EQ(1, spinner.unwound->load());
}

TEST(Thread, TimedJoinAnswersTrueAndFalse) {
    AThread quick([] { AThread::Sleep(10000); });
    quick.Start();
    EXPECT_TRUE(quick.TimedJoin(30000000));
    EXPECT_EQ(4, quick.GetThreadState());
    EXPECT_TRUE(quick.TimedJoin(0));

    Gate gate;
    AThread slow([opened = gate.opened] { opened.wait(); });
    slow.Start();
    const auto before = Clock::now();
    EXPECT_FALSE(slow.TimedJoin(200000));
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(200));
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(slow.TimedJoin(1000));
    EXPECT_TRUE(slow.IsRunning()); // giving up leaves the thread alone
    gate.open.set_value();
    EXPECT_TRUE(slow.TimedJoin(30000000));
    EXPECT_EQ(4, slow.GetThreadState());
    EXPECT_EQ(0, slow.WaitForThreadToEnd());
}

TEST(Thread, HandleMayDieBeforeItsThread) {
    // The function keeps running after its handle is gone and still finds its own data.
    Gate gate;
    std::promise<std::string> result;
    std::future<std::string> seen = result.get_future();
    {
        AThread thread([opened = gate.opened, &result, text = std::string(64, 'x')] {
            int previous = 0;
            pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &previous);
            opened.wait();
            result.set_value(text);
        });
        thread.Start();
        ASSERT_TRUE(ReachesState(thread, 2));
        EXPECT_FALSE(thread.TimedJoin(1000));
    }
    gate.open.set_value();
    ASSERT_EQ(std::future_status::ready, seen.wait_for(kSoon));
    EXPECT_EQ(std::string(64, 'x'), seen.get());
}

TEST(Thread, DestroyingARunningHandleCancelsIt) {
    Spinner spinner;
    {
        AThread thread(spinner.Function());
        thread.Start();
        ASSERT_TRUE(ReachesState(thread, 2));
    }
    const auto deadline = Clock::now() + kSoon;
    while (spinner.unwound->load() == 0 && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(1, spinner.unwound->load());
}

TEST(Thread, SleepBlocksForAtLeastTheTime) {
    auto before = Clock::now();
    AThread::Sleep(0);
    EXPECT_LT(Clock::now() - before, kSoon);
    before = Clock::now();
    AThread::Sleep(20000);
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(20));
}

} // namespace
