// The loaded-image calls over dl_iterate_phdr, with records kept for the life of the process.
#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <mach-o/dyld.h>
#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "dyld/OwnSymbol.h"

// Answers Mach-O style image and symbol queries on an ELF system. Each image query walks the
// loader's list afresh and maps its entries to interned records keyed by header and path, so an
// image seen again gets the same pointer. Symbol lookup finds the record by header, reopens that
// object for the search and interns the result as well. Callers receive raw pointers into two maps
// that share one mutex; nothing here erases from them, so the records outlast an unloaded image.
struct __NSModule {
    const void* header;
    std::string path;
    bool isMain;
};

struct __NSSymbol {
    __NSModule* module;
    void* address;
};

namespace {

struct Loaded {
    const void* header;
    std::string path;
};

std::mutex sMutex;
std::map<std::pair<const void*, std::string>, std::unique_ptr<__NSModule>> sModules;
std::map<std::pair<__NSModule*, void*>, std::unique_ptr<__NSSymbol>> sSymbols;

const std::string& MainProgramPath() {
    // Resolved once, on first use; if realpath fails, the empty path is what later calls get too.
    static const std::string path = [] {
        std::string answer;
        if (char* resolved = realpath("/proc/self/exe", nullptr)) {
            answer = resolved;
            free(resolved);
        }
        return answer;
    }();
    return path;
}

struct Collection {
    std::vector<Loaded> images;
    bool failed = false;
};

// dl_iterate_phdr callback: no exception may cross the loader's C frames.
int Collect(struct dl_phdr_info* info, size_t, void* data) noexcept {
    auto* collection = static_cast<Collection*>(data);
    std::vector<Loaded>* images = &collection->images;
    // The loader reports the main program first, usually with an empty name, so it skips the name
    // filter and takes its path from /proc/self/exe.
    const bool first = images->empty();
    const char* name = info->dlpi_name;
    if (!first && (name == nullptr || name[0] != '/')) return 0;  // vDSO, nameless entries
    const void* header = nullptr;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD) continue;
        // Gives the address where file offset 0 is mapped: with dlpi_addr 0, p_vaddr 0x401000 and
        // p_offset 0x1000, the header is at 0x400000.
        header =
            reinterpret_cast<const void*>(info->dlpi_addr + segment.p_vaddr - segment.p_offset);
        break;
    }
    if (header == nullptr) return 0;
    try {
        images->push_back({header, first ? MainProgramPath() : std::string(name)});
    } catch (const std::bad_alloc&) {
        collection->failed = true;
        return 1;  // stops the walk
    }
    return 0;
}

// The current image list, interned: index i of the answer is image i. Empty when memory runs
// out.
std::vector<__NSModule*> Images() noexcept {
    try {
        Collection collection;
        dl_iterate_phdr(Collect, &collection);
        // A partial list would pass for a complete one, so it is dropped whole.
        if (collection.failed) return std::vector<__NSModule*>();
        const std::vector<Loaded>& loaded = collection.images;
        std::vector<__NSModule*> answer;
        answer.reserve(loaded.size());
        std::lock_guard<std::mutex> lock(sMutex);
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            auto key = std::make_pair(loaded[i].header, loaded[i].path);
            // The path is part of the key because another library may later load at the same
            // address. If new throws, the null slot stays and a later call fills it.
            auto& slot = sModules[key];
            if (!slot) slot.reset(new __NSModule{loaded[i].header, loaded[i].path, i == 0});
            answer.push_back(slot.get());
        }
        return answer;
    } catch (const std::bad_alloc&) {
        return std::vector<__NSModule*>();
    }
}

__NSModule* ImageAt(uint32_t index) {
    // Each call takes a new snapshot, so an index may name a different image after a dlopen or
    // dlclose.
    const auto images = Images();
    return index < images.size() ? images[index] : nullptr;
}

}  // namespace

extern "C" uint32_t _dyld_image_count(void) noexcept {
    return static_cast<uint32_t>(Images().size());
}

extern "C" const struct mach_header* _dyld_get_image_header(uint32_t imageIndex) noexcept {
    __NSModule* image = ImageAt(imageIndex);
    return image ? static_cast<const struct mach_header*>(image->header) : nullptr;
}

extern "C" const char* _dyld_get_image_name(uint32_t imageIndex) noexcept {
    __NSModule* image = ImageAt(imageIndex);
    return image ? image->path.c_str() : nullptr;
}

extern "C" NSSymbol NSLookupSymbolInImage(const struct mach_header* header, const char* symbolName,
                                          uint32_t options) noexcept {
    __NSModule* image = nullptr;
    if (header != nullptr) {
        for (__NSModule* candidate : Images()) {
            if (candidate->header == header) {
                image = candidate;
                break;
            }
        }
    }
    void* address = nullptr;
    if (image != nullptr && symbolName != nullptr) {
        // RTLD_NOLOAD keeps a library that was unloaded since the walk from being loaded again;
        // the handle is then null.
        void* handle = image->isMain ? dlopen(nullptr, RTLD_LAZY)
                                     : dlopen(image->path.c_str(), RTLD_NOLOAD | RTLD_LAZY);
        if (handle != nullptr) {
            address = qwplatform::detail::OwnSymbol(handle, symbolName);
            dlclose(handle);
        }
    }
    if (address == nullptr) {
        // An unknown header or a null name also ends here, and without this flag the process
        // aborts.
        if (options & kNSLookupReturnOnError) return nullptr;
        fprintf(stderr, "NSLookupSymbolInImage: symbol \"%s\" not found in image %s\n",
                symbolName ? symbolName : "(null)", image ? image->path.c_str() : "(unknown)");
        abort();
    }
    try {
        std::lock_guard<std::mutex> lock(sMutex);
        // Two names for one address in an image share a record.
        auto& slot = sSymbols[std::make_pair(image, address)];
        if (!slot) slot.reset(new __NSSymbol{image, address});
        return slot.get();
    } catch (const std::bad_alloc&) {
        // Running out of memory here gives null even without kNSLookupReturnOnError.
        return nullptr;
    }
}

extern "C" NSModule NSModuleForSymbol(NSSymbol symbol) noexcept {
    return symbol ? symbol->module : nullptr;
}

extern "C" const char* NSNameOfModule(NSModule module) noexcept {
    return module ? module->path.c_str() : nullptr;
}

extern "C" void* NSAddressOfSymbol(NSSymbol symbol) noexcept {
    return symbol ? symbol->address : nullptr;
}
