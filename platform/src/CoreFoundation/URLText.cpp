// URL text handling shared by the CFURL calls.
#include "CoreFoundation/URLText.h"

#include <cstring>

namespace qwplatform::detail::urltext {

namespace {

// Splits URL text into scheme, authority, path, query and fragment, and builds changed URLs by
// editing those parts and joining them again. Parse and Compose are the two ends of that path:
// Resolve and WithPath parse, replace some parts and compose. The escaping functions turn raw path
// bytes into URL text and back, and the last ones work on a path alone. No state is kept between
// calls. Parse accepts any text, so a caller that needs well-formed URL characters must ask
// IsValidText as well.
bool IsAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Returns -1 for a character that is no hexadecimal digit, which callers detect as a negative
// value.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// '%', '?' and '#' are not in the set, so EscapePath encodes them and they cannot be taken for an
// escape, a query or a fragment. Zero is excluded first because strchr would find the terminator
// of the set.
bool IsPathSafe(unsigned char c) {
    if (IsAlpha(static_cast<char>(c)) || IsDigit(static_cast<char>(c))) return true;
    return c != 0 && std::strchr("-._~/!$&'()*+,;=:@", c) != nullptr;
}

}  // namespace

// `at` moves past each part as it is found, so the order of the steps is fixed. The flags tell an
// absent part from an empty one: "a?" has a query, "a" has none.
Parts Parse(const std::string& text) {
    Parts parts;
    std::string::size_type at = 0;
    // A scheme: a letter, then letters, digits, '+', '-', '.', up to the first ':'.
    if (!text.empty() && IsAlpha(text[0])) {
        std::string::size_type i = 1;
        while (i < text.size() && (IsAlpha(text[i]) || IsDigit(text[i]) || text[i] == '+' ||
                                   text[i] == '-' || text[i] == '.')) {
            ++i;
        }
        // Without the ':' nothing is consumed and the letters become part of the path. In "a/b:c"
        // the scan stops at the slash, so there is no scheme.
        if (i < text.size() && text[i] == ':') {
            parts.hasScheme = true;
            parts.scheme = text.substr(0, i);
            at = i + 1;
        }
    }
    if (text.compare(at, 2, "//") == 0) {
        const std::string::size_type end = text.find_first_of("/?#", at + 2);
        parts.hasAuthority = true;
        parts.authority =
            text.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        at = end == std::string::npos ? text.size() : end;
    }
    const std::string::size_type pathEnd = text.find_first_of("?#", at);
    parts.path = text.substr(at, pathEnd == std::string::npos ? std::string::npos : pathEnd - at);
    at = pathEnd == std::string::npos ? text.size() : pathEnd;
    if (at < text.size() && text[at] == '?') {
        // Only '#' ends a query, so further '?' characters stay in it.
        const std::string::size_type end = text.find('#', at);
        parts.hasQuery = true;
        parts.query =
            text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        at = end == std::string::npos ? text.size() : end;
    }
    if (at < text.size() && text[at] == '#') {
        parts.hasFragment = true;
        parts.fragment = text.substr(at + 1);
    }
    return parts;
}

// Goes by the flags and not by emptiness, so composing freshly parsed text gives back the same
// text, including a bare "?" or "#" at its end.
std::string Compose(const Parts& parts) {
    std::string text;
    if (parts.hasScheme) text += parts.scheme + ":";
    if (parts.hasAuthority) text += "//" + parts.authority;
    text += parts.path;
    if (parts.hasQuery) text += "?" + parts.query;
    if (parts.hasFragment) text += "#" + parts.fragment;
    return text;
}

// Works on bytes, so a character outside ASCII becomes one escape per UTF-8 byte, and a space
// becomes "%20". The input is taken as unescaped: a '%' in it turns into "%25".
std::string EscapePath(const std::string& bytes, bool escapeFirstSegmentColon) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size());
    bool firstSegment = true;
    for (unsigned char c : bytes) {
        if (c == '/') firstSegment = false;
        // A colon before the first slash could make Parse see a scheme. With the flag set,
        // "a:b/c:d" becomes "a%3Ab/c:d"; the later colon is harmless.
        const bool escape = !IsPathSafe(c) || (c == ':' && escapeFirstSegmentColon && firstSegment);
        if (!escape) {
            text += static_cast<char>(c);
            continue;
        }
        text += '%';
        text += kHex[c >> 4];
        text += kHex[c & 0xF];
    }
    return text;
}

// Tests characters and escapes only, not the structure of the URL. Empty text passes.
bool IsValidText(const std::string& text) {
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Refuses spaces, control characters, DEL and bytes outside ASCII. Zero is refused here
        // too, before strchr could match its terminator.
        if (c <= 0x20 || c >= 0x7F) return false;
        if (std::strchr("\"<>\\^`{|}", c) != nullptr) return false;
        if (c == '%') {
            // Both digits must exist: "%4" gives 2 >= 2 and fails, "%41" has size 3 and goes on.
            if (i + 2 >= text.size()) return false;
            if (HexValue(text[i + 1]) < 0 || HexValue(text[i + 2]) < 0) return false;
            i += 2;
        }
    }
    return true;
}

// Decodes once, so "%2541" gives "%41". `bytes` is written only on success.
bool Unescape(const std::string& text, std::string* bytes) {
    std::string out;
    out.reserve(text.size());
    for (std::string::size_type i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) return false;
            c = static_cast<char>(high * 16 + low);
            i += 2;
        }
        // Tested after decoding, so that "%00" is refused as well as a raw NUL.
        if (c == '\0') return false;
        out += c;
    }
    *bytes = std::move(out);
    return true;
}

// Moves segments from `input` to `output`, resolving dots on the way. For "/a/b/../c" it moves
// "/a" and "/b", then "/../c" becomes "/c" and removes "/b", giving "/a/c". Each round shortens
// the input, so the loop ends.
std::string RemoveDotSegments(const std::string& path) {
    std::string input = path;
    std::string output;
    while (!input.empty()) {
        if (input.compare(0, 3, "../") == 0) {
            input.erase(0, 3);
        } else if (input.compare(0, 2, "./") == 0) {
            input.erase(0, 2);
        } else if (input.compare(0, 3, "/./") == 0) {
            // Erases two characters and keeps the second slash, which begins the next segment.
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.compare(0, 4, "/../") == 0 || input == "/..") {
            input = input.size() == 3 ? std::string("/") : input.substr(3);
            // Drops the last segment with its slash. When the output is empty there is nothing to
            // remove, so "/../a" gives "/a" and never climbs above the root.
            const std::string::size_type slash = output.rfind('/');
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            // The search starts after a leading slash, so a segment moves together with the slash
            // before it.
            const std::string::size_type next = input.find('/', input[0] == '/' ? 1 : 0);
            output += input.substr(0, next);
            input.erase(0, next == std::string::npos ? input.size() : next);
        }
    }
    return output;
}

std::string Resolve(const std::string& base, const std::string& reference) {
    const Parts b = Parse(base);
    const Parts r = Parse(reference);
    Parts t;
    if (r.hasScheme) {
        t = r;
        t.path = RemoveDotSegments(r.path);
    } else {
        if (r.hasAuthority) {
            t.hasAuthority = true;
            t.authority = r.authority;
            t.path = RemoveDotSegments(r.path);
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        } else {
            // An empty path means the same document: the base path is kept unchanged, and so is
            // its query unless the reference has one.
            if (r.path.empty()) {
                t.path = b.path;
                t.hasQuery = r.hasQuery || b.hasQuery;
                t.query = r.hasQuery ? r.query : b.query;
            } else {
                if (r.path[0] == '/') {
                    t.path = RemoveDotSegments(r.path);
                } else {
                    std::string merged;
                    if (b.hasAuthority && b.path.empty()) {
                        merged = "/" + r.path;
                    } else {
                        // What follows the last slash of the base path is replaced by the
                        // reference: "/a/b" and "c" merge to "/a/c".
                        const std::string::size_type slash = b.path.rfind('/');
                        merged = (slash == std::string::npos ? std::string()
                                                             : b.path.substr(0, slash + 1)) +
                                 r.path;
                    }
                    t.path = RemoveDotSegments(merged);
                }
                t.hasQuery = r.hasQuery;
                t.query = r.query;
            }
            t.hasAuthority = b.hasAuthority;
            t.authority = b.authority;
        }
        t.hasScheme = b.hasScheme;
        t.scheme = b.scheme;
    }
    // The base's fragment is never inherited.
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;
    return Compose(t);
}

// The path goes in as given. It must already be escaped, or a '?' or '#' in it would start another
// part when the result is parsed.
std::string WithPath(const std::string& text, const std::string& path) {
    Parts parts = Parse(text);
    parts.path = path;
    return Compose(parts);
}

// One trailing slash is ignored, so "/a/b/" gives "b". The root gives "/" and an empty path gives
// empty text.
std::string LastComponent(const std::string& path) {
    if (path.empty()) return std::string();
    std::string trimmed = path;
    if (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (trimmed == "/") return trimmed;
    const std::string::size_type slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The result is an index into `path` itself, or npos. For "/a/b.txt/" `end` is 8, the component
// starts at 3, and the dot is found at 4.
std::string::size_type ExtensionDot(const std::string& path) {
    std::string::size_type end = path.size();
    if (end > 1 && path[end - 1] == '/') --end;
    const std::string::size_type slash = end == 0 ? std::string::npos : path.rfind('/', end - 1);
    const std::string::size_type start = slash == std::string::npos ? 0 : slash + 1;
    // Covers the empty path and the root, and keeps `end - 1` below from wrapping.
    if (start >= end) return std::string::npos;
    const std::string::size_type dot = path.rfind('.', end - 1);
    // A dot at the start of the component marks a hidden name such as ".profile", not an
    // extension. A dot before it belongs to a directory, as in "/a.b/c".
    if (dot == std::string::npos || dot <= start) return std::string::npos;
    // "a." has no extension.
    if (dot + 1 == end) return std::string::npos;
    return dot;
}

}  // namespace qwplatform::detail::urltext
