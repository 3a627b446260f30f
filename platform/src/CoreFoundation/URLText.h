// URL texts: escaping of path bytes, RFC 3986 parsing and resolution, path edits.
#ifndef QW_PLATFORM_CF_URLTEXT_H
#define QW_PLATFORM_CF_URLTEXT_H

#include <string>

namespace qwplatform::detail::urltext {

// The components of a URL reference; absent parts are flagged, not empty.
struct Parts {
    bool hasScheme = false;
    std::string scheme;
    bool hasAuthority = false;
    std::string authority;
    std::string path;
    bool hasQuery = false;
    std::string query;
    bool hasFragment = false;
    std::string fragment;
};

Parts Parse(const std::string& text);
std::string Compose(const Parts& parts);

// Every byte outside the path set becomes %XX (upper-case hex). With firstSegmentColon a ':'
// in the first segment is escaped too, so that a relative path never reads as a scheme.
std::string EscapePath(const std::string& bytes, bool escapeFirstSegmentColon = false);

// Whether the text may be a URL: ASCII, no space or control, none of "<>\^`{|}, and every
// '%' followed by two hex digits.
bool IsValidText(const std::string& text);

// %XX decoded; false on a bad escape or a NUL byte.
bool Unescape(const std::string& text, std::string* bytes);

// RFC 3986 section 5.2: the reference resolved against an absolute base.
std::string Resolve(const std::string& base, const std::string& reference);
std::string RemoveDotSegments(const std::string& path);

// Path edits on the path component of a text (query and fragment kept).
std::string WithPath(const std::string& text, const std::string& path);

// The last component of a path without a trailing '/': "/a/b/" gives "b", "/" gives "/".
std::string LastComponent(const std::string& path);
// Offset of the extension's dot in the last component, or npos.
std::string::size_type ExtensionDot(const std::string& path);

}  // namespace qwplatform::detail::urltext

#endif
