// AMutex, AMutex::ALock and ACondition: plain, recursive and timed locking; waits with and
// without a limit.
#include "runtime/ACondition.h"
#include "runtime/AMutex.h"

#include "foundation/AQWExceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <future>
#include <thread>

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using Clock = std::chrono::steady_clock;
// Upper limit for steps that should finish almost at once. It only turns a hang into a failure and
// adds no delay to a passing run.
constexpr auto kSoon = std::chrono::seconds(30);

// Another thread that holds a mutex until released.
class Holder {
public:
    // Returns only once the other thread owns the mutex, so a test cannot win the race for it. The
    // mutex must outlive this object.
    explicit Holder(AMutex& mutex) : fMutex(mutex) {
        fThread = std::thread([this] {
            fMutex.Lock(ULONG_MAX);
            fHeld.set_value();
            // Parks the thread while it owns the mutex, so that the unlock happens on the same
            // thread as the lock.
            fRelease.get_future().wait();
            fMutex.Unlock();
        });
        fHeld.get_future().wait();
    }
    void Release() {
        // The flag lets a test release early and the destructor call this again; a second
        // set_value() or join() would throw. Because of the join, the mutex is already free when
        // the first call returns.
        if (!fReleased) {
            fReleased = true;
            fRelease.set_value();
            fThread.join();
        }
    }
    ~Holder() { Release(); }

private:
    AMutex& fMutex;
    std::promise<void> fHeld;
    std::promise<void> fRelease;
    bool fReleased = false;
    std::thread fThread;
};

// Answers Lock(timeout) as seen from a thread of its own.
bool LockElsewhere(AMutex& mutex, unsigned long timeout) {
    // A separate thread is needed because a recursive mutex would let its owner in again. A
    // successful lock is undone at once, so the probe leaves the mutex as it found it.
    return std::async(std::launch::async, [&] {
               const bool locked = mutex.Lock(timeout);
               if (locked)
                   mutex.Unlock();
               return locked;
           }).get();
}

TEST(Mutex, LockAndTryLock) {
    AMutex mutex(false);
    EXPECT_TRUE(mutex.Lock(ULONG_MAX));
    EXPECT_FALSE(mutex.Lock(0)); // not recursive: the owner cannot take it again
    EXPECT_EQ(0, mutex.Unlock());
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_EQ(0, mutex.Unlock());
}

TEST(Mutex, TimedLockGivesUpAfterTheTime) {
    AMutex mutex(false);
    Holder holder(mutex);
    const auto before = Clock::now();
    EXPECT_FALSE(mutex.Lock(0));
    // Timeouts are in microseconds: 20000 is the 20 ms checked below, while 0 means a single try
    // without waiting.
    EXPECT_FALSE(mutex.Lock(20000));
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(20));
    holder.Release();
    EXPECT_TRUE(mutex.Lock(20000));
    EXPECT_EQ(0, mutex.Unlock());
}

TEST(Mutex, TimedLockSucceedsWhenReleasedInTime) {
    AMutex mutex(false);
    Holder holder(mutex);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        holder.Release();
    });
    // The limit is 30 s and the release comes after about 30 ms, so success shows that the waiter
    // was woken or retried rather than timing out.
    EXPECT_TRUE(mutex.Lock(30000000));
    EXPECT_EQ(0, mutex.Unlock());
    // Joined before the holder is destroyed, since its destructor reads the released flag without
    // synchronisation.
    releaser.join();
}

TEST(Mutex, RecursiveMutexNeedsOneUnlockPerLock) {
    AMutex mutex(true);
    EXPECT_TRUE(mutex.Lock(ULONG_MAX));
    EXPECT_TRUE(mutex.Lock(0));
    EXPECT_FALSE(LockElsewhere(mutex, 0));
    // Two locks minus one unlock leaves one outstanding, so the other thread is still refused; the
    // second unlock brings it to zero.
    EXPECT_EQ(0, mutex.Unlock());
    EXPECT_FALSE(LockElsewhere(mutex, 0));
    EXPECT_EQ(0, mutex.Unlock());
    EXPECT_TRUE(LockElsewhere(mutex, 0));
}

TEST(Mutex, ScopedLockHoldsForItsScopeOrThrowsTimeout) {
    AMutex mutex(false);
    {
        AMutex::ALock lock(mutex, ULONG_MAX);
        EXPECT_FALSE(LockElsewhere(mutex, 0));
    }
    EXPECT_TRUE(LockElsewhere(mutex, 0));

    Holder holder(mutex);
    for (const unsigned long timeout : {0ul, 20000ul}) {
        try {
            // A constructor that throws leaves no object behind, so no destructor runs and nothing
            // is unlocked on this path.
            AMutex::ALock lock(mutex, timeout);
            ADD_FAILURE() << "locked a mutex held elsewhere";
        } catch (const AQWTimeoutException& e) {
            EXPECT_EQ(-9586, e.GetCode());
        }
    }
    EXPECT_FALSE(mutex.Lock(0)); // the failed locks released nothing
    holder.Release();
    EXPECT_TRUE(mutex.Lock(0));
    mutex.Unlock();
}

TEST(Condition, TimedWaitTimesOutWithTheTimeoutCode) {
    AMutex mutex(false);
    ACondition condition;
    mutex.Lock(ULONG_MAX);
    const auto before = Clock::now();
    // Nobody signals, so the wait has to run its full 300000 microseconds. The check below asks
    // for 299 ms, leaving 1 ms of slack for clock rounding.
    EXPECT_EQ(-9586, condition.TimedWait(mutex, 300000));
    EXPECT_GE(Clock::now() - before, std::chrono::milliseconds(299));
    // The mutex is held again after the wait.
    EXPECT_FALSE(LockElsewhere(mutex, 0));
    mutex.Unlock();
}

// Waits for `ready` under the mutex with the given wait; answers the last result.
template <class Wait>
int WaitFor(AMutex& mutex, bool& ready, Wait wait) {
    int result = 0;
    mutex.Lock(ULONG_MAX);
    // Rechecking the flag under the mutex covers both a wakeup without a signal and a signal sent
    // before the wait began. A non-zero result, such as the timeout code, ends the loop.
    while (!ready && result == 0)
        result = wait();
    mutex.Unlock();
    return result;
}

TEST(Condition, SignalEndsEveryKindOfWait) {
    struct Case {
        const char* name;
        unsigned long timeout; // ULONG_MAX here stands for Wait
    };
    // The signal comes after about 20 ms and the result must still be 0, so a TimedWait of 0 waits
    // without limit, unlike Lock(0), which gives up at once.
    const Case cases[] = {{"Wait", ULONG_MAX}, {"TimedWait 0", 0}, {"TimedWait long", 30000000}};
    for (const Case& c : cases) {
        AMutex mutex(false);
        ACondition condition;
        bool ready = false;
        std::thread signaller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Changing the flag under the mutex keeps the signal from falling between a waiter's
            // check and its wait, where it would be lost.
            mutex.Lock(ULONG_MAX);
            ready = true;
            condition.Signal();
            mutex.Unlock();
        });
        const int result = WaitFor(mutex, ready, [&] {
            return c.timeout == ULONG_MAX ? condition.Wait(mutex)
                                          : condition.TimedWait(mutex, c.timeout);
        });
        // The thread uses this iteration's mutex, condition and flag by reference, so it must end
        // before they go out of scope.
        signaller.join();
        EXPECT_EQ(0, result) << c.name;
        EXPECT_TRUE(ready) << c.name;
    }
}

TEST(Condition, BroadcastWakesEveryWaiter) {
    AMutex mutex(false);
    ACondition condition;
    bool ready = false;
    int waiting = 0;
    std::vector<std::future<int> > waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.push_back(std::async(std::launch::async, [&] {
            mutex.Lock(ULONG_MAX);
            // Counted while holding the mutex, which is given up only inside Wait. Whoever sees 3
            // under the mutex therefore knows that all three threads have reached their wait.
            ++waiting;
            int result = 0;
            while (!ready && result == 0)
                result = condition.Wait(mutex);
            mutex.Unlock();
            return result;
        }));
    }
    const auto deadline = Clock::now() + kSoon;
    for (;;) {
        mutex.Lock(ULONG_MAX);
        const bool all = waiting == 3;
        if (all) {
            ready = true;
            EXPECT_EQ(0, condition.Broadcast());
        }
        mutex.Unlock();
        // Uses the copy taken under the mutex, because the counter itself may not be read after
        // the unlock. The deadline ends the polling if a waiter never arrives.
        if (all || Clock::now() > deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& waiter : waiters) {
        // Checked with a limit first, since get() alone would block for as long as a waiter stayed
        // asleep.
        ASSERT_EQ(std::future_status::ready, waiter.wait_for(kSoon));
        EXPECT_EQ(0, waiter.get());
    }
}

} // namespace
