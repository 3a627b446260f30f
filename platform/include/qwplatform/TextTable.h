// Texts to values, for the few thousand distinct names, attribute sets and short texts of one
// XML document, shared by the XML stand-in and the library's attribute reader: open addressing
// over a power-of-two table, the texts kept in one buffer (by offset, so growing it moves
// nothing that is looked up), hashed eight bytes at a time with a seed of the process.
#ifndef QW_PLATFORM_TEXTTABLE_H
#define QW_PLATFORM_TEXTTABLE_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qwplatform {

namespace detail {

inline uint64_t TextHashSeed() {
    static const uint64_t seed = [] {
        std::random_device device;
        return (uint64_t(device()) << 32) ^ device();
    }();
    return seed;
}

// The last `n` (< 8) bytes as one word, by at most two loads: a copy of a variable
// length would call memcpy for every name. The length is hashed apart, so the overlap of
// the two loads loses nothing.
inline uint64_t TextTail(const char* p, size_t n) {
    if (n >= 4) {
        uint32_t low;
        uint32_t high;
        std::memcpy(&low, p, 4);
        std::memcpy(&high, p + n - 4, 4);
        return low | (uint64_t(high) << 32);
    }
    if (n == 0) return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return b[0] | (uint64_t(b[n / 2]) << 8) | (uint64_t(b[n - 1]) << 16);
}

}  // namespace detail

// A hash of a text, eight bytes at a time, never 0 (its lowest bit is set: tables index by
// the bits above it). Seeded once per process, so that the texts of a document cannot be
// chosen to fall into one run of slots (each lookup would then cost the whole table).
inline uint64_t SeededTextHash(std::string_view text) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    uint64_t hash = (text.size() ^ detail::TextHashSeed()) * kMultiplier;
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    hash = (hash ^ detail::TextTail(text.data() + i, text.size() - i)) * kMultiplier;
    return (hash ^ (hash >> 32)) | 1;
}

template <class V>
class ATextTable {
public:
    // The value of the text, or null.
    V* Find(std::string_view text) { return Find(text, Hash(text)); }
    V* Find(std::string_view text, uint64_t hash) {
        if (fSlots.empty()) return nullptr;
        for (size_t i = (hash >> 8) & fMask;; i = (i + 1) & fMask) {
            ASlot& slot = fSlots[i];
            if (slot.hash == 0) return nullptr;
            if (slot.hash == hash && slot.length == text.size() &&
                std::memcmp(fTexts.data() + slot.offset, text.data(), text.size()) == 0) {
                return &slot.value;
            }
        }
    }
    // Adds an absent text; bad_alloc leaves the table as it was.
    V& Add(std::string_view text, V value) { return Add(text, Hash(text), std::move(value)); }
    V& Add(std::string_view text, uint64_t hash, V value) {
        if (2 * (fCount + 1) > fSlots.size()) Rehash(fSlots.empty() ? 64 : 2 * fSlots.size());
        if (fTexts.size() + text.size() > UINT32_MAX) throw std::bad_alloc();
        fTexts.append(text.data(), text.size());
        size_t i = (hash >> 8) & fMask;
        while (fSlots[i].hash != 0) i = (i + 1) & fMask;
        ASlot& slot = fSlots[i];
        slot.hash = hash;
        slot.offset = static_cast<uint32_t>(fTexts.size() - text.size());
        slot.length = static_cast<uint32_t>(text.size());
        slot.value = std::move(value);
        ++fCount;
        return slot.value;
    }
    template <class F>
    void ForEach(F fn) {
        for (ASlot& slot : fSlots) {
            if (slot.hash != 0) fn(slot.value);
        }
    }

    // Empties the table and gives back its memory.
    void Clear() {
        std::vector<ASlot>().swap(fSlots);
        std::string().swap(fTexts);
        fCount = 0;
        fMask = 0;
    }

    static uint64_t Hash(std::string_view text) { return SeededTextHash(text); }

private:
    struct ASlot {
        uint64_t hash = 0;  // never 0 once used
        uint32_t offset = 0;
        uint32_t length = 0;
        V value{};
    };

    void Rehash(size_t size) {
        std::vector<ASlot> old(size);
        old.swap(fSlots);
        fMask = size - 1;
        for (ASlot& slot : old) {
            if (slot.hash == 0) continue;
            size_t i = (slot.hash >> 8) & fMask;
            while (fSlots[i].hash != 0) i = (i + 1) & fMask;
            fSlots[i] = std::move(slot);
        }
    }

    std::vector<ASlot> fSlots;
    std::string fTexts;
    size_t fCount = 0;
    size_t fMask = 0;
};

// Writes into `key` the texts of a null-terminated list (expat's attribute names and values),
// each with its terminator, after `first` and its terminator when `first` is not null: one
// resize, then one pass (an append per text costs more than the table's lookup).
inline void JoinTerminated(std::string* key, char const* first, char const* const* texts) {
    constexpr int kMeasured = 16;
    size_t lengths[kMeasured];
    const size_t firstLength = first != nullptr ? std::strlen(first) + 1 : 0;
    size_t total = firstLength;
    int count = 0;
    for (; texts[count] != nullptr; ++count) {
        const size_t length = std::strlen(texts[count]) + 1;
        if (count < kMeasured) lengths[count] = length;
        total += length;
    }
    key->resize(total);
    char* at = &(*key)[0];
    if (firstLength != 0) std::memcpy(at, first, firstLength);
    at += firstLength;
    for (int i = 0; i < count; ++i) {
        const size_t length = i < kMeasured ? lengths[i] : std::strlen(texts[i]) + 1;
        std::memcpy(at, texts[i], length);
        at += length;
    }
}

}  // namespace qwplatform

#endif
