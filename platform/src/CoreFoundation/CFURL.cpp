// CFURL: an immutable URL text with an optional base, built from POSIX paths or URL texts.
#include <CoreFoundation/CFURL.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>

#include "CoreFoundation/CFRuntime-private.h"
#include "CoreFoundation/CFURL-private.h"
#include "CoreFoundation/FileResources.h"
#include "CoreFoundation/URLText.h"

namespace qwplatform::detail {

namespace ut = urltext;

// An immutable URL object: the UTF-8 text as given, the same text as a string object, an optional
// base and the parsed parts of the text. The parts describe the object's own text only. Whatever
// needs the base goes through AbsoluteText and parses its result afresh.
class AURL final : public ACFObject {
public:
    // The function-local static registers the kind on the first call and gives the same ID
    // afterwards, so the constructor and CFURLGetTypeID agree.
    static CFTypeID KindTypeID() noexcept {
        static const CFTypeID sID = RegisterKind("CFURL");
        return sID;
    }

    // Takes over the string's reference and retains the base, once nothing can throw any more
    // (parsing may throw std::bad_alloc; the caller then still owns the string).
    AURL(std::string text, CFStringRef string, CFURLRef base)
        : ACFObject(KindTypeID()),
          mText(std::move(text)),
          mString(nullptr),
          mBase(nullptr),
          mParts(ut::Parse(mText)) {
        // Both references are stored only here, after the initialisers that may throw. If Parse
        // throws, the destructor does not run, so the string is still the caller's to release.
        mString = string;
        mBase = base;
        if (mBase != nullptr) CFRetain(mBase);
    }
    // Gives back the string reference taken over from the creator and the constructor's own retain
    // of the base.
    ~AURL() override {
        if (mString != nullptr) CFRelease(mString);
        if (mBase != nullptr) CFRelease(mBase);
    }

    bool Equal(const ACFObject& other) const noexcept override {
        const auto& url = static_cast<const AURL&>(other);
        if (mText != url.mText) return false;
        if (mBase == nullptr || url.mBase == nullptr) return mBase == url.mBase;
        return CFEqual(mBase, url.mBase);
    }
    // Leaves out the base. Equal URLs have equal texts, so they still hash alike; URLs that differ
    // only in their base merely collide.
    CFHashCode Hash() const noexcept override { return std::hash<std::string>()(mText); }

    const std::string& Text() const noexcept { return mText; }
    const ut::Parts& Parts() const noexcept { return mParts; }
    // String and Base lend the object's own references without a retain, so they last no longer
    // than the URL unless the caller retains them.
    CFStringRef String() const noexcept { return mString; }
    CFURLRef Base() const noexcept { return mBase; }

    // The absolute text: the own text resolved against the base's absolute text.
    std::string AbsoluteText() const {
        if (mBase == nullptr) return mText;
        // The base may itself be relative to another base, so this recurses up the chain until a
        // URL without base returns its own text.
        const auto& base = RequireKind<AURL>(mBase, "CFURLCopyAbsoluteURL");
        return ut::Resolve(base.AbsoluteText(), mText);
    }

private:
    std::string mText;
    CFStringRef mString;
    CFURLRef mBase;
    // Must stay declared after mText: members are initialised in declaration order, and the
    // constructor parses mText to fill this one.
    ut::Parts mParts;
};

namespace {

// The kind check the public functions run on a URL argument before reading it; call is the name of
// the public function handed to that check.
const AURL& Url(CFURLRef ref, const char* call) {
    return RequireKind<AURL>(ref, call);
}

// A new URL of that text, or null when allocation fails.
CFURLRef MakeURL(const std::string& text, CFURLRef base) noexcept {
    // This function owns the string until Make succeeds and the new URL takes it over. Both later
    // failure paths, a null result and std::bad_alloc, therefore release it here.
    CFStringRef string = CreateStringFromUTF8(text);
    if (string == nullptr) return nullptr;
    try {
        AURL* url = Make<AURL>(std::string(text), string, base);
        if (url == nullptr) CFRelease(string);
        return ToRef<CFURLRef>(url);
    } catch (const std::bad_alloc&) {
        CFRelease(string);
        return nullptr;
    }
}

CFStringRef MakeString(const std::string& utf8) noexcept {
    return CreateStringFromUTF8(utf8);
}

bool IsLocalHost(const ut::Parts& parts) {
    return !parts.hasAuthority || parts.authority.empty() ||
           strcasecmp(parts.authority.c_str(), "localhost") == 0;
}

bool IsFileScheme(const ut::Parts& parts) {
    return parts.hasScheme && strcasecmp(parts.scheme.c_str(), "file") == 0;
}

// The decoded path of parts that name a local file (or a relative reference), UTF-8.
bool DecodedPath(const ut::Parts& parts, std::string* path) {
    // A missing scheme is accepted, which lets a relative reference such as "docs/a" through.
    // Callers that need a real file URL check the scheme themselves, as LocalPath does.
    if (parts.hasScheme && !IsFileScheme(parts)) return false;
    if (!IsLocalHost(parts)) return false;
    std::string bytes;
    // Escapes can decode to arbitrary bytes, so UTF-8 is checked after decoding. The output is
    // written only once both checks pass.
    if (!ut::Unescape(parts.path, &bytes) || !files::IsUTF8(bytes)) return false;
    *path = std::move(bytes);
    return true;
}

// Strips repeated slashes too, "/a//" becoming "/a", but stops at one character so that the root
// stays "/".
std::string DropTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string CurrentFolderURLText() {
    // With a null buffer and size 0, getcwd allocates the result itself, to be released with free.
    char* cwd = getcwd(nullptr, 0);
    if (cwd == nullptr) return std::string();
    std::string path = cwd;
    free(cwd);
    // The base needs its final slash, since resolving a relative reference replaces what follows
    // the last slash: "a" against "/home/u" would give "/home/a" rather than "/home/u/a". The root
    // already ends with one.
    if (path.empty() || path.back() != '/') path += '/';
    return "file://" + ut::EscapePath(path);
}

// Authority parts: [user[:password]@]host[:port].
struct Authority {
    bool hasUser = false;
    std::string user;
    bool hasPassword = false;
    std::string password;
    std::string host;
    bool hasPort = false;
    std::string port;
};

// Splits without decoding. For "u:p:q@host:80" the last '@' ends the user info and the first ':'
// in it ends the user, giving user "u", password "p:q", host "host" and port "80". The has flags
// tell an empty part from an absent one.
Authority SplitAuthority(const std::string& authority) {
    Authority a;
    std::string hostPort = authority;
    const std::string::size_type at = authority.rfind('@');
    if (at != std::string::npos) {
        const std::string info = authority.substr(0, at);
        hostPort = authority.substr(at + 1);
        const std::string::size_type colon = info.find(':');
        a.hasUser = true;
        a.user = info.substr(0, colon);
        if (colon != std::string::npos) {
            a.hasPassword = true;
            a.password = info.substr(colon + 1);
        }
    }
    // Colons inside an IPv6 literal are not port separators, so only a colon after the last ']'
    // counts. "[::1]:8080" gives host "[::1]" and port "8080", while "[::1]" alone has no port.
    const std::string::size_type bracket = hostPort.rfind(']');
    const std::string::size_type colon = hostPort.rfind(':');
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket)) {
        a.hasPort = true;
        a.port = hostPort.substr(colon + 1);
        hostPort.erase(colon);
    }
    a.host = hostPort;
    return a;
}

// A new string of the decoded text; null when empty or not decodable.
CFStringRef DecodedOrNull(bool present, const std::string& escaped) {
    // Absent and empty parts give the same answer, so "u@h" and "u:@h" both report no password.
    if (!present || escaped.empty()) return nullptr;
    std::string bytes;
    if (!ut::Unescape(escaped, &bytes) || !files::IsUTF8(bytes)) return nullptr;
    return MakeString(bytes);
}

// Parts after resolution against the base, for questions a relative URL cannot answer from its own
// text, such as its scheme or host.
ut::Parts AbsoluteParts(const AURL& url) {
    return ut::Parse(url.AbsoluteText());
}

}  // namespace

CFURLRef CreateFileURL(const std::string& path, bool isFolder) noexcept {
    try {
        if (path.empty() || path[0] != '/' || !files::IsUTF8(path)) return nullptr;
        std::string text = path;
        if (isFolder && text.back() != '/') text += '/';
        // The root survives this as "/", so a path of "/" gives the same URL whether or not it is
        // called a folder.
        if (!isFolder) text = DropTrailingSlash(text);
        return MakeURL("file://" + ut::EscapePath(text), nullptr);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

bool LocalPath(CFURLRef ref, std::string* path) noexcept {
    try {
        const AURL& url = Url(ref, "CFURL");
        const ut::Parts parts = AbsoluteParts(url);
        // Needed besides DecodedPath, which lets parts without a scheme pass. Here a relative URL
        // with no base to supply "file" has to fail.
        if (!IsFileScheme(parts)) return false;
        std::string decoded;
        if (!DecodedPath(parts, &decoded) || decoded.empty() || decoded[0] != '/') return false;
        *path = std::move(decoded);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace qwplatform::detail

using namespace qwplatform::detail;
namespace ut = qwplatform::detail::urltext;

extern "C" CFTypeID CFURLGetTypeID(void) noexcept {
    return AURL::KindTypeID();
}

extern "C" CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                                  CFURLPathStyle pathStyle,
                                                  Boolean isDirectory) noexcept {
    Require(filePath, "CFURLCreateWithFileSystemPath");
    if (pathStyle != kCFURLPOSIXPathStyle) return nullptr;
    try {
        std::string path;
        if (!StringToUTF8(filePath, path, "CFURLCreateWithFileSystemPath") || path.empty()) {
            return nullptr;
        }
        // An absolute path needs no base. A relative one continues below and keeps its own text,
        // with the current folder at the time of the call as base.
        if (path[0] == '/') return CreateFileURL(path, isDirectory);
        if (isDirectory && path.back() != '/') path += '/';
        if (!isDirectory) {
            while (!path.empty() && path.back() == '/') path.pop_back();
            if (path.empty()) return nullptr;
        }
        const std::string baseText = CurrentFolderURLText();
        if (baseText.empty()) return nullptr;
        // The new URL retains the base for itself, so the reference held here can be dropped on
        // return.
        Owned<CFURLRef> base(MakeURL(baseText, nullptr));
        if (!base) return nullptr;
        return MakeURL(ut::EscapePath(path, true), base.get());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString,
                                          CFURLRef baseURL) noexcept {
    Require(URLString, "CFURLCreateWithString");
    // Called only for its check; it runs even when the text turns out to be absolute and the base
    // is not used.
    if (baseURL != nullptr) Url(baseURL, "CFURLCreateWithString");
    try {
        std::string text;
        if (!StringToUTF8(URLString, text, "CFURLCreateWithString") || !ut::IsValidText(text)) {
            return nullptr;
        }
        // A text with its own scheme stands alone, so the base is dropped. CFURLGetBaseURL then
        // answers null, and equality does not depend on a base that had no effect.
        const bool absolute = ut::Parse(text).hasScheme;
        return MakeURL(text, absolute ? nullptr : baseURL);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" CFStringRef CFURLGetString(CFURLRef url) noexcept {
    return Url(url, "CFURLGetString").String();
}

extern "C" CFURLRef CFURLGetBaseURL(CFURLRef url) noexcept {
    return Url(url, "CFURLGetBaseURL").Base();
}

extern "C" CFURLRef CFURLCopyAbsoluteURL(CFURLRef ref) noexcept {
    const AURL& url = Url(ref, "CFURLCopyAbsoluteURL");
    // A URL without base is already its own absolute form, so the same object comes back with one
    // more reference. Either way the caller owns one reference to release.
    if (url.Base() == nullptr) return static_cast<CFURLRef>(CFRetain(ref));
    try {
        return MakeURL(url.AbsoluteText(), nullptr);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" CFStringRef CFURLCopyFileSystemPath(CFURLRef ref, CFURLPathStyle pathStyle) noexcept {
    const AURL& url = Url(ref, "CFURLCopyFileSystemPath");
    if (pathStyle != kCFURLPOSIXPathStyle) return nullptr;
    try {
        std::string path;
        if (!DecodedPath(url.Parts(), &path)) return nullptr;
        return MakeString(DropTrailingSlash(path));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" Boolean CFURLGetFileSystemRepresentation(CFURLRef ref, Boolean resolveAgainstBase,
                                                    UInt8* buffer, CFIndex maxBufLen) noexcept {
    const AURL& url = Url(ref, "CFURLGetFileSystemRepresentation");
    if (buffer == nullptr || maxBufLen <= 0) return false;
    try {
        std::string path;
        // Without resolving, a relative URL yields a relative path, which means something only
        // against the process's current folder.
        const ut::Parts parts = resolveAgainstBase ? AbsoluteParts(url) : url.Parts();
        if (!DecodedPath(parts, &path)) return false;
        path = DropTrailingSlash(path);
        // The terminating zero must fit as well: a path of 4 bytes needs a buffer of 5. When it
        // does not fit, the buffer is left untouched rather than cut short.
        if (static_cast<CFIndex>(path.size()) + 1 > maxBufLen) return false;
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

extern "C" CFStringRef CFURLCopyLastPathComponent(CFURLRef ref) noexcept {
    const AURL& url = Url(ref, "CFURLCopyLastPathComponent");
    try {
        std::string decoded;
        // The component is picked while still escaped and decoded afterwards, so an escaped slash,
        // "%2F", inside a name does not split it.
        if (!ut::Unescape(ut::LastComponent(url.Parts().path), &decoded)) return nullptr;
        return MakeString(decoded);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" CFStringRef CFURLCopyPathExtension(CFURLRef ref) noexcept {
    const AURL& url = Url(ref, "CFURLCopyPathExtension");
    try {
        const std::string& path = url.Parts().path;
        const std::string::size_type dot = ut::ExtensionDot(path);
        if (dot == std::string::npos) return nullptr;
        std::string::size_type end = path.size();
        // Keeps a folder's slash out of the extension. In "/a/b.app/" the dot is at 4 and end
        // drops from 9 to 8, so the 3 characters from 5 on give "app".
        if (end > 1 && path[end - 1] == '/') --end;
        std::string decoded;
        if (!ut::Unescape(path.substr(dot + 1, end - dot - 1), &decoded)) return nullptr;
        return MakeString(decoded);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" CFStringRef CFURLCopyPath(CFURLRef ref) noexcept {
    const AURL& url = Url(ref, "CFURLCopyPath");
    try {
        // The path stays escaped and unresolved, unlike the result of CFURLCopyFileSystemPath.
        return MakeString(url.Parts().path);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" Boolean CFURLHasDirectoryPath(CFURLRef ref) noexcept {
    // Judged from the URL's own text alone: neither the disk nor the base is consulted, so a
    // folder written without its slash answers false.
    const std::string& path = Url(ref, "CFURLHasDirectoryPath").Parts().path;
    return !path.empty() && path.back() == '/';
}

extern "C" CFStringRef CFURLCopyScheme(CFURLRef ref) noexcept {
    const AURL& url = Url(ref, "CFURLCopyScheme");
    try {
        // Resolved first, so a relative URL reports the scheme of its base.
        const ut::Parts parts = AbsoluteParts(url);
        return parts.hasScheme ? MakeString(parts.scheme) : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

// Shared path of the host, user, password and net location calls: resolve, require an authority,
// split it, then let pick choose. pick gets both the raw authority and its split form, and its
// result passes to the caller as is.
template <class Pick>
CFStringRef AuthorityPart(CFURLRef ref, const char* call, Pick pick) noexcept {
    const AURL& url = Url(ref, call);
    try {
        const ut::Parts parts = AbsoluteParts(url);
        if (!parts.hasAuthority) return nullptr;
        return pick(parts.authority, SplitAuthority(parts.authority));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

extern "C" CFStringRef CFURLCopyHostName(CFURLRef ref) noexcept {
    return AuthorityPart(ref, "CFURLCopyHostName", [](const std::string&, const Authority& a) {
        return DecodedOrNull(true, a.host);
    });
}

extern "C" CFStringRef CFURLCopyUserName(CFURLRef ref) noexcept {
    return AuthorityPart(ref, "CFURLCopyUserName", [](const std::string&, const Authority& a) {
        return DecodedOrNull(a.hasUser, a.user);
    });
}

extern "C" CFStringRef CFURLCopyPassword(CFURLRef ref) noexcept {
    return AuthorityPart(ref, "CFURLCopyPassword", [](const std::string&, const Authority& a) {
        return DecodedOrNull(a.hasPassword, a.password);
    });
}

extern "C" CFStringRef CFURLCopyNetLocation(CFURLRef ref) noexcept {
    return AuthorityPart(ref, "CFURLCopyNetLocation",
                         [](const std::string& whole, const Authority&) -> CFStringRef {
                             // Returned as written, still escaped and with any user info and port
                             // included.
                             return whole.empty() ? nullptr : MakeString(whole);
                         });
}

extern "C" SInt32 CFURLGetPortNumber(CFURLRef ref) noexcept {
    const AURL& url = Url(ref, "CFURLGetPortNumber");
    try {
        const ut::Parts parts = AbsoluteParts(url);
        if (!parts.hasAuthority) return -1;
        const Authority a = SplitAuthority(parts.authority);
        // Nine digits reach at most 999999999, which fits SInt32, so the loop below cannot
        // overflow. "host:" has a port mark but no digits and gives -1, like no port at all.
        if (!a.hasPort || a.port.empty() || a.port.size() > 9) return -1;
        SInt32 port = 0;
        for (char c : a.port) {
            if (c < '0' || c > '9') return -1;
            port = port * 10 + (c - '0');
        }
        return port;
    } catch (const std::bad_alloc&) {
        return -1;
    }
}

namespace {

// A copy of the URL (same base) whose path is changed by edit; null when edit answers false.
template <class Edit>
CFURLRef EditedCopy(CFURLRef ref, const char* call, Edit edit) noexcept {
    const AURL& url = Url(ref, call);
    try {
        // edit works on a copy of the escaped path, so whatever it adds must be escaped already.
        // The source URL stays unchanged, and the new one shares its base.
        std::string path = url.Parts().path;
        if (!edit(url.Parts(), path)) return nullptr;
        return MakeURL(ut::WithPath(url.Text(), path), url.Base());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

extern "C" CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url,
                                                          CFStringRef pathComponent,
                                                          Boolean isDirectory) noexcept {
    Require(pathComponent, "CFURLCreateCopyAppendingPathComponent");
    return EditedCopy(
        url, "CFURLCreateCopyAppendingPathComponent",
        [&](const ut::Parts& parts, std::string& path) {
            std::string component;
            if (!StringToUTF8(pathComponent, component, "CFURLCreateCopyAppendingPathComponent")) {
                return false;
            }
            // Trailing slashes of the component are dropped because isDirectory alone decides how
            // a non-empty component ends.
            while (!component.empty() && component.back() == '/') {
                component.pop_back();
            }
            // True when the component will open a relative reference. There a first segment like
            // "a:b" could be read as scheme "a", so EscapePath is told of the position.
            const bool relativeStart = path.empty() && !parts.hasScheme && !parts.hasAuthority;
            if (!path.empty() && path.back() != '/') path += '/';
            if (path.empty() && parts.hasAuthority) path = "/";
            // The path now ends with a slash, so one leading slash of the component is removed:
            // "/a" plus "/b" gives "/a/b".
            if (!component.empty() && component[0] == '/' && !path.empty()) {
                component.erase(0, 1);
            }
            path += ut::EscapePath(component, relativeStart);
            if (isDirectory && (path.empty() || path.back() != '/')) path += '/';
            return true;
        });
}

extern "C" CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef,
                                                             CFURLRef url) noexcept {
    return EditedCopy(url, "CFURLCreateCopyDeletingLastPathComponent",
                      [](const ut::Parts&, std::string& path) {
                          // The root has no parent, so the copy keeps the same path.
                          if (path == "/") return true;
                          std::string trimmed = path;
                          // A folder's slash is set aside first, or the last component of "/a/b/"
                          // would seem empty. With it gone, the result is "/a/".
                          if (!trimmed.empty() && trimmed.back() == '/') trimmed.pop_back();
                          const std::string::size_type slash = trimmed.rfind('/');
                          const std::string last =
                              slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
                          // Must be tested before the slash case. Cutting ".." off "a/.." would
                          // leave "a/", a step down, so another ".." is added instead, giving
                          // "a/../../".
                          if (last == "..") {
                              path = trimmed + "/../";
                          } else if (slash != std::string::npos) {
                              path = trimmed.substr(0, slash + 1);
                          } else if (last.empty() || last == ".") {
                              // "." already means the base's folder, so its parent is "../". A
                              // plain single name such as "a" leaves that folder itself, "./".
                              path = "../";
                          } else {
                              path = "./";
                          }
                          return true;
                      });
}

extern "C" CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url,
                                                          CFStringRef extension) noexcept {
    Require(extension, "CFURLCreateCopyAppendingPathExtension");
    return EditedCopy(
        url, "CFURLCreateCopyAppendingPathExtension", [&](const ut::Parts&, std::string& path) {
            std::string ext;
            if (!StringToUTF8(extension, ext, "CFURLCreateCopyAppendingPathExtension")) {
                return false;
            }
            // The folder slash is taken off and put back, so the extension joins the name: "/a/b/"
            // plus "app" gives "/a/b.app/".
            const bool folder = path.size() > 1 && path.back() == '/';
            if (folder) path.pop_back();
            // No name is left to extend, as with "/" or an empty path, so the call returns null.
            if (path.empty() || path.back() == '/') return false;
            path += "." + ut::EscapePath(ext);
            if (folder) path += '/';
            return true;
        });
}

extern "C" CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url) noexcept {
    return EditedCopy(url, "CFURLCreateCopyDeletingPathExtension",
                      [](const ut::Parts&, std::string& path) {
                          const std::string::size_type dot = ut::ExtensionDot(path);
                          // Having no extension is not a failure: the caller still gets a new URL
                          // with the same path.
                          if (dot == std::string::npos) return true;
                          const bool folder = path.size() > 1 && path.back() == '/';
                          // Erases from the dot on but spares a folder's slash. For "/a/b.app/"
                          // that is 9 - 4 - 1 = 4 characters, leaving "/a/b/"; for "/a/b.txt" it
                          // is 8 - 4 = 4, leaving "/a/b".
                          path.erase(dot, path.size() - dot - (folder ? 1 : 0));
                          return true;
                      });
}
