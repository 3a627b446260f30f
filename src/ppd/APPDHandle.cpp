/*
 * Answers questions about a printer's PPD by scanning its raw bytes and the property list embedded
 * in it. An Initialize call merely records the file's URL; the first query for an attribute runs
 * ReadPPDContent, which fills the cache with the header attributes and the embedded list, and the
 * address, filter and bundle queries build on those entries. Borrowed answers are kept alive by
 * the cache, so the caller must not release them and must retain what is to outlive the handle.
 * The Copy methods take bundle locations from the PPD and check them against the file system
 * before handing out a URL.
 */
#include "ppd/APPDHandle.h"

#include <regex.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/ASafeFile.h"
#include "foundation/ATrustedPath.h"
#include "foundation/CF_auto_ptr.h"
#include "foundation/FilePathUtil.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

constexpr OSStatus kParamErr = -50;

// Keys of the one cache dictionary: the URL is the input, the other four entries are derived from
// the file it names.
CFStringRef const kPPDURLKey = CFSTR("PPDURLKey");
CFStringRef const kAttributesKey = CFSTR("AttributesKey");
CFStringRef const kXMLAttributesKey = CFSTR("XMLAttributesKey");
CFStringRef const kPrinterAddressKey = CFSTR("PrinterAddress");
CFStringRef const kFiltersKey = CFSTR("FiltersKey");

constexpr char kWorksetStart[] = "*%APLWORKSET START";
constexpr char kWorksetEnd[] = "*%APLWORKSET END";
constexpr char kXMLPrefix[] = "*%XML:";

// A compiled POSIX expression, freed with its owner.
class ARegex {
public:
    ARegex(char const* pattern, int flags) : fCompiled(regcomp(&fRegex, pattern, flags) == 0) {}
    // regfree may only run on an expression that compiled, which is why the result of regcomp is
    // kept.
    ~ARegex() {
        if (fCompiled)
            regfree(&fRegex);
    }
    // A copy would share the memory behind fRegex and free it twice.
    ARegex(ARegex const&) = delete;
    ARegex& operator=(ARegex const&) = delete;

    bool IsValid() const { return fCompiled; }
    // Matches the bytes [begin, end) as a text of their own ("^" matches at `begin`); the
    // offsets in `matches` are from `base`.
    bool Match(char const* base, std::size_t begin, std::size_t end, regmatch_t* matches,
               std::size_t count) const {
        // With REG_STARTEND the first element is also an input: it gives the range to search. So
        // `matches` needs room for at least one entry, and the text needs no NUL at `end`.
        matches[0].rm_so = 0;
        matches[0].rm_eo = static_cast<regoff_t>(end - begin);
        if (regexec(&fRegex, base + begin, count, matches, REG_STARTEND) != 0)
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            // A group that took no part in the match has offset -1 and must keep it. Otherwise,
            // with `begin` at 100, a match from 0 to 12 is answered as 100 to 112.
            if (matches[i].rm_so >= 0) {
                matches[i].rm_so += static_cast<regoff_t>(begin);
                matches[i].rm_eo += static_cast<regoff_t>(begin);
            }
        }
        return true;
    }

private:
    regex_t fRegex;
    bool fCompiled;
};

// Null when the bytes are not valid UTF-8, which callers use as their encoding test.
CF_auto_ptr<CFStringRef> DecodeUTF8(char const* bytes, std::size_t size) {
    return CF_auto_ptr<CFStringRef>(CFStringCreateWithBytes(
        nullptr, reinterpret_cast<UInt8 const*>(bytes), static_cast<CFIndex>(size),
        kCFStringEncodingUTF8, false));
}

bool ToUTF8(CFTypeRef value, std::string* out) {
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID())
        return false;
    CFStringRef const text = static_cast<CFStringRef>(value);
    // Room for the longest possible encoding plus the final NUL, so the conversion does not fail
    // for lack of space.
    CFIndex const size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
    if (!CFStringGetCString(text, buffer.data(), size, kCFStringEncodingUTF8))
        return false;
    out->assign(buffer.data());
    return true;
}

CFTypeRef CacheValue(CFDictionaryRef cache, CFStringRef key) {
    return CFDictionaryGetValue(cache, key);
}

bool IsOfType(CFTypeRef value, CFTypeID type) {
    // CFGetTypeID must not be given null, so the null test comes first.
    return value != nullptr && CFGetTypeID(value) == type;
}

// The first element of an array, or a string itself; null for anything else.
CFTypeRef FirstOrSelf(CFTypeRef value, bool* emptyArray) {
    *emptyArray = false;
    if (IsOfType(value, CFArrayGetTypeID())) {
        CFArrayRef const array = static_cast<CFArrayRef>(value);
        if (CFArrayGetCount(array) == 0) {
            *emptyArray = true;
            return nullptr;
        }
        return CFArrayGetValueAtIndex(array, 0);
    }
    // Anything but an array comes back as it is, whatever its type; the functions that make URLs
    // from it refuse what is not a string.
    return value;
}

// The path's components; false for a relative path or one with an empty (but for a final
// slash), "." or ".." component.
bool SplitCleanAbsolutePath(std::string const& path, std::vector<std::string>* components) {
    if (path.empty() || path[0] != '/')
        return false;
    components->clear();
    std::size_t start = 1;
    // The bound is inclusive so that the empty part after a final slash is seen: "/a/b/" has size
    // 5, and the turn starting at 5 finds an empty last part and accepts the path. "/a//b" fails
    // on an empty part that is not the last, and "/" fails because it names no component.
    while (start <= path.size()) {
        std::size_t const slash = path.find('/', start);
        std::size_t const end = slash == std::string::npos ? path.size() : slash;
        std::string const part = path.substr(start, end - start);
        bool const last = slash == std::string::npos;
        if (part.empty()) {
            if (!last || path.size() == 1)
                return false;
        } else if (part == "." || part == "..") {
            return false;
        } else {
            components->push_back(part);
        }
        if (last)
            break;
        start = slash + 1;
    }
    return !components->empty();
}

// A bundle whose code may be loaded: its folder trusted (ATrustedPath: no link on the way,
// every folder owned by root or the current user and writable by no one else, but for sticky
// ones crossed), and so its "Contents" and "Contents/MacOS" folders where they are present.
bool IsTrustedBundle(std::string const& path) {
    if (!ATrustedPath::IsTrustedFolder(path))
        return false;
    for (char const* inner : {"/Contents", "/Contents/MacOS"}) {
        std::string const folder = path + inner;
        struct stat info;
        // Nobody else can make one later: the bundle's folder is writable by no one else.
        if (lstat(folder.c_str(), &info) != 0 && errno == ENOENT)
            continue;
        // lstat looks at a link itself, so a dangling link is not taken for a missing folder; it
        // ends up in this test, as does a folder for which lstat fails in another way.
        if (!ATrustedPath::IsTrustedFolder(folder))
            return false;
    }
    return true;
}

bool IsSafeBundlePath(std::string const& path) {
    std::vector<std::string> components;
    // The spelling is checked before the file system is asked, so paths with ".." or empty
    // components never reach the ownership test.
    return SplitCleanAbsolutePath(path, &components) && IsTrustedBundle(path);
}

// A new file-system URL of a bundle path taken from the PPD, or null when it is not safe.
CFURLRef CreateBundleURLFromPath(CFTypeRef value) {
    std::string path;
    if (!ToUTF8(value, &path) || !IsSafeBundlePath(path))
        return nullptr;
    return CFURLCreateWithFileSystemPath(nullptr, static_cast<CFStringRef>(value),
                                         kCFURLPOSIXPathStyle, false);
}

// A new URL of bundle URL text taken from the PPD: only a "file:" URL of a safe local path.
CFURLRef CreateBundleURLFromText(CFTypeRef value) {
    if (!IsOfType(value, CFStringGetTypeID()))
        return nullptr;
    CF_auto_ptr<CFURLRef> url(
        CFURLCreateWithString(nullptr, static_cast<CFStringRef>(value), nullptr));
    if (!url)
        return nullptr;
    CF_auto_ptr<CFStringRef> scheme(CFURLCopyScheme(url.get()));
    std::string schemeText;
    // Text without a scheme gives a null scheme, which ToUTF8 refuses. The comparison ignores case
    // because URL schemes do.
    if (!ToUTF8(scheme.get(), &schemeText) || strcasecmp(schemeText.c_str(), "file") != 0)
        return nullptr;
    CF_auto_ptr<CFStringRef> path(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle));
    std::string pathText;
    // The check runs on the path after percent-decoding, so "%2E%2E" is seen as ".." and refused.
    if (!ToUTF8(path.get(), &pathText) || !IsSafeBundlePath(pathText))
        return nullptr;
    return url.release();
}

}  // namespace

APPDHandle::APPDHandle() : fCache(nullptr) {}

APPDHandle::~APPDHandle() {
    if (fCache != nullptr)
        CFRelease(fCache);
}

CFMutableDictionaryRef APPDHandle::GetCachedData() const {
    // Created on demand in a const method, hence the mutable member. The CF callbacks retain keys
    // and values, which is what keeps borrowed answers alive.
    if (fCache == nullptr)
        fCache = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                           &kCFTypeDictionaryValueCallBacks);
    return fCache;
}

OSStatus APPDHandle::InitializeWithPPDFile(CFURLRef url) {
    if (url == nullptr)
        return kParamErr;
    CFDictionarySetValue(GetCachedData(), kPPDURLKey, url);
    return 0;
}

OSStatus APPDHandle::InitializeForPrinter(PMPrinter printer) {
    if (printer == nullptr)
        return kParamErr;
    CFURLRef received = nullptr;
    OSStatus const status =
        PMPrinterCopyDescriptionURL(printer, CFSTR("PMPPDDescriptionType"), &received);
    // Takes ownership before the status is looked at, so a received URL is released on each way
    // out. A null URL with status 0 becomes -50 in InitializeWithPPDFile.
    CF_auto_ptr<CFURLRef> url(received);
    if (status != 0)
        return status;
    return InitializeWithPPDFile(url.get());
}

SInt32 APPDHandle::ReadPPDContent() const {
    CFTypeRef const url = CacheValue(GetCachedData(), kPPDURLKey);
    if (!IsOfType(url, CFURLGetTypeID()))
        return kParamErr;
    std::unique_ptr<char[]> const path =
        FilePathUtil::GetUTF8FileSystemPathForURL(static_cast<CFURLRef>(url), false);
    if (!path || path[0] == '\0')
        return kCFURLUnknownError;
    int error = 0;
    CF_auto_ptr<CFDataRef> bytes = ASafeFile::Read(path.get(), kMaxPPDFileSize, &error, true);
    // A failed read that left no error code must not come back as 0, which means success.
    if (!bytes)
        return error != 0 ? error : kCFURLUnknownError;
    CF_auto_ptr<CFMutableDictionaryRef> attributes(CreateDictionaryWithPPDAttributes(bytes.get()));
    // Stored even when the header held no attributes, so that GetAttributeForKey need not read the
    // file again. Setting it releases a previous dictionary, and with it borrowed attributes that
    // nothing else retains.
    CFDictionarySetValue(GetCachedData(), kAttributesKey, attributes.get());
    CF_auto_ptr<CFPropertyListRef> embedded(CreateDictionaryWithXMLAttributes(bytes.get()));
    // Without an embedded list no entry is made, and a later GetXMLAttributeForKey reads the file
    // once more.
    if (embedded)
        CFDictionarySetValue(GetCachedData(), kXMLAttributesKey, embedded.get());
    return 0;
}

// Walks the text from `position`, collecting keywords and values until the first OpenUI or
// OpenGroup. For a text starting with `*Foo: "bar"` and a newline, the colon is at 4 and the line
// end at 11; the value first spans 6 to 11, its quotes narrow it to 7 to 10, and the scan goes on
// at 12.
CFMutableDictionaryRef APPDHandle::CreateDictionaryWithPPDAttributes(CFDataRef data) const {
    CFMutableDictionaryRef const result = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (result == nullptr || data == nullptr || CFDataGetLength(data) == 0)
        return result;
    ARegex const valuePattern("\"(.*)\"", REG_EXTENDED);
    // Excluding "%" keeps out PPD comment lines, which begin with "*%"; REG_NEWLINE keeps that
    // negated set from matching a line end.
    ARegex const linePattern("^\\*([^%]+):[ \t]*([^[:cntrl:]]*)", REG_EXTENDED | REG_NEWLINE);
    if (!valuePattern.IsValid() || !linePattern.IsValid())
        return result;

    // The scan ends at the first NUL byte; the expressions see a NUL-terminated copy.
    char const* const raw = reinterpret_cast<char const*>(CFDataGetBytePtr(data));
    std::size_t const rawSize = static_cast<std::size_t>(CFDataGetLength(data));
    // strnlen bounds the search, as the data need not contain a NUL.
    std::string const text(raw, strnlen(raw, rawSize));
    char const* const base = text.c_str();
    std::size_t const size = text.size();

    std::size_t position = 0;
    while (position < size) {
        // An attribute line starts here (a line start, or just past the character that ended
        // the previous match); no match reaches past its line.
        std::size_t lineEnd = text.find('\n', position);
        if (lineEnd == std::string::npos)
            lineEnd = size;
        std::size_t const next = lineEnd < size ? lineEnd + 1 : size;
        if (base[position] != '*') {
            position = next;
            continue;
        }
        // Only the first kMaxAttributeLineLength bytes of an overlong line are matched: that
        // bounds the work of the expression and still lets the line's keyword end the scan.
        bool const overlong = lineEnd - position > kMaxAttributeLineLength;
        std::size_t const matchEnd = overlong ? position + kMaxAttributeLineLength : lineEnd;
        regmatch_t matches[3];
        if (!linePattern.Match(base, position, matchEnd, matches, 3) ||
            static_cast<std::size_t>(matches[0].rm_so) != position) {
            position = next;
            continue;
        }

        // The keyword ends at the first colon (the value may hold more, as a device id or a
        // URL does) and, when it has an option part, at its first blank.
        std::size_t const keywordStart = position + 1;
        // The expression's first group is greedy and runs to the last colon it can: for `*Foo:
        // "a:b"` it holds `Foo: "a`. So the first colon is searched for by hand; the match
        // guarantees that there is one.
        std::size_t const colon = text.find(':', keywordStart);
        std::size_t keywordEnd = colon;
        std::size_t const blank = text.find(' ', keywordStart);
        // Without a blank, find answers npos, the largest value, and the colon stands. "*PageSize
        // Letter: ..." gives the keyword "PageSize", so lines that differ only in their option
        // part share one key.
        if (blank < keywordEnd)
            keywordEnd = blank;
        std::string_view const keyword(base + keywordStart, keywordEnd - keywordStart);
        if (keyword == "OpenUI" || keyword == "OpenGroup")
            break;
        std::size_t const wholeEnd = static_cast<std::size_t>(matches[0].rm_eo);
        // One past the match is normally the start of the next line. After a line ending in CR LF
        // it is the LF, which is not a "*" and so leads on to the next line.
        position = wholeEnd + 1;
        if (overlong) {
            // Skips the rest of the overlong line, so that no part of it is taken for an
            // attribute.
            position = next;
            continue;
        }

        // The value: after the colon and its blanks or tabs, up to the first control
        // character; between its first and last double quote when it has both.
        std::size_t valueStart = colon + 1;
        while (valueStart < lineEnd && (base[valueStart] == ' ' || base[valueStart] == '\t'))
            ++valueStart;
        std::size_t valueEnd = valueStart;
        while (valueEnd < lineEnd && !iscntrl(static_cast<unsigned char>(base[valueEnd])))
            ++valueEnd;
        // An unquoted value keeps its trailing blanks. A value with a single quote, as when the
        // text goes on over more lines, keeps that quote, and only its first line is taken.
        if (valuePattern.Match(base, valueStart, valueEnd, matches, 2)) {
            valueStart = static_cast<std::size_t>(matches[1].rm_so);
            valueEnd = static_cast<std::size_t>(matches[1].rm_eo);
        }

        // Lines that are not UTF-8 are passed over.
        CF_auto_ptr<CFStringRef> key = DecodeUTF8(keyword.data(), keyword.size());
        CF_auto_ptr<CFStringRef> value = DecodeUTF8(base + valueStart, valueEnd - valueStart);
        if (!key || !value)
            continue;
        CFTypeRef const existing = CFDictionaryGetValue(result, key.get());
        if (existing == nullptr) {
            CFDictionarySetValue(result, key.get(), value.get());
        } else if (IsOfType(existing, CFArrayGetTypeID())) {
            // The arrays in `result` are the ones created mutable below, so the const can be cast
            // away.
            CFArrayAppendValue(
                const_cast<CFMutableArrayRef>(static_cast<CFArrayRef>(existing)), value.get());
        } else {
            CF_auto_ptr<CFMutableArrayRef> values(
                CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
            // `existing` is only borrowed from `result`, so the array has to retain it before the
            // entry is replaced. Three lines with one keyword give first the string A, then [A,
            // B], then [A, B, C]; readers must expect either a string or an array.
            CFArrayAppendValue(values.get(), existing);
            CFArrayAppendValue(values.get(), value.get());
            CFDictionarySetValue(result, key.get(), values.get());
        }
    }
    return result;
}

CFPropertyListRef APPDHandle::CreateDictionaryWithXMLAttributes(CFDataRef data) const {
    if (data == nullptr)
        return nullptr;
    char const* const raw = reinterpret_cast<char const*>(CFDataGetBytePtr(data));
    std::size_t const size = static_cast<std::size_t>(CFDataGetLength(data));
    // One invalid sequence anywhere in the file is enough to give up the embedded list. Empty data
    // passes here and fails at the marker search.
    if (size > 0 && !DecodeUTF8(raw, size))
        return nullptr;
    std::string_view const text(raw, size);
    std::size_t const start = text.find(kWorksetStart);
    std::size_t const end = text.find(kWorksetEnd);
    // The start marker is 18 characters long. Found at 100, it lets the block begin at 118: an end
    // marker at 118 gives an empty block, a first one before that gives null.
    if (start == std::string_view::npos || end == std::string_view::npos ||
        end < start + sizeof(kWorksetStart) - 1)
        return nullptr;
    std::string_view block =
        text.substr(start + sizeof(kWorksetStart) - 1, end - start - (sizeof(kWorksetStart) - 1));
    std::string joined;
    joined.reserve(block.size());
    // Drops each "*%XML:" and keeps all other characters, line ends included: "*%XML:x", newline,
    // "*%XML:y" becomes "x", newline, "y". When no prefix is left, npos makes substr take the
    // whole rest before the loop ends.
    for (;;) {
        std::size_t const prefix = block.find(kXMLPrefix);
        joined.append(block.substr(0, prefix));
        if (prefix == std::string_view::npos)
            break;
        block.remove_prefix(prefix + sizeof(kXMLPrefix) - 1);
    }
    CF_auto_ptr<CFDataRef> xml(CFDataCreate(nullptr, reinterpret_cast<UInt8 const*>(joined.data()),
                                            static_cast<CFIndex>(joined.size())));
    if (!xml)
        return nullptr;
    // The root may be of another type than a dictionary; GetXMLAttributeForKey checks for that.
    return CFPropertyListCreateFromXMLData(nullptr, xml.get(), kCFPropertyListImmutable, nullptr);
}

CFTypeRef APPDHandle::GetAttributeForKey(CFStringRef keyword) const {
    if (keyword == nullptr)
        return nullptr;
    if (CacheValue(GetCachedData(), kAttributesKey) == nullptr)
        ReadPPDContent();
    // Looked up again because the status of the read is not used: after a failure there is still
    // no entry, the answer is null and the next call tries anew.
    CFTypeRef const attributes = CacheValue(GetCachedData(), kAttributesKey);
    if (!IsOfType(attributes, CFDictionaryGetTypeID()))
        return nullptr;
    return CFDictionaryGetValue(static_cast<CFDictionaryRef>(attributes), keyword);
}

CFTypeRef APPDHandle::GetXMLAttributeForKey(CFStringRef key) const {
    if (key == nullptr)
        return nullptr;
    if (CacheValue(GetCachedData(), kXMLAttributesKey) == nullptr)
        ReadPPDContent();
    CFTypeRef const embedded = CacheValue(GetCachedData(), kXMLAttributesKey);
    if (!IsOfType(embedded, CFDictionaryGetTypeID()))
        return nullptr;
    return CFDictionaryGetValue(static_cast<CFDictionaryRef>(embedded), key);
}

CFDictionaryRef APPDHandle::GetPrinterAddressDictionary() const {
    CFTypeRef cached = CacheValue(GetCachedData(), kPrinterAddressKey);
    if (cached == nullptr) {
        // The address is a property list inside the property list: a data value holding XML of its
        // own, which is parsed separately here.
        CFTypeRef const bytes = GetXMLAttributeForKey(CFSTR("PC WSItem Address"));
        if (IsOfType(bytes, CFDataGetTypeID())) {
            CF_auto_ptr<CFPropertyListRef> address(CFPropertyListCreateFromXMLData(
                nullptr, static_cast<CFDataRef>(bytes), kCFPropertyListImmutable, nullptr));
            // Only a dictionary is kept: the callers take the answer as one.
            if (address && IsOfType(address.get(), CFDictionaryGetTypeID()))
                CFDictionarySetValue(GetCachedData(), kPrinterAddressKey, address.get());
        }
        // The local reference to the parsed list is gone by now; the answer is the one the cache
        // retains.
        cached = CacheValue(GetCachedData(), kPrinterAddressKey);
    }
    return static_cast<CFDictionaryRef>(cached);
}

CFStringRef APPDHandle::GetPrinterURIString() const {
    CFDictionaryRef const address = GetPrinterAddressDictionary();
    if (address == nullptr)
        return nullptr;
    CFTypeRef const uri = CFDictionaryGetValue(address, CFSTR("Printer URI"));
    return IsOfType(uri, CFStringGetTypeID()) ? static_cast<CFStringRef>(uri) : nullptr;
}

CFArrayRef APPDHandle::GetFilters() const {
    CFTypeRef const cached = CacheValue(GetCachedData(), kFiltersKey);
    if (cached != nullptr)
        return static_cast<CFArrayRef>(cached);
    CFTypeRef const filters = GetAttributeForKey(CFSTR("cupsFilter"));
    if (filters == nullptr)
        return nullptr;
    if (IsOfType(filters, CFArrayGetTypeID())) {
        CFDictionarySetValue(GetCachedData(), kFiltersKey, filters);
    } else {
        // A keyword that occurs once is stored as a string; wrapping it lets callers rely on an
        // array.
        void const* items[] = {filters};
        CF_auto_ptr<CFArrayRef> one(CFArrayCreate(nullptr, items, 1, &kCFTypeArrayCallBacks));
        CFDictionarySetValue(GetCachedData(), kFiltersKey, one.get());
    }
    return static_cast<CFArrayRef>(CacheValue(GetCachedData(), kFiltersKey));
}

CFURLRef APPDHandle::CopyDriverBundleURL() const {
    CFTypeRef const moduleURL = GetXMLAttributeForKey(CFSTR("Printer Module URL"));
    // An embedded module URL decides alone: when it is refused the answer is null, and the filter
    // lines are not consulted.
    if (moduleURL != nullptr)
        return CreateBundleURLFromText(moduleURL);

    CFArrayRef const filters = GetFilters();
    if (filters == nullptr || CFArrayGetCount(filters) == 0)
        return nullptr;
    std::string filter;
    if (!ToUTF8(CFArrayGetValueAtIndex(filters, 0), &filter))
        return nullptr;
    // Both ".*" are greedy, so the match ends after the last white space of a text with at least
    // two such characters, and what follows is the program. "type/x 0
    // /L/X.plugin/Contents/MacOS/f" leaves "/L/X.plugin/Contents/MacOS/f".
    ARegex const pattern("^.*[ \t\n\r]+.*[ \t\n\r]+", REG_EXTENDED);
    regmatch_t match[1];
    if (!pattern.IsValid() || !pattern.Match(filter.c_str(), 0, filter.size(), match, 1))
        return nullptr;
    std::string const program = filter.substr(static_cast<std::size_t>(match[0].rm_eo));

    // The program must lie in the Contents/MacOS folder of the bundle answered.
    std::vector<std::string> components;
    // Four components are the least that can hold a bundle, Contents, MacOS and the program, and
    // the size test must precede the indexing. A final slash, which the split accepts, would name
    // a folder instead of a program.
    if (!SplitCleanAbsolutePath(program, &components) || program.back() == '/' ||
        components.size() < 4 || components[components.size() - 2] != "MacOS" ||
        components[components.size() - 3] != "Contents")
        return nullptr;
    std::string bundle;
    // Leaves off the last three components: of the five in "/L/X.plugin/Contents/MacOS/f" the
    // first two make "/L/X.plugin".
    for (std::size_t i = 0; i + 3 < components.size(); ++i)
        bundle += "/" + components[i];
    if (!IsTrustedBundle(bundle))
        return nullptr;

    CF_auto_ptr<CFStringRef> programText = DecodeUTF8(program.data(), program.size());
    if (!programText)
        return nullptr;
    CF_auto_ptr<CFURLRef> url(
        CFURLCreateWithFileSystemPath(nullptr, programText.get(), kCFURLPOSIXPathStyle, false));
    // Removes the program, MacOS and Contents in turn, which leads to the folder just checked; a
    // null on the way ends the loop.
    for (int i = 0; i < 3 && url; ++i)
        url.reset(CFURLCreateCopyDeletingLastPathComponent(nullptr, url.get()));
    return url.release();
}

CFURLRef APPDHandle::CopyPDEBundleURL() const {
    bool emptyArray = false;
    CFTypeRef const extension = GetAttributeForKey(CFSTR("APDialogExtension"));
    if (extension != nullptr) {
        CFTypeRef const path = FirstOrSelf(extension, &emptyArray);
        // Only the first entry counts, and a refused path is final: the embedded list is asked
        // only when the keyword is absent. The value here is a plain path, the one in the embedded
        // list is URL text.
        return emptyArray ? nullptr : CreateBundleURLFromPath(path);
    }
    CFTypeRef const extensions = GetXMLAttributeForKey(CFSTR("Printing Dialog Extensions"));
    if (extensions == nullptr)
        return nullptr;
    CFTypeRef const text = FirstOrSelf(extensions, &emptyArray);
    return emptyArray ? nullptr : CreateBundleURLFromText(text);
}

}  // namespace com_qw_dropwell_util_2_3_3
