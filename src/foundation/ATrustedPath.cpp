// ATrustedPath: the walk from "/" that checks each folder on its own descriptor.
#include "foundation/ATrustedPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

int& ErrorSlot(int* error, int& ignored) {
    return error != nullptr ? *error : ignored;
}

bool WritableByOthers(struct stat const& info) {
    return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// Whether a folder may be crossed (the entry below it then checked on its own): owned by
// root or the current user, and either writable by no one else or sticky.
bool IsCrossable(struct stat const& info) {
    return S_ISDIR(info.st_mode) && ATrustedPath::IsOwnedByTrustedUser(info) &&
           (!WritableByOthers(info) || (info.st_mode & S_ISVTX) != 0);
}

// The components of an absolute path; "." and empty ones are left out. False (with the
// errno value) for a relative path, "..", or one too long.
bool Components(std::string const& path, std::vector<std::string>* components, int* error) {
    if (path.empty() || path[0] != '/') {
        *error = EINVAL;
        return false;
    }
    if (path.size() > ATrustedPath::kMaxPathBytes) {
        *error = ENAMETOOLONG;
        return false;
    }
    components->clear();
    std::string::size_type start = 1;
    while (start <= path.size()) {
        std::string::size_type slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        std::string const part = path.substr(start, slash - start);
        if (part == "..") {
            *error = EINVAL;
            return false;
        }
        if (!part.empty() && part != ".") {
            if (components->size() == ATrustedPath::kMaxComponents) {
                *error = ENAMETOOLONG;
                return false;
            }
            components->push_back(part);
        }
        start = slash + 1;
    }
    return true;
}

// Why an entry that could not be opened as asked failed: ELOOP when it is a link.
int OpenError(int folder, std::string const& name, int error) {
    struct stat info;
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
        return ELOOP;
    return error;
}

}  // namespace

bool ATrustedPath::IsOwnedByTrustedUser(struct stat const& info) {
    return info.st_uid == 0 || info.st_uid == geteuid();
}

bool ATrustedPath::IsProtected(struct stat const& info) {
    return IsOwnedByTrustedUser(info) && !WritableByOthers(info);
}

AFileDescriptor ATrustedPath::OpenFolder(std::string const& path, int* error) {
    int ignored = 0;
    int& status = ErrorSlot(error, ignored);
    status = 0;
    std::vector<std::string> components;
    if (!Components(path, &components, &status)) return AFileDescriptor();
    AFileDescriptor folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) {
        status = errno;
        return AFileDescriptor();
    }
    struct stat info;
    if (fstat(folder.get(), &info) != 0) {
        status = errno;
        return AFileDescriptor();
    }
    if (!IsCrossable(info)) {
        status = EPERM;
        return AFileDescriptor();
    }
    for (std::string const& name : components) {
        AFileDescriptor next(
            openat(folder.get(), name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) {
            status = OpenError(folder.get(), name, errno);
            return AFileDescriptor();
        }
        if (fstat(next.get(), &info) != 0) {
            status = errno;
            return AFileDescriptor();
        }
        // The owner check is also what lets the folder above be crossed when it is sticky.
        if (!IsCrossable(info)) {
            status = EPERM;
            return AFileDescriptor();
        }
        folder = std::move(next);
    }
    return folder;
}

AFileDescriptor ATrustedPath::OpenEntry(int folder, std::string const& name, int flags,
                                        struct stat* info, int* error) {
    int ignored = 0;
    int& status = ErrorSlot(error, ignored);
    status = 0;
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        status = EINVAL;
        return AFileDescriptor();
    }
    AFileDescriptor entry(
        openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!entry.valid()) {
        status = OpenError(folder, name, errno);
        return AFileDescriptor();
    }
    if (fstat(entry.get(), info) != 0) {
        status = errno;
        return AFileDescriptor();
    }
    if (S_ISLNK(info->st_mode)) {  // O_PATH with O_NOFOLLOW opens the link itself
        status = ELOOP;
        return AFileDescriptor();
    }
    if (!IsOwnedByTrustedUser(*info)) {
        status = EPERM;
        return AFileDescriptor();
    }
    return entry;
}

AFileDescriptor ATrustedPath::OpenRegularEntry(int folder, std::string const& name,
                                               struct stat* info, int* error) {
    int ignored = 0;
    int& status = ErrorSlot(error, ignored);
    // Opened as a path first: a FIFO or device is never opened for reading.
    AFileDescriptor const entry = OpenEntry(folder, name, O_PATH, info, &status);
    if (!entry.valid()) return AFileDescriptor();
    if (!S_ISREG(info->st_mode)) {
        status = S_ISDIR(info->st_mode) ? EISDIR : EINVAL;
        return AFileDescriptor();
    }
    struct stat opened;
    AFileDescriptor file = OpenEntry(folder, name, O_RDONLY, &opened, &status);
    if (!file.valid()) return AFileDescriptor();
    // The same file that was checked.
    if (opened.st_dev != info->st_dev || opened.st_ino != info->st_ino ||
        !S_ISREG(opened.st_mode)) {
        status = EPERM;
        return AFileDescriptor();
    }
    *info = opened;
    return file;
}

AFileDescriptor ATrustedPath::OpenFile(std::string const& path, int* error) {
    int ignored = 0;
    int& status = ErrorSlot(error, ignored);
    std::string folderPath, name;
    if (!SplitPath(path, &folderPath, &name)) {
        status = EINVAL;
        return AFileDescriptor();
    }
    AFileDescriptor const folder = OpenFolder(folderPath, &status);
    if (!folder.valid()) return AFileDescriptor();
    struct stat info;
    AFileDescriptor file = OpenRegularEntry(folder.get(), name, &info, &status);
    if (!file.valid()) return AFileDescriptor();
    if (!IsProtected(info)) {
        status = EPERM;
        return AFileDescriptor();
    }
    return file;
}

bool ATrustedPath::IsTrustedFolder(std::string const& path) {
    AFileDescriptor const folder = OpenFolder(path);
    if (!folder.valid()) return false;
    struct stat info;
    return fstat(folder.get(), &info) == 0 && S_ISDIR(info.st_mode) && IsProtected(info);
}

bool ATrustedPath::IsTrustedFile(std::string const& path) {
    return OpenFile(path).valid();
}

bool ATrustedPath::SplitPath(std::string const& path, std::string* folder, std::string* name) {
    std::string::size_type const slash = path.rfind('/');
    if (slash == std::string::npos) return false;
    *folder = slash == 0 ? std::string("/") : path.substr(0, slash);
    *name = path.substr(slash + 1);
    return !name->empty() && *name != "." && *name != "..";
}

}  // namespace com_qw_dropwell_util_2_3_3
