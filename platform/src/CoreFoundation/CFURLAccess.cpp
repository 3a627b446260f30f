// The URL resource calls: properties, whole-file reads and writes, and destruction of the
// local files that absolute file URLs name.
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFURL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CoreFoundation/CFRuntime-private.h"
#include "CoreFoundation/CFURL-private.h"
#include "CoreFoundation/FileResources.h"

// Serves the C resource calls for URLs that name local files. Each call turns its URL into a path
// with LocalPath, hands the work to the files:: functions and passes their error number on through
// the optional errorCode. A URL without a local path, a failed CF allocation and std::bad_alloc
// are reported as kCFURLUnknownError. The constants here are the keys that CreateProperty compares
// against, and both reading calls go through it. The calls are noexcept, so each catches
// std::bad_alloc itself instead of letting it reach C callers.
const CFStringRef kCFURLFileExists = CFSTR("kCFURLFileExists");
const CFStringRef kCFURLFileDirectoryContents = CFSTR("kCFURLFileDirectoryContents");
const CFStringRef kCFURLFileLength = CFSTR("kCFURLFileLength");
const CFStringRef kCFURLFilePOSIXMode = CFSTR("kCFURLFilePOSIXMode");

using namespace qwplatform::detail;


// CFData lengths are CFIndex values.
constexpr std::size_t kMaxResourceSize = 0x7fffffff;

namespace {

// Callers may pass a null errorCode when they do not want the reason. Successful calls store 0
// through here, so a value from an earlier call does not linger.
void SetError(SInt32* errorCode, int value) {
    if (errorCode != nullptr) *errorCode = value;
}

// Repeated slashes go too, so "/tmp//" becomes "/tmp". The size test keeps the root: "/" has
// length 1 and comes back unchanged.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Lists a folder as an array of file URLs that the caller must release. The result is whole or
// null: if one entry fails, the Owned holder drops the array built so far. An empty folder gives
// an empty array, not null.
CFArrayRef CreateListing(const std::string& folder, int* error) {
    std::vector<files::Entry> entries;
    *error = files::List(folder, &entries);
    if (*error != 0) return nullptr;
    Owned<CFMutableArrayRef> array(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (!array) {
        *error = kCFURLUnknownError;
        return nullptr;
    }
    // The root already ends in a slash, so "/" gives "/etc", while "/usr" first becomes "/usr/"
    // and then gives "/usr/lib".
    const std::string prefix = folder == "/" ? folder : folder + "/";
    for (const files::Entry& entry : entries) {
        Owned<CFURLRef> url(CreateFileURL(prefix + entry.name, entry.isFolder));
        if (!url) {
            *error = kCFURLUnknownError;
            return nullptr;
        }
        // The array retains the URL through kCFTypeArrayCallBacks, so the reference held by url
        // can go at the end of the pass.
        CFArrayAppendValue(array.get(), url.get());
    }
    return array.release();
}

// One new property of a local path, or null with *error set.
CFTypeRef CreateProperty(const std::string& path, CFStringRef key, int* error) {
    *error = 0;
    // CreateListing relies on this stripping, because it adds a slash of its own before each entry
    // name.
    const std::string plain = WithoutTrailingSlash(path);
    if (CFEqual(key, kCFURLFileExists)) {
        bool exists = false;
        *error = files::Exists(plain, &exists);
        // The boolean constants are shared objects and the caller releases what it gets, so a
        // reference is taken here. A missing file is a false value, not a null one.
        return CFRetain(exists ? kCFBooleanTrue : kCFBooleanFalse);
    }
    if (CFEqual(key, kCFURLFileLength)) {
        std::int64_t length = 0;
        *error = files::Length(plain, &length);
        if (*error != 0) return nullptr;
        SInt64 value = length;
        CFTypeRef number = CFNumberCreate(nullptr, kCFNumberSInt64Type, &value);
        // The length was read, but a null result must come with a nonzero error, so a failed
        // allocation sets one.
        if (number == nullptr) *error = kCFURLUnknownError;
        return number;
    }
    if (CFEqual(key, kCFURLFilePOSIXMode)) {
        std::int32_t mode = 0;
        *error = files::Mode(plain, &mode);
        if (*error != 0) return nullptr;
        SInt32 value = mode;
        CFTypeRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
        if (number == nullptr) *error = kCFURLUnknownError;
        return number;
    }
    if (CFEqual(key, kCFURLFileDirectoryContents)) return CreateListing(plain, error);
    *error = kCFURLUnknownError;
    return nullptr;
}

// The mode property of a properties dictionary, when present and a number.
bool ModeProperty(CFDictionaryRef properties, mode_t* mode) {
    if (properties == nullptr) return false;
    CFTypeRef value = CFDictionaryGetValue(properties, kCFURLFilePOSIXMode);
    // A value of another type is treated like a missing key, and the write goes on without a mode.
    // The dictionary keeps ownership of the value, so nothing is released here.
    if (value == nullptr || CFGetTypeID(value) != CFNumberGetTypeID()) return false;
    // The number is cut to its low twelve bits below: 0100644 becomes 0644. File type bits are
    // dropped, while the setuid, setgid and sticky bits stay.
    SInt32 bits = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &bits);
    *mode = static_cast<mode_t>(bits) & 07777;
    return true;
}

}  // namespace

extern "C" CFTypeRef CFURLCreatePropertyFromResource(CFAllocatorRef, CFURLRef url,
                                                     CFStringRef property,
                                                     SInt32* errorCode) noexcept {
    Require(url, "CFURLCreatePropertyFromResource");
    Require(property, "CFURLCreatePropertyFromResource");
    try {
        std::string path;
        if (!LocalPath(url, &path)) {
            SetError(errorCode, kCFURLUnknownError);
            return nullptr;
        }
        int error = 0;
        CFTypeRef value = CreateProperty(path, property, &error);
        SetError(errorCode, error);
        return value;
    } catch (const std::bad_alloc&) {
        SetError(errorCode, kCFURLUnknownError);
        return nullptr;
    }
}

extern "C" Boolean CFURLCreateDataAndPropertiesFromResource(CFAllocatorRef, CFURLRef url,
                                                            CFDataRef* resourceData,
                                                            CFDictionaryRef* properties,
                                                            CFArrayRef desiredProperties,
                                                            SInt32* errorCode) noexcept {
    Require(url, "CFURLCreateDataAndPropertiesFromResource");
    // Both outputs are cleared before the work starts, so a failed call leaves null and not a
    // stale pointer.
    if (resourceData != nullptr) *resourceData = nullptr;
    if (properties != nullptr) *properties = nullptr;
    try {
        std::string path;
        if (!LocalPath(url, &path)) {
            SetError(errorCode, kCFURLUnknownError);
            return false;
        }
        int error = 0;
        // Results stay in Owned holders until the end, so an early return or an exception frees
        // them.
        Owned<CFDataRef> data;
        if (resourceData != nullptr) {
            std::string bytes;
            // Data is read before the properties, and a read failure ends the call without
            // building a dictionary.
            error = files::ReadAll(WithoutTrailingSlash(path), kMaxResourceSize, &bytes);
            if (error != 0) {
                SetError(errorCode, error);
                return false;
            }
            data.reset(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                    static_cast<CFIndex>(bytes.size())));
            if (!data) {
                SetError(errorCode, kCFURLUnknownError);
                return false;
            }
        }
        Owned<CFMutableDictionaryRef> props;
        if (properties != nullptr) {
            props.reset(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                  &kCFTypeDictionaryValueCallBacks));
            if (!props) {
                SetError(errorCode, kCFURLUnknownError);
                return false;
            }
            const CFStringRef all[] = {kCFURLFileExists, kCFURLFileLength, kCFURLFilePOSIXMode,
                                       kCFURLFileDirectoryContents};
            std::vector<CFStringRef> keys;
            if (desiredProperties == nullptr) {
                // A null list asks for the full set. A key that fails is then just left out of the
                // dictionary.
                keys.assign(std::begin(all), std::end(all));
            } else {
                for (CFIndex i = 0; i < CFArrayGetCount(desiredProperties); ++i) {
                    keys.push_back(
                        static_cast<CFStringRef>(CFArrayGetValueAtIndex(desiredProperties, i)));
                }
            }
            for (CFStringRef key : keys) {
                int keyError = 0;
                Owned<CFTypeRef> value(CreateProperty(path, key, &keyError));
                if (value) {
                    CFDictionarySetValue(props.get(), key, value.get());
                } else if (desiredProperties != nullptr && error == 0) {
                    // The first failure is kept: if three requested keys give 0, 2 and 13,
                    // errorCode ends as 2. The call still returns true with the values it could
                    // get.
                    error = keyError;  // only asked-for properties report their failure
                }
            }
        }
        // Ownership moves to the caller only here, after the steps that can fail, so the two
        // outputs are filled together or not at all.
        if (resourceData != nullptr) *resourceData = data.release();
        if (properties != nullptr) *properties = props.release();
        SetError(errorCode, error);
        return true;
    } catch (const std::bad_alloc&) {
        SetError(errorCode, kCFURLUnknownError);
        return false;
    }
}

extern "C" Boolean CFURLWriteDataAndPropertiesToResource(CFURLRef url, CFDataRef dataToWrite,
                                                         CFDictionaryRef propertiesToWrite,
                                                         SInt32* errorCode) noexcept {
    Require(url, "CFURLWriteDataAndPropertiesToResource");
    try {
        std::string path;
        if (!LocalPath(url, &path)) {
            SetError(errorCode, kCFURLUnknownError);
            return false;
        }
        mode_t mode = 0;
        const bool hasMode = ModeProperty(propertiesToWrite, &mode);
        int error = 0;
        // A trailing slash selects folder creation, and dataToWrite is then ignored. The root has
        // size 1, so it fails this test and is refused by the next one.
        if (path.size() > 1 && path.back() == '/') {
            error = files::MakeFolder(WithoutTrailingSlash(path), hasMode, mode);
        } else if (path == "/") {
            error = kCFURLUnknownError;
        } else if (dataToWrite != nullptr) {
            error = files::WriteFile(path, CFDataGetBytePtr(dataToWrite),
                                     static_cast<std::size_t>(CFDataGetLength(dataToWrite)),
                                     hasMode, mode);
        } else if (hasMode) {
            // Without data, a mode alone is applied to the path. With neither, error stays 0 and
            // the call succeeds without touching the file system.
            error = files::WriteMode(path, mode);
        }
        SetError(errorCode, error);
        return error == 0;
    } catch (const std::bad_alloc&) {
        SetError(errorCode, kCFURLUnknownError);
        return false;
    }
}

extern "C" Boolean CFURLDestroyResource(CFURLRef url, SInt32* errorCode) noexcept {
    Require(url, "CFURLDestroyResource");
    try {
        std::string path;
        // The root is refused before files::Destroy can see it. Comparing the stripped path also
        // catches spellings such as "//".
        if (!LocalPath(url, &path) || WithoutTrailingSlash(path) == "/") {
            SetError(errorCode, kCFURLUnknownError);
            return false;
        }
        const int error = files::Destroy(WithoutTrailingSlash(path));
        SetError(errorCode, error);
        return error == 0;
    } catch (const std::bad_alloc&) {
        SetError(errorCode, kCFURLUnknownError);
        return false;
    }
}
