// CFBundle: one object per bundle folder in a process-wide registry; Info.plist read once,
// resources by path, localized strings from property-list tables, code by dlopen.
#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFPropertyList.h>
#include <CoreFoundation/Testing.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "CoreFoundation/CFBundle-private.h"
#include "CoreFoundation/CFRuntime-private.h"
#include "CoreFoundation/CFURL-private.h"
#include "CoreFoundation/FileResources.h"
#include "dyld/OwnSymbol.h"

// Keeps one object per bundle folder, found by the folder's canonical path, and answers from it
// for info values, paths, code and localized text. CFBundleCreate and MainLocked both go through
// ObtainLocked, and the registry holds its own reference until ResetBundles, so main-bundle and
// identifier lookups return bundles without retaining them. The registry mutex guards the list,
// map, main-bundle choice and languages, while each bundle's mutex guards its handle, load error
// and string tables; where both are held, the registry's is taken first. Function lookups need a
// handle, so the executable must be loaded beforehand unless the bundle is the main one.
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");
const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");

namespace qwplatform::detail {

namespace {

// The largest Info.plist and .strings table read; a larger file counts as absent. The bound also
// bounds the time the property-list reader spends on one file.
constexpr std::size_t kMaxInfoPlistSize = 4u << 20;
constexpr std::size_t kMaxStringsTableSize = 4u << 20;

// A new dictionary from property-list bytes; null unless they hold a dictionary.
CFDictionaryRef CreateDictionaryFromFile(const std::string& path, std::size_t limit) {
    std::string bytes;
    // A read error, a file over the limit and an empty file all end the same way, so callers
    // cannot tell a missing file from an unusable one.
    if (files::ReadAll(path, limit, &bytes) != 0 || bytes.empty()) return nullptr;
    Owned<CFDataRef> data(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                       static_cast<CFIndex>(bytes.size())));
    if (!data) return nullptr;
    CFPropertyListRef plist =
        CFPropertyListCreateFromXMLData(nullptr, data.get(), kCFPropertyListImmutable, nullptr);
    if (plist == nullptr) return nullptr;
    // A property list may have an array, a string or another kind at its top. Such an object is
    // released here because the static_cast below is only valid for a dictionary.
    if (CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        CFRelease(plist);
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(plist);
}

// The CFType callbacks make the dictionary compare keys as CF objects. Having an empty dictionary
// instead of null lets mInfo be used everywhere without a null check.
CFDictionaryRef CreateEmptyDictionary() {
    return CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

}  // namespace

// One bundle folder: its canonical path and info dictionary, fixed at construction and so read
// without a lock, plus the public fields below, which change later under Mutex().
class ABundle final : public ACFObject {
public:
    static CFTypeID KindTypeID() noexcept {
        // The kind is registered on first use, and the language makes initialisation of a
        // function-local static happen once even when several threads arrive together.
        static const CFTypeID sID = RegisterKind("CFBundle");
        return sID;
    }

    // Takes over the dictionary's reference.
    ABundle(std::string folder, CFDictionaryRef info) noexcept
        : ACFObject(KindTypeID()), mFolder(std::move(folder)), mInfo(info) {}
    // Runs when the last reference goes. Null entries in mTables stand for tables that could not
    // be read and have nothing to release. The dlopen handle is left open, so code and pointers
    // obtained from it stay mapped.
    ~ABundle() override {
        CFRelease(mInfo);
        for (auto& table : mTables) {
            if (table.second != nullptr) CFRelease(table.second);
        }
    }

    const std::string& Folder() const noexcept { return mFolder; }
    CFDictionaryRef Info() const noexcept { return mInfo; }

    // Gives null both for a missing key and for a value of another type, such as a number under
    // CFBundleVersion. The string is borrowed from mInfo and lives as long as the bundle does.
    CFStringRef StringValue(CFStringRef key) const noexcept {
        CFTypeRef value = CFDictionaryGetValue(mInfo, key);
        if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return nullptr;
        return static_cast<CFStringRef>(value);
    }

    std::mutex& Mutex() const noexcept { return mMutex; }
    // Guarded by Mutex().
    void* mHandle = nullptr;
    // Set and cleared together with registry.main, so that the main bundle counts as loaded
    // without looking at its Info.plist.
    bool mIsMain = false;
    // Text of the last failed load; a later load that succeeds clears it.
    std::string mLoadError;
    // Entries are added but not replaced or removed before the destructor, which is why
    // StringsTable can return a dictionary after letting go of the mutex.
    std::map<std::string, CFDictionaryRef> mTables;  // .strings path -> dictionary or null

private:
    std::string mFolder;  // canonical, without trailing '/'
    CFDictionaryRef mInfo;
    mutable std::mutex mMutex;
};

namespace {

// How MainLocked finds the main bundle: from the running program's path, from mainPath, or not at
// all.
enum class MainMode { kDerived, kPath, kNone };

// State shared by all threads, guarded by its mutex. The vector owns the references and keeps
// creation order, while byFolder points at the same objects without a reference of its own, so
// both must change together.
struct Registry {
    std::mutex mutex;
    std::vector<ABundle*> order;  // one reference each
    std::map<std::string, ABundle*> byFolder;
    MainMode mainMode = MainMode::kDerived;
    std::string mainPath;
    // True once a search for the main bundle has been started, even if it found nothing; main may
    // therefore be null while this is true.
    bool mainResolved = false;
    ABundle* main = nullptr;
    // Folder names tried in this order, each with ".lproj" added, before the table directly in
    // Resources.
    std::vector<std::string> languages{"en", "English"};
};

Registry& TheRegistry() {
    static Registry* sRegistry = new Registry;  // never destroyed: used by static destructors
    return *sRegistry;
}

// Resolving symbolic links, "." and ".." gives one spelling per folder, so that two paths to the
// same place share one registry entry. Fails for a path that does not exist or is not a directory,
// and leaves *folder untouched then.
bool CanonicalFolder(const std::string& path, std::string* folder) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return false;
    std::string canonical = resolved;
    // realpath allocated this buffer with malloc because it was given a null destination, so it
    // must go back through free.
    free(resolved);
    struct stat info {};
    if (stat(canonical.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    *folder = std::move(canonical);
    return true;
}

// The folder's Info.plist, or an empty dictionary; null when even that cannot be made.
CFDictionaryRef ReadInfo(const std::string& folder) {
    CFDictionaryRef info =
        CreateDictionaryFromFile(folder + "/Contents/Info.plist", kMaxInfoPlistSize);
    return info != nullptr ? info : CreateEmptyDictionary();
}

// The registry's bundle of a canonical folder, made when new (with `read`, the folder's
// Info.plist read beforehand, taken, or else read now); called with the lock held.
ABundle* ObtainLocked(Registry& registry, const std::string& folder,
                      CFDictionaryRef read = nullptr) {
    // Holds the dictionary passed in until it is handed to a new bundle. If the folder is already
    // registered, the early return drops it and the existing bundle keeps the one it has.
    Owned<CFDictionaryRef> owned(read);
    auto found = registry.byFolder.find(folder);
    if (found != registry.byFolder.end()) return found->second;
    CFDictionaryRef info = owned ? owned.release() : ReadInfo(folder);
    if (info == nullptr) return nullptr;
    ABundle* bundle = Make<ABundle>(folder, info);
    // Without an object there is nobody to take over the dictionary, so its reference is given up
    // here.
    if (bundle == nullptr) {
        CFRelease(info);
        return nullptr;
    }
    try {
        registry.order.push_back(bundle);
        registry.byFolder[folder] = bundle;
    } catch (const std::bad_alloc&) {
        // If the push succeeded but the map insertion threw, the vector must lose its entry before
        // the release below destroys the object, or it would keep a dangling pointer. If the push
        // itself threw, back() is a different bundle and stays.
        if (!registry.order.empty() && registry.order.back() == bundle) registry.order.pop_back();
        bundle->Release();
        throw;
    }
    return bundle;
}

// For "/opt/Demo.app/Contents/MacOS/Demo" the result is "/opt/Demo.app"; a program outside such a
// layout, like "/usr/bin/demo", gets its own directory, "/usr/bin". An empty string means that no
// folder was found.
std::string DerivedMainFolder() {
    char* resolved = realpath("/proc/self/exe", nullptr);
    if (resolved == nullptr) return std::string();
    std::string path = resolved;
    free(resolved);
    const std::string separator = "/Contents/MacOS/";
    // The last occurrence is taken, so a program nested inside another bundle belongs to the inner
    // one.
    const std::string::size_type cut = path.rfind(separator);
    if (cut != std::string::npos) return path.substr(0, cut);
    const std::string::size_type slash = path.rfind('/');
    // A program directly under the root has its only slash at 0, where substr would give an empty
    // string instead of "/".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Finds the main bundle on the first call and returns the remembered answer afterwards. Called
// with the registry lock held.
ABundle* MainLocked(Registry& registry) {
    if (registry.mainResolved) return registry.main;
    // Set before the search, so a failure is remembered as well and is not retried until
    // UnresolveMainLocked clears the flag.
    registry.mainResolved = true;
    registry.main = nullptr;
    if (registry.mainMode == MainMode::kNone) return nullptr;
    const std::string path =
        registry.mainMode == MainMode::kPath ? registry.mainPath : DerivedMainFolder();
    std::string folder;
    if (path.empty() || !CanonicalFolder(path, &folder)) return nullptr;
    ABundle* bundle = ObtainLocked(registry, folder);
    if (bundle == nullptr) return nullptr;
    // The registry lock is already held at this point. Code holding a bundle's mutex must not go
    // on to take the registry's, or two threads could wait on each other.
    std::lock_guard<std::mutex> lock(bundle->Mutex());
    bundle->mIsMain = true;
    bundle->mHandle = dlopen(nullptr, RTLD_LAZY);  // the main program, whatever Info.plist says
    registry.main = bundle;
    return bundle;
}

// Forget the main bundle; its object stays in the registry as an ordinary bundle.
void UnresolveMainLocked(Registry& registry) {
    if (registry.main != nullptr) {
        std::lock_guard<std::mutex> lock(registry.main->Mutex());
        registry.main->mIsMain = false;
        registry.main->mHandle = nullptr;  // the main program's handle; never closed
    }
    registry.main = nullptr;
    registry.mainResolved = false;
}

const ABundle& Bundle(CFBundleRef ref, const char* call) {
    return RequireKind<ABundle>(ref, call);
}

ABundle& MutableBundle(CFBundleRef ref, const char* call) {
    return RequireMutableKind<ABundle>(ref, call);
}

// A plain file name (no '/', not "." or ".."), as an executable or table name must be.
bool IsPlainName(const std::string& name) {
    // Keeps a name taken from Info.plist or from a caller from leading out of the folder it is
    // appended to: "Demo" passes, while "../Demo", "a/b" and an empty name do not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The dictionary of one .strings file, read on first use and then kept, so later changes to the
// file are not seen. The caller gets a borrowed pointer that the bundle owns.
CFDictionaryRef StringsTable(ABundle& bundle, const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(bundle.Mutex());
        auto found = bundle.mTables.find(path);
        if (found != bundle.mTables.end()) return found->second;
    }
    // Read without the mutex, so two threads may both parse the same file; the emplace below keeps
    // the first result and the other is released by its Owned.
    CFDictionaryRef table = CreateDictionaryFromFile(path, kMaxStringsTableSize);
    Owned<CFDictionaryRef> owned(table);
    std::lock_guard<std::mutex> lock(bundle.Mutex());
    // A null table is stored too, which spares later lookups from trying an absent file again.
    auto inserted = bundle.mTables.emplace(path, table);
    if (inserted.second) owned.release();  // else another thread was first
    return inserted.first->second;
}

}  // namespace

}  // namespace qwplatform::detail

using namespace qwplatform::detail;

extern "C" CFTypeID CFBundleGetTypeID(void) noexcept {
    return ABundle::KindTypeID();
}

// Returns a reference the caller must release, on top of the one held by the registry. A folder
// already known gives the same object, without reading its Info.plist again.
extern "C" CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) noexcept {
    Require(bundleURL, "CFBundleCreate");
    try {
        std::string path;
        std::string folder;
        if (!LocalPath(bundleURL, &path) || !CanonicalFolder(path, &folder)) return nullptr;
        Registry& registry = TheRegistry();
        {
            std::lock_guard<std::mutex> lock(registry.mutex);
            auto found = registry.byFolder.find(folder);
            if (found != registry.byFolder.end()) {
                // Retained while the lock is held, so ResetBundles cannot drop the registry's
                // reference before the caller has its own.
                found->second->Retain();
                return ToRef<CFBundleRef>(found->second);
            }
        }
        // Read and parsed without the lock, so that no other thread's bundle call waits on
        // this file; a thread that made the bundle meanwhile wins.
        CFDictionaryRef info = ReadInfo(folder);
        std::lock_guard<std::mutex> lock(registry.mutex);
        ABundle* bundle = ObtainLocked(registry, folder, info);
        if (bundle == nullptr) return nullptr;
        bundle->Retain();
        return ToRef<CFBundleRef>(bundle);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" CFBundleRef CFBundleGetMainBundle(void) noexcept {
    try {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        return ToRef<CFBundleRef>(MainLocked(registry));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Searches only bundles already registered, in creation order, so the earliest wins when two share
// an identifier. The result is not retained for the caller.
extern "C" CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) noexcept {
    Require(bundleID, "CFBundleGetBundleWithIdentifier");
    try {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Called for its effect: the main bundle joins the registry if it can be found, and so can
        // match even when nobody has asked for it before.
        MainLocked(registry);
        for (ABundle* bundle : registry.order) {
            CFStringRef identifier = bundle->StringValue(kCFBundleIdentifierKey);
            if (identifier != nullptr && CFEqual(identifier, bundleID)) {
                return ToRef<CFBundleRef>(bundle);
            }
        }
        return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) noexcept {
    return Bundle(bundle, "CFBundleGetInfoDictionary").Info();
}

extern "C" CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle,
                                                          CFStringRef key) noexcept {
    const ABundle& b = Bundle(bundle, "CFBundleGetValueForInfoDictionaryKey");
    Require(key, "CFBundleGetValueForInfoDictionaryKey");
    return CFDictionaryGetValue(b.Info(), key);
}

extern "C" CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) noexcept {
    return Bundle(bundle, "CFBundleGetIdentifier").StringValue(kCFBundleIdentifierKey);
}

// Packs up to three dotted decimal parts into the upper three bytes, leaving the lowest byte 0.
// "1.10" gives 0x010A0000 and "2.3.4" gives 0x02030400. Malformed text gives 0, the same as a
// missing version.
extern "C" UInt32 CFBundleGetVersionNumber(CFBundleRef bundle) noexcept {
    CFStringRef version =
        Bundle(bundle, "CFBundleGetVersionNumber").StringValue(kCFBundleVersionKey);
    if (version == nullptr) return 0;
    try {
        std::string text;
        if (!StringToUTF8(version, text, "CFBundleGetVersionNumber")) return 0;
        UInt32 parts[3] = {0, 0, 0};
        int count = 0;
        std::string::size_type at = 0;
        for (;;) {
            const std::string::size_type dot = text.find('.', at);
            const std::string part = text.substr(at, dot == std::string::npos ? dot : dot - at);
            // Refuses a fourth part, and empty parts as in "1..2" or the end of "1.". The limit of
            // three digits keeps the value at 999 or less, so the sum below cannot overflow.
            if (count == 3 || part.empty() || part.size() > 3) return 0;
            UInt32 value = 0;
            for (char c : part) {
                if (c < '0' || c > '9') return 0;
                value = value * 10 + static_cast<UInt32>(c - '0');
            }
            // Each part has one byte in the result; 256 would spill into its neighbour.
            if (value > 255) return 0;
            parts[count++] = value;
            if (dot == std::string::npos) break;
            at = dot + 1;
        }
        return parts[0] << 24 | parts[1] << 16 | parts[2] << 8;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

namespace {

// Shared by the three folder calls below. The path is only put together from text, so no check is
// made here that the subfolder exists. The bundle is checked under the public call's name.
CFURLRef FolderURL(CFBundleRef bundle, const char* call, const char* below) noexcept {
    const ABundle& b = Bundle(bundle, call);
    try {
        return CreateFileURL(b.Folder() + below, true);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

extern "C" CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) noexcept {
    return FolderURL(bundle, "CFBundleCopyBundleURL", "/");
}

extern "C" CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) noexcept {
    return FolderURL(bundle, "CFBundleCopyResourcesDirectoryURL", "/Contents/Resources/");
}

extern "C" CFURLRef CFBundleCopyBuiltInPlugInsURL(CFBundleRef bundle) noexcept {
    return FolderURL(bundle, "CFBundleCopyBuiltInPlugInsURL", "/Contents/PlugIns/");
}

extern "C" CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) noexcept {
    const ABundle& b = Bundle(bundle, "CFBundleCopyExecutableURL");
    CFStringRef name = b.StringValue(kCFBundleExecutableKey);
    if (name == nullptr) return nullptr;
    try {
        std::string text;
        // The name comes from Info.plist, so it must be a plain file name before it is joined to
        // Contents/MacOS.
        if (!StringToUTF8(name, text, "CFBundleCopyExecutableURL") || !IsPlainName(text)) {
            return nullptr;
        }
        return CreateFileURL(b.Folder() + "/Contents/MacOS/" + text, false);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) noexcept {
    const ABundle& b = Bundle(bundle, "CFBundleIsExecutableLoaded");
    std::lock_guard<std::mutex> lock(b.Mutex());
    // The main program is running by definition, so it counts even if dlopen gave no handle for
    // it.
    return b.mIsMain || b.mHandle != nullptr;
}

// Loads the bundle's executable once; later calls return true straight away. On failure the reason
// goes to mLoadError, except when memory runs out, and a later call tries again from the start.
extern "C" Boolean CFBundleLoadExecutable(CFBundleRef bundle) noexcept {
    ABundle& b = MutableBundle(bundle, "CFBundleLoadExecutable");
    {
        std::lock_guard<std::mutex> lock(b.Mutex());
        if (b.mIsMain || b.mHandle != nullptr) return true;
    }
    try {
        std::string failure;
        void* handle = nullptr;
        CFStringRef name = b.StringValue(kCFBundleExecutableKey);
        std::string text;
        if (name == nullptr) {
            failure = "no CFBundleExecutable in Info.plist";
        } else if (!StringToUTF8(name, text, "CFBundleLoadExecutable") || !IsPlainName(text)) {
            failure = "CFBundleExecutable is not a file name inside Contents/MacOS";
        } else {
            const std::string path = b.Folder() + "/Contents/MacOS/" + text;
            struct stat info {};
            // Checked before dlopen so that a missing file or a directory gets a message of its
            // own.
            if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
                failure = path + ": no such executable";
            } else {
                // Outside the lock: the object's initialisers may call back into bundles.
                handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
                if (handle == nullptr) {
                    // dlerror reports the most recent failure and clears it, so it is read once,
                    // directly after dlopen, and copied into a string.
                    const char* message = dlerror();
                    failure = message ? message : "dlopen failed";
                }
            }
        }
        std::lock_guard<std::mutex> lock(b.Mutex());
        if (handle == nullptr) {
            b.mLoadError = failure;
            return false;
        }
        if (b.mHandle == nullptr) b.mHandle = handle;  // else another thread loaded it too
        b.mLoadError.clear();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Does not load anything: the result is null until CFBundleLoadExecutable has succeeded or the
// bundle has become the main one.
extern "C" void* CFBundleGetFunctionPointerForName(CFBundleRef bundle,
                                                   CFStringRef functionName) noexcept {
    const ABundle& b = Bundle(bundle, "CFBundleGetFunctionPointerForName");
    Require(functionName, "CFBundleGetFunctionPointerForName");
    try {
        std::string name;
        if (!StringToUTF8(functionName, name, "CFBundleGetFunctionPointerForName")) return nullptr;
        void* handle;
        {
            std::lock_guard<std::mutex> lock(b.Mutex());
            // Copied under the mutex so that the symbol lookup itself can run without it.
            handle = b.mHandle;
        }
        return handle == nullptr ? nullptr : OwnSymbol(handle, name.c_str());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Returns a new string the caller must release: the first match in the tables, else a non-empty
// `value`, else the key itself. With the default languages and no table name it tries
// en.lproj/Localizable.strings, English.lproj/Localizable.strings, then Localizable.strings, all
// below Contents/Resources.
extern "C" CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key,
                                                   CFStringRef value,
                                                   CFStringRef tableName) noexcept {
    ABundle& b = MutableBundle(bundle, "CFBundleCopyLocalizedString");
    Require(key, "CFBundleCopyLocalizedString");
    try {
        std::string table = "Localizable";
        if (tableName != nullptr &&
            !StringToUTF8(tableName, table, "CFBundleCopyLocalizedString")) {
            // An empty name fails IsPlainName below, so an unconvertible table name skips the
            // search and goes on to the fallbacks.
            table.clear();
        }
        if (IsPlainName(table)) {
            std::vector<std::string> languages;
            {
                Registry& registry = TheRegistry();
                std::lock_guard<std::mutex> lock(registry.mutex);
                // Copied so that the registry lock is not held while table files are read.
                languages = registry.languages;
            }
            const std::string resources = b.Folder() + "/Contents/Resources/";
            std::vector<std::string> paths;
            for (const std::string& language : languages) {
                if (IsPlainName(language)) {
                    paths.push_back(resources + language + ".lproj/" + table + ".strings");
                }
            }
            paths.push_back(resources + table + ".strings");
            for (const std::string& path : paths) {
                CFDictionaryRef strings = StringsTable(b, path);
                if (strings == nullptr) continue;
                CFTypeRef found = CFDictionaryGetValue(strings, key);
                // An entry that is not a string is passed over, and the search goes on with the
                // next table.
                if (found != nullptr && CFGetTypeID(found) == CFStringGetTypeID()) {
                    return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(found));
                }
            }
        }
        if (value != nullptr && CFStringGetLength(value) > 0) {
            return CFStringCreateCopy(nullptr, value);
        }
        return CFStringCreateCopy(nullptr, key);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace qwplatform::testing {

// The path is only stored here; MainLocked resolves it on the next request, and one that is not a
// folder then gives no main bundle.
void SetMainBundlePath(const std::string& path) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    UnresolveMainLocked(registry);
    registry.mainMode = MainMode::kPath;
    registry.mainPath = path;
}

void SetNoMainBundle() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    UnresolveMainLocked(registry);
    registry.mainMode = MainMode::kNone;
}

void ClearMainBundleOverride() {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    UnresolveMainLocked(registry);
    registry.mainMode = MainMode::kDerived;
}

// Empties the registry. The main-bundle mode, its path and the languages keep their settings, and
// a bundle someone else has retained lives on outside the registry.
void ResetBundles() {
    std::vector<ABundle*> dropped;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        UnresolveMainLocked(registry);
        // The references move to a local list so that they can be released after the lock is gone,
        // when destructors may run.
        dropped.swap(registry.order);
        registry.byFolder.clear();
    }
    ResetPlugIns();
    for (ABundle* bundle : dropped) bundle->Release();
}

void SetPreferredLocalizations(const std::vector<std::string>& languages) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.languages = languages;
}

std::string LastLoadError(CFBundleRef bundle) {
    const ABundle& b = Bundle(bundle, "LastLoadError");
    std::lock_guard<std::mutex> lock(b.Mutex());
    return b.mLoadError;
}

}  // namespace qwplatform::testing
