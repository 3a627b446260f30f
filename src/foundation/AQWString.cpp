// AQWString: construction, copy-on-write changes, cached conversions, search and splitting.
#include "foundation/AQWString.h"

#include <climits>
#include <new>
#include <utility>

#include "foundation/AQWBadParameterException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Implements a string handle over one CoreFoundation string, fText, which several handles may
// share, with fMutable telling whether that object may be edited in place. Editing methods get
// their buffer from MakePrivate or MakeEmptyPrivate, which replace a shared or immutable text by a
// private mutable one and drop the cached conversions. GetUCString, GetCString and GetPString
// answer from those caches or from CoreFoundation's own storage, and convert only when neither
// serves. Failed creations pass through Checked and become std::bad_alloc, while bad positions
// raise AQWBadParameterException.
template <class T>
T Checked(T created) {
    // Null can also mean bytes that are invalid in the given encoding, so undecodable input ends
    // as std::bad_alloc just as lack of memory does.
    if (created == nullptr) throw std::bad_alloc();
    return created;
}

// The two flags combine freely: a case-insensitive backward search carries both bits, a
// case-sensitive forward one passes 0.
CFStringCompareFlags SearchOptions(bool caseSensitive, bool backwards) {
    CFStringCompareFlags options = 0;
    if (!caseSensitive) options |= kCFCompareCaseInsensitive;
    if (backwards) options |= kCFCompareBackwards;
    return options;
}

// GetCString and GetPString call this before they look at their caches, so cached bytes are filed
// under the encoding really used and not under the mark.
CFStringEncoding Resolved(CFStringEncoding encoding) {
    return encoding == AQWString::kDefaultEncodingMark ? AQWString::GetDefaultEncoding()
                                                       : encoding;
}

// Holds one reference for a scope, so that an argument that shares this string's text
// keeps it counted as shared while the string changes.
class ScopedRetain {
public:
    explicit ScopedRetain(CFTypeRef object) : fObject(object) {
        // CFRetain and CFRelease must not be given null, so a null object is simply not held.
        if (fObject != nullptr) CFRetain(fObject);
    }
    ~ScopedRetain() {
        if (fObject != nullptr) CFRelease(fObject);
    }
    // A copied guard would release the same reference twice.
    ScopedRetain(ScopedRetain const&) = delete;
    ScopedRetain& operator=(ScopedRetain const&) = delete;

private:
    CFTypeRef fObject;
};

// Callers get exactly -1, 0 or 1, whatever magnitude the CoreFoundation result has.
int ToComparison(CFComparisonResult result) {
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

}  // namespace

// The unit is read when the proxy is converted, not when it is made, so a proxy kept across a
// change shows the new unit. It points at the string and must not outlive it.
AQWString::ProxyRef::operator UniChar() const {
    return CFStringGetCharacterAtIndex(fString->fText, fIndex);
}

// ---- construction

AQWString::AQWString(UniChar unit) : AQWString() {
    // The delegated constructor has already finished, so if Checked throws, the destructor runs on
    // a complete empty string. The capacity 0 sets no limit on later growth.
    CFMutableStringRef text = Checked(CFStringCreateMutable(kCFAllocatorDefault, 0));
    CFStringAppendCharacters(text, &unit, 1);
    fText = text;
    fMutable = true;
}

// The unnamed tag only selects the overload. Null units leave the empty string of the default
// constructor, whatever the count says.
AQWString::AQWString(UniChar const* units, unsigned int count, __QWStringImmutable const*)
    : AQWString() {
    if (units == nullptr) return;
    fText = Checked(CFStringCreateWithCharacters(kCFAllocatorDefault, units, count));
}

// The text refers to the caller's units, which must stay alive and unchanged as long as this
// string or anything sharing its text does. kCFAllocatorNull keeps CoreFoundation from freeing
// them.
AQWString::AQWString(UniChar const* units, unsigned int count,
                     __QWStringImmutableNoCopy const*)
    : AQWString() {
    if (units == nullptr) return;
    fText = Checked(
        CFStringCreateWithCharactersNoCopy(kCFAllocatorDefault, units, count, kCFAllocatorNull));
}

AQWString::AQWString(UniChar const* units, unsigned int count, __QWStringMutable*)
    : AQWString() {
    if (units == nullptr) return;
    CFMutableStringRef text = Checked(CFStringCreateMutable(kCFAllocatorDefault, 0));
    CFStringAppendCharacters(text, units, count);
    fText = text;
    // Marks the object as editable, so that MakePrivate can hand it out without copying while
    // nobody else holds it.
    fMutable = true;
}

// The first byte of a Pascal string is its length, so no terminator is needed and the text has at
// most 255 bytes.
AQWString::AQWString(unsigned char const* pascal, __QWStringImmutable const*,
                     CFStringEncoding encoding)
    : AQWString() {
    if (pascal == nullptr) return;
    fText = Checked(CFStringCreateWithPascalString(kCFAllocatorDefault, pascal, encoding));
}

// The Pascal bytes are borrowed under the same lifetime rule as the units in the no-copy
// constructor above.
AQWString::AQWString(unsigned char const* pascal, __QWStringImmutableNoCopy const*,
                     CFStringEncoding encoding)
    : AQWString() {
    if (pascal == nullptr) return;
    fText = Checked(CFStringCreateWithPascalStringNoCopy(kCFAllocatorDefault, pascal, encoding,
                                                         kCFAllocatorNull));
}

AQWString::AQWString(unsigned char const* pascal, __QWStringMutable*, CFStringEncoding encoding)
    : AQWString() {
    if (pascal == nullptr) return;
    CFMutableStringRef text = Checked(CFStringCreateMutable(kCFAllocatorDefault, 0));
    CFStringAppendPascalString(text, pascal, encoding);
    fText = text;
    fMutable = true;
}

AQWString::AQWString(char const* text, __QWStringImmutable const*, CFStringEncoding encoding)
    : AQWString() {
    if (text == nullptr) return;
    fText = Checked(CFStringCreateWithCString(kCFAllocatorDefault, text, encoding));
}

AQWString::AQWString(char const* text, __QWStringImmutableNoCopy const*,
                     CFStringEncoding encoding)
    : AQWString() {
    if (text == nullptr) return;
    fText = Checked(
        CFStringCreateWithCStringNoCopy(kCFAllocatorDefault, text, encoding, kCFAllocatorNull));
}

AQWString::AQWString(char const* text, __QWStringMutable*, CFStringEncoding encoding)
    : AQWString() {
    if (text == nullptr) return;
    CFMutableStringRef created = Checked(CFStringCreateMutable(kCFAllocatorDefault, 0));
    CFStringAppendCString(created, text, Resolved(encoding));
    fText = created;
    fMutable = true;
}

AQWString::AQWString(CFDataRef data) : AQWString() {
    if (data == nullptr) return;
    // The final false says the bytes are not an external representation, so a leading byte order
    // mark gets no special treatment.
    CFStringRef decoded =
        Checked(CFStringCreateWithBytes(kCFAllocatorDefault, CFDataGetBytePtr(data),
                                        CFDataGetLength(data), GetDefaultEncoding(), false));
    CFMutableStringRef copy = CFStringCreateMutableCopy(kCFAllocatorDefault, 0, decoded);
    // The decoded text is released before the copy is checked, so a failed copy does not leak it.
    CFRelease(decoded);
    fText = Checked(copy);
    fMutable = true;
}

// Shares the caller's object instead of copying it, so the caller's own edits show here. While the
// caller keeps its reference the count is at least 2, and MakePrivate copies before this string
// changes anything.
AQWString::AQWString(CFMutableStringRef text, __QWStringImmutable const*) : AQWString() {
    if (text == nullptr) return;
    fText = static_cast<CFStringRef>(CFRetain(text));
    fMutable = true;
}

AQWString::AQWString(CFStringRef text, __QWStringMutable*) : AQWString() {
    if (text == nullptr) return;
    fText = Checked(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, text));
    fMutable = true;
}

// The cast selects the constructor above, which makes the copy; without it this constructor would
// delegate to itself.
AQWString::AQWString(CFMutableStringRef text, __QWStringMutable* tag)
    : AQWString(static_cast<CFStringRef>(text), tag) {}

AQWString::AQWString(AQWString const& other, unsigned int start, unsigned int length)
    : AQWString() {
    const unsigned int total = other.Length();
    if (start > total) throw AQWBadParameterException();
    // Comparing with total - start avoids the sum start + length, which could wrap around. With
    // total 10, start 7 and length 4294967295, the length becomes 3.
    if (length > total - start) length = total - start;
    fText = Checked(CFStringCreateWithSubstring(kCFAllocatorDefault, other.fText,
                                                CFRangeMake(start, length)));
}

// ---- assignment

AQWString& AQWString::operator=(CFStringRef text) {
    // In place: the new text is retained before the old one goes (text may be the old one),
    // and the caches of the old text are dropped.
    CFStringRef const old = fText;
    fText = text != nullptr ? static_cast<CFStringRef>(CFRetain(text)) : EmptyText();
    // Cleared even when the object given is really mutable, so the next edit works on a copy and
    // leaves the caller's object alone.
    fMutable = false;
    ClearCaches();
    if (old != EmptyText()) CFRelease(old);
    return *this;
}

AQWString& AQWString::operator=(char const* text) {
    // The new text is complete before anything here changes, so a failed creation leaves this
    // string as it was. It also lets text point into this string's own cached bytes. Null gives an
    // empty string.
    AQWString copy(text, kQWStringCategoryImmutable, GetDefaultEncoding());
    Swap(copy);
    return *this;
}

AQWString& AQWString::Assign(AQWString const& other) {
    if (&other == this) return *this;
    ScopedRetain keep(other.fText);
    // Copies the characters into this string's own object rather than sharing the other's, as the
    // text stays separate from then on.
    CFStringReplaceAll(MakePrivate(), other.fText);
    return *this;
}

AQWString& AQWString::Assign(CFStringRef text) {
    if (text == nullptr) {
        TakeEmpty();
        return *this;
    }
    // The text may be this string's own object with a count of 1. The extra reference makes that
    // 2, so MakePrivate moves to a copy and the source stays alive and unchanged while it is read.
    ScopedRetain keep(text);
    CFStringReplaceAll(MakePrivate(), text);
    return *this;
}

AQWString& AQWString::Assign(UniChar unit) {
    CFMutableStringRef text = MakeEmptyPrivate();
    CFStringAppendCharacters(text, &unit, 1);
    return *this;
}

AQWString& AQWString::Assign(UniChar const* units, unsigned int count) {
    // The cast names the overload to use, since a bare null would fit several of them.
    if (units == nullptr) return Assign(static_cast<CFStringRef>(nullptr));
    // The string is emptied before the units are read, so they must not be a pointer obtained from
    // this string's GetUCString.
    CFStringAppendCharacters(MakeEmptyPrivate(), units, count);
    return *this;
}

AQWString& AQWString::Assign(char const* text, CFStringEncoding encoding) {
    if (text == nullptr) return Assign(static_cast<CFStringRef>(nullptr));
    CFStringAppendCString(MakeEmptyPrivate(), text, encoding);
    return *this;
}

AQWString& AQWString::Assign(unsigned char const* pascal, CFStringEncoding encoding) {
    if (pascal == nullptr) return Assign(static_cast<CFStringRef>(nullptr));
    CFStringAppendPascalString(MakeEmptyPrivate(), pascal, encoding);
    return *this;
}

AQWString& AQWString::Clear() {
    if (!fMutable) {
        // An immutable text cannot be emptied in place, so the common empty text takes its place.
        TakeEmpty();
        return *this;
    }
    // With no other holder the object is emptied in place and kept for later edits. A count of 2
    // or more means someone else would see the deletion.
    if (CFGetRetainCount(fText) < 2) {
        ClearCaches();
        CFMutableStringRef text = const_cast<CFMutableStringRef>(fText);
        CFStringDelete(text, CFRangeMake(0, CFStringGetLength(text)));
        return *this;
    }
    // The replacement is created before the old text is released, so if creation throws, fText
    // still refers to a held object. The other holders keep their characters.
    CFMutableStringRef empty = Checked(CFStringCreateMutable(kCFAllocatorDefault, 0));
    CFRelease(fText);
    fText = empty;
    ClearCaches();
    return *this;
}

// ---- reading

unsigned int AQWString::Length() const {
    // Counts UTF-16 units, not visible characters: a character beyond U+FFFF, such as an emoji,
    // counts as 2. The positions taken by the other methods use the same units.
    return static_cast<unsigned int>(CFStringGetLength(fText));
}

bool AQWString::IsEmpty() const { return Length() == 0; }

// The caches are dropped at this call only, and edits made through the pointer go unnoticed here.
// Ask for the pointer again before each round of edits, since a conversion in between fills the
// caches anew.
CFMutableStringRef AQWString::GetCFMutableString() { return MakePrivate(); }

// The index is not checked here and must be below Length(); GetCharacter and At check it and
// throw.
UniChar AQWString::operator[](unsigned int index) const {
    return CFStringGetCharacterAtIndex(fText, index);
}

AQWString::ProxyRef AQWString::operator[](unsigned int index) { return ProxyRef(this, index); }

UniChar AQWString::GetCharacter(unsigned int index) const {
    if (index >= Length()) throw AQWBadParameterException();
    return CFStringGetCharacterAtIndex(fText, index);
}

UniChar AQWString::At(unsigned int index) const { return GetCharacter(index); }

AQWString::ProxyRef AQWString::At(unsigned int index) {
    // The range is checked when the proxy is made, not when it is used.
    if (index >= Length()) throw AQWBadParameterException();
    return ProxyRef(this, index);
}

AQWString AQWString::GetSubString(unsigned int start, unsigned int length) const {
    const unsigned int total = Length();
    // A start equal to the length is allowed and gives an empty string: with 5 units, start 5
    // passes and start 6 throws.
    if (start > total) throw AQWBadParameterException();
    if (length > total - start) length = total - start;
    if (length == 0) return AQWString();
    return AQWString(*this, start, length);
}

// The result is not terminated, so it must be read together with Length(). It stays usable only
// until the string changes.
UniChar const* AQWString::GetUCString() const {
    if (fCaches != nullptr && !fCaches->fUnits.empty()) return fCaches->fUnits.get();
    if (UniChar const* own = CFStringGetCharactersPtr(fText)) return own;
    const unsigned int length = Length();
    // An empty text without directly readable storage answers null, so callers must be ready for
    // it.
    if (length == 0) return nullptr;
    refcounted_array<unsigned short> units(length);
    CFStringGetCharacters(fText, CFRangeMake(0, length), units.get());
    Caches& caches = OwnCaches();
    caches.fUnits.swap(units);
    return caches.fUnits.get();
}

char const* AQWString::GetCString(CFStringEncoding encoding) const {
    encoding = Resolved(encoding);
    // One C string is cached at a time, together with its encoding. Asking for another encoding
    // converts again and replaces it, so a pointer from an earlier call should not be kept across
    // that.
    if (fCaches != nullptr && !fCaches->fC.empty() && fCaches->fCEncoding == encoding) {
        return fCaches->fC.get();
    }
    // CoreFoundation may answer null here for quite ordinary text, because it depends on how the
    // string is stored; the conversion below covers that.
    if (char const* own = CFStringGetCStringPtr(fText, encoding)) return own;

    const CFIndex length = CFStringGetLength(fText);
    CFIndex needed = 0;
    CFStringGetBytes(fText, CFRangeMake(0, length), encoding, 0, false, nullptr, LONG_MAX, &needed);
    refcounted_array<char> bytes(static_cast<unsigned long>(needed) + 1);
    CFIndex written = 0;
    // The loss byte 0 makes conversion stop at the first character the encoding lacks, so
    // converted falls short instead of a substitute slipping in.
    const CFIndex converted =
        CFStringGetBytes(fText, CFRangeMake(0, length), encoding, 0, false,
                         reinterpret_cast<UInt8*>(bytes.get()), needed, &written);
    // Complete only when every UTF-16 unit was converted.
    if (converted < length) throw AQWBadParameterException();
    bytes[static_cast<unsigned long>(written)] = '\0';
    Caches& caches = OwnCaches();
    caches.fC.swap(bytes);
    caches.fCEncoding = encoding;
    return caches.fC.get();
}

unsigned char const* AQWString::GetPString(CFStringEncoding encoding) const {
    encoding = Resolved(encoding);
    if (fCaches != nullptr && !fCaches->fP.empty() && fCaches->fPEncoding == encoding) {
        return fCaches->fP.get();
    }
    if (unsigned char const* own = CFStringGetPascalStringPtr(fText, encoding)) return own;

    const CFIndex length = CFStringGetLength(fText);
    CFIndex needed = 0;
    CFStringGetBytes(fText, CFRangeMake(0, length), encoding, 0, false, nullptr, 255, &needed);
    // The length must fit in one byte, which caps the text at 255. For 300 ASCII units at most 255
    // are converted, and the comparison below then throws instead of returning a cut text.
    if (needed > 255) needed = 255;
    refcounted_array<unsigned char> bytes(static_cast<unsigned long>(needed) + 1);
    CFIndex written = 0;
    // Writing starts one byte in, leaving byte 0 for the length: "abc" fills a 4-byte array with
    // 3, 'a', 'b', 'c'.
    const CFIndex converted = CFStringGetBytes(fText, CFRangeMake(0, length), encoding, 0,
                                               false, bytes.get() + 1, needed, &written);
    // More than 255 bytes, or a unit the encoding cannot hold, leaves units unconverted.
    if (converted < length) throw AQWBadParameterException();
    bytes[0] = static_cast<unsigned char>(written);
    Caches& caches = OwnCaches();
    caches.fP.swap(bytes);
    caches.fPEncoding = encoding;
    return caches.fP.get();
}

// The caller owns the returned data and must release it. With a loss byte of 0, text the encoding
// cannot hold gives null, which is passed on without an exception.
CFDataRef AQWString::CreateExternalRepresentation(CFStringEncoding encoding,
                                                  UInt8 lossByte) const {
    return CFStringCreateExternalRepresentation(kCFAllocatorDefault, fText, encoding, lossByte);
}

AQWString AQWString::Localize(CFBundleRef bundle) const {
    if (bundle == nullptr) bundle = CFBundleGetMainBundle();
    if (bundle != nullptr) {
        // The text serves as both the key and the fallback value, so an untranslated string comes
        // back as itself. The null table name selects the bundle's default table.
        CFStringRef localized = CFBundleCopyLocalizedString(bundle, fText, fText, nullptr);
        if (localized != nullptr) {
            AQWString adopted(localized, kQWStringCategoryImmutable);
            CFRelease(localized);
            return adopted;
        }
    }
    return *this;
}

// ---- search and comparison

unsigned int AQWString::Find(CFStringRef needle, unsigned int start, bool caseSensitive,
                             bool backwards) const {
    const unsigned int length = Length();
    // A start equal to the length passes this test but leaves an empty range to search.
    if (length == 0 || needle == nullptr || start > length) return kNotFound;
    CFRange found = CFRangeMake(kCFNotFound, 0);
    // The range runs from start to the end in both directions, so start stays the lower bound of a
    // backward search. In "abcabc", searching "abc" from 0 gives 0 forward and 3 backward. The
    // location counts from the beginning of the string, not from start.
    if (!CFStringFindWithOptions(fText, needle, CFRangeMake(start, length - start),
                                 SearchOptions(caseSensitive, backwards), &found)) {
        return kNotFound;
    }
    return static_cast<unsigned int>(found.location);
}

unsigned int AQWString::Find(AQWString const& needle, unsigned int start, bool caseSensitive,
                             bool backwards) const {
    // An empty needle counts as not found rather than as matching everywhere.
    if (needle.IsEmpty()) return kNotFound;
    return Find(needle.fText, start, caseSensitive, backwards);
}

unsigned int AQWString::Find(UniChar unit, unsigned int start, bool caseSensitive,
                             bool backwards) const {
    CFStringRef needle = Checked(CFStringCreateWithCharacters(kCFAllocatorDefault, &unit, 1));
    const unsigned int found = Find(needle, start, caseSensitive, backwards);
    CFRelease(needle);
    return found;
}

unsigned int AQWString::Find(char const* needle, unsigned int start, bool caseSensitive,
                             bool backwards, CFStringEncoding encoding) const {
    if (IsEmpty() || needle == nullptr) return kNotFound;
    // The needle's bytes are borrowed, not copied, which holds because the temporary string is
    // released before the function returns.
    CFStringRef text = CFStringCreateWithCStringNoCopy(kCFAllocatorDefault, needle, encoding,
                                                       kCFAllocatorNull);
    if (text == nullptr) return kNotFound;  // bytes that no text of this string can match
    const unsigned int found = Find(text, start, caseSensitive, backwards);
    CFRelease(text);
    return found;
}

unsigned int AQWString::Find(unsigned char const* needle, unsigned int start,
                             bool caseSensitive, bool backwards,
                             CFStringEncoding encoding) const {
    if (IsEmpty() || needle == nullptr) return kNotFound;
    CFStringRef text = CFStringCreateWithPascalStringNoCopy(kCFAllocatorDefault, needle,
                                                            encoding, kCFAllocatorNull);
    if (text == nullptr) return kNotFound;
    const unsigned int found = Find(text, start, caseSensitive, backwards);
    CFRelease(text);
    return found;
}

// The options are CoreFoundation comparison flags passed straight on; with
// kCFCompareCaseInsensitive, "ABC" and "abc" give 0.
int AQWString::Compare(AQWString const& other, unsigned long options) const {
    return ToComparison(
        CFStringCompare(fText, other.fText, static_cast<CFStringCompareFlags>(options)));
}

int AQWString::Compare(char const* other, unsigned long options) const {
    if (other == nullptr) throw std::bad_alloc();  // text that cannot be read
    CFStringRef text = Checked(CFStringCreateWithCStringNoCopy(
        kCFAllocatorDefault, other, GetDefaultEncoding(), kCFAllocatorNull));
    const int result =
        ToComparison(CFStringCompare(fText, text, static_cast<CFStringCompareFlags>(options)));
    CFRelease(text);
    return result;
}

int AQWString::Compare(unsigned char const* other, unsigned long options) const {
    if (other == nullptr) throw std::bad_alloc();  // text that cannot be read
    CFStringRef text = Checked(CFStringCreateWithPascalStringNoCopy(
        kCFAllocatorDefault, other, GetDefaultEncoding(), kCFAllocatorNull));
    const int result =
        ToComparison(CFStringCompare(fText, text, static_cast<CFStringCompareFlags>(options)));
    CFRelease(text);
    return result;
}

bool AQWString::operator==(AQWString const& other) const {
    // Flags of 0 compare the units literally, so a precomposed U+00E9 differs from the sequence
    // U+0065 U+0301 although both display alike.
    return CFStringCompare(fText, other.fText, 0) == kCFCompareEqualTo;
}

bool AQWString::operator!=(AQWString const& other) const { return !(*this == other); }

bool operator==(CFStringRef left, AQWString const& right) {
    // A null left side equals nothing, not even an empty string.
    return left != nullptr && CFStringCompare(left, right.GetCFString(), 0) == kCFCompareEqualTo;
}

bool operator==(AQWString const& left, CFStringRef right) { return right == left; }

// Orders by character code and not by language rules, so "Z" comes before "a". It uses the same
// flags as operator==, which keeps the two consistent.
bool operator<(AQWString const& left, AQWString const& right) {
    return CFStringCompare(left.GetCFString(), right.GetCFString(), 0) == kCFCompareLessThan;
}

// ---- changes

AQWString& AQWString::Append(UniChar unit) {
    CFStringAppendCharacters(MakePrivate(), &unit, 1);
    return *this;
}

AQWString& AQWString::Append(UniChar const* units, unsigned int count) {
    // Null adds nothing, and returning here spares the private copy and keeps the cached
    // conversions.
    if (units == nullptr) return *this;
    CFStringAppendCharacters(MakePrivate(), units, count);
    return *this;
}

AQWString& AQWString::Append(unsigned char const* pascal, CFStringEncoding encoding) {
    if (pascal == nullptr) return *this;
    CFStringAppendPascalString(MakePrivate(), pascal, encoding);
    return *this;
}

AQWString& AQWString::Append(char const* text, CFStringEncoding encoding) {
    if (text == nullptr) return *this;
    CFStringAppendCString(MakePrivate(), text, encoding);
    return *this;
}

AQWString& AQWString::Append(CFStringRef text) {
    if (text == nullptr) return *this;
    // Appending a string to itself relies on this reference. For "ab" it forces MakePrivate onto a
    // copy, the old "ab" stays intact as the source, and the result is "abab".
    ScopedRetain keep(text);
    CFStringAppend(MakePrivate(), text);
    return *this;
}

AQWString& AQWString::Append(AQWString const& other) { return Append(other.fText); }

AQWString& AQWString::Insert(AQWString const& other, unsigned int position) {
    // The position is checked before anything changes. A position equal to the length is allowed
    // and appends.
    CheckPosition(position);
    if (other.IsEmpty()) return *this;
    ScopedRetain keep(other.fText);
    CFStringInsert(MakePrivate(), position, other.fText);
    return *this;
}

AQWString& AQWString::Replace(AQWString const& replacement, unsigned int start,
                              unsigned int length) {
    CheckPosition(start);
    const unsigned int total = Length();
    // A length running past the end is cut to what remains: "hello" with start 3 and length 10
    // replaces 2 units. A length of 0 turns the call into an insertion.
    if (length > total - start) length = total - start;
    ScopedRetain keep(replacement.fText);
    CFStringReplace(MakePrivate(), CFRangeMake(start, length), replacement.fText);
    return *this;
}

AQWString& AQWString::Erase(unsigned int start, unsigned int length) {
    CheckPosition(start);
    const unsigned int total = Length();
    if (length > total - start) length = total - start;
    // Nothing to remove means no private copy is made and the cached conversions stay.
    if (length == 0) return *this;
    CFStringDelete(MakePrivate(), CFRangeMake(start, length));
    return *this;
}

AQWString& AQWString::SetCharacter(unsigned int index, UniChar unit) {
    // The index must name an existing unit, so the length itself is refused here, unlike in
    // CheckPosition.
    if (index >= Length()) throw AQWBadParameterException();
    CFStringRef piece = Checked(CFStringCreateWithCharacters(kCFAllocatorDefault, &unit, 1));
    // MakePrivate can throw std::bad_alloc, and the one-unit string must be released on that path
    // too.
    try {
        CFStringReplace(MakePrivate(), CFRangeMake(index, 1), piece);
    } catch (...) {
        CFRelease(piece);
        throw;
    }
    CFRelease(piece);
    return *this;
}

AQWString& AQWString::FindAndReplace(AQWString const& what, AQWString const& replacement,
                                     unsigned int start, bool caseSensitive, bool backwards) {
    ScopedRetain keepWhat(what.fText);
    ScopedRetain keepReplacement(replacement.fText);
    CFMutableStringRef text = MakePrivate();
    const unsigned int length = Length();
    // A start past the end is ignored here, while Replace throws for it. By this point the text is
    // already private and its caches are gone, even if nothing gets replaced.
    if (start > length || what.IsEmpty()) return *this;
    // Replaces each match from start to the end: "aXbXc" with "X" to "-" and start 2 becomes
    // "aXb-c".
    CFStringFindAndReplace(text, what.fText, replacement.fText,
                           CFRangeMake(start, length - start),
                           SearchOptions(caseSensitive, backwards));
    return *this;
}

AQWString& AQWString::Uppercase() {
    CFStringUppercase(MakePrivate(), nullptr);
    return *this;
}

AQWString& AQWString::Lowercase() {
    CFStringLowercase(MakePrivate(), nullptr);
    return *this;
}

void AQWString::TrimWhitespace() { CFStringTrimWhitespace(MakePrivate()); }

AQWString AQWString::operator+(AQWString const& other) const {
    // The result starts as a copy of this string, and Append gives it a private text before
    // writing, so this string keeps its own. Adding null yields a plain copy.
    AQWString joined(*this);
    joined.Append(other);
    return joined;
}

AQWString AQWString::operator+(CFStringRef other) const {
    AQWString joined(*this);
    joined.Append(other);
    return joined;
}

AQWString AQWString::operator+(char const* other) const {
    AQWString joined(*this);
    joined.Append(other, GetDefaultEncoding());
    return joined;
}

void AQWString::ParseDelimitedString(CFStringRef delimiter,
                                     std::vector<AQWString>& pieces) const {
    // An empty string leaves the vector untouched, and a null delimiter empties it. Otherwise the
    // pieces are added after the entries already there, so a caller wanting only new ones passes
    // an empty vector.
    if (IsEmpty()) return;
    if (delimiter == nullptr) {
        pieces.clear();
        return;
    }
    CFArrayRef parts = Checked(
        CFStringCreateArrayBySeparatingStrings(kCFAllocatorDefault, fText, delimiter));
    try {
        const CFIndex count = CFArrayGetCount(parts);
        // Neighbouring delimiters produce empty pieces: "a,,b" split at "," adds "a", "" and "b".
        for (CFIndex i = 0; i < count; ++i) {
            pieces.emplace_back(static_cast<CFStringRef>(CFArrayGetValueAtIndex(parts, i)),
                                kQWStringCategoryImmutable);
        }
    } catch (...) {
        // Growing the vector can throw, so the array is released on this path as well; pieces
        // added before the failure remain in the vector.
        CFRelease(parts);
        throw;
    }
    CFRelease(parts);
}

void AQWString::ParseDelimitedString(UniChar delimiter, std::vector<AQWString>& pieces) const {
    CFStringRef text = Checked(CFStringCreateWithCharacters(kCFAllocatorDefault, &delimiter, 1));
    try {
        ParseDelimitedString(text, pieces);
    } catch (...) {
        CFRelease(text);
        throw;
    }
    CFRelease(text);
}

// ---- private

void AQWString::ClearCaches() const {
    // Gives up only this string's hold on the caches, which other strings may still be using.
    DropCaches(fCaches);
    fCaches = nullptr;
}

// Caches may be shared between strings, and storing a conversion in a shared block would change it
// for the other holders. A block with more than one holder is therefore cloned before it is
// written, which keeps the conversions already made.
AQWString::Caches& AQWString::OwnCaches() const {
    if (fCaches == nullptr) {
        fCaches = new Caches();
    } else if (__atomic_load_n(&fCaches->fHolders, __ATOMIC_ACQUIRE) > 1) {
        Caches* own = new Caches(*fCaches);
        // The clone belongs to this string alone, whatever count the source had, for example 3.
        own->fHolders = 1;
        DropCaches(fCaches);
        fCaches = own;
    }
    return *fCaches;
}

// Editing methods call this before they write. An immutable text, or one with two or more
// references, is replaced by a mutable copy; a mutable text held once is returned as it is. The
// copy is made before the old text is released, so a failure leaves the string unchanged.
CFMutableStringRef AQWString::MakePrivate() {
    if (!fMutable || CFGetRetainCount(fText) >= 2) {
        CFMutableStringRef copy =
            Checked(CFStringCreateMutableCopy(kCFAllocatorDefault, 0, fText));
        CFRelease(fText);
        fText = copy;
        fMutable = true;
    }
    // Cleared even when no copy was needed, because the caller is about to change the text the
    // cached conversions came from.
    ClearCaches();
    return const_cast<CFMutableStringRef>(fText);
}

// Serves callers that overwrite the whole text: a shared or immutable one is swapped for a new
// empty object, which saves copying characters that would be deleted at once.
CFMutableStringRef AQWString::MakeEmptyPrivate() {
    if (fMutable && CFGetRetainCount(fText) < 2) {
        CFMutableStringRef text = MakePrivate();
        CFStringDelete(text, CFRangeMake(0, CFStringGetLength(text)));
        return text;
    }
    CFMutableStringRef empty = Checked(CFStringCreateMutable(kCFAllocatorDefault, 0));
    CFRelease(fText);
    fText = empty;
    fMutable = true;
    ClearCaches();
    return empty;
}

void AQWString::TakeEmpty() {
    CFRelease(fText);
    fText = EmptyText();
    CFRetain(fText);
    // The empty text may be in use by other strings, so it is marked as not editable and the next
    // change moves to a private object.
    fMutable = false;
    ClearCaches();
}

void AQWString::CheckPosition(unsigned int position) const {
    // A position may stand just behind the last unit: for 5 units, 0 to 5 pass and 6 throws.
    if (position > Length()) throw AQWBadParameterException();
}

}  // namespace com_qw_dropwell_util_2_3_3
