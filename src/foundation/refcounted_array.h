// refcounted_array: a fixed-size array whose copies share one block; the block's reference
// count lives in 16 spare bytes after the elements, so elements and count take one
// allocation.
#ifndef QW_FOUNDATION_REFCOUNTED_ARRAY_H
#define QW_FOUNDATION_REFCOUNTED_ARRAY_H

#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>

template <class T, template <class> class A = std::allocator>
class refcounted_array {
public:
    typedef A<T> allocator_type;
    typedef T value_type;

    refcounted_array() noexcept : fAllocator(), fCount(0), fElements(nullptr) {}

    // A new block of `count` elements (value-initialised) with a count of 1; 0 makes none.
    explicit refcounted_array(unsigned long count) : refcounted_array() {
        if (count == 0) return;
        if (count > std::numeric_limits<unsigned long>::max() - kSpareBytes) {
            throw std::length_error("refcounted_array length error");
        }
        T* block = std::allocator_traits<allocator_type>::allocate(fAllocator,
                                                                  SlotsFor(count));
        for (unsigned long i = 0; i < count; ++i) block[i] = T();
        fCount = count;
        fElements = block;
        __atomic_store_n(CountOf(), uint64_t(1), __ATOMIC_RELAXED);
    }

    refcounted_array(refcounted_array const& other) noexcept
        : fAllocator(other.fAllocator), fCount(other.fCount), fElements(other.fElements) {
        if (fElements != nullptr) __atomic_add_fetch(CountOf(), uint64_t(1), __ATOMIC_RELAXED);
    }

    refcounted_array& operator=(refcounted_array const& other) noexcept {
        refcounted_array copy(other);
        swap(copy);
        return *this;
    }

    ~refcounted_array() { reset(); }

    // Drops this array's share (freeing the block with the last) and leaves it empty.
    void reset() noexcept {
        if (fElements != nullptr &&
            __atomic_sub_fetch(CountOf(), uint64_t(1), __ATOMIC_ACQ_REL) == 0) {
            std::allocator_traits<allocator_type>::deallocate(fAllocator, fElements,
                                                              SlotsFor(fCount));
        }
        fCount = 0;
        fElements = nullptr;
    }

    void swap(refcounted_array& other) noexcept {
        std::swap(fAllocator, other.fAllocator);
        std::swap(fCount, other.fCount);
        std::swap(fElements, other.fElements);
    }

    unsigned long size() const noexcept { return fCount; }
    bool empty() const noexcept { return fCount == 0; }
    T* get() const noexcept { return fElements; }
    T& operator[](unsigned long i) const noexcept { return fElements[i]; }

    // Holders of the block (0 for an empty array).
    uint64_t use_count() const noexcept {
        return fElements == nullptr ? 0 : __atomic_load_n(CountOf(), __ATOMIC_RELAXED);
    }

private:
    static constexpr unsigned long kSpareBytes = 16;

    static unsigned long SlotsFor(unsigned long count) {
        return count + (kSpareBytes + sizeof(T) - 1) / sizeof(T);
    }

    // The end of the elements rounded down to 8 bytes, plus 8: inside the spare bytes and
    // aligned for the 64-bit count.
    uint64_t* CountOf() const noexcept {
        const uintptr_t end = reinterpret_cast<uintptr_t>(fElements + fCount);
        return reinterpret_cast<uint64_t*>((end & ~uintptr_t(7)) + 8);
    }

    allocator_type fAllocator;
    unsigned long fCount;
    T* fElements;
};

#endif
