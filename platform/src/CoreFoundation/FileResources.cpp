// POSIX file operations for the URL resource calls.
#include "CoreFoundation/FileResources.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <qwplatform/FileRead.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <new>

namespace qwplatform::detail::files {

int Errno() {
    // Callers return this as their failure code, where 0 means success, so a failed call must not
    // come back as 0. Call it before anything else can overwrite errno.
    return errno != 0 ? errno : -1;
}

// The URL calls are noexcept, so a cancellation unwind must never start inside them: open,
// read, write and close are cancellation points. Cancellation is held off for the call and
// acted on at the caller's next cancellation point.
class ANoCancel {
public:
    // The old state is saved, so guards nest: an inner one opened while cancellation is already
    // off restores "off", and the outer one stays in force.
    ANoCancel() { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &mOld); }
    ~ANoCancel() { pthread_setcancelstate(mOld, nullptr); }
    ANoCancel(const ANoCancel&) = delete;
    ANoCancel& operator=(const ANoCancel&) = delete;

private:
    int mOld = PTHREAD_CANCEL_ENABLE;
};

namespace {

struct Descriptor {
    int fd;
    // Closes on early returns. The return value is computed before this runs, so a close here
    // can't change the error already read from errno.
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

// Decodes each sequence to its code point and checks that; the empty string passes. Example: E2 82
// AC gives more = 2 and value 0x02, then 0x82, then 0x20AC, which is accepted.
bool IsUTF8(const std::string& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p++;
        if (c < 0x80) continue;
        int more;
        std::uint32_t value;
        // C0 and C1 are left out because they could only start overlong forms of values below
        // 0x80.
        if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            value = c & 0x07;
        } else {
            return false;
        }
        // Must come before the loop, which reads `more` bytes ahead without checking for the end.
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            value = (value << 6) | (p[i] & 0x3F);
        }
        p += more;
        // Refuses overlong forms (E0 80 80 decodes to 0), surrogates (ED A0 80 gives 0xD800) and
        // values past the Unicode range (F4 90 80 80 gives 0x110000).
        if ((more == 2 && value < 0x800) || (more == 3 && value < 0x10000) || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
    }
    return true;
}

int Exists(const std::string& path, bool* exists) {
    // stat follows links, so a link whose target is gone is reported as not existing.
    struct stat info {};
    *exists = stat(path.c_str(), &info) == 0;
    return 0;
}

int Length(const std::string& path, std::int64_t* length) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return Errno();
    if (S_ISDIR(info.st_mode)) return EISDIR;
    *length = static_cast<std::int64_t>(info.st_size);
    return 0;
}

int Mode(const std::string& path, std::int32_t* mode) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return Errno();
    *mode = static_cast<std::int32_t>(info.st_mode & 07777);
    return 0;
}

int List(const std::string& path, std::vector<Entry>* entries) {
    ANoCancel noCancel;
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr) return Errno();
    const int fd = dirfd(folder);
    std::vector<Entry> found;
    // readdir returns null both at the end and on failure; only errno tells them apart, so it must
    // be 0 before the call.
    errno = 0;
    while (struct dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || !IsUTF8(name)) continue;
        struct stat info {};
        const bool isFolder =
            fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode);
        found.push_back({name, isFolder});
        // A failed fstatat may have left errno set, which would look like a readdir failure once
        // the loop ends.
        errno = 0;
    }
    // Saved before closedir, which may change errno. On failure the caller's list is left
    // untouched.
    const int failure = errno;
    closedir(folder);
    if (failure != 0) return failure;
    std::sort(found.begin(), found.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    *entries = std::move(found);
    return 0;
}

int ReadAll(const std::string& path, std::size_t limit, std::string* bytes) {
    return qwplatform::ReadWholeFile(path.c_str(), 0, limit, bytes);
}

int MakeFolder(const std::string& path, bool hasMode, mode_t mode) {
    // With a mode to apply, the folder starts private, so it is never open wider than asked before
    // the chmod. Without one, the umask trims 0777.
    if (mkdir(path.c_str(), hasMode ? 0700 : 0777) != 0) {
        if (errno != EEXIST) return Errno();
        struct stat info {};
        if (stat(path.c_str(), &info) != 0) return Errno();
        if (!S_ISDIR(info.st_mode)) return EEXIST;
        // An existing folder whose mode differs falls through to the chmod: one at 0700 with 0755
        // asked for is changed, one already at 0755 is left alone.
        if (!hasMode || (info.st_mode & 07777) == (mode & 07777)) return 0;
    }
    if (hasMode && chmod(path.c_str(), mode & 07777) != 0) return Errno();
    return 0;
}

int WriteFile(const std::string& path, const void* bytes, std::size_t length, bool hasMode,
              mode_t mode) {
    ANoCancel noCancel;
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no reader.
    Descriptor file{open(path.c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666)};
    if (file.fd < 0) return Errno();
    struct stat info {};
    if (fstat(file.fd, &info) != 0) return Errno();
    if (!S_ISREG(info.st_mode)) return EINVAL;
    const char* next = static_cast<const char*>(bytes);
    std::size_t left = length;
    while (left > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken; an
        // interrupted call is repeated from the same place.
        const ssize_t put = write(file.fd, next, left);
        if (put < 0) {
            if (errno == EINTR) continue;
            return Errno();
        }
        next += put;
        left -= static_cast<std::size_t>(put);
    }
    // The umask trims the mode given to open: under 022 a new file gets 0644, so a wanted 0600
    // needs the fchmod.
    if (hasMode && (info.st_mode & 07777) != (mode & 07777) && fchmod(file.fd, mode & 07777) != 0) {
        return Errno();
    }
    if (close(file.fd) != 0) {
        // Cleared even when close fails, or the destructor would close the same number again,
        // which another thread may have been given by then.
        file.fd = -1;
        return Errno();
    }
    file.fd = -1;
    return 0;
}

int WriteMode(const std::string& path, mode_t mode) {
    if (fchmodat(AT_FDCWD, path.c_str(), mode & 07777, AT_SYMLINK_NOFOLLOW) != 0) return Errno();
    return 0;
}

int Destroy(const std::string& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return Errno();
    // rmdir refuses a folder that still has entries, so nothing is deleted recursively.
    const int status = S_ISDIR(info.st_mode) ? rmdir(path.c_str()) : unlink(path.c_str());
    return status == 0 ? 0 : Errno();
}

}  // namespace qwplatform::detail::files

namespace qwplatform {

// On success the caller owns the descriptor. On failure the answer is -1 with the reason in errno,
// not an errno value as in the functions above.
int OpenRegularFile(const char* path, int extraFlags) noexcept {
    detail::files::ANoCancel noCancel;
    // O_NONBLOCK lets a FIFO without a writer open at once, so the type check below can turn it
    // away.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags);
    if (fd < 0) return -1;
    struct stat info {};
    int error = 0;
    if (fstat(fd, &info) != 0)
        error = detail::files::Errno();
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    else if (!S_ISREG(info.st_mode))
        error = EINVAL;
    if (error == 0) return fd;
    close(fd);
    // Set after close, which may itself change errno.
    errno = error;
    return -1;
}

int ReadWholeFile(int fd, std::size_t limit, std::string* bytes) noexcept {
    detail::files::ANoCancel noCancel;
    struct stat info {};
    if (fstat(fd, &info) != 0) return detail::files::Errno();
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    // The sign is tested first, since a negative size would become huge in the unsigned
    // comparison.
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > limit) return EFBIG;
    // No further than the size at the start: what a writer appends meanwhile is not read.
    const std::size_t size = static_cast<std::size_t>(info.st_size);
    try {
        std::string out(size, '\0');
        std::size_t done = 0;
        while (done < size) {
            // pread takes its own offset, so the descriptor's file position neither matters nor
            // moves.
            const ssize_t got = pread(fd, &out[done], size - done, static_cast<off_t>(done));
            if (got < 0) {
                if (errno == EINTR) continue;
                return detail::files::Errno();
            }
            if (got == 0) break;  // the file shrank
            done += static_cast<std::size_t>(got);
        }
        // Drops the zero bytes left at the end if the file shrank: size 100 with 60 read gives 60
        // bytes.
        out.resize(done);
        *bytes = std::move(out);
        return 0;
    } catch (const std::bad_alloc&) {
        // An exception leaving a noexcept function would end the process, so running out of memory
        // becomes an error value.
        return ENOMEM;
    }
}

int ReadWholeFile(const char* path, int extraFlags, std::size_t limit,
                  std::string* bytes) noexcept {
    detail::files::ANoCancel noCancel;
    const int fd = OpenRegularFile(path, extraFlags);
    if (fd < 0) return detail::files::Errno();
    // The error comes back as a value, so the close that follows can't disturb it.
    const int error = ReadWholeFile(fd, limit, bytes);
    close(fd);
    return error;
}

}  // namespace qwplatform
