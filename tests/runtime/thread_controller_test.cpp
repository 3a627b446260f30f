// The thread controller: threads by name pointer, unknown names, one creation per name, and
// the process-wide instance.
#include "runtime/AThreadController.h"

#include "foundation/AQWBadParameterException.h"
#include "foundation/SingletonDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <thread>

using namespace com_qw_dropwell_util_2_3_3;

// See thread_test.cpp: cancelled threads under AddressSanitizer.
extern "C" __attribute__((used, no_sanitize_address)) const char* __asan_default_options() {
    // AddressSanitizer's runtime finds this function by name and calls it while starting up.
    // Nothing here calls it, so the used attribute keeps it in the binary, and it must not be
    // instrumented itself.
    return "detect_stack_use_after_return=1";
}

namespace {

// Two separate arrays have different addresses even with equal text, which two identical string
// literals would not guarantee.
const char kWorker[] = "worker";
const char kOther[] = "worker";

TEST(ThreadController, UnknownNamesThrowOrAnswerDefaults) {
    // The controller is shared by the whole process, and a created name cannot be created again.
    // These tests therefore need kWorker to be unused when they begin.
    AThreadController* controller = AThreadController::Instance();
    const std::function<void()> operations[] = {
        [&] { controller->Start(kWorker); },
        [&] { controller->Cancel(kWorker); },
        [&] { controller->Kill(kWorker); },
        [&] { controller->WaitForThreadToEnd(kWorker); },
        [&] { controller->TimedJoin(kWorker, 0); },
        [&] { controller->Sleep(kWorker, 0); },
    };
    for (const auto& operation : operations)
        EXPECT_THROW(operation(), AQWBadParameterException);
    EXPECT_FALSE(controller->IsRunning(kWorker));
    // State 0 is also what a created but unstarted thread reports, as seen below, so it does not
    // tell whether the name is known.
    EXPECT_EQ(0, controller->GetThreadState(kWorker));
    // There is no result to check; the call passes by not throwing.
    controller->LogCurrentThreadStates();
    // Names looked up before are free to create under.
    controller->CreateThread(kWorker, [] {});
    EXPECT_EQ(0, controller->GetThreadState(kWorker));
    EXPECT_FALSE(controller->IsRunning(kWorker));
}

TEST(ThreadController, NamesAreAddressesNotTexts) {
    AThreadController* controller = AThreadController::Instance();
    ASSERT_NE(static_cast<const void*>(kWorker), static_cast<const void*>(kOther));
    controller->CreateThread(kWorker, [] {});
    // The text matches a known name, but the address does not, so the lookup must fail.
    EXPECT_THROW(controller->Start(kOther), AQWBadParameterException);
    EXPECT_EQ(0, controller->GetThreadState(kWorker));
}

TEST(ThreadController, RunsAndJoinsByName) {
    AThreadController* controller = AThreadController::Instance();
    std::atomic<int> runs{0};
    // The function refers to the local counter, so it has to finish before the test returns; the
    // joins below see to that.
    controller->CreateThread(kWorker, [&] { ++runs; });
    EXPECT_EQ(0, controller->Start(kWorker));
    // The limit is in microseconds, so this allows 30 seconds.
    EXPECT_TRUE(controller->TimedJoin(kWorker, 30000000));
    // The thread is already joined here, and waiting again still answers 0.
    EXPECT_EQ(0, controller->WaitForThreadToEnd(kWorker));
    EXPECT_EQ(4, controller->GetThreadState(kWorker));
    EXPECT_EQ(1, runs.load());
    // A finished thread still holds its name.
    EXPECT_THROW(controller->CreateThread(kWorker, [] {}), AQWBadParameterException);
    // The refused creation must leave the finished thread under its name untouched.
    EXPECT_EQ(4, controller->GetThreadState(kWorker));
}

// A function that stops only when cancelled, counting its unwinding.
std::function<void()> Spinner(const std::shared_ptr<std::atomic<int> >& unwound) {
    // The shared pointer is captured by value because the thread may outlive the caller's
    // variables. Cancellation unwinds the stack, which runs the destructor of witness and adds one
    // to the count.
    return [unwound] {
        struct Witness {
            std::shared_ptr<std::atomic<int> > count;
            ~Witness() { ++*count; }
        } witness{unwound};
        // The loop has no exit of its own; each Sleep of one millisecond gives a cancellation the
        // chance to act.
        for (;;)
            AThread::Sleep(1000);
    };
}

TEST(ThreadController, StopsByName) {
    AThreadController* controller = AThreadController::Instance();
    auto unwound = std::make_shared<std::atomic<int> >(0);
    controller->CreateThread(kWorker, Spinner(unwound));
    controller->CreateThread(kOther, Spinner(unwound));
    controller->Start(kWorker);
    controller->Start(kOther);
    EXPECT_TRUE(controller->IsRunning(kWorker));
    EXPECT_EQ(0, controller->Cancel(kWorker));
    EXPECT_EQ(0, controller->Kill(kOther));
    // This has to be read before the wait: 3 means that the stop was requested, and joining the
    // thread moves it to 4.
    EXPECT_EQ(3, controller->GetThreadState(kOther));
    EXPECT_EQ(0, controller->WaitForThreadToEnd(kWorker));
    EXPECT_EQ(0, controller->WaitForThreadToEnd(kOther));
    // Each thread adds one as it unwinds, so the total is certain only after both waits.
    EXPECT_EQ(2, unwound->load());
    EXPECT_FALSE(controller->IsRunning(kWorker));
}

TEST(ThreadController, OneInstanceInTheSingletonDatabase) {
    AThreadController* controller = AThreadController::Instance();
    EXPECT_EQ(controller, AThreadController::Instance());
    // The database holds this same object under its type, which is why clearing the database
    // destroys the controller.
    EXPECT_EQ(controller, SingletonDatabase::Instance(typeid(AThreadController)));
}

TEST(ThreadController, ClearingTheDatabaseDestroysTheControllerAndStopsItsThreads) {
    auto unwound = std::make_shared<std::atomic<int> >(0);
    // Instance is called afresh each time, since a stored pointer would dangle after the clearing.
    AThreadController::Instance()->CreateThread(kWorker, Spinner(unwound));
    AThreadController::Instance()->Start(kWorker);
    ClearSingletonDatabase();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Clearing cancels the thread without waiting for its end, so the count is polled. The
    // deadline only keeps a failure from hanging the test.
    while (unwound->load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(1, unwound->load());
    // A fresh controller knows nothing of the old names.
    EXPECT_EQ(0, AThreadController::Instance()->GetThreadState(kWorker));
    // CreateThread throws for a name in use, so getting past this call is the check.
    AThreadController::Instance()->CreateThread(kWorker, [] {});
}

} // namespace
