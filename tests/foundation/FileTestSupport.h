// Helpers of the file tests: a temporary folder removed afterwards, URLs from paths, small
// file reads and writes.
#ifndef QW_TESTS_FOUNDATION_FILETESTSUPPORT_H
#define QW_TESTS_FOUNDATION_FILETESTSUPPORT_H

#include <CoreFoundation/CoreFoundation.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "foundation/CF_auto_ptr.h"

namespace filetest {

// A new folder under the system's temporary folder (canonical path), removed with its tree.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qwtest.XXXXXX").string();
        char* const made = mkdtemp(pattern.data());
        if (made != nullptr)
            fPath = std::filesystem::canonical(made).string();
    }
    ~TempFolder() {
        if (fPath.empty())
            return;
        std::error_code ignored;
        // Entries made read-only by a test must not stop the clean-up.
        std::filesystem::permissions(fPath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(fPath, ignored);
    }
    TempFolder(TempFolder const&) = delete;
    TempFolder& operator=(TempFolder const&) = delete;

    std::string const& path() const { return fPath; }
    std::string operator/(std::string const& relative) const { return fPath + "/" + relative; }

private:
    std::string fPath;
};

inline CF_auto_ptr<CFStringRef> Text(std::string const& text) {
    return CF_auto_ptr<CFStringRef>(
        CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
}

inline std::string String(CFStringRef text) {
    if (text == nullptr)
        return "(null)";
    CFIndex const size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!CFStringGetCString(text, bytes.data(), size, kCFStringEncodingUTF8))
        return "(unconvertible)";
    bytes.resize(std::char_traits<char>::length(bytes.c_str()));
    return bytes;
}

// A file URL of an absolute path; folder URLs end with "/".
inline CF_auto_ptr<CFURLRef> Url(std::string const& path, bool folder = false) {
    return CF_auto_ptr<CFURLRef>(CFURLCreateWithFileSystemPath(nullptr, Text(path).get(),
                                                               kCFURLPOSIXPathStyle, folder));
}

inline std::string UrlText(CFURLRef url) {
    return url != nullptr ? String(CFURLGetString(url)) : "(null)";
}

inline void WriteFile(std::string const& path, std::string const& contents) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
}

inline std::string ReadFile(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// st_mode & 07777, or -1 when lstat fails.
inline int ModeOf(std::string const& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return -1;
    return static_cast<int>(info.st_mode & 07777);
}

// An unprivileged user id no test runs as: files given to it stand for another local user's.
constexpr uid_t kOtherUser = 65534;

// Gives the entry at `path` (a link itself, not what it names) to that user; only root can.
inline bool GiveToOtherUser(std::string const& path) {
    return lchown(path.c_str(), kOtherUser, kOtherUser) == 0;
}

// Sets the umask for the life of the object.
class Umask {
public:
    explicit Umask(mode_t mask) : fOld(umask(mask)) {}
    ~Umask() { umask(fOld); }
    Umask(Umask const&) = delete;
    Umask& operator=(Umask const&) = delete;

private:
    mode_t fOld;
};

}  // namespace filetest

#endif
