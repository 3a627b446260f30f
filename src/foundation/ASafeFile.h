// ASafeFile: reading and writing small files that several processes and users share.
//
// Reads take the whole regular file (never through a link, never blocking on a FIFO), up to
// a size limit, under a shared advisory lock. Writes never go through a link: a new file is
// written beside the old one and renamed over it, so the old file stays whole until the new
// one is complete; where the folder forbids replacing the file (another user's file in a
// sticky folder) that regular file is rewritten in place under an exclusive lock, the new
// bytes written before the file is cut to their length. Temporary files carry the writer's
// process id, so that a later write removes those of writers that died.
#ifndef QW_FOUNDATION_ASAFEFILE_H
#define QW_FOUNDATION_ASAFEFILE_H

#include <CoreFoundation/CoreFoundation.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "foundation/CF_auto_ptr.h"

namespace com_qw_dropwell_util_2_3_3 {

// Keeps thread cancellation off for its life, so that a write and its clean-up never stop
// half way.
class ANoCancellation {
public:
    ANoCancellation();
    ~ANoCancellation();
    ANoCancellation(ANoCancellation const&) = delete;
    ANoCancellation& operator=(ANoCancellation const&) = delete;

private:
    int fOld;
};

class ASafeFile {
public:
    // The longest wait for another process's lock on the file; after it the read or write
    // goes on without the lock (another user may hold it forever).
    static constexpr int kLockWaitMilliseconds = 1000;

    // The whole regular file at `path` (an absolute path), read under a shared lock, without
    // following a link at the path's end unless `followLinks`; null when it is absent, no
    // regular file, larger than `limit` bytes (checked before reading) or cannot be read.
    // `error`, when given, gets 0 or the errno value of the failure (EINVAL for what is no
    // regular file, EISDIR for a folder, EFBIG above the limit, ELOOP for a link refused).
    static CF_auto_ptr<CFDataRef> Read(std::string const& path, std::size_t limit,
                                       int* error = nullptr, bool followLinks = false);
    // The same for a regular file already open for reading on `fd` (read from its start; the
    // descriptor stays open).
    static CF_auto_ptr<CFDataRef> ReadOpened(int fd, std::size_t limit, int* error = nullptr);

    // Writes the bytes as the file at `path` with the permissions `mode`; false when they
    // could not be written (the old file then stays as it was, but for an in-place rewrite
    // that failed half way). Leftover temporaries of the file (this process's own and those
    // of dead writers) are removed.
    static bool Write(std::string const& path, UInt8 const* bytes, std::size_t size, mode_t mode);
    static bool Write(std::string const& path, CFDataRef data, mode_t mode);
    // The same for the file `name` (one component) of the folder open on `folder`, which
    // may be a descriptor opened with O_PATH.
    static bool WriteAt(int folder, std::string const& name, UInt8 const* bytes, std::size_t size,
                        mode_t mode);

    // The name of a temporary of the file `name` written by process `writer`.
    static std::string TemporaryName(std::string const& name, pid_t writer,
                                     std::string const& unique);
    // Whether `entry` names a temporary of the file `name`; its writer's process id in `writer`.
    static bool IsTemporaryOf(std::string const& entry, std::string const& name, pid_t* writer);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
