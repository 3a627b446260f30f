// UpsamplingK1: widening tables, blank rows, vertical repetition, size and factor checks.
#include "foundation/UpsamplingK1.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned char kGuard = 0x5A;

struct WidenCase {
    unsigned long factor;
    unsigned long width;
    Bytes source;
    Bytes expected;
};

TEST(UpsamplingK1, WidensOneRow) {
    WidenCase const cases[] = {
        {2, 8, {0xA5}, {0xCC, 0x33}},
        {4, 8, {0x80}, {0xF0, 0x00, 0x00, 0x00}},
        {2, 3, {0xE0}, {0xFC}},
        // Pixels past the width are ignored: the unused low bits are 0.
        {2, 3, {0xFF}, {0xFC}},
        {4, 3, {0xBF}, {0xF0, 0xF0}},
        {2, 12, {0x81, 0x9F}, {0xC0, 0x03, 0xC3}},
        {4, 10, {0x01, 0xC0}, {0x00, 0x00, 0x00, 0x0F, 0xFF}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << " width " << c.width);
        Bytes source = c.source;
        Bytes out(c.expected.size() + 1, kGuard);
        ASSERT_EQ(0, UpsamplingK1(source.data(), out.data(), source.size(), c.expected.size(),
                                  c.width, 1, c.factor, 1, nullptr));
        EXPECT_EQ(c.expected, Bytes(out.begin(), out.end() - 1));
        EXPECT_EQ(kGuard, out.back());
    }
}

TEST(UpsamplingK1, RepeatsRowsAndClearsBlankOnes) {
    // Two source rows, vertical factor 3: rows 0-2 from source row 0, rows 3-5 from row 1.
    Bytes source = {0xA5, 0x0F};
    unsigned char flags[] = {0x00, 0xFF};
    Bytes out(12 + 1, kGuard);
    ASSERT_EQ(0, UpsamplingK1(source.data(), out.data(), 1, 2, 8, 2, 2, 3, flags));
    Bytes const expected = {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0, 0, 0, 0, 0, 0, kGuard};
    EXPECT_EQ(expected, out);

    // Without flags no row is blank; 0xFE is an ordinary flag.
    unsigned char nearly[] = {0xFE, 0xFE};
    Bytes again(12, kGuard);
    ASSERT_EQ(0, UpsamplingK1(source.data(), again.data(), 1, 2, 8, 2, 2, 3, nearly));
    EXPECT_EQ((Bytes{0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF}),
              again);
}

TEST(UpsamplingK1, FactorOneCopiesAndBlankRowKeepsOnlyTheFirstCopy) {
    // Source rows of one byte, output rows of one byte, three output rows per source row.
    Bytes source = {0x81, 0x7E};
    unsigned char flags[] = {0xFF, 0x00};
    Bytes out(6 + 1, kGuard);
    ASSERT_EQ(0, UpsamplingK1(source.data(), out.data(), 1, 1, 8, 2, 1, 3, flags));
    EXPECT_EQ((Bytes{0x81, 0x00, 0x00, 0x7E, 0x7E, 0x7E, kGuard}), out);
}

TEST(UpsamplingK1, BlankRowIsNeverRead) {
    // A blank row of a widening factor is cleared without looking at its bytes: the source
    // pointer of a lone blank row may point anywhere.
    unsigned char flags[] = {0xFF};
    Bytes out(4 * 2, kGuard);
    ASSERT_EQ(0, UpsamplingK1(nullptr, out.data(), 1, 4, 8, 1, 4, 2, flags));
    EXPECT_EQ(Bytes(8, 0), out);
}

TEST(UpsamplingK1, LongExpandedRowIsCutToTheOutputRow) {
    // Factor 4 widens one byte to four, but output rows are two bytes apart: each row keeps
    // its first two bytes and nothing is written past the last output row.
    Bytes source = {0xC0, 0x30};
    Bytes out(4 + 2, kGuard);
    ASSERT_EQ(0, UpsamplingK1(source.data(), out.data(), 1, 2, 8, 2, 4, 1, nullptr));
    EXPECT_EQ((Bytes{0xFF, 0x00, 0x00, 0xFF, kGuard, kGuard}), out);
}

struct RejectCase {
    char const* what;
    unsigned long sourceRowBytes, outputRowBytes, width, rows, hFactor, vFactor;
    int answer;
};

TEST(UpsamplingK1, RejectsBadSizesAndFactorsWithoutWriting) {
    RejectCase const cases[] = {
        {"output row longer than the expanded row", 1, 3, 8, 1, 2, 1, -1},
        {"output row shorter than the source row", 2, 1, 8, 1, 2, 1, -1},
        {"vertical factor 0", 1, 2, 8, 1, 2, 0, -2},
        {"vertical factor 0 wins over sizes", 2, 1, 8, 1, 2, 0, -2},
        {"horizontal factor 3", 1, 3, 8, 1, 3, 1, -2},
        {"horizontal factor 8", 1, 8, 8, 2, 8, 1, -2},
        {"no rows", 1, 2, 8, 0, 2, 1, 0},
        {"no rows, even with factor 3", 1, 3, 8, 0, 3, 1, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes source(16, 0xFF);
        Bytes out(64, kGuard);
        EXPECT_EQ(c.answer, UpsamplingK1(source.data(), out.data(), c.sourceRowBytes,
                                         c.outputRowBytes, c.width, c.rows, c.hFactor,
                                         c.vFactor, nullptr));
        EXPECT_EQ(Bytes(64, kGuard), out);
    }
}

// Bit-by-bit model: output bit k of a row is source pixel k / factor while k < factor * width.
TEST(UpsamplingK1, MatchesBitModelOnRandomPlanes) {
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        unsigned long const factor = (round % 2) ? 4 : 2;
        unsigned long const width = 1 + random() % 40;
        unsigned long const rows = 1 + random() % 4;
        unsigned long const vFactor = 1 + random() % 3;
        unsigned long const expanded = (factor * width + 7) / 8;
        unsigned long const minSource = (width + 7) / 8;
        unsigned long const sourceRowBytes = minSource + random() % 2;
        if (sourceRowBytes > expanded)
            continue;
        unsigned long const outRowBytes =
            sourceRowBytes + random() % (expanded - sourceRowBytes + 1);
        Bytes source(rows * sourceRowBytes);
        for (auto& b : source)
            b = static_cast<unsigned char>(random());
        Bytes flags(rows);
        for (auto& f : flags)
            f = (random() % 3 == 0) ? 0xFF : static_cast<unsigned char>(random() % 255);
        Bytes out(rows * vFactor * outRowBytes + 1, kGuard);
        ASSERT_EQ(0, UpsamplingK1(source.data(), out.data(), sourceRowBytes, outRowBytes, width,
                                  rows, factor, vFactor, flags.data()));
        ASSERT_EQ(kGuard, out.back());
        for (unsigned long o = 0; o < rows * vFactor; ++o) {
            unsigned long const r = o / vFactor;
            for (unsigned long k = 0; k < outRowBytes * 8; ++k) {
                int expected = 0;
                if (flags[r] != 0xFF && k < factor * width) {
                    unsigned long const pixel = k / factor;
                    expected = (source[r * sourceRowBytes + pixel / 8] >> (7 - pixel % 8)) & 1;
                }
                int const got = (out[o * outRowBytes + k / 8] >> (7 - k % 8)) & 1;
                ASSERT_EQ(expected, got) << "round " << round << " row " << o << " bit " << k;
            }
        }
    }
}

}  // namespace
