// ANodeArena: bump allocation from 2 MB blocks mapped at 2 MB boundaries, with a free list
// per small size.
#include "attributes/ANodeArena.h"

#include <qwplatform/Sanitizers.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace {

// A block of `bytes` (a multiple of the page size) that starts at a multiple of its size, so
// that the system may back it with one large page: a tree of tens of megabytes then faults
// in tens of pages, not thousands. Null when nothing can be mapped.
void* MapAligned(size_t bytes) {
    void* mapped =
        mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + bytes - 1) & ~(uintptr_t(bytes) - 1);
    if (aligned > start) munmap(mapped, aligned - start);
    const uintptr_t end = start + 2 * bytes;
    if (end > aligned + bytes)
        munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
    void* block = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
    madvise(block, bytes, MADV_HUGEPAGE);
#endif
    return block;
}

}  // namespace

ANodeArena::~ANodeArena() {
    for (ABlock const& block : fBlocks) {
        if (block.mapped) {
            munmap(block.start, block.bytes);
        } else {
            std::free(block.start);
        }
    }
}

void* ANodeArena::NewBlock(size_t bytes) {
    fBlocks.reserve(fBlocks.size() + 1);
    ABlock block{nullptr, bytes, false};
    // Under AddressSanitizer blocks come from the heap, whose memory the leak checker scans
    // for the references the tree holds.
    if (bytes == kBlockSize && !QW_ADDRESS_SANITIZER) {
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
    // Large requests get a block of their own; the current block stays in use.
    if (bytes > kBlockSize / 4) return NewBlock(bytes);
    char* block = static_cast<char*>(NewBlock(kBlockSize));
    fNext = block + bytes;
    fEnd = block + kBlockSize;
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
