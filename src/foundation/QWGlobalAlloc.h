// QWGlobalAlloc / QWGlobalFree: the allocation pair behind every factory-made object;
// GetCFAllocator: the allocator for CoreFoundation objects.
#ifndef QW_FOUNDATION_QWGLOBALALLOC_H
#define QW_FOUNDATION_QWGLOBALALLOC_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>

extern "C" {

// operator new of `size` bytes (throws std::bad_alloc); free with QWGlobalFree.
void* QWGlobalAlloc(size_t size);
// operator delete; null is ignored.
void QWGlobalFree(void* pointer);
// kCFAllocatorDefault.
CFAllocatorRef GetCFAllocator();

}

#endif
