// AQWString: the library's string, a copy-on-write value over one CoreFoundation string,
// counted and indexed in UTF-16 units, with cached UTF-16, C-string and Pascal-string forms.
// The cached forms live in one block made at the first request, so a string that is never
// asked for them is three words.
#ifndef QW_FOUNDATION_AQWSTRING_H
#define QW_FOUNDATION_AQWSTRING_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/refcounted_array.h"

namespace com_qw_dropwell_util_2_3_3 {

// Category tags: their types pick how a constructor holds raw text; their values are null.
struct __QWStringImmutable;
struct __QWStringImmutableNoCopy;
struct __QWStringMutable;

// An immutable string with its own copy of the text.
constexpr __QWStringImmutable const* kQWStringCategoryImmutable = nullptr;
// An immutable string over the caller's buffer, which must outlive every copy unchanged.
constexpr __QWStringImmutableNoCopy const* kQWStringCategoryImmutableNoCopy = nullptr;
// A new mutable string holding a copy of the text.
constexpr __QWStringMutable* kQWStringCategoryMutable = nullptr;

class AQWString {
public:
    static constexpr unsigned int kNotFound = 0xFFFFFFFFu;
    // Stands for the default encoding in the mutable C-string constructor, GetCString and
    // GetPString.
    static constexpr unsigned int kDefaultEncodingMark = 0xFFFFFFFFu;

    static CFStringEncoding GetDefaultEncoding() { return kCFStringEncodingUTF8; }

    // One UTF-16 unit of a string, read when converted; change units with SetCharacter.
    class ProxyRef {
    public:
        ProxyRef(AQWString const* string, unsigned int index) : fString(string), fIndex(index) {}
        operator UniChar() const;

    private:
        AQWString const* fString;
        unsigned int fIndex;
    };

    AQWString();
    AQWString(AQWString const& other);
    // The other is left holding the empty string.
    AQWString(AQWString&& other) noexcept;
    // A new mutable string of one unit.
    explicit AQWString(UniChar unit);
    AQWString(UniChar const* units, unsigned int count,
              __QWStringImmutable const* tag = kQWStringCategoryImmutable);
    AQWString(UniChar const* units, unsigned int count, __QWStringImmutableNoCopy const* tag);
    AQWString(UniChar const* units, unsigned int count, __QWStringMutable* tag);
    AQWString(unsigned char const* pascal, __QWStringImmutable const* tag,
              CFStringEncoding encoding = kCFStringEncodingUTF8);
    AQWString(unsigned char const* pascal, __QWStringImmutableNoCopy const* tag,
              CFStringEncoding encoding = kCFStringEncodingUTF8);
    AQWString(unsigned char const* pascal, __QWStringMutable* tag,
              CFStringEncoding encoding = kCFStringEncodingUTF8);
    AQWString(char const* text, __QWStringImmutable const* tag = kQWStringCategoryImmutable,
              CFStringEncoding encoding = kCFStringEncodingUTF8);
    AQWString(char const* text, __QWStringImmutableNoCopy const* tag,
              CFStringEncoding encoding = kCFStringEncodingUTF8);
    // 0xFFFFFFFF stands for the default encoding here.
    AQWString(char const* text, __QWStringMutable* tag,
              CFStringEncoding encoding = kCFStringEncodingUTF8);
    // The bytes decoded in the default encoding into a new mutable string.
    explicit AQWString(CFDataRef data);
    // Shares the object (retained).
    AQWString(CFStringRef text, __QWStringImmutable const* tag = kQWStringCategoryImmutable);
    // Shares the caller's mutable object: changes go into it in place once no other holder
    // keeps a reference to it.
    AQWString(CFMutableStringRef text,
              __QWStringImmutable const* tag = kQWStringCategoryImmutable);
    // A private mutable copy.
    AQWString(CFStringRef text, __QWStringMutable* tag);
    AQWString(CFMutableStringRef text, __QWStringMutable* tag);
    // The substring from `start` (above Length(): AQWBadParameterException), cut to fit.
    AQWString(AQWString const& other, unsigned int start, unsigned int length);
    ~AQWString();

    AQWString& operator=(AQWString const& other);
    AQWString& operator=(AQWString&& other) noexcept;
    AQWString& operator=(CFStringRef text);
    AQWString& operator=(char const* text);
    void Swap(AQWString& other) noexcept;

    AQWString& Assign(AQWString const& other);
    AQWString& Assign(CFStringRef text);
    AQWString& Assign(UniChar unit);
    AQWString& Assign(UniChar const* units, unsigned int count);
    AQWString& Assign(char const* text, CFStringEncoding encoding = kCFStringEncodingUTF8);
    AQWString& Assign(unsigned char const* pascal,
                      CFStringEncoding encoding = kCFStringEncodingUTF8);
    AQWString& Clear();

    unsigned int Length() const;
    bool IsEmpty() const;
    // Not retained.
    CFStringRef GetCFString() const { return fText; }
    // Private and mutable after the call; not retained; the caller may change it.
    CFMutableStringRef GetCFMutableString();

    UniChar operator[](unsigned int index) const;  // unchecked
    ProxyRef operator[](unsigned int index);       // unchecked
    UniChar GetCharacter(unsigned int index) const;
    UniChar At(unsigned int index) const;
    ProxyRef At(unsigned int index);
    AQWString GetSubString(unsigned int start, unsigned int length) const;

    // The cached forms: valid until this string changes, is assigned, swapped or destroyed
    // (the byte forms also until asked for in another encoding). An incomplete byte
    // conversion throws AQWBadParameterException.
    UniChar const* GetUCString() const;
    char const* GetCString(CFStringEncoding encoding = kDefaultEncodingMark) const;
    // Length byte, then at most 255 bytes; no terminator.
    unsigned char const* GetPString(CFStringEncoding encoding = kDefaultEncodingMark) const;

    // Owned by the caller.
    CFDataRef CreateExternalRepresentation(CFStringEncoding encoding, UInt8 lossByte) const;
    // The localized text for this key from the bundle's (null: the main bundle's) default
    // table, this string itself when missing.
    AQWString Localize(CFBundleRef bundle) const;

    // Searches answer the first unit of the match (the last when backwards) in the range
    // from `start` to the end, or kNotFound.
    unsigned int Find(AQWString const& needle, unsigned int start = 0, bool caseSensitive = true,
                      bool backwards = false) const;
    unsigned int Find(CFStringRef needle, unsigned int start = 0, bool caseSensitive = true,
                      bool backwards = false) const;
    unsigned int Find(UniChar unit, unsigned int start = 0, bool caseSensitive = true,
                      bool backwards = false) const;
    unsigned int Find(char const* needle, unsigned int start, bool caseSensitive, bool backwards,
                      CFStringEncoding encoding) const;
    unsigned int Find(unsigned char const* needle, unsigned int start, bool caseSensitive,
                      bool backwards, CFStringEncoding encoding) const;

    // -1, 0 or 1 with CFStringCompareFlags.
    int Compare(AQWString const& other, unsigned long options = 0) const;
    int Compare(char const* other, unsigned long options = 0) const;
    int Compare(unsigned char const* other, unsigned long options = 0) const;

    bool operator==(AQWString const& other) const;
    bool operator!=(AQWString const& other) const;

    AQWString& Append(UniChar unit);
    AQWString& Append(UniChar const* units, unsigned int count);
    AQWString& Append(unsigned char const* pascal,
                      CFStringEncoding encoding = kCFStringEncodingUTF8);
    AQWString& Append(char const* text, CFStringEncoding encoding = kCFStringEncodingUTF8);
    AQWString& Append(CFStringRef text);
    AQWString& Append(AQWString const& other);
    AQWString& Insert(AQWString const& other, unsigned int position);
    AQWString& Replace(AQWString const& replacement, unsigned int start, unsigned int length);
    AQWString& Erase(unsigned int start, unsigned int length);
    AQWString& SetCharacter(unsigned int index, UniChar unit);
    AQWString& FindAndReplace(AQWString const& what, AQWString const& replacement,
                              unsigned int start = 0, bool caseSensitive = true,
                              bool backwards = false);
    AQWString& Uppercase();
    AQWString& Lowercase();
    void TrimWhitespace();

    AQWString operator+(AQWString const& other) const;
    AQWString operator+(CFStringRef other) const;
    AQWString operator+(char const* other) const;

    // Appends the pieces between delimiters (empty ones kept) to `pieces`; an empty string
    // leaves it as it was, a null delimiter empties it.
    void ParseDelimitedString(CFStringRef delimiter, std::vector<AQWString>& pieces) const;
    void ParseDelimitedString(UniChar delimiter, std::vector<AQWString>& pieces) const;

private:
    // The shared constant empty string, resolved once (immortal: retain and release do
    // nothing, so the strings that hold it neither retain nor release it).
    static CFStringRef EmptyText();

    void ClearCaches() const;
    // Copy-on-write: afterwards the text is mutable and held by this object alone.
    CFMutableStringRef MakePrivate();
    void TakeEmpty();
    void CheckPosition(unsigned int position) const;
    CFMutableStringRef MakeEmptyPrivate();

    // The cached forms, shared by copies: a string that would change a shared block takes its
    // own copy first (the arrays within still shared), so the forms that another copy handed
    // out stay valid.
    struct Caches {
        refcounted_array<unsigned short> fUnits;
        refcounted_array<char> fC;
        CFStringEncoding fCEncoding = 0;
        refcounted_array<unsigned char> fP;
        CFStringEncoding fPEncoding = 0;
        uint32_t fHolders = 1;
    };
    static Caches* ShareCaches(Caches* caches) noexcept {
        if (caches != nullptr) __atomic_add_fetch(&caches->fHolders, 1u, __ATOMIC_RELAXED);
        return caches;
    }
    static void DropCaches(Caches* caches) noexcept {
        if (caches != nullptr && __atomic_sub_fetch(&caches->fHolders, 1u, __ATOMIC_ACQ_REL) == 0) {
            delete caches;
        }
    }
    // This string's own block, made or copied out of a shared one.
    Caches& OwnCaches() const;

    CFStringRef fText;
    bool fMutable;
    mutable Caches* fCaches;
};

// Construction, copies, moves and destruction run for every temporary: inline, so that they
// cost a few stores and the one retain or release of the shared text.

inline CFStringRef AQWString::EmptyText() {
    static CFStringRef const sEmpty = static_cast<CFStringRef>(CFRetain(CFSTR("")));
    return sEmpty;
}

inline AQWString::AQWString() : fText(EmptyText()), fMutable(false), fCaches(nullptr) {}

inline AQWString::AQWString(AQWString const& other)
    : fText(other.fText), fMutable(other.fMutable), fCaches(ShareCaches(other.fCaches)) {
    if (fText != EmptyText()) CFRetain(fText);
}

inline AQWString::AQWString(AQWString&& other) noexcept
    : fText(other.fText), fMutable(other.fMutable), fCaches(other.fCaches) {
    other.fText = EmptyText();
    other.fMutable = false;
    other.fCaches = nullptr;
}

inline AQWString::AQWString(CFStringRef text, __QWStringImmutable const*) : AQWString() {
    if (text == nullptr) return;
    fText = static_cast<CFStringRef>(CFRetain(text));
}

inline AQWString::~AQWString() {
    if (fText != EmptyText()) CFRelease(fText);
    DropCaches(fCaches);
}

inline void AQWString::Swap(AQWString& other) noexcept {
    std::swap(fText, other.fText);
    std::swap(fMutable, other.fMutable);
    std::swap(fCaches, other.fCaches);
}

inline AQWString& AQWString::operator=(AQWString const& other) {
    AQWString copy(other);
    Swap(copy);
    return *this;
}

inline AQWString& AQWString::operator=(AQWString&& other) noexcept {
    if (&other == this) return *this;
    // This string's old text and caches go to `other`, which then lets them go.
    Swap(other);
    if (other.fText != EmptyText()) CFRelease(other.fText);
    other.fText = EmptyText();
    other.fMutable = false;
    DropCaches(other.fCaches);
    other.fCaches = nullptr;
    return *this;
}

bool operator==(CFStringRef left, AQWString const& right);
bool operator==(AQWString const& left, CFStringRef right);
// Exact order by UTF-16 unit, the order of maps and sets keyed by strings.
bool operator<(AQWString const& left, AQWString const& right);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
