// ANodeArena: bump allocation from blocks sized to the input and grown geometrically, with a
// free list per small size, and the references the arena keeps for its nodes.
#include "attributes/ANodeArena.h"

#include <qwplatform/Sanitizers.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr size_t kLargePage = size_t(2) << 20;

size_t RoundUp(size_t bytes, size_t unit) {
    return (bytes + unit - 1) / unit * unit;
}

size_t PageSize() {
    static const size_t sPage = [] {
        const long page = sysconf(_SC_PAGESIZE);
        return page > 0 ? static_cast<size_t>(page) : size_t(4096);
    }();
    return sPage;
}

// A block of `bytes` (a multiple of the large page) that starts at a large-page boundary, so
// that the system may back it with large pages: a tree of tens of megabytes then faults in
// tens of pages, not thousands. Null when nothing can be mapped.
void* MapAligned(size_t bytes) {
    const size_t span = bytes + kLargePage;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + kLargePage - 1) & ~(uintptr_t(kLargePage) - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t end = start + span;
    if (end > aligned + bytes) {
        munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    }
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

}  // namespace

ANodeArena::~ANodeArena() {
    // The chunks live in the blocks: every reference goes before any block. The objects lie
    // scattered over the heap: each is fetched a few releases ahead of its own.
    constexpr size_t kAhead = 8;
    for (AHeldChunk* chunk = fHeld; chunk != nullptr; chunk = chunk->next) {
        for (size_t i = 0; i < chunk->count; ++i) {
            if (i + kAhead < chunk->count) __builtin_prefetch(chunk->objects[i + kAhead], 1);
            CFRelease(chunk->objects[i]);
        }
    }
    for (ABlock const& block : fBlocks) {
        if (block.mapped) {
            munmap(block.start, block.bytes);
        } else {
            std::free(block.start);
        }
    }
}

void ANodeArena::Expect(size_t bytes) noexcept {
    const size_t left = static_cast<size_t>(fEnd - fNext);
    fExpected = bytes > left ? bytes - left : 0;
}

size_t ANodeArena::NextBlockSize(size_t bytes) const {
    size_t size = std::max({kMinBlockSize, fReserved, fExpected});
    size = std::min(size, kMaxBlockSize);
    return std::max(size, bytes);
}

void* ANodeArena::NewBlock(size_t bytes) {
    fBlocks.reserve(fBlocks.size() + 1);
    ABlock block{nullptr, bytes, false};
    // Under AddressSanitizer blocks come from the heap, whose memory the leak checker scans
    // for the references the tree holds.
    if (bytes >= kHugeBlockSize && bytes % kLargePage == 0 && !QW_ADDRESS_SANITIZER) {
        block.start = MapAligned(bytes);
        block.mapped = block.start != nullptr;
    }
    if (block.start == nullptr) block.start = std::malloc(bytes);
    if (block.start == nullptr) throw std::bad_alloc();
    fBlocks.push_back(block);
    fReserved += bytes;
    return block.start;
}

void* ANodeArena::Allocate(size_t bytes) {
    bytes = Rounded(bytes == 0 ? 1 : bytes);
    const size_t c = bytes / kAlignment;
    if (bytes <= kMaxRecycled && fFree[c] != nullptr) {
        AFree* reused = fFree[c];
        fFree[c] = reused->next;
        return reused;
    }
    if (static_cast<size_t>(fEnd - fNext) >= bytes) {
        void* p = fNext;
        fNext += bytes;
        return p;
    }
    size_t size = NextBlockSize(bytes);
    // Large requests get a block of their own; the current block stays in use.
    if (bytes > size / 4) return NewBlock(bytes);
    size = size >= kHugeBlockSize ? RoundUp(size, kLargePage) : RoundUp(size, PageSize());
    char* block = static_cast<char*>(NewBlock(size));
    fExpected = fExpected > size ? fExpected - size : 0;
    fNext = block + bytes;
    fEnd = block + size;
    return block;
}

void ANodeArena::Recycle(void* p, size_t bytes) noexcept {
    bytes = Rounded(bytes == 0 ? 1 : bytes);
    if (p == nullptr || bytes > kMaxRecycled) return;  // kept until the arena goes
    const size_t c = bytes / kAlignment;
    AFree* freed = static_cast<AFree*>(p);
    freed->next = fFree[c];
    fFree[c] = freed;
}

void ANodeArena::ReserveHeld() {
    if (fHeld != nullptr && fHeld->count < AHeldChunk::kCapacity) return;
    auto* chunk = static_cast<AHeldChunk*>(Allocate(sizeof(AHeldChunk)));
    chunk->next = fHeld;
    chunk->count = 0;
    fHeld = chunk;
}

CFTypeRef ANodeArena::Hold(CFTypeRef object) {
    CFTypeRef& recent = fRecent[RecentSlot(object)];
    if (recent == object) return object;
    ReserveHeld();
    fHeld->objects[fHeld->count++] = CFRetain(object);
    recent = object;
    return object;
}

void ANodeArena::Adopt(CFTypeRef object) {
    CFTypeRef& recent = fRecent[RecentSlot(object)];
    if (recent == object) {
        CFRelease(object);
        return;
    }
    try {
        ReserveHeld();
    } catch (...) {
        CFRelease(object);
        throw;
    }
    fHeld->objects[fHeld->count++] = object;
    recent = object;
}
