// AUrl: URL building and editing over the platform's URL calls, and the resource calls.
#include "foundation/AUrl.h"

#include "foundation/CF_auto_ptr.h"

#include <utility>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// A string answered by a Copy call, taken over; the empty string for null.
AQWString Adopt(CFStringRef copied) {
    // The owner takes the reference before the string is built, so the copy is released on both
    // return paths.
    CF_auto_ptr<CFStringRef> owner(copied);
    return copied != nullptr ? AQWString(copied) : AQWString();
}

// The value comes back owned by the caller, who must pass a non-null URL. The resource call
// reports failure through `error` as well as through its result, so a value that arrives with an
// error is dropped and callers need only test for null.
CF_auto_ptr<CFTypeRef> CopyProperty(CFURLRef url, CFStringRef key) {
    SInt32 error = 0;
    CF_auto_ptr<CFTypeRef> value(CFURLCreatePropertyFromResource(nullptr, url, key, &error));
    if (error != 0)
        value.reset();
    return value;
}

// The number property read as a 32-bit number.
bool ReadInt32Property(CFURLRef url, CFStringRef key, SInt32& out) {
    if (url == nullptr)
        return false;
    // The null test must come before CFGetTypeID, which cannot take null. The type test must come
    // before the cast, since a property value can be any CoreFoundation type.
    CF_auto_ptr<CFTypeRef> value = CopyProperty(url, key);
    if (!value || CFGetTypeID(value.get()) != CFNumberGetTypeID())
        return false;
    // CFNumberGetValue also answers false when the number does not fit 32 bits, so an oversized
    // value counts as unreadable.
    return CFNumberGetValue(static_cast<CFNumberRef>(value.get()), kCFNumberSInt32Type, &out);
}

// The string's text; never null, so that an empty string compares as "".
CFStringRef TextOf(AQWString const& string) {
    CFStringRef const text = string.GetCFString();
    return text != nullptr ? text : CFSTR("");
}

// Gives -1, 0 or 1. Options of 0 make the compare case-sensitive. An empty value takes part as "",
// so two empty values are equal and an empty one sorts before any URL with text.
int CompareAbsolute(AUrl const& left, AUrl const& right) {
    // The temporary URLs and strings live until the end of this full expression, so the references
    // TextOf hands out stay usable during the compare.
    return static_cast<int>(CFStringCompare(TextOf(left.GetAbsolute().GetString()),
                                            TextOf(right.GetAbsolute().GetString()), 0));
}

}  // namespace

AUrl::AUrl() : fURL(nullptr) {}

// Pass false for the result of a Create or Copy call and true for a Get call; the destructor
// releases exactly one reference either way.
AUrl::AUrl(CFURLRef url, bool retain) : fURL(url) {
    if (retain && fURL != nullptr)
        CFRetain(fURL);
}

// A path that cannot be turned into a URL gives a null result, and so an empty value rather than
// an exception.
AUrl::AUrl(AQWString const& path, unsigned char isFolder, long pathStyle)
    : fURL(CFURLCreateWithFileSystemPath(nullptr, TextOf(path), pathStyle, isFolder)) {}

// An empty `base` passes null, so the text must then stand on its own. Text that does not parse
// leaves the value empty.
AUrl::AUrl(AUrl const& base, AQWString const& text)
    : fURL(CFURLCreateWithString(nullptr, TextOf(text), base.fURL)) {}

AUrl::AUrl(AUrl const& other) : AUrl(other.fURL, true) {}

// The parameter is already a separate value, so self-assignment needs no test. After the swap it
// holds the old reference and releases it when it dies.
AUrl& AUrl::operator=(AUrl other) {
    swap(other);
    return *this;
}

void AUrl::swap(AUrl& other) noexcept { std::swap(fURL, other.fURL); }

AUrl::~AUrl() {
    if (fURL != nullptr)
        CFRelease(fURL);
}

// CFURLGetString follows the Get rule, so its result must not go through Adopt, which would
// release a reference not owned here. For a relative URL this is the relative text only, without
// the base.
AQWString AUrl::GetString() const {
    if (fURL == nullptr)
        return AQWString();
    return AQWString(CFURLGetString(fURL));
}

AQWString AUrl::GetSystemPath(long pathStyle) {
    if (fURL == nullptr)
        return AQWString();
    return Adopt(CFURLCopyFileSystemPath(fURL, pathStyle));
}

// Each part comes from a Copy call, whose result Adopt releases. The null test stays in front
// because the CFURL calls do not accept a null URL.
#define QW_AURL_PART(Name, Call)                       \
    AQWString AUrl::Name() const {                     \
        return fURL != nullptr ? Adopt(Call(fURL)) : AQWString(); \
    }

// For the path /a/b.txt the last component is "b.txt" and the extension "txt".
QW_AURL_PART(GetLastComponent, CFURLCopyLastPathComponent)
QW_AURL_PART(GetExtension, CFURLCopyPathExtension)
QW_AURL_PART(GetHostName, CFURLCopyHostName)
QW_AURL_PART(GetUserName, CFURLCopyUserName)
QW_AURL_PART(GetPassword, CFURLCopyPassword)
QW_AURL_PART(GetScheme, CFURLCopyScheme)
QW_AURL_PART(GetNetLocation, CFURLCopyNetLocation)

#undef QW_AURL_PART

SInt32 AUrl::GetPortNumber() const { return fURL != nullptr ? CFURLGetPortNumber(fURL) : -1; }

// The base belongs to this URL, so it is retained for the new value. A URL without a base gives an
// empty value.
AUrl AUrl::GetBase() const {
    return AUrl(fURL != nullptr ? CFURLGetBaseURL(fURL) : nullptr, true);
}

// The Copy call already returns a reference of its own, so retaining it here would leak one.
AUrl AUrl::GetAbsolute() const {
    return AUrl(fURL != nullptr ? CFURLCopyAbsoluteURL(fURL) : nullptr, false);
}

// The edited copy is made from fURL before the assignment releases the old URL; the other edits
// work the same way. Appending "b" to /a gives /a/b, or /a/b/ with `isFolder` set.
void AUrl::AppendComponent(AQWString const& component, unsigned char isFolder) {
    if (fURL == nullptr)
        return;
    *this = AUrl(CFURLCreateCopyAppendingPathComponent(nullptr, fURL, TextOf(component),
                                                       isFolder),
                 false);
}

void AUrl::DeleteLastComponent() {
    if (fURL == nullptr)
        return;
    *this = AUrl(CFURLCreateCopyDeletingLastPathComponent(nullptr, fURL), false);
}

void AUrl::DeleteExtension() {
    if (fURL == nullptr)
        return;
    *this = AUrl(CFURLCreateCopyDeletingPathExtension(nullptr, fURL), false);
}

// With "txt", /a/b becomes /a/b.txt. Without a last component there is no name to extend, so the
// value stays as it is.
void AUrl::AppendExtension(AQWString const& extension) {
    if (fURL == nullptr || GetLastComponent().IsEmpty())
        return;
    *this = AUrl(CFURLCreateCopyAppendingPathExtension(nullptr, fURL, TextOf(extension)),
                 false);
}

// A failed query and a property of another type both answer false, so false does not prove that
// the resource is absent.
bool AUrl::Exists() const {
    if (fURL == nullptr)
        return false;
    CF_auto_ptr<CFTypeRef> value = CopyProperty(fURL, kCFURLFileExists);
    return value && CFGetTypeID(value.get()) == CFBooleanGetTypeID() &&
           CFBooleanGetValue(static_cast<CFBooleanRef>(value.get()));
}

// 0 stands for an empty file as well as for a length that could not be read or does not fit 32
// bits.
SInt32 AUrl::GetFileLength() const {
    SInt32 length = 0;
    if (!ReadInt32Property(fURL, kCFURLFileLength, length))
        return 0;
    return length;
}

bool AUrl::GetPOSIXMode(unsigned short& mode) const {
    mode = 0;
    SInt32 value = 0;
    if (!ReadInt32Property(fURL, kCFURLFilePOSIXMode, value))
        return false;
    // Keeps the low 16 bits, so a sign-extended -32348 comes out as 33188, undoing the signed form
    // used by SetPOSIXMode.
    mode = static_cast<unsigned short>(value);
    return true;
}

bool AUrl::SetPOSIXMode(unsigned short mode) {
    if (fURL == nullptr)
        return false;
    // CFNumber has no unsigned types, so the same 16 bits are stored as signed: 33188 becomes
    // -32348.
    SInt16 const value = static_cast<SInt16>(mode);
    CF_auto_ptr<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt16Type, &value));
    if (!number)
        return false;
    CFTypeRef keys[] = {kCFURLFilePOSIXMode};
    CFTypeRef values[] = {number.get()};
    // The type callbacks make the dictionary retain the key and the number, so it does not depend
    // on the local arrays.
    CF_auto_ptr<CFDictionaryRef> properties(CFDictionaryCreate(
        nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (!properties)
        return false;
    SInt32 error = 0;
    // Null data means that only the properties are written and the contents stay untouched.
    // Success needs both a true result and a zero error.
    return CFURLWriteDataAndPropertiesToResource(fURL, nullptr, properties.get(), &error) &&
           error == 0;
}

CFDataRef AUrl::CreateData() const {
    if (fURL == nullptr)
        return nullptr;
    CFDataRef data = nullptr;
    SInt32 error = 0;
    bool const ok = CFURLCreateDataAndPropertiesFromResource(nullptr, fURL, &data, nullptr,
                                                             nullptr, &error);
    // Owned before the outcome is tested, so data delivered along with an error is still released.
    // Only the success path hands the reference to the caller.
    CF_auto_ptr<CFDataRef> owner(data);
    if (!ok || error != 0)
        return nullptr;
    return owner.release();
}

bool AUrl::WriteData(CFDataRef data) {
    if (fURL == nullptr)
        return false;
    SInt32 error = 0;
    return CFURLWriteDataAndPropertiesToResource(fURL, data, nullptr, &error) && error == 0;
}

// Only the resource goes; this value keeps naming the same URL.
bool AUrl::DeleteResource() {
    if (fURL == nullptr)
        return false;
    SInt32 error = 0;
    return CFURLDestroyResource(fURL, &error) && error == 0;
}

CFArrayRef AUrl::CopyFolderContents() const {
    if (fURL == nullptr)
        return nullptr;
    CF_auto_ptr<CFTypeRef> value = CopyProperty(fURL, kCFURLFileDirectoryContents);
    if (!value || CFGetTypeID(value.get()) != CFArrayGetTypeID())
        return nullptr;
    // release() passes the one reference to the caller; without it the owner would free the array
    // on return.
    return static_cast<CFArrayRef>(value.release());
}

// A relative URL with a base equals the absolute URL it resolves to, because both sides are made
// absolute first.
bool AUrl::operator==(AUrl const& other) const {
    return CompareAbsolute(*this, other) == kCFCompareEqualTo;
}

bool AUrl::operator!=(AUrl const& other) const { return !(*this == other); }

// Uses the same compare as operator==, so two values are equivalent in an ordered container
// exactly when they are equal.
bool operator<(AUrl const& left, AUrl const& right) {
    return CompareAbsolute(left, right) == kCFCompareLessThan;
}

}  // namespace com_qw_dropwell_util_2_3_3
