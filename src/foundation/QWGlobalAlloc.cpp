// The allocation pair: plain operator new and delete behind C names.
#include "foundation/QWGlobalAlloc.h"

#include <new>

extern "C" void* QWGlobalAlloc(size_t size) { return ::operator new(size); }

extern "C" void QWGlobalFree(void* pointer) { ::operator delete(pointer); }

extern "C" CFAllocatorRef GetCFAllocator() { return kCFAllocatorDefault; }
