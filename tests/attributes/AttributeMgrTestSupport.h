// Helpers of the attribute manager tests: a temporary folder of XML files and bundles, and a
// manager owned by the test.
#ifndef QW_TESTS_ATTRIBUTES_ATTRIBUTEMGRTESTSUPPORT_H
#define QW_TESTS_ATTRIBUTES_ATTRIBUTEMGRTESTSUPPORT_H

#include <CoreFoundation/CoreFoundation.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "attributes/AAttributeMgrFactory.h"
#include "attributes/IAttributeMgr.h"
#include "foundation/AutoResource.h"

namespace qwtest {

// A folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    // mkdtemp replaces the six X characters in the buffer itself and creates the folder, so the
    // pattern holds the real path afterwards. If it fails the constructor throws, and the
    // destructor does not run.
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qwattrXXXXXX").string();
        if (mkdtemp(&pattern[0]) == nullptr) throw std::runtime_error("mkdtemp");
        fPath = pattern;
    }
    ~TempFolder() {
        // The overload that takes an error code reports a failed removal there instead of throwing
        // out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(fPath, ignored);
    }
    std::string const& Path() const { return fPath; }
    // Plain joining of text, unlike the path operator, which would drop the folder if the right
    // side began with a slash.
    std::string operator/(std::string const& relative) const { return fPath + "/" + relative; }

    // Writes a file (making its folders) below the folder.
    void Write(std::string const& relative, std::string const& bytes) const {
        std::filesystem::path path(*this / relative);
        std::filesystem::create_directories(path.parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the method returns. An existing file is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    void Folder(std::string const& relative) const {
        std::filesystem::create_directories(*this / relative);
    }
    // The target is stored as given and need not exist. A relative target is resolved from the
    // folder that holds the link.
    void Link(std::string const& relative, std::string const& target) const {
        std::filesystem::path path(*this / relative);
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::create_symlink(target, path);
    }

private:
    std::string fPath;
};

typedef AutoResource<IAttributeMgr*, AcquireableTraits<IAttributeMgr*>> MgrOwner;

inline MgrOwner NewMgr() {
    return MgrOwner(com_qw_dropwell_util_2_3_3::AAttributeMgrFactory::Create());
}

// The caller owns the returned bundle and must release it. It is null when CFBundleCreate finds no
// bundle to make at the path.
inline CFBundleRef BundleAt(std::string const& path) {
    CFStringRef text =
        CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
    CFURLRef url =
        CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    CFRelease(text);
    return bundle;
}

}  // namespace qwtest

#endif
