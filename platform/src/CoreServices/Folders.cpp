// FSFindFolder over a table of well-known folders (the caches folder by default), FSRef as a
// handle to an interned path, and the test hooks that redirect folders.
#include <CoreServices/CoreServices.h>
#include <CoreServices/Testing.h>
#include <errno.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "CoreFoundation/CFURL-private.h"

namespace {

// Turns a domain and folder type into a path, makes the folder when asked, and hands the path out
// as an opaque FSRef that can later become a file URL. FSFindFolder gets the path from FolderFor,
// checks or creates the folder, and lets FillRef intern the path; CFURLCreateFromFSRef goes back
// through PathOfFSRef. One mutex guards the redirects and the interned paths. The helpers take it
// themselves and it is not recursive, so their callers must not hold it.
constexpr char kDefaultCachesFolder[] = "/var/cache/qwprint";
constexpr mode_t kSharedFolderMode = 01777;  // writable by all, sticky
constexpr mode_t kParentMode = 0755;
constexpr char kUserCachesFolder[] = "qwprint";  // in $XDG_CACHE_HOME, else ~/.cache
constexpr mode_t kUserFolderMode = 0700;         // the user's own
constexpr char kRefMagic[8] = {'Q', 'W', 'F', 'S', 'R', 'e', 'f', '\x01'};

// When `missing` is set the lookup fails and `path` is not read.
struct Redirect {
    bool missing;
    std::string path;
};

std::mutex sMutex;
std::map<std::pair<SInt16, OSType>, Redirect> sRedirects;
// Entries are only appended, so an index stays good for the life of the process, even after
// ResetFolders.
std::deque<std::string> sPaths;  // interned; an FSRef holds an index

bool FolderFor(SInt16 domain, OSType type, std::string* path) {
    std::lock_guard<std::mutex> lock(sMutex);
    // Redirects are looked up first, so a test can replace a default folder, supply a type that
    // has no default, or make a known one fail.
    auto found = sRedirects.find({domain, type});
    if (found != sRedirects.end()) {
        if (found->second.missing) return false;
        *path = found->second.path;
        return true;
    }
    if (domain == kLocalDomain && type == kCachedDataFolderType) {
        *path = kDefaultCachesFolder;
        return true;
    }
    if (domain == kUserDomain && type == kCachedDataFolderType) {
        const char* const caches = getenv("XDG_CACHE_HOME");
        // Only an absolute value counts; a relative one falls through to HOME, and a relative or
        // unset HOME to the account's entry. HOME=/home/u gives /home/u/.cache/qwprint.
        if (caches != nullptr && caches[0] == '/') {
            *path = std::string(caches) + "/" + kUserCachesFolder;
            return true;
        }
        const char* home = getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            const struct passwd* const user = getpwuid(geteuid());
            home = user != nullptr ? user->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/') return false;
        *path = std::string(home) + "/.cache/" + kUserCachesFolder;
        return true;
    }
    return false;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// mkdir with the mode applied by chmod (the umask must not narrow it); parents first.
bool MakeFolder(const std::string& path, mode_t mode, mode_t parentMode) {
    // A folder that already exists keeps its mode. For /var/cache/qwprint with only /var present,
    // the recursion finds /var, makes /var/cache with parentMode, then the last folder with
    // `mode`. It ends at a top-level name, whose slash is at offset 0.
    if (IsFolder(path)) return true;
    const std::size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 &&
        !MakeFolder(path.substr(0, slash), parentMode, parentMode)) {
        return false;
    }
    // The folder starts out closed to others until the chmod opens it. EEXIST with a folder in
    // place means someone else made it since the check above; that is a success and its mode is
    // left alone.
    if (mkdir(path.c_str(), 0700) != 0) return errno == EEXIST && IsFolder(path);
    return chmod(path.c_str(), mode) == 0;
}

void FillRef(const std::string& path, FSRef* ref) {
    std::uint64_t index;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        // size() stands for "not found". A path seen before reuses its index, so equal paths give
        // byte-equal refs.
        index = sPaths.size();
        for (std::uint64_t i = 0; i < sPaths.size(); ++i) {
            if (sPaths[i] == path) {
                index = i;
                break;
            }
        }
        if (index == sPaths.size()) sPaths.push_back(path);
    }
    std::memset(ref, 0, sizeof *ref);
    std::memcpy(ref->hidden, kRefMagic, sizeof kRefMagic);
    std::memcpy(ref->hidden + sizeof kRefMagic, &index, sizeof index);
}

// The folder path an FSRef names; false for a ref FSFindFolder did not fill.
bool PathOfFSRef(const FSRef* ref, std::string* path) {
    if (ref == nullptr || std::memcmp(ref->hidden, kRefMagic, sizeof kRefMagic) != 0) return false;
    std::uint64_t index;
    std::memcpy(&index, ref->hidden + sizeof kRefMagic, sizeof index);
    std::lock_guard<std::mutex> lock(sMutex);
    if (index >= sPaths.size()) return false;
    *path = sPaths[index];
    return true;
}

}  // namespace

extern "C" OSErr FSFindFolder(FSVolumeRefNum domain, OSType folderType, Boolean createFolder,
                              FSRef* foundRef) noexcept {
    if (foundRef == nullptr) return paramErr;
    try {
        std::string path;
        if (!FolderFor(domain, folderType, &path)) return fnfErr;
        // The user's folders are the user's alone; the others are shared.
        const bool own = domain == kUserDomain;
        // An absent folder and one that cannot be made get the same answer, and foundRef is
        // written only once the folder is there.
        if (!IsFolder(path) &&
            !(createFolder && MakeFolder(path, own ? kUserFolderMode : kSharedFolderMode,
                                         own ? kUserFolderMode : kParentMode))) {
            return fnfErr;
        }
        FillRef(path, foundRef);
        return noErr;
    } catch (const std::bad_alloc&) {
        return fnfErr;
    }
}

extern "C" CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* ref) noexcept {
    try {
        std::string path;
        if (!PathOfFSRef(ref, &path)) return nullptr;
        return qwplatform::detail::CreateFileURL(path, true);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace qwplatform::testing {

// A relative path is joined to the current folder and trailing slashes are dropped: "x/" set from
// /tmp is kept as /tmp/x. With the slash left on, MakeFolder would take the folder for its own
// parent and create it with the parent's mode.
void SetFolder(SInt16 domain, OSType type, const std::string& path) {
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        if (char* cwd = getcwd(nullptr, 0)) {
            absolute = std::string(cwd) + "/" + absolute;
            free(cwd);
        }
    }
    while (absolute.size() > 1 && absolute.back() == '/') absolute.pop_back();
    std::lock_guard<std::mutex> lock(sMutex);
    sRedirects[{domain, type}] = Redirect{false, absolute};
}

void SetFolderMissing(SInt16 domain, OSType type) {
    std::lock_guard<std::mutex> lock(sMutex);
    sRedirects[{domain, type}] = Redirect{true, std::string()};
}

void ResetFolders() {
    std::lock_guard<std::mutex> lock(sMutex);
    sRedirects.clear();
}

}  // namespace qwplatform::testing
