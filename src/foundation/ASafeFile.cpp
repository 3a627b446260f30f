// ASafeFile: link-safe, lock-aware reads and writes of shared files.
#include "foundation/ASafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <qwplatform/FileRead.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <random>

#include "foundation/AFileDescriptor.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

using FileDescriptor = AFileDescriptor;

// One writer of temporaries at a time in this process: the clean-up may then remove every
// temporary carrying this process's id.
std::mutex& WriterMutex() {
    static std::mutex sMutex;
    return sMutex;
}

char const kTemporaryMark[] = ".tmp-";

// Takes an open-file-description lock of `type` (F_RDLCK, F_WRLCK) on the whole file, waiting
// for another holder at most ASafeFile::kLockWaitMilliseconds; false when not taken.
bool LockFile(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    int const stepMilliseconds = 10;
    for (int waited = 0;; waited += stepMilliseconds) {
        if (fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
        if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
        if (waited >= ASafeFile::kLockWaitMilliseconds) return false;
        struct timespec const pause = {0, stepMilliseconds * 1000000L};
        nanosleep(&pause, nullptr);
    }
}

bool WriteAllAt(int fd, UInt8 const* bytes, std::size_t size) {
    off_t offset = 0;
    while (size > 0) {
        ssize_t const written = pwrite(fd, bytes, size, offset);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes += written;
        offset += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The file's folder and its name within it.
bool SplitPath(std::string const& path, std::string& folder, std::string& name) {
    std::string::size_type const slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    name = path.substr(slash + 1);
    return !name.empty() && name != "." && name != "..";
}

enum class Replacement { Done, NotPermitted, Failed };

bool IsPermissionError(int error) {
    return error == EPERM || error == EACCES;
}

// Removes the file's temporaries left by this process or by writers no longer running.
// Another user's temporaries in a sticky folder cannot be removed; they are left alone.
void RemoveLeftovers(int folder, std::string const& name) {
    int const listed = dup(folder);
    if (listed < 0) return;
    DIR* entries = fdopendir(listed);
    if (entries == nullptr) {
        close(listed);
        return;
    }
    pid_t const self = getpid();
    while (struct dirent* entry = readdir(entries)) {
        pid_t writer = 0;
        if (!ASafeFile::IsTemporaryOf(entry->d_name, name, &writer)) continue;
        bool const dead = writer != self && kill(writer, 0) != 0 && errno == ESRCH;
        if (writer != self && !dead) continue;
        struct stat info;
        if (fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            !S_ISDIR(info.st_mode))
            unlinkat(folder, entry->d_name, 0);
    }
    closedir(entries);
}

// Writes a new file beside the old one (created exclusively, never through a link), gives it
// the mode on its descriptor, flushes it and renames it over the old entry, so that the old
// file stays whole until the new one is complete.
Replacement ReplaceFile(int folder, std::string const& name, UInt8 const* bytes, std::size_t size,
                        mode_t mode) {
    std::random_device random;
    std::string temporary;
    FileDescriptor fd;
    for (int attempt = 0; attempt < 64 && !fd.valid(); ++attempt) {
        char unique[24];
        std::snprintf(unique, sizeof unique, "%08x%08x", random(), random());
        temporary = ASafeFile::TemporaryName(name, getpid(), unique);
        fd.reset(openat(folder, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid() && errno != EEXIST)
            return IsPermissionError(errno) ? Replacement::NotPermitted : Replacement::Failed;
    }
    if (!fd.valid()) return Replacement::Failed;

    bool const written =
        fchmod(fd.get(), mode) == 0 && WriteAllAt(fd.get(), bytes, size) && fsync(fd.get()) == 0;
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
// user's file in a sticky folder); the mode is never re-applied. Readers that take the shared
// lock never see the rewrite half done; the new bytes go in before the file is cut to their
// length, so the file is never empty or short on the way.
bool RewriteInPlace(int folder, std::string const& name, UInt8 const* bytes, std::size_t size,
                    mode_t mode) {
    FileDescriptor fd(openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return false;
    struct stat info;
    if (fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
        (info.st_mode & 07777) != mode)
        return false;
    LockFile(fd.get(), F_WRLCK);  // without it after the wait: the holder may never let go
    bool const written = WriteAllAt(fd.get(), bytes, size) &&
                         ftruncate(fd.get(), static_cast<off_t>(size)) == 0 && fsync(fd.get()) == 0;
    return fd.Close() && written;
}

}  // namespace

ANoCancellation::ANoCancellation() : fOld(PTHREAD_CANCEL_ENABLE) {
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &fOld);
}

ANoCancellation::~ANoCancellation() {
    pthread_setcancelstate(fOld, nullptr);
}

CF_auto_ptr<CFDataRef> ASafeFile::Read(std::string const& path, std::size_t limit, int* error,
                                       bool followLinks) {
    ANoCancellation const guard;
    int ignored = 0;
    int& status = error != nullptr ? *error : ignored;
    FileDescriptor fd(qwplatform::OpenRegularFile(path.c_str(), followLinks ? 0 : O_NOFOLLOW));
    if (!fd.valid()) {
        status = errno != 0 ? errno : EINVAL;
        return CF_auto_ptr<CFDataRef>();
    }
    return ReadOpened(fd.get(), limit, error);
}

CF_auto_ptr<CFDataRef> ASafeFile::ReadOpened(int fd, std::size_t limit, int* error) {
    ANoCancellation const guard;
    int ignored = 0;
    int& status = error != nullptr ? *error : ignored;
    LockFile(fd, F_RDLCK);  // read without it after the wait
    struct stat info;
    if (fstat(fd, &info) != 0) {
        status = errno;
        return CF_auto_ptr<CFDataRef>();
    }
    if (!S_ISREG(info.st_mode)) {
        status = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return CF_auto_ptr<CFDataRef>();
    }
    if (info.st_size < 0 || static_cast<std::uintmax_t>(info.st_size) > limit) {
        status = EFBIG;
        return CF_auto_ptr<CFDataRef>();
    }
    // Read once, straight into the data answered, and no further than the size the file had
    // here: what a writer appends meanwhile is not read.
    std::size_t const size = static_cast<std::size_t>(info.st_size);
    CF_auto_ptr<CFMutableDataRef> data(CFDataCreateMutable(nullptr, static_cast<CFIndex>(size)));
    if (data) CFDataSetLength(data.get(), static_cast<CFIndex>(size));
    if (!data || static_cast<std::size_t>(CFDataGetLength(data.get())) != size) {
        status = ENOMEM;
        return CF_auto_ptr<CFDataRef>();
    }
    UInt8* const bytes = CFDataGetMutableBytePtr(data.get());
    std::size_t done = 0;
    while (done < size) {
        ssize_t const got = pread(fd, bytes + done, size - done, static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            status = errno;
            return CF_auto_ptr<CFDataRef>();
        }
        if (got == 0) break;  // the file shrank
        done += static_cast<std::size_t>(got);
    }
    if (done != size) CFDataSetLength(data.get(), static_cast<CFIndex>(done));
    status = 0;
    return CF_auto_ptr<CFDataRef>(data.release());
}

bool ASafeFile::Write(std::string const& path, UInt8 const* bytes, std::size_t size, mode_t mode) {
    ANoCancellation const guard;
    std::string folderPath, name;
    if (!SplitPath(path, folderPath, name)) return false;
    FileDescriptor folder(open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return false;
    return WriteAt(folder.get(), name, bytes, size, mode);
}

bool ASafeFile::WriteAt(int folder, std::string const& name, UInt8 const* bytes, std::size_t size,
                        mode_t mode) {
    ANoCancellation const guard;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    struct stat existing;
    bool const present = fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (!present && errno != ENOENT) return false;
    // A folder in the file's place is never replaced.
    if (present && S_ISDIR(existing.st_mode)) return false;
    std::lock_guard<std::mutex> const lock(WriterMutex());
    RemoveLeftovers(folder, name);
    switch (ReplaceFile(folder, name, bytes, size, mode)) {
        case Replacement::Done:
            return true;
        case Replacement::NotPermitted:
            return present && S_ISREG(existing.st_mode) &&
                   RewriteInPlace(folder, name, bytes, size, mode);
        case Replacement::Failed:
            break;
    }
    return false;
}

bool ASafeFile::Write(std::string const& path, CFDataRef data, mode_t mode) {
    if (data == nullptr) return false;
    return Write(path, CFDataGetBytePtr(data), static_cast<std::size_t>(CFDataGetLength(data)),
                 mode);
}

std::string ASafeFile::TemporaryName(std::string const& name, pid_t writer,
                                     std::string const& unique) {
    return "." + name + kTemporaryMark + std::to_string(writer) + "-" + unique;
}

bool ASafeFile::IsTemporaryOf(std::string const& entry, std::string const& name, pid_t* writer) {
    std::string const prefix = "." + name + kTemporaryMark;
    if (entry.size() <= prefix.size() || entry.compare(0, prefix.size(), prefix) != 0) return false;
    char const* digits = entry.c_str() + prefix.size();
    if (*digits < '1' || *digits > '9') return false;
    char* end = nullptr;
    errno = 0;
    long const value = std::strtol(digits, &end, 10);
    if (errno != 0 || end == nullptr || *end != '-' || end[1] == '\0' || value <= 0 ||
        static_cast<long>(static_cast<pid_t>(value)) != value)
        return false;
    *writer = static_cast<pid_t>(value);
    return true;
}

}  // namespace com_qw_dropwell_util_2_3_3
