// The bundle locator: the anchor search over the main bundle and the loaded images, the
// Info.plist entries of the PDE and PM bundles, and the process-wide cache of answers.
#include "runtime/BundleLocator.h"

#include "foundation/CF_auto_ptr.h"

#include <mach-o/dyld.h>

#include <string>

namespace {

// The symbol only the driver's main module exports (also spelt out as a CFSTR below).
char const kAnchorName[] = "_QW_AnchorModule_Dropwell_2_3_3";
char const kModuleSeparator[] = "/Contents/MacOS/";

// Kind -> bundle found, or "" for a failed search. Made on first use and kept for the life of
// the process (never released); it holds the only reference to each bundle found.
CFMutableDictionaryRef sBundles = nullptr;

CFStringRef MainKind() { return CFSTR("QWMainBundle"); }

// A new bundle for the folder of a loaded module: the module's path up to its last
// "/Contents/MacOS/", or the whole path without one. The caller owns it.
CFBundleRef CopyBundleForModulePath(char const* modulePath) {
    if (modulePath == nullptr)
        return nullptr;
    std::string path(modulePath);
    std::string::size_type const cut = path.rfind(kModuleSeparator);
    if (cut != std::string::npos)
        path.resize(cut);
    CF_auto_ptr<CFStringRef> text(
        CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8));
    if (text.get() == nullptr)
        return nullptr;
    CF_auto_ptr<CFURLRef> url(
        CFURLCreateWithFileSystemPath(nullptr, text.get(), kCFURLPOSIXPathStyle, true));
    if (url.get() == nullptr)
        return nullptr;
    return CFBundleCreate(nullptr, url.get());
}

// A new reference to the bundle whose code exports the anchor, or null.
CFBundleRef CopyMainBundle() {
    CFBundleRef const main = CFBundleGetMainBundle();
    if (main != nullptr) {
        if (CFBundleGetFunctionPointerForName(main, CFSTR("_QW_AnchorModule_Dropwell_2_3_3")) !=
            nullptr) {
            CFRetain(main);
            return main;
        }
    }
    uint32_t const count = _dyld_image_count();
    for (uint32_t i = 0; i < count; ++i) {
        NSSymbol const symbol =
            NSLookupSymbolInImage(_dyld_get_image_header(i), kAnchorName, kNSLookupReturnOnError);
        if (symbol == nullptr)
            continue;
        NSModule const module = NSModuleForSymbol(symbol);
        if (module == nullptr)
            return nullptr;
        return CopyBundleForModulePath(NSNameOfModule(module));
    }
    return nullptr;
}

// A new reference to the bundle that the main bundle's Info.plist names under `kind`, or null.
CFBundleRef CopyRelatedBundle(CFStringRef kind) {
    CFBundleRef const main = GetMainBundleImpl();
    if (main == nullptr)
        return nullptr;
    CFDictionaryRef const info = CFBundleGetInfoDictionary(main);
    if (info == nullptr)
        return nullptr;
    CFTypeRef const place = CFDictionaryGetValue(info, kind);
    if (place == nullptr || CFGetTypeID(place) != CFStringGetTypeID())
        return nullptr;
    CF_auto_ptr<CFURLRef> folder(CFBundleCopyBundleURL(main));
    if (folder.get() == nullptr)
        return nullptr;
    CF_auto_ptr<CFURLRef> url(CFURLCreateCopyAppendingPathComponent(
        nullptr, folder.get(), static_cast<CFStringRef>(place), true));
    if (url.get() == nullptr)
        return nullptr;
    return CFBundleCreate(nullptr, url.get());
}

CFBundleRef GetBundleForKindImpl(CFStringRef kind) {
    if (sBundles == nullptr) {
        sBundles = CFDictionaryCreateMutable(nullptr, 3, &kCFCopyStringDictionaryKeyCallBacks,
                                             &kCFTypeDictionaryValueCallBacks);
        if (sBundles == nullptr)
            return nullptr;
    }
    if (CFTypeRef const known = CFDictionaryGetValue(sBundles, kind)) {
        if (CFGetTypeID(known) != CFBundleGetTypeID())
            return nullptr;
        return static_cast<CFBundleRef>(const_cast<void*>(known));
    }
    CFBundleRef const found =
        CFEqual(kind, MainKind()) ? CopyMainBundle() : CopyRelatedBundle(kind);
    CFDictionarySetValue(sBundles, kind, found != nullptr ? static_cast<CFTypeRef>(found)
                                                          : static_cast<CFTypeRef>(CFSTR("")));
    if (found != nullptr)
        CFRelease(found);  // the cache keeps its own reference
    return found;
}

}  // namespace

extern "C" CFBundleRef GetMainBundleImpl(void) { return GetBundleForKindImpl(MainKind()); }

extern "C" CFBundleRef GetPDEBundleImpl(void) { return GetBundleForKindImpl(CFSTR("QWPDEBundle")); }

extern "C" CFBundleRef GetPMBundleImpl(void) { return GetBundleForKindImpl(CFSTR("QWPMBundle")); }
