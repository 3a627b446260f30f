// ANodeArena: the memory of one loaded attribute tree: its nodes and their lists come from
// large blocks that are given back all at once when the tree is gone.
#ifndef QW_ATTRIBUTES_ANODEARENA_H
#define QW_ATTRIBUTES_ANODEARENA_H

#include <cstddef>
#include <new>
#include <vector>

class ANodeArena {
public:
    ANodeArena() = default;
    // Frees every block; nothing allocated here may be used afterwards.
    ~ANodeArena();

    ANodeArena(ANodeArena const&) = delete;
    ANodeArena& operator=(ANodeArena const&) = delete;

    // `bytes` of memory aligned for any object of up to 16 bytes' alignment; bad_alloc when
    // none is left.
    void* Allocate(size_t bytes);
    // Gives back memory of `bytes` bytes from Allocate for a later request of the same size
    // (the lists of nodes grow by doubling, and the space they leave is taken again); larger
    // pieces stay unused until the arena goes.
    void Recycle(void* p, size_t bytes) noexcept;

    // The bytes taken from the system so far.
    size_t Reserved() const { return fReserved; }

private:
    static constexpr size_t kAlignment = 16;
    static constexpr size_t kBlockSize = size_t(2) << 20;
    static constexpr size_t kMaxRecycled = 16384;
    static constexpr size_t kClasses = kMaxRecycled / kAlignment + 1;  // one per rounded size

    struct AFree {
        AFree* next;
    };

    static size_t Rounded(size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }
    void* NewBlock(size_t bytes);

    struct ABlock {
        void* start;
        size_t bytes;
        bool mapped;  // by mmap; else by malloc
    };
    std::vector<ABlock> fBlocks;
    char* fNext = nullptr;
    char* fEnd = nullptr;
    size_t fReserved = 0;
    AFree* fFree[kClasses] = {};
};

// A standard allocator over an arena, or over the global heap when it has none: the lists of
// one node take their memory where the node was made.
template <class T>
class AArenaAllocator {
public:
    typedef T value_type;

    explicit AArenaAllocator(ANodeArena* arena = nullptr) noexcept : fArena(arena) {}
    template <class U>
    AArenaAllocator(AArenaAllocator<U> const& other) noexcept : fArena(other.GetArena()) {}

    T* allocate(size_t n) {
        if (fArena == nullptr) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(fArena->Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept {
        if (fArena == nullptr) {
            ::operator delete(p);
        } else {
            fArena->Recycle(p, n * sizeof(T));
        }
    }

    ANodeArena* GetArena() const noexcept { return fArena; }

    template <class U>
    bool operator==(AArenaAllocator<U> const& other) const noexcept {
        return fArena == other.GetArena();
    }
    template <class U>
    bool operator!=(AArenaAllocator<U> const& other) const noexcept {
        return fArena != other.GetArena();
    }

private:
    ANodeArena* fArena;
};

#endif
