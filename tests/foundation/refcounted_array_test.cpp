// refcounted_array: shared blocks, counted exactly, freed with the last holder.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

#include "foundation/refcounted_array.h"

namespace {

// Checks sharing through block addresses and use_count: copying and assigning add a holder, reset
// and destruction take one away, and swap trades blocks.
TEST(RefcountedArray, CopiesShareOneBlock) {
    refcounted_array<unsigned short> a(3);
    EXPECT_EQ(3ul, a.size());
    EXPECT_EQ(1u, a.use_count());
    a[0] = 7;
    {
        refcounted_array<unsigned short> b(a);
        EXPECT_EQ(a.get(), b.get());
        EXPECT_EQ(2u, a.use_count());
        refcounted_array<unsigned short> c;
        c = b;
        EXPECT_EQ(3u, a.use_count());
        EXPECT_EQ(7, c[0]);
        c.reset();
        EXPECT_TRUE(c.empty());
        EXPECT_EQ(nullptr, c.get());
        EXPECT_EQ(2u, a.use_count());
    }
    EXPECT_EQ(1u, a.use_count());
    refcounted_array<unsigned short> d(1);
    a.swap(d);
    EXPECT_EQ(1ul, a.size());
    // The swap handed over the block itself, so the 7 written through a is now read through d.
    EXPECT_EQ(7, d[0]);
}

TEST(RefcountedArray, EmptyAndOddSizes) {
    const refcounted_array<char> none(0);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(0u, none.use_count());
    // The sizes lie on and around 8 and 256, so a count placed badly beside the elements would be
    // overwritten by the 0xFF fill.
    for (unsigned long n : {1ul, 3ul, 7ul, 8ul, 9ul, 255ul, 256ul}) {
        refcounted_array<unsigned char> bytes(n);
        for (unsigned long i = 0; i < n; ++i) bytes[i] = 0xFF;  // the count is not touched
        refcounted_array<unsigned char> copy(bytes);
        EXPECT_EQ(2u, bytes.use_count()) << n;
    }
}

TEST(RefcountedArray, LengthError) {
    try {
        // So close to the largest unsigned long that extra room for a count could wrap round to a
        // small size.
        refcounted_array<char> huge(~0ul - 15);
        FAIL();
    } catch (std::length_error const& e) {
        EXPECT_STREQ("refcounted_array length error", e.what());
    }
}

TEST(RefcountedArray, CountChangesAreAtomic) {
    refcounted_array<char> shared(4);
    auto work = [&shared] {
        // The copy is made and dropped in each pass, so three runs give 60000 increments and as
        // many decrements, and one holder must remain.
        for (int i = 0; i < 20000; ++i) refcounted_array<char> copy(shared);
    };
    std::thread a(work), b(work);
    work();
    a.join();
    b.join();
    EXPECT_EQ(1u, shared.use_count());
}

}  // namespace
