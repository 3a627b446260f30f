// Symbol lookup confined to the object a dlopen handle names.
#include "dyld/OwnSymbol.h"

#include <dlfcn.h>
#include <link.h>

namespace qwplatform::detail {

// Takes the handle's own link map first, resolves the name, then compares link maps by pointer; a
// failure at either step ends as null.
void* OwnSymbol(void* handle, const char* name) noexcept {
    if (handle == nullptr || name == nullptr) return nullptr;
    struct link_map* own = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &own) != 0 || own == nullptr) return nullptr;
    // Clears any stale error, so the check after dlsym reports on this lookup alone.
    dlerror();
    void* address = dlsym(handle, name);
    if (dlerror() != nullptr || address == nullptr) return nullptr;
    Dl_info info{};
    struct link_map* found = nullptr;
    if (dladdr1(address, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) == 0) {
        return nullptr;
    }
    return found == own ? address : nullptr;
}

}  // namespace qwplatform::detail
