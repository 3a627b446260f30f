// QWGlobalAlloc / QWGlobalFree: the allocation pair behind every factory-made object.
#ifndef QW_FOUNDATION_QWGLOBALALLOC_H
#define QW_FOUNDATION_QWGLOBALALLOC_H

#include <cstddef>

extern "C" {

// operator new of `size` bytes (throws std::bad_alloc); free with QWGlobalFree.
void* QWGlobalAlloc(size_t size);
// operator delete; null is ignored.
void QWGlobalFree(void* pointer);

}

#endif
