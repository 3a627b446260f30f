// APMCacheDefaults: where the printer-model cache lies, and whether it may be written.
#include "description/APMCacheDefaults.h"

#include <CoreServices/CoreServices.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/AFileDescriptor.h"
#include "foundation/ASafeFile.h"
#include "foundation/ATrustedPath.h"
#include "foundation/FilePathUtil.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

CFStringRef const kCacheFileName = CFSTR("pm_info.plist");
char const kGenerateVariable[] = "QW_GENERATE_PRINTER_MODEL_CACHE";
char const kGenerateOn[] = "ON";
constexpr UInt32 kBundleFileMode = 0644;
constexpr UInt32 kUserFileMode = 0644;

std::string PathOf(CFURLRef url) {
    std::unique_ptr<char[]> const path = FilePathUtil::GetUTF8FileSystemPathForURL(url, false);
    return path ? std::string(path.get()) : std::string();
}

// Whether the cache may live at `path` in the shared caches folder: the folder passes the
// trust rule (ATrustedPath; the shared folder is sticky) and the entry is absent, the current
// user's (who may replace it), or root's regular file of one link that every user may
// rewrite in place. Anything another user put there (a link, folder, FIFO, a file of theirs)
// is neither read nor replaceable.
bool IsUsableSharedEntry(std::string const& path) {
    std::string folderPath, name;
    if (!ATrustedPath::SplitPath(path, &folderPath, &name)) return false;
    AFileDescriptor const folder = ATrustedPath::OpenFolder(folderPath);
    if (!folder.valid()) return false;
    struct stat info;
    if (fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (info.st_uid == geteuid()) return true;
    return info.st_uid == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1 &&
           (info.st_mode & 07777) == 0666;
}

// The file of the same name as `shared` in the current user's own caches folder (made when
// missing), when that folder is trusted; null otherwise.
CF_auto_ptr<CFURLRef> UserCacheURL(CFURLRef shared) {
    CF_auto_ptr<CFURLRef> const folder =
        FilePathUtil::SearchURLInDomainForType(kUserDomain, kCachedDataFolderType, true);
    if (!folder || !ATrustedPath::IsTrustedFolder(PathOf(folder.get())))
        return CF_auto_ptr<CFURLRef>();
    CF_auto_ptr<CFStringRef> const name(CFURLCopyLastPathComponent(shared));
    if (!name) return CF_auto_ptr<CFURLRef>();
    return CF_auto_ptr<CFURLRef>(
        CFURLCreateCopyAppendingPathComponent(nullptr, folder.get(), name.get(), false));
}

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
    CF_auto_ptr<CFURLRef> shared = ADefaults::MakeURLToDefaults(kCacheFileName);
    if (!shared || IsUsableSharedEntry(PathOf(shared.get()))) return shared;
    // What another user put at the shared name would keep every write from landing: the
    // cache goes to the current user's own caches folder instead.
    fMode = kUserFileMode;
    return UserCacheURL(shared.get());
}

CF_auto_ptr<CFDataRef> APMCacheDefaults::ReadDefaultsFile(std::string const& path) const {
    std::string folderPath, name;
    if (!ATrustedPath::SplitPath(path, &folderPath, &name)) return CF_auto_ptr<CFDataRef>();
    AFileDescriptor const folder = ATrustedPath::OpenFolder(folderPath);
    if (!folder.valid()) return CF_auto_ptr<CFDataRef>();
    struct stat info;
    AFileDescriptor const file = ATrustedPath::OpenRegularEntry(folder.get(), name, &info);
    // The shared file is writable by every user by design: its mode is not held against it.
    if (!file.valid() || info.st_nlink != 1) return CF_auto_ptr<CFDataRef>();
    return ASafeFile::ReadOpened(file.get(), kMaxFileSize);
}

int APMCacheDefaults::GetPermissionsToDefaultsFile() const {
    return static_cast<int>(fMode);
}

bool APMCacheDefaults::ShouldCreate() const {
    char const* const value = std::getenv(kGenerateVariable);
    return value != nullptr && std::strcmp(value, kGenerateOn) == 0;
}

}  // namespace com_qw_dropwell_util_2_3_3
