// APMCacheDefaults: where the printer-model cache lies, and whether it may be written.
#include "description/APMCacheDefaults.h"

#include <cstdlib>
#include <cstring>

#include "foundation/ASafeFile.h"
#include "foundation/FilePathUtil.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

CFStringRef const kCacheFileName = CFSTR("pm_info.plist");
char const kGenerateVariable[] = "QW_GENERATE_PRINTER_MODEL_CACHE";
char const kGenerateOn[] = "ON";
constexpr UInt32 kBundleFileMode = 0644;

// The absolute URL of the bundle's Resources/"pm_info.plist"; null when any step fails.
CF_auto_ptr<CFURLRef> BundleCacheURL(CFStringRef identifier) {
    CFBundleRef const bundle = CFBundleGetBundleWithIdentifier(identifier);
    if (bundle == nullptr) return CF_auto_ptr<CFURLRef>();
    CF_auto_ptr<CFURLRef> const resources(CFBundleCopyResourcesDirectoryURL(bundle));
    if (!resources) return CF_auto_ptr<CFURLRef>();
    CF_auto_ptr<CFURLRef> const file(
        CFURLCreateCopyAppendingPathComponent(nullptr, resources.get(), kCacheFileName, false));
    if (!file) return CF_auto_ptr<CFURLRef>();
    return CF_auto_ptr<CFURLRef>(CFURLCopyAbsoluteURL(file.get()));
}

}  // namespace

APMCacheDefaults& APMCacheDefaults::Instance() {
    static APMCacheDefaults sInstance;
    return sInstance;
}

APMCacheDefaults::APMCacheDefaults() : fReadOnly(false), fMode(kBundleFileMode) {}

APMCacheDefaults::~APMCacheDefaults() {
    // With cancellation off no forced unwind can arrive here, so only ordinary failures are
    // swallowed.
    ANoCancellation const guard;
    try {
        Sync();
    } catch (...) {
    }
    // What could not be written stays unwritten: the base's own write would put it at the
    // base's place and mode.
    fDirty = false;
}

void APMCacheDefaults::Sync() {
    if (fReadOnly) return;
    ADefaults::Sync();
}

CF_auto_ptr<CFURLRef> APMCacheDefaults::MakeURLToDefaults(CFStringRef /*name*/) {
    if (!fBundleIdentifier) return CF_auto_ptr<CFURLRef>();
    CF_auto_ptr<CFURLRef> url = BundleCacheURL(fBundleIdentifier.get());
    if (!url) return url;
    if (ShouldCreate()) return url;
    if (FilePathUtil::IsFileExistsAtURL(url.get())) {
        fReadOnly = true;
        return url;
    }
    fMode = static_cast<UInt32>(ADefaults::GetPermissionsToDefaultsFile());
    return ADefaults::MakeURLToDefaults(kCacheFileName);
}

int APMCacheDefaults::GetPermissionsToDefaultsFile() const {
    return static_cast<int>(fMode);
}

bool APMCacheDefaults::ShouldCreate() const {
    char const* const value = std::getenv(kGenerateVariable);
    return value != nullptr && std::strcmp(value, kGenerateOn) == 0;
}

}  // namespace com_qw_dropwell_util_2_3_3
