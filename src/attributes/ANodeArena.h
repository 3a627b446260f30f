// ANodeArena: the memory of one loaded attribute tree: its nodes and their lists come from
// blocks sized to the input and grown geometrically, and the references the nodes take are
// kept by the arena, so that a tree of its own nodes goes by giving back the references and
// the blocks, without a visit of every node.
#ifndef QW_ATTRIBUTES_ANODEARENA_H
#define QW_ATTRIBUTES_ANODEARENA_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

class ANodeArena {
public:
    // Bytes of the arena per byte of attribute XML read into it, about (the nodes, their
    // lists and the references kept): what a reader passes to Expect for a file.
    static constexpr size_t kBytesPerXMLByte = 3;

    ANodeArena() = default;
    // Releases the references kept, then frees every block; nothing allocated here may be
    // used afterwards.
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

    // About `bytes` more are to be allocated soon (a reader's estimate for the file it reads
    // next): the next block holds them at once, where it would otherwise be smaller.
    void Expect(size_t bytes) noexcept;

    // Keeps one reference to `object` (not null) until the arena goes, unless it keeps one
    // already; answers the object. bad_alloc, retaining nothing, when no memory is left.
    CFTypeRef Hold(CFTypeRef object);
    // Takes over one reference to `object` (not null), released when the arena goes, or at
    // once when the arena keeps one already. On bad_alloc the reference is released.
    void Adopt(CFTypeRef object);

    // A node that is not of this arena was attached to one of its nodes: trees of this arena
    // must then be deleted node by node. Trees of its own nodes only (HoldsWholeTrees) may be
    // dropped with the arena instead: their nodes keep nothing the arena does not.
    void NoteForeignNode() noexcept { fForeign = true; }
    bool HoldsWholeTrees() const { return !fForeign; }

    // The bytes taken from the system so far.
    size_t Reserved() const { return fReserved; }

    // Blocks grow from kMinBlockSize by doubling the bytes reserved so far, up to
    // kMaxBlockSize each; blocks of kHugeBlockSize and more are mapped where the system may
    // back them with large pages (a large tree then faults in few pages), smaller ones come
    // from the heap, so a small tree costs only the pages it touches.
    static constexpr size_t kMinBlockSize = size_t(16) << 10;
    static constexpr size_t kMaxBlockSize = size_t(64) << 20;
    static constexpr size_t kHugeBlockSize = size_t(2) << 20;

private:
    static constexpr size_t kAlignment = 16;
    static constexpr size_t kMaxRecycled = 16384;
    static constexpr size_t kClasses = kMaxRecycled / kAlignment + 1;  // one per rounded size

    struct AFree {
        AFree* next;
    };

    static size_t Rounded(size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }
    void* NewBlock(size_t bytes);
    // The size of the next block for a request of `bytes`.
    size_t NextBlockSize(size_t bytes) const;

    // References kept, in chunks of the arena's own memory.
    struct AHeldChunk {
        static constexpr size_t kCapacity = 254;
        AHeldChunk* next;
        size_t count;
        CFTypeRef objects[kCapacity];
    };
    // Room for one more reference; bad_alloc when none is left.
    void ReserveHeld();
    // A reference recently kept, by a hash of its address: a repeated Hold or Adopt of the
    // same object (a tag name, a shared attribute set) keeps one reference, not one per node.
    static constexpr size_t kRecentBits = 10;
    static size_t RecentSlot(CFTypeRef object) {
        const uint64_t bits = reinterpret_cast<uintptr_t>(object) >> 4;
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ULL) >> (64 - kRecentBits));
    }

    struct ABlock {
        void* start;
        size_t bytes;
        bool mapped;  // by mmap; else by malloc
    };
    std::vector<ABlock> fBlocks;
    char* fNext = nullptr;
    char* fEnd = nullptr;
    size_t fReserved = 0;
    size_t fExpected = 0;  // bytes expected beyond the current block
    AFree* fFree[kClasses] = {};
    AHeldChunk* fHeld = nullptr;  // the newest chunk first
    CFTypeRef fRecent[size_t(1) << kRecentBits] = {};
    bool fForeign = false;
};

// A growable array in an arena's memory, or the heap's without an arena: the owner passes
// the same arena to every call that may allocate. 16 bytes where a vector with an allocator
// that knows its arena takes 32, and the owner of several lists keeps the arena once.
template <class T>
class AArenaList {
public:
    typedef T value_type;
    typedef T* iterator;
    typedef T const* const_iterator;

    AArenaList() noexcept : fCapacity(0), fOnHeap(0) {}
    // Destroys the elements; heap memory is freed, an arena's goes with the arena.
    ~AArenaList() {
        clear();
        if (fData != nullptr && fOnHeap) ::operator delete(fData);
    }
    AArenaList(AArenaList const&) = delete;
    AArenaList& operator=(AArenaList const&) = delete;

    size_t size() const noexcept { return fSize; }
    bool empty() const noexcept { return fSize == 0; }
    T* begin() noexcept { return fData; }
    T* end() noexcept { return fData + fSize; }
    T const* begin() const noexcept { return fData; }
    T const* end() const noexcept { return fData + fSize; }
    T& operator[](size_t i) noexcept { return fData[i]; }
    T const& operator[](size_t i) const noexcept { return fData[i]; }

    // Appends; on bad_alloc nothing changes.
    void push_back(ANodeArena* arena, T value) {
        if (fSize == fCapacity) Grow(arena);
        new (fData + fSize) T(std::move(value));
        ++fSize;
    }
    // Removes one element, keeping the order of the others.
    void erase(T const* at) noexcept {
        T* p = fData + (at - fData);
        for (T* next = p + 1; next != end(); ++p, ++next) *p = std::move(*next);
        fData[--fSize].~T();
    }
    // Keeps the first `count` elements.
    void truncate(size_t count) noexcept {
        while (fSize > count) fData[--fSize].~T();
    }
    void clear() noexcept { truncate(0); }

private:
    void Grow(ANodeArena* arena) {
        const uint32_t capacity = fCapacity == 0 ? 1 : 2 * fCapacity;
        if (capacity > (uint32_t(1) << 30)) throw std::bad_alloc();
        const size_t bytes = capacity * sizeof(T);
        T* data =
            static_cast<T*>(arena != nullptr ? arena->Allocate(bytes) : ::operator new(bytes));
        for (uint32_t i = 0; i < fSize; ++i) {
            new (data + i) T(std::move(fData[i]));
            fData[i].~T();
        }
        if (fData != nullptr) {
            if (fOnHeap) {
                ::operator delete(fData);
            } else if (arena != nullptr) {
                arena->Recycle(fData, fCapacity * sizeof(T));
            }
        }
        fData = data;
        fCapacity = capacity;
        fOnHeap = arena == nullptr;
    }

    T* fData = nullptr;
    uint32_t fSize = 0;
    uint32_t fCapacity : 31;
    uint32_t fOnHeap : 1;
};

#endif
