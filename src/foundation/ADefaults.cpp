// ADefaults: loading, stamping and the link-safe writing of the shared defaults file.
#include "foundation/ADefaults.h"

#include "foundation/AQWInternalException.h"
#include "foundation/ASafeFile.h"
#include "foundation/FilePathUtil.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// An empty string stands for a URL without a path; Load and Sync treat it as having no file.
std::string PathOf(CFURLRef url) {
    std::unique_ptr<char[]> const path = FilePathUtil::GetUTF8FileSystemPathForURL(url, false);
    return path ? std::string(path.get()) : std::string();
}

}  // namespace

CFStringRef ADefaults::VersionKey() { return CFSTR("com.qw.print.defaults.QWDefaultsVer"); }

ADefaults::ADefaults() : fVersion(0), fDirty(false), fLoaded(false) {}

// Inside a destructor virtual calls reach this class's own versions, so a derived class that
// overrides Sync must write its values in its own destructor.
ADefaults::~ADefaults() {
    // With cancellation off no forced unwind can arrive here, so nothing is swallowed but
    // ordinary failures, which a destructor cannot report: the values stay unwritten.
    ANoCancellation const guard;
    try {
        Sync();
    } catch (...) {
    }
}

ADefaults& ADefaults::Instance() {
    static ADefaults sInstance;
    return sInstance;
}

// Has to run before Load, since MakeURLToDefaults needs the identifier. A null bundle clears it,
// and Load then answers false. A file URL made earlier stays until the next Load.
UInt32 ADefaults::Init(CFBundleRef bundle) {
    if (bundle == nullptr) {
        fBundleIdentifier.reset();
        fVersion = 0;
        return fVersion;
    }
    // CFBundleGetIdentifier lends its string, hence the extra retain.
    fBundleIdentifier.reset(CFBundleGetIdentifier(bundle), true);
    fVersion = CFBundleGetVersionNumber(bundle);
    return fVersion;
}

void ADefaults::Stamp() { fValues.SetData(AQWString(VersionKey()), static_cast<unsigned int>(fVersion)); }

// The result tells whether fresh values were stamped, not whether loading worked: false also comes
// back when no URL can be made, and then fLoaded is left alone. fDirty is not touched, so a new
// stamp reaches the file only once the caller calls SetDirty and Sync runs.
bool ADefaults::Load() {
    fFileURL = MakeURLToDefaults(CFSTR("defaults"));
    if (!fFileURL)
        return false;
    std::string const path = PathOf(fFileURL.get());
    CF_auto_ptr<CFDataRef> data;
    if (!path.empty())
        data = ReadDefaultsFile(path);
    if (data) {
        try {
            // A file that is no property-list dictionary counts as unreadable.
            ADictionary read = ADictionary::FromXML(data.get());
            fValues = read;
            fLoaded = true;
            if (IsCompatible())
                return false;
            // Puts a new dictionary in place instead of emptying the one just read.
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

CF_auto_ptr<CFDataRef> ADefaults::ReadDefaultsFile(std::string const& path) const {
    return ASafeFile::Read(path, kMaxFileSize);
}

bool ADefaults::IsCompatible() const {
    // Starts as a value that cannot match: for version 5 it is 0xFFFFFFFA. Only a stamp really
    // read can make the comparison true.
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
    // The mask includes the set-id and sticky bits, and the match must be exact: with 0666
    // expected, both 0644 and 01666 answer false.
    return static_cast<int>(info.st_mode & 07777) == GetPermissionsToDefaultsFile();
}

// fDirty is cleared only after a successful write, so after each early return or failed write the
// values stay marked and a later Sync tries again.
void ADefaults::Sync() {
    if (!fDirty || !fFileURL)
        return;
    AutoResource<CFDataRef> const xml = fValues.GetXML();
    if (!xml)
        return;
    std::string const path = PathOf(fFileURL.get());
    if (path.empty())
        return;
    if (ASafeFile::Write(path, xml.get(), static_cast<mode_t>(GetPermissionsToDefaultsFile())))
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
    // An identifier "a/b" would give "a/b.defaults", a path into a subfolder. The dot names arise
    // from the format itself: an empty identifier and an empty name make ".", and the identifier
    // "." with an empty name makes "..".
    if (slash.location != kCFNotFound || CFEqual(fileName.get(), CFSTR(".")) ||
        CFEqual(fileName.get(), CFSTR("..")))
        return CF_auto_ptr<CFURLRef>();
    return CF_auto_ptr<CFURLRef>(
        CFURLCreateCopyAppendingPathComponent(nullptr, caches.get(), fileName.get(), false));
}

int ADefaults::GetPermissionsToDefaultsFile() const { return 0666; }

CF_auto_ptr<CFStringRef> ADefaults::GetDefaultsFileNameForPrinterModel(
    AQWString const& model) const {
    // A model without a string counts as empty, which gives the identifier followed by a dot.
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
