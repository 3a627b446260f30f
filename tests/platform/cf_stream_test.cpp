// Memory streams: reading the caller's bytes in place, and the data a write stream collected.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Takes memory streams through their life: use refused before opening, one successful open,
// transfer, close, use refused again, release. A read stream hands out bytes from a buffer given
// at creation, and the deallocator passed with it decides whether that buffer is freed. A write
// stream gathers what is written, and copying its data property returns a CFData the caller must
// release, which Text turns into a std::string by length rather than up to a NUL. Results tell the
// states apart: a byte count for data, 0 at the end, -1 when the stream is not open.
std::string Text(CFDataRef data) {
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                       static_cast<size_t>(CFDataGetLength(data)));
}

TEST(CFReadStream, ReadsTheBytesInOrderThenEnds) {
    const long live = qwplatform::testing::LiveObjectCount();
    const UInt8 bytes[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    CFReadStreamRef stream = CFReadStreamCreateWithBytesNoCopy(kCFAllocatorDefault, bytes,
                                                               sizeof bytes, kCFAllocatorNull);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(CFReadStreamGetTypeID(), CFGetTypeID(stream));
    EXPECT_NE(CFReadStreamGetTypeID(), CFWriteStreamGetTypeID());
    EXPECT_EQ(1, CFGetRetainCount(stream));
    // Smaller than the input on purpose: eight bytes arrive as 3, 3 and 2, so the last read is a
    // short one.
    UInt8 buffer[3];
    EXPECT_EQ(-1, CFReadStreamRead(stream, buffer, sizeof buffer));  // not open yet
    ASSERT_TRUE(CFReadStreamOpen(stream));
    // The refused second open must leave the stream usable, since the reads below still start at
    // the first byte.
    EXPECT_FALSE(CFReadStreamOpen(stream));
    std::string got;
    for (const char* expected : {"abc", "def", "gh"}) {
        const CFIndex n = CFReadStreamRead(stream, buffer, sizeof buffer);
        ASSERT_EQ(static_cast<CFIndex>(std::strlen(expected)), n);
        EXPECT_EQ(expected, std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(n)));
    }
    EXPECT_EQ(0, CFReadStreamRead(stream, buffer, sizeof buffer));
    // Asked twice because the end is a lasting state: a further read gives 0 again, not an error.
    EXPECT_EQ(0, CFReadStreamRead(stream, buffer, sizeof buffer));
    CFReadStreamClose(stream);
    EXPECT_EQ(-1, CFReadStreamRead(stream, buffer, sizeof buffer));
    CFRelease(stream);  // the caller's bytes are neither freed nor written (kCFAllocatorNull)
    EXPECT_EQ('a', bytes[0]);
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(CFReadStream, OwnsBytesGivenWithADeallocator) {
    // Freed with the stream: the leak checker of the sanitizer build sees it otherwise.
    UInt8* bytes = static_cast<UInt8*>(std::malloc(4));
    std::memcpy(bytes, "wxyz", 4);
    CFReadStreamRef stream =
        CFReadStreamCreateWithBytesNoCopy(kCFAllocatorDefault, bytes, 4, kCFAllocatorMalloc);
    ASSERT_TRUE(CFReadStreamOpen(stream));
    UInt8 buffer[8];
    EXPECT_EQ(4, CFReadStreamRead(stream, buffer, sizeof buffer));
    CFRelease(stream);
    // A null pointer with a negative length gives no stream, so there is nothing to release.
    EXPECT_EQ(nullptr, CFReadStreamCreateWithBytesNoCopy(kCFAllocatorDefault, nullptr, -1,
                                                         kCFAllocatorNull));
}

TEST(CFWriteStream, CollectsEveryWriteAlsoAfterClose) {
    const long live = qwplatform::testing::LiveObjectCount();
    CFWriteStreamRef stream =
        CFWriteStreamCreateWithAllocatedBuffers(kCFAllocatorDefault, kCFAllocatorDefault);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(CFWriteStreamGetTypeID(), CFGetTypeID(stream));
    const UInt8 abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(-1, CFWriteStreamWrite(stream, abc, 3));  // not open yet
    ASSERT_TRUE(CFWriteStreamOpen(stream));
    EXPECT_FALSE(CFWriteStreamOpen(stream));
    EXPECT_EQ(3, CFWriteStreamWrite(stream, abc, 3));
    EXPECT_EQ(0, CFWriteStreamWrite(stream, abc, 0));
    // Only the first two bytes are passed, so the collected data is "abc" followed by "ab".
    EXPECT_EQ(2, CFWriteStreamWrite(stream, abc, 2));
    CFDataRef first =
        static_cast<CFDataRef>(CFWriteStreamCopyProperty(stream, kCFStreamPropertyDataWritten));
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("abcab", Text(first));
    CFWriteStreamClose(stream);
    EXPECT_EQ(-1, CFWriteStreamWrite(stream, abc, 3));
    // Reads the property under a literal with the same text as the constant, and after the close.
    // The write refused just before must have added nothing.
    CFDataRef second = static_cast<CFDataRef>(
        CFWriteStreamCopyProperty(stream, CFSTR("kCFStreamPropertyDataWritten")));
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);  // a new data each time
    EXPECT_EQ(1, CFGetRetainCount(second));
    EXPECT_EQ("abcab", Text(second));
    // An unknown property gives null rather than an empty data.
    EXPECT_EQ(nullptr, CFWriteStreamCopyProperty(stream, CFSTR("SomeOtherProperty")));
    CFRelease(first);
    CFRelease(second);
    CFRelease(stream);
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(CFStreamDeath, NullStreamAbortsNamingTheCall) {
    UInt8 buffer[1];
    EXPECT_DEATH(CFReadStreamRead(nullptr, buffer, 1), "CFReadStreamRead");
    EXPECT_DEATH(CFWriteStreamOpen(nullptr), "CFWriteStreamOpen");
}

}  // namespace
