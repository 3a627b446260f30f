// Loaded-image stand-in over the ELF loader: image list, symbol lookup confined to one image.
#ifndef QW_PLATFORM_MACH_O_DYLD_H
#define QW_PLATFORM_MACH_O_DYLD_H

#include <stdint.h>

#ifdef __cplusplus
#define QW_DYLD_NOEXCEPT noexcept
#else
#define QW_DYLD_NOEXCEPT
#endif

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* Opaque: the address of an image's ELF header in memory. */
struct mach_header;

/* Records that live for the process. */
typedef struct __NSSymbol* NSSymbol;
typedef struct __NSModule* NSModule;

enum {
    /* NSLookupSymbolInImage answers null instead of aborting when the symbol is absent. */
    kNSLookupReturnOnError = 4,
};

/* Images in load order: 0 is the main program, then every object loaded by absolute path. */
uint32_t _dyld_image_count(void) QW_DYLD_NOEXCEPT;
const struct mach_header* _dyld_get_image_header(uint32_t imageIndex) QW_DYLD_NOEXCEPT;
const char* _dyld_get_image_name(uint32_t imageIndex) QW_DYLD_NOEXCEPT;

/* The symbol of exactly that name defined in that image (never in another one). */
NSSymbol NSLookupSymbolInImage(const struct mach_header* image, const char* symbolName,
                               uint32_t options) QW_DYLD_NOEXCEPT;
NSModule NSModuleForSymbol(NSSymbol symbol) QW_DYLD_NOEXCEPT;
const char* NSNameOfModule(NSModule module) QW_DYLD_NOEXCEPT;
void* NSAddressOfSymbol(NSSymbol symbol) QW_DYLD_NOEXCEPT;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
