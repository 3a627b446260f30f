// URL helpers for other stand-ins (bundles, folders): POSIX paths in, local paths out.
#ifndef QW_PLATFORM_CF_URL_PRIVATE_H
#define QW_PLATFORM_CF_URL_PRIVATE_H

#include <CoreFoundation/CFURL.h>

#include <string>

namespace qwplatform::detail {

// A new absolute file URL of a POSIX path (UTF-8); a folder URL ends with one '/'. Null when
// the path is not absolute or not UTF-8.
CFURLRef CreateFileURL(const std::string& path, bool isFolder) noexcept;

// The decoded local path of the URL's absolute form; false for another scheme or host, a
// relative URL without base, or a path that is not UTF-8. A trailing '/' is kept.
bool LocalPath(CFURLRef url, std::string* path) noexcept;

}  // namespace qwplatform::detail

#endif
