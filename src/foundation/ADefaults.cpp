// ADefaults: loading, stamping and the link-safe writing of the shared defaults file.
#include "foundation/ADefaults.h"

#include "foundation/AQWInternalException.h"
#include "foundation/FilePathUtil.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Closes the descriptor it holds.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fFD(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(FileDescriptor const&) = delete;
    FileDescriptor& operator=(FileDescriptor const&) = delete;
    int get() const { return fFD; }
    bool valid() const { return fFD >= 0; }
    // Closes the one held and holds `fd`.
    void reset(int fd) {
        Close();
        fFD = fd;
    }
    // True when the descriptor closed without error.
    bool Close() {
        if (fFD < 0)
            return true;
        int const result = close(fFD);
        fFD = -1;
        return result == 0;
    }

private:
    int fFD;
};

// Keeps thread cancellation off for its life, so that a write and its clean-up of temporary
// files never stop half way.
class NoCancellation {
public:
    NoCancellation() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &fOld); }
    ~NoCancellation() { pthread_setcancelstate(fOld, nullptr); }
    NoCancellation(NoCancellation const&) = delete;
    NoCancellation& operator=(NoCancellation const&) = delete;

private:
    int fOld = PTHREAD_CANCEL_ENABLE;
};

bool WriteAll(int fd, UInt8 const* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t const written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The file's folder and its name within it.
bool SplitPath(std::string const& path, std::string& folder, std::string& name) {
    std::string::size_type const slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
    return !name.empty() && name != "." && name != "..";
}

enum class Replacement { Done, NotPermitted, Failed };

bool IsPermissionError(int error) { return error == EPERM || error == EACCES; }

// Writes a new file beside the old one (created exclusively, never through a link), gives it
// the mode on its descriptor, flushes it and renames it over the old entry, so that the old
// file stays whole until the new one is complete.
Replacement ReplaceFile(int folder, std::string const& name, CFDataRef data, mode_t mode) {
    std::random_device random;
    std::string temporary;
    FileDescriptor fd;
    for (int attempt = 0; attempt < 64 && !fd.valid(); ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%08x%08x", random(), random());
        temporary = ".qwdefaults." + std::string(suffix);
        fd.reset(openat(folder, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid() && errno != EEXIST)
            return IsPermissionError(errno) ? Replacement::NotPermitted : Replacement::Failed;
    }
    if (!fd.valid())
        return Replacement::Failed;

    bool const written = fchmod(fd.get(), mode) == 0 &&
                         WriteAll(fd.get(), CFDataGetBytePtr(data),
                                  static_cast<std::size_t>(CFDataGetLength(data))) &&
                         fsync(fd.get()) == 0;
    if (!fd.Close() || !written) {
        unlinkat(folder, temporary.c_str(), 0);
        return Replacement::Failed;
    }
    if (renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        int const error = errno;
        unlinkat(folder, temporary.c_str(), 0);
        return IsPermissionError(error) ? Replacement::NotPermitted : Replacement::Failed;
    }
    fsync(folder);
    return Replacement::Done;
}

// Rewrites an existing file in place: only a regular file with one link and the mode
// already, opened without following a link. Used where the file may not be replaced (another
// user's file in a sticky folder); the mode is never re-applied.
bool RewriteInPlace(int folder, std::string const& name, CFDataRef data, mode_t mode) {
    FileDescriptor fd(openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return false;
    struct stat info;
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        (info.st_mode & 07777) != mode)
        return false;
    bool const written = ftruncate(fd.get(), 0) == 0 &&
                         WriteAll(fd.get(), CFDataGetBytePtr(data),
                                  static_cast<std::size_t>(CFDataGetLength(data))) &&
                         fsync(fd.get()) == 0;
    return fd.Close() && written;
}

bool WriteDefaultsFile(std::string const& path, CFDataRef data, mode_t mode) {
    NoCancellation const guard;
    std::string folderPath, name;
    if (!SplitPath(path, folderPath, name))
        return false;
    FileDescriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return false;
    struct stat existing;
    bool const present = fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!present && errno != ENOENT)
        return false;
    // A folder in the file's place is never replaced.
    if (present && S_ISDIR(existing.st_mode))
        return false;
    switch (ReplaceFile(folder.get(), name, data, mode)) {
    case Replacement::Done:
        return true;
    case Replacement::NotPermitted:
        return present && S_ISREG(existing.st_mode) &&
               RewriteInPlace(folder.get(), name, data, mode);
    case Replacement::Failed:
        break;
    }
    return false;
}

// The whole file, read without following a link; null unless it is a regular file.
CF_auto_ptr<CFDataRef> ReadDefaultsFile(char const* path) {
    FileDescriptor fd(open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return CF_auto_ptr<CFDataRef>();
    struct stat info;
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return CF_auto_ptr<CFDataRef>();
    std::vector<UInt8> bytes;
    UInt8 chunk[8192];
    for (;;) {
        ssize_t const got = read(fd.get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return CF_auto_ptr<CFDataRef>();
        if (got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return CF_auto_ptr<CFDataRef>(
        CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
}

std::string PathOf(CFURLRef url) {
    std::unique_ptr<char[]> const path = FilePathUtil::GetUTF8FileSystemPathForURL(url, false);
    return path ? std::string(path.get()) : std::string();
}

}  // namespace

CFStringRef ADefaults::VersionKey() { return CFSTR("com.qw.print.defaults.QWDefaultsVer"); }

ADefaults::ADefaults() : fVersion(0), fDirty(false), fLoaded(false) {}

ADefaults::~ADefaults() {
    // With cancellation off no forced unwind can arrive here, so nothing is swallowed but
    // ordinary failures, which a destructor cannot report: the values stay unwritten.
    NoCancellation const guard;
    try {
        Sync();
    } catch (...) {
    }
}

ADefaults& ADefaults::Instance() {
    static ADefaults sInstance;
    return sInstance;
}

UInt32 ADefaults::Init(CFBundleRef bundle) {
    if (bundle == nullptr) {
        fBundleIdentifier.reset();
        fVersion = 0;
        return fVersion;
    }
    fBundleIdentifier.reset(CFBundleGetIdentifier(bundle), true);
    fVersion = CFBundleGetVersionNumber(bundle);
    return fVersion;
}

void ADefaults::Stamp() { fValues.SetData(AQWString(VersionKey()), static_cast<unsigned int>(fVersion)); }

bool ADefaults::Load() {
    fFileURL = MakeURLToDefaults(CFSTR("defaults"));
    if (!fFileURL)
        return false;
    std::string const path = PathOf(fFileURL.get());
    CF_auto_ptr<CFDataRef> data;
    if (!path.empty())
        data = ReadDefaultsFile(path.c_str());
    if (data) {
        try {
            // A file that is no property-list dictionary counts as unreadable.
            ADictionary read = ADictionary::FromXML(data.get());
            fValues = read;
            fLoaded = true;
            if (IsCompatible())
                return false;
            fValues = ADictionary();
            Stamp();
            return true;
        } catch (AQWException const&) {
        }
    }
    fLoaded = true;
    Stamp();
    return true;
}

bool ADefaults::IsCompatible() const {
    unsigned int stamp = ~static_cast<unsigned int>(fVersion);
    try {
        fValues.GetData(AQWString(VersionKey()), &stamp);
    } catch (AQWException const&) {
        return false;
    }
    return stamp == fVersion;
}

bool ADefaults::IsConsistent() const {
    struct stat info;
    int const status = FilePathUtil::GetURLStatInfo(fFileURL.get(), info);
    if (status == ENOENT)
        return true;
    // An entry that cannot be examined is never written in place.
    if (status != 0)
        return false;
    if ((info.st_mode & S_IFMT) != S_IFREG)
        return false;
    return static_cast<int>(info.st_mode & 07777) == GetPermissionsToDefaultsFile();
}

void ADefaults::Sync() {
    if (!fDirty || !fFileURL)
        return;
    AutoResource<CFDataRef> const xml = fValues.GetXML();
    if (!xml)
        return;
    std::string const path = PathOf(fFileURL.get());
    if (path.empty())
        return;
    if (WriteDefaultsFile(path, xml.get(), static_cast<mode_t>(GetPermissionsToDefaultsFile())))
        fDirty = false;
}

CF_auto_ptr<CFURLRef> ADefaults::MakeURLToDefaults(CFStringRef name) {
    if (!fBundleIdentifier || name == nullptr)
        return CF_auto_ptr<CFURLRef>();
    CF_auto_ptr<CFURLRef> caches = FilePathUtil::GetLocalCachesFolderURL();
    if (!caches)
        return CF_auto_ptr<CFURLRef>();
    CF_auto_ptr<CFStringRef> fileName(
        CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.%@"), fBundleIdentifier.get(), name));
    if (!fileName)
        return CF_auto_ptr<CFURLRef>();
    // The identifier comes from the bundle's Info.plist: it may not lead out of the folder.
    CFRange const slash = CFStringFind(fileName.get(), CFSTR("/"), 0);
    if (slash.location != kCFNotFound || CFEqual(fileName.get(), CFSTR(".")) ||
        CFEqual(fileName.get(), CFSTR("..")))
        return CF_auto_ptr<CFURLRef>();
    return CF_auto_ptr<CFURLRef>(
        CFURLCreateCopyAppendingPathComponent(nullptr, caches.get(), fileName.get(), false));
}

int ADefaults::GetPermissionsToDefaultsFile() const { return 0666; }

CF_auto_ptr<CFStringRef> ADefaults::GetDefaultsFileNameForPrinterModel(
    AQWString const& model) const {
    CFStringRef const text = model.GetCFString() != nullptr ? model.GetCFString() : CFSTR("");
    if (!fBundleIdentifier)
        throw AQWInternalException();
    CF_auto_ptr<CFStringRef> name(
        CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.%@"), fBundleIdentifier.get(), text));
    if (!name)
        throw AQWInternalException();
    return name;
}

}  // namespace com_qw_dropwell_util_2_3_3
