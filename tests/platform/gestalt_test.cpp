// Gestalt's configured answer, failures and call count; the spin lock.
#include <CoreServices/CoreServices.h>
#include <CoreServices/Testing.h>
#include <IOKit/ev_lock.h>
#include <gtest/gtest.h>

namespace {

// The count takes in refused calls too: one answered, one with a null output and one with an
// unknown selector make 3.
TEST(Gestalt, AnswersDefaultVersionAndCountsCalls) {
    qwplatform::testing::ResetCoreServices();
    SInt32 version = 0;
    EXPECT_EQ(noErr, Gestalt(gestaltSystemVersion, &version));
    EXPECT_EQ(0x1058, version);
    EXPECT_EQ(paramErr, Gestalt(gestaltSystemVersion, nullptr));
    EXPECT_EQ(gestaltUndefSelectorErr, Gestalt(0x12345678, &version));
    EXPECT_EQ(3, qwplatform::testing::GestaltCallCount());
}

// The preset 0x1020 differs from the configured 0x1028, so a write during the failure would show.
// Clearing the failure brings back the configured version.
TEST(Gestalt, FailureLeavesOutputAsPreset) {
    qwplatform::testing::SetSystemVersion(0x1028);
    qwplatform::testing::SetGestaltFailure(-1);
    SInt32 version = 0x1020;
    EXPECT_EQ(-1, Gestalt(gestaltSystemVersion, &version));
    EXPECT_EQ(0x1020, version);
    qwplatform::testing::ClearGestaltFailure();
    EXPECT_EQ(noErr, Gestalt(gestaltSystemVersion, &version));
    EXPECT_EQ(0x1028, version);
}

// A nonzero answer means the caller took the lock; 0 means the word was already held.
TEST(EvLock, TakenOnceUntilUnlocked) {
    int volatile word = 0;
    EXPECT_NE(0, ev_try_lock(&word));
    EXPECT_EQ(0, ev_try_lock(&word));
    ev_unlock(&word);
    EXPECT_NE(0, ev_try_lock(&word));
}

}  // namespace
