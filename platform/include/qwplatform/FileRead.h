// Whole-file reads shared by the stand-ins and the library: opened without blocking (a FIFO or
// device never stalls the reader), regular files only, bounded by a size limit, and read no
// further than the size the file had when it was opened (a file that grows during the read
// cannot fill memory).
#ifndef QW_PLATFORM_FILEREAD_H
#define QW_PLATFORM_FILEREAD_H

#include <cstddef>
#include <string>

#pragma GCC visibility push(default)
namespace qwplatform {

// The whole regular file open on `fd`, from its start. Answers 0, EISDIR for a folder, EINVAL
// for anything else that is no regular file, EFBIG when it is larger than `limit` bytes, or the
// failing call's errno. Cancellation is held off for the call.
int ReadWholeFile(int fd, std::size_t limit, std::string* bytes) noexcept;

// The same for a path: opened read-only, non-blocking and close-on-exec, with `extraFlags`
// added (O_NOFOLLOW, for example).
int ReadWholeFile(const char* path, int extraFlags, std::size_t limit, std::string* bytes) noexcept;

// Opens `path` read-only, non-blocking and close-on-exec with `extraFlags`, and answers the
// descriptor when it holds a regular file; -1 with errno set otherwise (EISDIR, EINVAL).
int OpenRegularFile(const char* path, int extraFlags) noexcept;

}  // namespace qwplatform
#pragma GCC visibility pop

#endif
