// Widening of one-bit raster rows by 1, 2 or 4 and vertical repetition of whole rows.
#include "foundation/UpsamplingK1.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

// Enlarges a bitmap row by row: each source row is widened once into the first output row of its
// block, and the block's other rows are then filled in. Widening by 2 or 4 looks up whole bytes in
// tables built at compile time, with the cut-off end of a row handled by Store. All size and
// factor checks come before the first write. With those two factors, a row flagged blank is
// cleared without reading the source.
constexpr unsigned char kBlankRow = 0xFF;

// Each bit of a byte repeated `factor` times, most significant bit first, in the top
// 8 * factor bits of the answer.
constexpr std::uint32_t Widen(unsigned byte, unsigned factor) {
    // Byte 0xA0 with factor 2 gives 0xCC00: each 1 becomes 11 and each 0 becomes 00.
    std::uint32_t acc = 0;
    for (int bit = 7; bit >= 0; --bit) {
        std::uint32_t const on = (byte >> bit) & 1u;
        for (unsigned i = 0; i < factor; ++i)
            acc = (acc << 1) | on;
    }
    return acc;
}

template <unsigned Factor>
constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b)
        table[b] = Widen(b, Factor);
    return table;
}

constexpr std::array<std::uint32_t, 256> kWiden2 = MakeTable<2>();
constexpr std::array<std::uint32_t, 256> kWiden4 = MakeTable<4>();

// Stores the top `count` bytes of the `factor`-byte word `acc` at out[at...], never at or
// past `limit`. Answers the new position.
unsigned long Store(unsigned char* out, unsigned long at, unsigned long limit, std::uint32_t acc,
                    unsigned factor, unsigned long count) {
    // With factor 4 and count 2 the shifts are 24 and 16, so the leftmost pixels are stored first.
    for (unsigned long i = 0; i < count && at < limit; ++i, ++at)
        out[at] = static_cast<unsigned char>(acc >> (8 * (factor - 1 - i)));
    return at;
}

// Widens one source row into `out`, writing at most `limit` bytes.
void WidenRow(unsigned char const* src, unsigned char* out, unsigned long width,
              unsigned factor, unsigned long limit) {
    std::array<std::uint32_t, 256> const& table = factor == 2 ? kWiden2 : kWiden4;
    unsigned long const whole = width / 8;
    // Source bytes whose widened bytes all fit in the row go straight out.
    unsigned long const fitting = whole < limit / factor ? whole : limit / factor;
    unsigned char* target = out;
    if (factor == 2) {
        for (unsigned long i = 0; i < fitting; ++i, target += 2) {
            std::uint32_t const acc = table[src[i]];
            target[0] = static_cast<unsigned char>(acc >> 8);
            target[1] = static_cast<unsigned char>(acc);
        }
    } else {
        for (unsigned long i = 0; i < fitting; ++i, target += 4) {
            std::uint32_t const acc = table[src[i]];
            target[0] = static_cast<unsigned char>(acc >> 24);
            target[1] = static_cast<unsigned char>(acc >> 16);
            target[2] = static_cast<unsigned char>(acc >> 8);
            target[3] = static_cast<unsigned char>(acc);
        }
    }
    unsigned long at = fitting * factor;
    // Reached when the limit cuts a widened byte short. With factor 4 and limit 6, one source byte
    // fits whole and the next stores only 2 of its 4 bytes.
    for (unsigned long i = fitting; i < whole && at < limit; ++i)
        at = Store(out, at, limit, table[src[i]], factor, factor);
    unsigned long const rest = width % 8;
    if (rest == 0 || at >= limit)
        return;
    // Keeps only the pixels inside the width, so padding bits in the last source byte come out as
    // 0. A rest of 3 gives the mask 0xE0, and with factor 4 its 12 bits take 2 bytes.
    unsigned const mask = (0xFFu << (8 - rest)) & 0xFFu;
    at = Store(out, at, limit, table[src[whole] & mask], factor, (factor * rest + 7) / 8);
}

}  // namespace

extern "C" int UpsamplingK1(unsigned char* source, unsigned char* output,
                            unsigned long sourceRowBytes, unsigned long outputRowBytes,
                            unsigned long width, unsigned long rows,
                            unsigned long horizontalFactor, unsigned long verticalFactor,
                            unsigned char* rowFlags) {
    if (verticalFactor == 0)
        return -2;
    // Bytes needed for a widened row, rounded up: width 10 with factor 2 is 20 bits, so 3 bytes.
    unsigned long const expanded = (horizontalFactor * width + 7) / 8;
    if (expanded < outputRowBytes || outputRowBytes < sourceRowBytes)
        return -1;
    if (rows == 0)
        return 0;
    if (horizontalFactor != 1 && horizontalFactor != 2 && horizontalFactor != 4)
        return -2;

    for (unsigned long r = 0; r < rows; ++r) {
        unsigned char const* src = source + r * sourceRowBytes;
        // Each source row owns verticalFactor output rows: with factor 3 and 10-byte rows, source
        // row 2 starts at byte 60.
        unsigned char* first = output + r * verticalFactor * outputRowBytes;
        bool const blank = rowFlags != nullptr && rowFlags[r] == kBlankRow;

        if (horizontalFactor != 1 && blank) {
            // The block's rows lie next to each other, so one call clears them all.
            std::memset(first, 0, verticalFactor * outputRowBytes);
            continue;
        }
        if (horizontalFactor == 1)
            std::memcpy(first, src, sourceRowBytes);
        else
            WidenRow(src, first, width, static_cast<unsigned>(horizontalFactor),
                     outputRowBytes);
        // Row 0 is already written, so for a row that is not blank the rest are plain copies and
        // widening runs once per source row.
        for (unsigned long v = 1; v < verticalFactor; ++v) {
            unsigned char* row = first + v * outputRowBytes;
            if (blank)
                std::memset(row, 0, outputRowBytes);
            else
                std::memcpy(row, first, outputRowBytes);
        }
    }
    return 0;
}
