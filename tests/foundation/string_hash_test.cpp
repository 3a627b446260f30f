// StringHash values and errno; the allocation pair.
#include <gtest/gtest.h>

#include <cerrno>

#include "foundation/QWGlobalAlloc.h"
#include "foundation/StringHash.h"

namespace {

// Pins hash values and the errno that tells two zero results apart.
TEST(StringHash, KnownValues) {
    // 0x61, then 0x610 + 0x62 = 0x672, then 0x6720 + 0x63 = 0x6783.
    EXPECT_EQ(0x6783u, StringHash("abc"));
    EXPECT_EQ(0xABAA66Au, StringHash("abcdefghij"));
    // The high bits are set because the byte counts as negative.
    EXPECT_EQ(0xFFFFFFFF0FFFFF19ull, StringHash("\xE9"));
    // Long 7-bit names stay below 2^28.
    EXPECT_LT(StringHash("AJSGetValidValuesPaperSourceNoCoverHeuristic"), 1ull << 28);
}

TEST(StringHash, NullAndEmptySetErrno) {
    errno = 0;
    EXPECT_EQ(0u, StringHash(""));
    EXPECT_EQ(EINVAL, errno);
    // Reset so that the EINVAL above cannot linger.
    errno = 0;
    EXPECT_EQ(0u, StringHash(nullptr));
    EXPECT_EQ(EFAULT, errno);
}

TEST(QWGlobalAlloc, AllocatesAndFrees) {
    void* p = QWGlobalAlloc(64);
    ASSERT_NE(nullptr, p);
    static_cast<unsigned char*>(p)[63] = 1;
    QWGlobalFree(p);
    QWGlobalFree(nullptr);
}

}  // namespace
