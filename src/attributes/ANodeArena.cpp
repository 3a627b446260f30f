// ANodeArena: bump allocation from 1 MB blocks, with a free list per small size.
#include "attributes/ANodeArena.h"

#include <cstdlib>

ANodeArena::~ANodeArena() {
    for (void* block : fBlocks) std::free(block);
}

void* ANodeArena::NewBlock(size_t bytes) {
    fBlocks.reserve(fBlocks.size() + 1);
    void* block = std::malloc(bytes);
    if (block == nullptr) throw std::bad_alloc();
    fBlocks.push_back(block);
    fReserved += bytes;
    return block;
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
