// ABuffer: bounds, copy-on-write across writes and appends, resizing and ordering.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ABuffer.h"
#include "foundation/AQWBadParameterException.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// The vector usually dies at the end of the caller's statement, so the tests rely on the buffer
// copying the bytes.
ABuffer Bytes(std::vector<unsigned char> const& bytes) {
    return ABuffer(bytes.data(), static_cast<unsigned int>(bytes.size()));
}

std::vector<unsigned char> Contents(ABuffer const& buffer) {
    return std::vector<unsigned char>(buffer.data(), buffer.data() + buffer.size());
}

TEST(ABuffer, IndexingStopsAtTheSize) {
    ABuffer buffer = Bytes({1, 2, 3});
    EXPECT_EQ(3, buffer[2]);
    EXPECT_THROW(buffer[3], AQWBadParameterException);
    ABuffer const& view = buffer;
    // The const operator is a separate overload, so its bound is checked separately.
    EXPECT_THROW(view[3], AQWBadParameterException);
    buffer.resize(2, true);
    EXPECT_THROW(buffer[2] = 9, AQWBadParameterException);  // within capacity, beyond size
}

TEST(ABuffer, CopiesAreIsolatedOnWrite) {
    const ABuffer a = Bytes({1, 2, 3});
    ABuffer b;
    b = a;
    // Assignment shares one block between both holders. The write to b below gives it a block of
    // its own, which takes the count back to 1.
    EXPECT_EQ(2, a.use_count());
    b[0] = 7;
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), Contents(a));
    EXPECT_EQ((std::vector<unsigned char>{7, 2, 3}), Contents(b));
    EXPECT_EQ(1, a.use_count());

    ABuffer c(a);
    // The non-const get() hands out a writable pointer, so the buffer must leave the shared block
    // before returning it.
    c.get()[1] = 8;
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3}), Contents(a));
    EXPECT_EQ(8, c[1]);

    ABuffer d(a);
    // Both sides are wrappers, not bytes. The assignment must copy the value 1 into d and leave
    // the block shared with a untouched.
    d[2] = d[0];  // wrapper to wrapper
    EXPECT_EQ(3, a[2]);
    EXPECT_EQ(1, d[2]);

    // A private buffer writes in place.
    unsigned char* before = b.get();
    b[1] = 5;
    EXPECT_EQ(before, b.get());
}

TEST(ABuffer, AppendNeverReachesOtherHolders) {
    const ABuffer a = Bytes({1, 2, 3, 4});
    ABuffer b(a);
    b.append(Bytes({9}));
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 4}), Contents(a));
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 4, 9}), Contents(b));

    // Shrunk first, the appended byte fits the shared capacity: still copied before writing.
    ABuffer c(a);
    c.resize(2, true);
    EXPECT_EQ(4u, c.capacity());
    // Size 2 plus 1 fits the capacity of 4. Written in place, the 7 would replace the 3 that a
    // still shows at index 2.
    c.append(ABufferRef{reinterpret_cast<unsigned char const*>("\x07"), 1});
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 3, 4}), Contents(a));
    EXPECT_EQ((std::vector<unsigned char>{1, 2, 7}), Contents(c));

    ABuffer self = Bytes({5, 6});
    // The source is the buffer's own block, so growing from 2 to 4 bytes must not lose the old
    // bytes before they are read.
    self.append(self);
    EXPECT_EQ((std::vector<unsigned char>{5, 6, 5, 6}), Contents(self));
}

TEST(ABuffer, Resizing) {
    ABuffer buffer = Bytes({1, 2, 3});
    // Size 0 lets the block go even when asked to keep the contents, so data() is null until get()
    // makes a new one.
    EXPECT_EQ(0u, buffer.resize(0, true));
    EXPECT_EQ(nullptr, buffer.data());
    EXPECT_EQ(0u, buffer.capacity());
    EXPECT_NE(nullptr, buffer.get());  // a new zero-length block
    EXPECT_EQ(0u, buffer.size());

    ABuffer kept = Bytes({1, 2, 3});
    unsigned char const* storage = kept.data();
    kept.resize(1, true);
    EXPECT_EQ(storage, kept.data());  // shrinking never moves the bytes
    // The shrink left the capacity at 3. Growing to 5 copies all three bytes, so the 2 and 3
    // beyond the size of 1 come back.
    EXPECT_EQ(5u, kept.resize(5, true));
    EXPECT_EQ(1, kept[0]);
    EXPECT_EQ(2, kept[1]);  // the whole old capacity is kept
    EXPECT_EQ(3, kept[2]);
    EXPECT_EQ(5u, kept.capacity());
}

TEST(ABuffer, Ordering) {
    const ABuffer empty;
    const ABuffer a = Bytes({1, 2});
    EXPECT_TRUE(empty < a);
    EXPECT_FALSE(a < empty);
    EXPECT_TRUE(a < Bytes({1, 2, 0}));
    // The first differing byte decides before the length does: 1 is less than 2, although this
    // buffer is longer. Only when one buffer is a prefix of the other does the shorter come first.
    EXPECT_TRUE(Bytes({1, 1, 0xFF}) < a);
    EXPECT_TRUE(Bytes({0x7F}) < Bytes({0x80}));  // unsigned bytes
    EXPECT_FALSE(a < Bytes({1, 2}));
    EXPECT_TRUE(a == Bytes({1, 2}));
    EXPECT_FALSE(a == Bytes({1, 2, 0}));
    ABuffer shrunk = Bytes({1, 2, 3});
    shrunk.resize(2, true);
    EXPECT_TRUE(a == shrunk);  // over the size only
}

}  // namespace
