// The object model shared by every CoreFoundation-style stand-in (private to libqwplatform).
//
// Adding a kind of object (URL, bundle, stream, XML node, a Printing Manager object, ...):
//
//   #include "CoreFoundation/CFRuntime-private.h"
//   namespace qwplatform::detail {
//   class AURL final : public ACFObject {
//   public:
//       static CFTypeID KindTypeID() noexcept {
//           static const CFTypeID sID = RegisterKind("CFURL");  // once per kind, thread-safe
//           return sID;
//       }
//       AURL(...) : ACFObject(KindTypeID()) { ... }            // count 1, counted as live
//       bool Equal(const ACFObject& other) const noexcept override;  // other is an AURL
//       CFHashCode Hash() const noexcept override;                   // consistent with Equal
//       std::string Description() const override;                   // UTF-8 "%@" text
//   };
//   }
//
//   extern "C" CFTypeID CFURLGetTypeID(void) noexcept { return AURL::KindTypeID(); }
//   extern "C" CFURLRef CFURLCreate...(...) noexcept {
//       AURL* url = Make<AURL>(...);                 // null when allocation fails
//       return ToRef<CFURLRef>(url);
//   }
//   extern "C" CFStringRef CFURLGetString(CFURLRef ref) noexcept {
//       const AURL& url = RequireKind<AURL>(ref, "CFURLGetString");  // aborts on null/wrong kind
//       ...
//   }
//
// Rules: every entry point that takes an object goes through Resolve/Require/RequireKind (they
// map a CFSTR literal to its interned string and abort with the call's name on null); AsKind
// answers null instead of aborting. Public definitions are extern "C" and noexcept (the headers
// declare them QWCF_NOTHROW). CFRelease deletes through the virtual destructor, so a kind
// releases what it holds in its destructor. No exception leaves an entry point: catch
// std::bad_alloc and answer null; in any catch (...) rethrow abi::__forced_unwind first.
// Helpers below: Owned<R> (one reference released at scope end), CreateStringFromUTF8,
// StringUnits, StringToUTF8, DescribeUTF8, CLocale (for number text), MakeImmortal and
// AImmortal (process-lifetime objects; immortal objects ignore counting and are not "live").
#ifndef QW_PLATFORM_CF_RUNTIME_PRIVATE_H
#define QW_PLATFORM_CF_RUNTIME_PRIVATE_H

#include <CoreFoundation/CFBase.h>
#include <locale.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qwplatform::detail {

// Type ids of the kinds the core defines; RegisterKind hands out ids from kFirstRegisteredTypeID.
enum : CFTypeID {
    kStringTypeID = 1,
    kNumberTypeID = 2,
    kBooleanTypeID = 3,
    kNullTypeID = 4,
    kDataTypeID = 5,
    kArrayTypeID = 6,
    kDictionaryTypeID = 7,
    kDateTypeID = 8,
    kUUIDTypeID = 9,
    kAllocatorTypeID = 10,
    kFirstRegisteredTypeID = 32,
};

// A new kind's id. The name ("CFURL") appears in descriptions: "<CFURL 0x...>".
CFTypeID RegisterKind(const char* name) noexcept;
// The registered name, or "CFType" for an unknown id.
const char* KindName(CFTypeID type) noexcept;

struct ImmortalTag {};

// Base of every CF object. The vtable pointer comes first, which is how a CFSTR literal (whose
// first 8 bytes are an impossible pointer) is told from an object.
class ACFObject {
public:
    // A counted object: count 1, included in the live-object count.
    explicit ACFObject(CFTypeID type) noexcept;
    // A constant-initialised immortal object (constants of the core kinds).
    constexpr ACFObject(CFTypeID type, ImmortalTag) noexcept
        : mType(type), mCount(1), mImmortal(true) {}
    ACFObject(const ACFObject&) = delete;
    ACFObject& operator=(const ACFObject&) = delete;
    virtual ~ACFObject();

    // Objects of a few words are made and dropped by the thousand (a property list read is a
    // tree of them): their blocks are kept on per-thread free lists by size and reused; larger
    // ones go to the global heap. Throws std::bad_alloc like the global form.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size) noexcept;

    CFTypeID TypeID() const noexcept { return mType; }
    bool IsImmortal() const noexcept { return mImmortal; }
    // Makes a freshly created object immortal (interned strings, constant UUIDs): call before
    // the object is shared; it leaves the live-object count.
    void MakeImmortal() noexcept;

    long RetainCount() const noexcept;
    void Retain() const noexcept;
    // Deletes the object when the count reaches 0.
    void Release() const noexcept;

    // Called only with an object of the same type id; the default is identity.
    virtual bool Equal(const ACFObject& other) const noexcept;
    // Must agree with Equal; the default hashes the address.
    virtual CFHashCode Hash() const noexcept;
    // The "%@" text in UTF-8; the default is "<CFKind 0x...>". May throw std::bad_alloc.
    virtual std::string Description() const;

private:
    CFTypeID mType;
    mutable std::atomic<long> mCount;
    bool mImmortal;
};

// Blocks from the per-thread free lists of small sizes (ACFObject's operator new); a block is
// given back with the size it was taken with. Sizes above the lists' go to the global heap.
void* AllocateSmall(size_t size);
void FreeSmall(void* block, size_t size) noexcept;

// For the element buffers of small containers inside objects (an array of a few values).
template <class T>
struct ASmallAllocator {
    using value_type = T;
    ASmallAllocator() noexcept = default;
    template <class U>
    ASmallAllocator(const ASmallAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateSmall(n * sizeof(T)));
    }
    void deallocate(T* block, size_t n) noexcept { FreeSmall(block, n * sizeof(T)); }
    template <class U>
    bool operator==(const ASmallAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const ASmallAllocator<U>&) const noexcept {
        return false;
    }
};

// Wraps a constant-initialised immortal object so that it is never destroyed at exit (static
// destructors of other files may still use it). For a constant that other libraries' static
// initialisers read, name the object class after the public reference's struct (struct
// QWCFNull : ACFObject) so that "const CFNullRef kCFNull = sNull.Get();" needs no cast and is
// initialised statically.
template <class T>
class AImmortal {
public:
    template <class... A>
    constexpr explicit AImmortal(A&&... args) : mValue(std::forward<A>(args)...) {}
    ~AImmortal() {}
    constexpr T* Get() noexcept { return &mValue; }
    constexpr const T* Get() const noexcept { return &mValue; }

private:
    union {
        T mValue;
    };
};

// Aborts the process with "<call>: <problem>" on stderr.
[[noreturn]] void Abort(const char* call, const char* problem) noexcept;

// Counted objects alive (LiveObjects()); objects are made and dropped by the thousand, so
// the constructor and destructor that count them are inline.
extern std::atomic<long> sLiveObjects;

inline ACFObject::ACFObject(CFTypeID type) noexcept : mType(type), mCount(1), mImmortal(false) {
    sLiveObjects.fetch_add(1, std::memory_order_relaxed);
}

inline ACFObject::~ACFObject() {
    if (!mImmortal) sLiveObjects.fetch_sub(1, std::memory_order_relaxed);
}

// Counting is inline: every container's fill and release goes through it.
inline void ACFObject::Retain() const noexcept {
    if (mImmortal) return;
    mCount.fetch_add(1, std::memory_order_relaxed);
}

inline void ACFObject::Release() const noexcept {
    if (mImmortal) return;
    const long before = mCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) {
        delete this;
    } else if (before <= 0) {
        Abort("CFRelease", "object released too often");
    }
}

// Interns a CFSTR literal's text (the bytes after the marker): one immortal string per text.
const ACFObject* InternLiteral(const char* text) noexcept;

// The first 8 bytes of a CFSTR literal (CFSTR in CFString.h), an impossible vtable pointer.
inline constexpr char kLiteralMarker[8] = {'Q', 'W', 'C', 'F', 'S', 'T', 'R', '\xFF'};

// True when cf points at a CFSTR literal rather than an object. Inline: every entry point
// asks it.
inline bool IsLiteral(CFTypeRef cf) noexcept {
    return cf != nullptr && std::memcmp(cf, kLiteralMarker, sizeof kLiteralMarker) == 0;
}
// Maps a CFSTR literal to its interned immortal string; any other value is the object itself.
// Null stays null.
inline const ACFObject* Resolve(CFTypeRef cf) noexcept {
    if (cf == nullptr) return nullptr;
    if (IsLiteral(cf)) return InternLiteral(static_cast<const char*>(cf) + sizeof kLiteralMarker);
    return static_cast<const ACFObject*>(cf);
}
// Resolve, aborting with the call's name when cf is null.
inline const ACFObject& Require(CFTypeRef cf, const char* call) noexcept {
    const ACFObject* object = Resolve(cf);
    if (object == nullptr) Abort(call, "null object");
    return *object;
}

// Require, plus an abort when the object is not a T (T::KindTypeID()).
template <class T>
const T& RequireKind(CFTypeRef cf, const char* call) noexcept {
    const ACFObject& object = Require(cf, call);
    if (object.TypeID() != T::KindTypeID()) Abort(call, "object of the wrong kind");
    return static_cast<const T&>(object);
}

// The object as a T, or null when cf is null or another kind (no abort).
template <class T>
const T* AsKind(CFTypeRef cf) noexcept {
    const ACFObject* object = Resolve(cf);
    if (object == nullptr || object->TypeID() != T::KindTypeID()) return nullptr;
    return static_cast<const T*>(object);
}

// For calls that change an object: the same checks, answered non-const.
template <class T>
T& RequireMutableKind(CFTypeRef cf, const char* call) noexcept {
    return const_cast<T&>(RequireKind<T>(cf, call));
}

// The object as a typed reference, e.g. ToRef<CFStringRef>(string).
template <class R>
R ToRef(const ACFObject* object) noexcept {
    return reinterpret_cast<R>(const_cast<ACFObject*>(object));
}

// A new object, or null when allocation fails.
template <class T, class... A>
T* Make(A&&... args) noexcept {
    try {
        return new T(std::forward<A>(args)...);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Owns one reference: Owned<CFStringRef> s(CFStringCreateCopy(...)); released at scope end.
struct AReleaser {
    void operator()(const void* ref) const noexcept;
};
template <class R>
using Owned = std::unique_ptr<std::remove_pointer_t<R>, AReleaser>;

// A C locale for number parsing and formatting: uselocale(CLocale()) around snprintf/strtod,
// or strtod_l(..., CLocale()). Never freed.
locale_t CLocale() noexcept;

// Whether cf is a mutable object of the kind; false for another kind or null.
bool DataIsMutable(CFTypeRef cf) noexcept;
bool ArrayIsMutable(CFTypeRef cf) noexcept;
// A new immutable array of CF objects (kCFTypeArrayCallBacks) that takes over one reference to
// each of the `count` values, none null; on allocation failure it releases them and answers
// null.
CFArrayRef AdoptIntoArray(const void** values, CFIndex count) noexcept;
bool DictionaryIsMutable(CFTypeRef cf) noexcept;
// A new dictionary of CF objects (the kCFType key and value callbacks), mutable or not, that
// takes over one reference to each of the `count` keys and values, none null; a repeated key
// keeps its first place and takes its last value, as with CFDictionaryCreate. On allocation
// failure it releases them all and answers null.
CFMutableDictionaryRef AdoptIntoDictionary(const void** keys, const void** values, CFIndex count,
                                           bool isMutable) noexcept;

// Live counted objects (the test hook's figure).
long LiveObjects() noexcept;

// String helpers for other stand-ins (implemented with the string kind).
// A new immutable string from UTF-8; null when the bytes are not valid UTF-8.
CFStringRef CreateStringFromUTF8(std::string_view utf8) noexcept;
// The string's UTF-16 units (aborting on null or a non-string, naming the call).
std::u16string_view StringUnits(CFStringRef string, const char* call) noexcept;
// The string as UTF-8; false (out unchanged) when it holds an unpaired surrogate or on
// allocation failure.
bool StringToUTF8(CFStringRef string, std::string& out, const char* call) noexcept;
// The "%@" text of any object (null: "(null)"), in UTF-8.
std::string DescribeUTF8(CFTypeRef cf);

// True when the dictionary compares its keys with CFEqual (two keys never share one text).
bool DictionaryKeysEqualByValue(CFDictionaryRef dictionary) noexcept;

}  // namespace qwplatform::detail

#endif
