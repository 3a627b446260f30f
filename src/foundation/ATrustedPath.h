// ATrustedPath: whether a file or folder is under the control of root or the current user
// alone, for what the library loads, registers, restores or removes on a path it was given.
//
// The rule: a path is trusted when the entry it names and every folder from "/" down to it
// is owned by root or by the current (effective) user and is not writable by group or
// others, except that a sticky folder (like /tmp) may be crossed when the entry below it is
// owned by root or the current user: no other user can then remove or rename that entry.
//
// The path is walked one component at a time from "/", each opened relative to the folder
// above it without following a link (`openat` with O_NOFOLLOW, folders also O_DIRECTORY)
// and checked by `fstat` on that descriptor. The descriptor that was checked is the one
// answered and used, so nothing can be swapped between the check and the use. A link
// anywhere on the path fails it; so does a ".." component ("." and empty components are
// passed over).
#ifndef QW_FOUNDATION_ATRUSTEDPATH_H
#define QW_FOUNDATION_ATRUSTEDPATH_H

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "foundation/AFileDescriptor.h"

namespace com_qw_dropwell_util_2_3_3 {

class ATrustedPath {
public:
    // Longer paths, and paths of more components, are refused before the walk (ENAMETOOLONG).
    static constexpr std::size_t kMaxPathBytes = 4096;
    static constexpr std::size_t kMaxComponents = 256;

    // Owned by root or the current user.
    static bool IsOwnedByTrustedUser(struct stat const& info);
    // Owned so, and writable by neither group nor others.
    static bool IsProtected(struct stat const& info);

    // The folder at the absolute `path`, opened with O_PATH, when it and every folder above
    // it pass the rule. The folder itself may be a sticky one that others may write: it may
    // then only be crossed, which OpenEntry does. Invalid on failure, with the errno value in
    // `error`: ELOOP for a link on the way, EPERM for a folder the rule refuses, EINVAL for a
    // relative path or "..", or the failing call's.
    static AFileDescriptor OpenFolder(std::string const& path, int* error = nullptr);

    // The entry `name` (one component) of a folder that OpenFolder answered, opened without
    // following a link and without blocking, with `flags` added (O_RDONLY, O_PATH, ...), when
    // it is owned by root or the current user; its status in `info`. What else the caller
    // needs (the kind, the mode, the link count) it checks on `info`. Errors as OpenFolder.
    static AFileDescriptor OpenEntry(int folder, std::string const& name, int flags,
                                     struct stat* info, int* error = nullptr);

    // The entry `name` of a folder that OpenFolder answered, opened read-only, when it is a
    // regular file owned by root or the current user (checked on a path descriptor first, so
    // that no FIFO or device is ever opened); its status in `info`. Its mode and link count
    // are left to the caller. EINVAL for what is no regular file (EISDIR for a folder).
    static AFileDescriptor OpenRegularEntry(int folder, std::string const& name, struct stat* info,
                                            int* error = nullptr);

    // The regular file at the absolute `path`, opened read-only, when the path is trusted;
    // EINVAL for what is no regular file (EISDIR for a folder).
    static AFileDescriptor OpenFile(std::string const& path, int* error = nullptr);

    // Whether `path` names a trusted folder (so one that neither group nor others may write,
    // sticky or not).
    static bool IsTrustedFolder(std::string const& path);
    // Whether `path` names a trusted regular file.
    static bool IsTrustedFile(std::string const& path);

    // The path's folder and its last component; false when the last component is empty, "."
    // or "..".
    static bool SplitPath(std::string const& path, std::string* folder, std::string* name);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
