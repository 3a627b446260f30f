// The file operations behind the URL resource calls, on POSIX paths. Each answers 0 or an
// errno value.
#ifndef QW_PLATFORM_CF_FILERESOURCES_H
#define QW_PLATFORM_CF_FILERESOURCES_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qwplatform::detail::files {

struct Entry {
    std::string name;  // UTF-8
    bool isFolder;     // by lstat: a link to a folder is no folder
};

int Exists(const std::string& path, bool* exists);
int Length(const std::string& path, std::int64_t* length);
int Mode(const std::string& path, std::int32_t* mode);
// Entries without "." and "..", in byte order of their names; non-UTF-8 names are left out.
int List(const std::string& path, std::vector<Entry>* entries);
// The whole regular file, opened without blocking and read up to the size it had when opened;
// EFBIG above `limit` bytes.
int ReadAll(const std::string& path, std::size_t limit, std::string* bytes);

// errno, or -1 when it is 0.
int Errno();

// mkdir; an existing folder is success. The mode, when given, is applied by chmod.
int MakeFolder(const std::string& path, bool hasMode, mode_t mode);
// Written in place, never through a link, regular files only; the mode by fchmod when it
// differs.
int WriteFile(const std::string& path, const void* bytes, std::size_t length, bool hasMode,
              mode_t mode);
// The mode alone, never through a link.
int WriteMode(const std::string& path, mode_t mode);
// A folder by rmdir, anything else (a link too, never its target) by unlink.
int Destroy(const std::string& path);

bool IsUTF8(const std::string& bytes);

}  // namespace qwplatform::detail::files

#endif
