// APointerMap: a small map from object addresses to values, flat in one array (open
// addressing), for the per-load answers that the reader and the policy remember by object.
#ifndef QW_ATTRIBUTES_APOINTERMAP_H
#define QW_ATTRIBUTES_APOINTERMAP_H

#include <cstddef>
#include <cstdint>
#include <vector>

template <class V>
class APointerMap {
public:
    // The value for `key` (not null), or null.
    V* Find(void const* key) {
        if (fSlots.empty()) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & fMask) {
            ASlot& slot = fSlots[i];
            if (slot.key == key) return &slot.value;
            if (slot.key == nullptr) return nullptr;
        }
    }
    // Adds an absent key (not null).
    void Add(void const* key, V value) {
        if (2 * (fCount + 1) > fSlots.size()) Rehash(fSlots.empty() ? 64 : 2 * fSlots.size());
        size_t i = Home(key);
        while (fSlots[i].key != nullptr) i = (i + 1) & fMask;
        fSlots[i] = ASlot{key, value};
        ++fCount;
    }
    template <class F>
    void ForEachKey(F fn) const {
        for (ASlot const& slot : fSlots) {
            if (slot.key != nullptr) fn(slot.key);
        }
    }
    void Clear() {
        std::vector<ASlot>().swap(fSlots);
        fCount = 0;
        fMask = 0;
    }

private:
    struct ASlot {
        void const* key = nullptr;
        V value{};
    };

    size_t Home(void const* key) const {
        const uint64_t bits = reinterpret_cast<uintptr_t>(key) >> 4;
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32) & fMask;
    }

    void Rehash(size_t size) {
        std::vector<ASlot> old(size);
        old.swap(fSlots);
        fMask = size - 1;
        for (ASlot const& slot : old) {
            if (slot.key == nullptr) continue;
            size_t i = Home(slot.key);
            while (fSlots[i].key != nullptr) i = (i + 1) & fMask;
            fSlots[i] = slot;
        }
    }

    std::vector<ASlot> fSlots;
    size_t fCount = 0;
    size_t fMask = 0;
};

#endif
