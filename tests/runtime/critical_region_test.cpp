// The critical-region pair: off and waiting by the registration count, yield or sleep by
// the system version, and mixed begin/end pairs across a switch.
#include <gtest/gtest.h>

#include <CoreServices/Testing.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "runtime/ALightLockThreadsModel.h"
#include "runtime/AMutexAutoLock.h"
#include "runtime/CriticalRegion.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Runs begin on `word` in another thread and answers whether it was still waiting after a
// pause; the caller ends the region and then joins.
struct Contender {
    // Members are initialized in declaration order, so `entered` must stay declared before
    // `thread`; the other way round, the new thread could set the flag before it is initialized.
    // The thread does not register itself: the registration count belongs to the process, so the
    // test's own registration is enough to make it wait.
    explicit Contender(int volatile* word)
        : thread([this, word] {
              __begin_critical_region(word);
              entered = true;
              __end_critical_region(word);
          }) {}
    // False means the thread had not got through within 50 ms. A slow start also gives false, so a
    // loaded machine can hide an error here but cannot cause a false alarm.
    bool EnteredAfterPause() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return entered.load();
    }
    std::atomic<bool> entered{false};
    std::thread thread;
};

TEST(CriticalRegion, OffBeforeAnyRegistration) {
    EXPECT_EQ(ACriticalRegionMode::kOff, GetCriticalRegionMode());
    // A non-zero word would look held to a region that is switched on, and the begin would wait
    // forever. Switched off, it simply overwrites 5 with 1.
    int volatile word = 5;
    __begin_critical_region(&word);  // never waits, never reads
    EXPECT_EQ(1, word);
    __end_critical_region(&word);
    EXPECT_EQ(0, word);
}

// The count runs 1, 2, 3, 2, 1, 0, 1. Only 0 switches the regions off, and the next registration
// switches them on again.
TEST(CriticalRegion, SwitchesByRegistrationCount) {
    __qw_register_thread();
    // One registered thread may run beside the unregistered loading thread.
    EXPECT_EQ(ACriticalRegionMode::kYield, GetCriticalRegionMode());
    __qw_register_thread();
    EXPECT_EQ(ACriticalRegionMode::kYield, GetCriticalRegionMode());
    __qw_register_thread();
    __qw_unregister_thread();  // 3 -> 2
    EXPECT_EQ(ACriticalRegionMode::kYield, GetCriticalRegionMode());
    __qw_unregister_thread();  // 2 -> 1
    EXPECT_EQ(ACriticalRegionMode::kYield, GetCriticalRegionMode());
    __qw_unregister_thread();  // 1 -> 0
    EXPECT_EQ(ACriticalRegionMode::kOff, GetCriticalRegionMode());
    __qw_register_thread();
    EXPECT_EQ(ACriticalRegionMode::kYield, GetCriticalRegionMode());
}

TEST(CriticalRegion, HeldWordMakesOthersWaitOnceRegistered) {
    __qw_register_thread();
    int volatile word = 0;
    __begin_critical_region(&word);
    Contender other(&word);
    EXPECT_FALSE(other.EnteredAfterPause());
    // Must come before the join: the other thread cannot finish while the word is held, so joining
    // first would hang.
    __end_critical_region(&word);
    other.thread.join();
    EXPECT_TRUE(other.entered);
    EXPECT_EQ(0, word);
}

// The order matters: the region begins while the count is 0 and ends when it is 1. This works
// because the switched-off begin still writes 1 to the word, which the waiting thread sees as
// held.
TEST(CriticalRegion, RegionBegunOffEndsAfterSwitch) {
    int volatile word = 0;
    __begin_critical_region(&word);  // disabled begin
    __qw_register_thread();
    Contender other(&word);
    EXPECT_FALSE(other.EnteredAfterPause());  // the disabled begin still marks the word
    __end_critical_region(&word);             // the real end
    other.thread.join();
    EXPECT_EQ(0, word);
}

TEST(CriticalRegion, OldSystemsSleep) {
    // Set before the first registration, because the choice between yielding and sleeping is made
    // once and then kept. Of the versions tested, 0x1019 still sleeps and 0x1020 yields.
    qwplatform::testing::SetSystemVersion(0x1019);
    __qw_register_thread();
    EXPECT_EQ(ACriticalRegionMode::kSleep, GetCriticalRegionMode());
    int volatile word = 0;
    __begin_critical_region(&word);
    Contender other(&word);
    EXPECT_FALSE(other.EnteredAfterPause());
    __end_critical_region(&word);
    other.thread.join();
    EXPECT_TRUE(other.entered);
}

TEST(CriticalRegion, VersionDecidedOncePerProcess) {
    qwplatform::testing::SetSystemVersion(0x1020);
    qwplatform::testing::ResetGestaltCallCount();
    __qw_register_thread();
    EXPECT_EQ(ACriticalRegionMode::kYield, GetCriticalRegionMode());
    qwplatform::testing::SetSystemVersion(0x1000);
    // The count drops to 0 and rises again, so the mode is chosen anew, yet the lower version set
    // above has no effect: the first answer is reused, and Gestalt has been called only once.
    __qw_unregister_thread();
    __qw_register_thread();
    EXPECT_EQ(ACriticalRegionMode::kYield, GetCriticalRegionMode());
    EXPECT_EQ(1, qwplatform::testing::GestaltCallCount());
}

// Without a known version the answer is the same as for an old system.
TEST(CriticalRegion, FailedVersionQuerySleeps) {
    qwplatform::testing::SetGestaltFailure(-1);
    __qw_register_thread();
    EXPECT_EQ(ACriticalRegionMode::kSleep, GetCriticalRegionMode());
}

TEST(LightLock, CountsStayExactUnderContention) {
    __qw_register_thread();
    unsigned long counter = 0;
    ALightMutex mutex = ALightLockThreadsModel::MutexInit();
    EXPECT_EQ(0, mutex);
    constexpr int kRounds = 20000;
    // Each round adds two and takes one away, so it nets one. Two threads and the test's own
    // thread make 3 * 20000 = 60000; a single lost update would change the sum.
    auto work = [&] {
        for (int i = 0; i < kRounds; ++i) {
            ALightLockThreadsModel::increment(&counter, &mutex);
            ALightLockThreadsModel::increment(&counter, &mutex);
            ALightLockThreadsModel::decrement(&counter, &mutex);
        }
    };
    std::thread a(work), b(work);
    work();
    a.join();
    b.join();
    EXPECT_EQ(3ul * kRounds, counter);
    EXPECT_EQ(0, mutex);
}

TEST(LightLock, UnregisteredThreadsStillCountExactly) {
    // Off state: no exclusion, yet the count changes themselves are atomic.
    unsigned long counter = 1000000;
    ALightMutex mutex = 0;
    auto work = [&] {
        for (int i = 0; i < 100000; ++i) ALightLockThreadsModel::decrement(&counter, &mutex);
    };
    std::thread a(work);
    work();
    a.join();
    EXPECT_EQ(800000ul, counter);
}

TEST(LightLock, AutoLockReleasesOnException) {
    __qw_register_thread();
    ALightMutex word = 0;
    try {
        AMutexAutoLock<ALightMutex> lock(&word);
        EXPECT_NE(0, word);
        // Leaves the block by unwinding, so the lock's destructor frees the word before the
        // handler is entered. A word still held here would make the Acquire below wait forever.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(0, word);
    AMutexLock<ALightMutex> lock(&word);
    lock.Acquire();
    EXPECT_NE(0, word);
    lock.Release();
    EXPECT_EQ(0, word);
}

}  // namespace
