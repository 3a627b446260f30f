// Symbol lookup confined to one loaded object (shared by the image calls and bundles).
#ifndef QW_PLATFORM_DYLD_OWNSYMBOL_H
#define QW_PLATFORM_DYLD_OWNSYMBOL_H

namespace qwplatform::detail {

// dlsym(handle, name) with exactly that name, accepted only when the symbol's link map is the
// handle's own: dlsym on the main program searches the whole global scope, and on a library
// its dependencies too. Null when absent or defined elsewhere.
void* OwnSymbol(void* handle, const char* name) noexcept;

}  // namespace qwplatform::detail

#endif
