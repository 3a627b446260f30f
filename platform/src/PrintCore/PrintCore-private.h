// The Printing Manager stand-in's object model (private to libqwplatform): the live-object
// set every call checks its object arguments against, injected failures, and the kinds.
#ifndef QW_PLATFORM_PRINTCORE_PRIVATE_H
#define QW_PLATFORM_PRINTCORE_PRIVATE_H

#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>

#include <map>
#include <string>
#include <vector>

#include "CoreFoundation/CFRuntime-private.h"

namespace qwplatform::detail {

enum class APMKind { kTicket, kTemplate, kSession, kPrintSettings, kPageFormat, kPaper, kPrinter };

// Every ticket, template and other Printing Manager object is in the set from construction to
// destruction; a call resolves its object arguments through it, so a null, freed, made-up or
// wrong-kind address answers paramErr and is never dereferenced.
void AddLiveObject(const void* address, APMKind kind) noexcept;
void RemoveLiveObject(const void* address) noexcept;
bool IsLiveObject(const void* address, APMKind kind) noexcept;
long LivePrintCoreObjects() noexcept;

// The status injected for the next call of that kind (and one use of it), or noErr.
OSStatus TakeInjectedFailure(testing::ACall call) noexcept;
void InjectFailureFor(testing::ACall call, OSStatus status, int times) noexcept;
void ClearInjectedFailures() noexcept;

// UTF-16 units of a key; false for null or a non-string.
bool KeyUnits(CFStringRef key, std::u16string& out) noexcept;

// Base of the counted kinds: a CF object that is in the live set while it lives.
class APMObject : public ACFObject {
public:
    APMObject(CFTypeID type, APMKind kind) noexcept : ACFObject(type) {
        AddLiveObject(static_cast<const ACFObject*>(this), kind);
    }
    ~APMObject() override { RemoveLiveObject(static_cast<const ACFObject*>(this)); }
};

// The object behind an address when it is a live object of kind T, else null.
template <class T>
T* LiveAs(const void* address) noexcept {
    if (!IsLiveObject(address, T::kKind)) return nullptr;
    return static_cast<T*>(const_cast<ACFObject*>(static_cast<const ACFObject*>(address)));
}

// Item values and writers held by tickets: one reference each.
using AOwnedType = Owned<CFTypeRef>;
using AOwnedString = Owned<CFStringRef>;

struct ATicketItem {
    AOwnedString key;
    AOwnedType value;
    AOwnedString writer;
    bool locked = false;
};

class APMTicket final : public APMObject {
public:
    static constexpr APMKind kKind = APMKind::kTicket;
    static CFTypeID KindTypeID() noexcept {
        static const CFTypeID sID = RegisterKind("PMTicket");
        return sID;
    }
    explicit APMTicket(AOwnedString type) noexcept
        : APMObject(KindTypeID(), kKind), mType(std::move(type)) {}

    struct ASubList {
        AOwnedString type;
        std::vector<Owned<PMTicketRef>> tickets;
    };

    AOwnedString mType;
    std::map<std::u16string, ATicketItem> mItems;
    std::map<std::u16string, ASubList> mSubTickets;
};

inline PMTicketRef ToTicketRef(const APMTicket* ticket) noexcept {
    return ToRef<PMTicketRef>(ticket);
}

inline bool IsKind(CFTypeRef value, CFTypeID type) noexcept {
    return value != nullptr && CFGetTypeID(value) == type;
}

inline CFMutableDictionaryRef NewDictionary() noexcept {
    return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

// Calls visit(key, key units, value) for each entry of a dictionary whose keys are strings and
// whose values are of `valueType`; false when `form` is not such a dictionary or visit answers
// false. May throw std::bad_alloc.
template <class Visit>
bool ForEachEntry(CFTypeRef form, CFTypeID valueType, Visit visit) {
    if (!IsKind(form, CFDictionaryGetTypeID())) return false;
    const CFDictionaryRef map = static_cast<CFDictionaryRef>(form);
    const CFIndex count = CFDictionaryGetCount(map);
    std::vector<const void*> keys(static_cast<size_t>(count));
    std::vector<const void*> values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(map, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i) {
        std::u16string units;
        const CFStringRef key = static_cast<CFStringRef>(keys[i]);
        if (!KeyUnits(key, units) || !IsKind(values[i], valueType)) return false;
        if (!visit(key, units, values[i])) return false;
    }
    return true;
}

// An immutable deep copy of a property-list value, null for anything else.
CFTypeRef CopyPropertyListValue(CFTypeRef value) noexcept;

// The ticket's dictionary form; null on allocation failure. Throws nothing.
CFDictionaryRef TicketToDictionary(const APMTicket& ticket, size_t depth) noexcept;
// A new ticket from its dictionary form, null when the form is malformed.
APMTicket* TicketFromDictionary(CFTypeRef form, size_t depth) noexcept;

}  // namespace qwplatform::detail

#endif
