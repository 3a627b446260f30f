// Printing Manager tickets: typed items with writer and lock, sub-ticket lists, deep copies and
// the property-list form.
#include <PrintCore/PrintCore.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PrintCore/PrintCore-private.h"

using namespace qwplatform::detail;
using qwplatform::testing::ACall;

namespace qwplatform::detail {

namespace {

// Implements reference-counted tickets that hold keyed items and, per ticket type, an ordered list
// of sub-tickets. Typed setters turn their argument into a Core Foundation value and pass it to
// StoreItem, which checks it and replaces the item; typed getters go through ReadItem and
// FindItem, which lend or convert the stored value. Sub-tickets are shared by reference, and
// PMTicketSetTicket refuses cycles because copying, searching and writing recurse through them.
// XML passes through a dictionary form that the template code also uses. This limit bounds the
// recursion of copying, writing, reading and checking values.
constexpr size_t kMaxTicketDepth = 64;

// Whether the ticket's XML form can hold these units: no U+0000 and no unpaired surrogate.
bool XMLWritableUnits(std::u16string_view units) noexcept {
    // Walks the units and takes surrogates in pairs. D83D DE00 passes as a high half followed by a
    // low half; DE00 alone fails as a low half with nothing before it, and D83D at the end fails
    // for want of a partner.
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit == 0) return false;
        if (unit < 0xD800 || unit > 0xDFFF) continue;
        if (unit >= 0xDC00 || i + 1 >= units.size()) return false;
        if (units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
        // Steps over the low half just checked; otherwise the next round would see it as unpaired
        // and refuse a valid string.
        ++i;
    }
    return true;
}

// The same for every string of a property-list value, keys included.
bool XMLWritable(CFTypeRef value, size_t depth = 0) noexcept {
    // The value itself is at depth 0 and each array or dictionary around an element adds one, so
    // an element inside more than 64 containers is refused.
    if (value == nullptr || depth > kMaxTicketDepth) return false;
    const CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID()) {
        return XMLWritableUnits(StringUnits(static_cast<CFStringRef>(value), "PMTicket"));
    }
    if (type == CFArrayGetTypeID()) {
        const CFArrayRef array = static_cast<CFArrayRef>(value);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            if (!XMLWritable(CFArrayGetValueAtIndex(array, i), depth + 1)) return false;
        }
        return true;
    }
    if (type == CFDictionaryGetTypeID()) {
        const CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(value);
        const CFIndex count = CFDictionaryGetCount(dictionary);
        std::vector<const void*> keys;
        std::vector<const void*> values;
        // The vectors can throw inside a noexcept function, so running out of memory is turned
        // into a refusal of the value.
        try {
            keys.resize(static_cast<size_t>(count));
            values.resize(static_cast<size_t>(count));
        } catch (const std::bad_alloc&) {
            return false;
        }
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!XMLWritable(static_cast<CFTypeRef>(keys[i]), depth + 1) ||
                !XMLWritable(static_cast<CFTypeRef>(values[i]), depth + 1)) {
                return false;
            }
        }
    }
    // Reached by dictionaries whose contents passed and by kinds without text of their own, such
    // as numbers, booleans and data.
    return true;
}

}  // namespace

// Turns a key into the UTF-16 form that indexes the item, sub-ticket and template entry maps, so
// two CFString objects with the same text find the same element. Null, another kind of object or a
// lack of memory gives false.
bool KeyUnits(CFStringRef key, std::u16string& out) noexcept {
    if (key == nullptr || CFGetTypeID(key) != CFStringGetTypeID()) return false;
    try {
        out.assign(StringUnits(key, "PMTicket"));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

CFTypeRef CopyPropertyListValue(CFTypeRef value) noexcept {
    if (value == nullptr) return nullptr;
    // The copy is immutable at every level and belongs to the caller. Later changes to the
    // original therefore cannot reach a stored value, and tickets can share one value by retaining
    // it. A value that is not a property list gives null.
    return CFPropertyListCreateDeepCopy(kCFAllocatorDefault, value, kCFPropertyListImmutable);
}

}  // namespace qwplatform::detail

namespace {

APMTicket* TicketOf(PMTicketRef ref) noexcept {
    return LiveAs<APMTicket>(ref);
}

// Gives a string even for a null client, so an item's writer is never null. DeepCopy retains the
// writer and TicketToDictionary stores it without a check, and both depend on that.
CFStringRef CopyClient(CFStringRef client) noexcept {
    if (client == nullptr) return CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
    return CFStringCreateCopy(kCFAllocatorDefault, client);
}

// Only the node pair 0, 0 addresses the ticket itself. With any other pair FindItem answers
// kPMItemNotFound and PMTicketContainsItem answers false.
bool IsTopLevel(UInt32 node1, UInt32 node2) noexcept {
    return node1 == 0 && node2 == 0;
}

// Stores a value the caller already made (one reference handed over).
OSStatus StoreItem(PMTicketRef ref, CFStringRef client, CFStringRef key, CFTypeRef made,
                   Boolean locked) noexcept {
    // Ownership is taken before the first check, so each early return below releases the value and
    // callers have nothing to clean up.
    AOwnedType value(made);
    APMTicket* ticket = TicketOf(ref);
    std::u16string units;
    if (ticket == nullptr || !KeyUnits(key, units)) return paramErr;
    if (client != nullptr && CFGetTypeID(client) != CFStringGetTypeID()) return paramErr;
    // Setters pass on the result of a Create call unchecked; a failed creation arrives here as
    // null and becomes paramErr.
    if (!value) return paramErr;
    // What the ticket takes it can always write.
    if (!XMLWritableUnits(units) || !XMLWritable(value.get())) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketSetItem)) return injected;
    try {
        ATicketItem item;
        item.key.reset(CFStringCreateCopy(kCFAllocatorDefault, key));
        item.writer.reset(CopyClient(client));
        if (!item.key || !item.writer) return paramErr;
        item.value = std::move(value);
        item.locked = locked != 0;
        // Replaces an existing item whole, with its writer and lock flag. The new item is complete
        // by now, so an earlier failure leaves the old one intact.
        ticket->mItems[units] = std::move(item);
        return noErr;
    } catch (const std::bad_alloc&) {
        return paramErr;
    }
}

// The top-level item, or a status; out untouched on failure.
OSStatus FindItem(PMTicketRef ref, UInt32 node1, UInt32 node2, CFStringRef key, void* out,
                  CFTypeRef& value) noexcept {
    APMTicket* ticket = TicketOf(ref);
    std::u16string units;
    // The output pointer is tested here for the getters, which is why it is passed as void*: it is
    // never written through in this function.
    if (ticket == nullptr || !KeyUnits(key, units) || out == nullptr) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketGetItem)) return injected;
    if (!IsTopLevel(node1, node2)) return kPMItemNotFound;
    const auto found = ticket->mItems.find(units);
    if (found == ticket->mItems.end()) return kPMItemNotFound;
    // Borrowed from the item and not retained; it stays good only while the ticket, or someone
    // else, holds the value.
    value = found->second.value.get();
    return noErr;
}

// A typed read: `convert` answers false for an item of another kind; `out` is written only on
// success.
template <class T, class Convert>
OSStatus ReadItem(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key, T* out,
                  Convert convert) noexcept {
    CFTypeRef item = nullptr;
    const OSStatus status = FindItem(ticket, node1, node2, key, out, item);
    if (status != noErr) return status;
    // Conversion goes into a local, so a mismatch after a partial conversion cannot leave the
    // caller's variable half written.
    T value{};
    if (!convert(item, value)) return kPMItemTypeMismatch;
    *out = value;
    return noErr;
}

bool IsNumber(CFTypeRef value) noexcept {
    return value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID();
}

CFNumberRef MakeDouble(double value) noexcept {
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value);
}

CFArrayRef MakeDoubles(const double* values, size_t count) noexcept {
    try {
        // The owners keep the numbers alive until CFArrayCreate has retained them through its
        // callbacks; after that they drop their own references and the array is the sole holder.
        std::vector<AOwnedType> owners;
        std::vector<const void*> numbers;
        for (size_t i = 0; i < count; ++i) {
            owners.emplace_back(MakeDouble(values[i]));
            if (!owners.back()) return nullptr;
            numbers.push_back(owners.back().get());
        }
        return CFArrayCreate(kCFAllocatorDefault, numbers.data(), static_cast<CFIndex>(count),
                             &kCFTypeArrayCallBacks);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Reads an array of exactly `count` numbers as doubles.
bool ReadDoubles(CFTypeRef value, double* out, CFIndex count) noexcept {
    if (value == nullptr || CFGetTypeID(value) != CFArrayGetTypeID()) return false;
    const CFArrayRef array = static_cast<CFArrayRef>(value);
    // The count must match exactly, so a rectangle's four numbers cannot be read as a resolution
    // of two.
    if (CFArrayGetCount(array) != count) return false;
    // The elements are checked in a first pass and converted in a second, so nothing is written to
    // the output when one of them is not a number.
    for (CFIndex i = 0; i < count; ++i) {
        const CFTypeRef element = CFArrayGetValueAtIndex(array, i);
        if (!IsNumber(element)) return false;
    }
    for (CFIndex i = 0; i < count; ++i) {
        CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, i)),
                         kCFNumberFloat64Type, &out[i]);
    }
    return true;
}

// Searches the sub-tickets depth first, at every level. It ends only because the ticket graph has
// no cycles, which PMTicketSetTicket ensures by calling this before it links two tickets.
bool Contains(const APMTicket& ticket, const APMTicket* wanted) noexcept {
    for (const auto& entry : ticket.mSubTickets) {
        for (const auto& sub : entry.second.tickets) {
            const APMTicket* child = TicketOf(sub.get());
            if (child == wanted) return true;
            if (child != nullptr && Contains(*child, wanted)) return true;
        }
    }
    return false;
}

APMTicket* MakeTicket(CFStringRef type) noexcept {
    AOwnedString copy(CFStringCreateCopy(kCFAllocatorDefault, type));
    if (!copy) return nullptr;
    return Make<APMTicket>(std::move(copy));
}

// Makes new ticket objects at every level but shares the keys, values and writers by retaining
// them, which works because stored values are immutable. Items and sub-tickets can then be changed
// in the copy without touching the source.
APMTicket* DeepCopy(const APMTicket& source, size_t depth) noexcept {
    // The top ticket is at depth 0, so 65 levels (0 to 64) can be copied. A deeper one gives null,
    // which fails the whole copy rather than cutting it short.
    if (depth > kMaxTicketDepth) return nullptr;
    // Holds the new ticket's reference while it is filled, so any early return releases the
    // half-built copy with the children already added.
    Owned<PMTicketRef> copy(ToTicketRef(MakeTicket(source.mType.get())));
    APMTicket* made = TicketOf(copy.get());
    if (made == nullptr) return nullptr;
    try {
        for (const auto& [units, item] : source.mItems) {
            ATicketItem shared;
            shared.key.reset(static_cast<CFStringRef>(CFRetain(item.key.get())));
            shared.value.reset(CFRetain(item.value.get()));
            shared.writer.reset(static_cast<CFStringRef>(CFRetain(item.writer.get())));
            shared.locked = item.locked;
            made->mItems.emplace(units, std::move(shared));
        }
        for (const auto& [units, list] : source.mSubTickets) {
            APMTicket::ASubList copied;
            copied.type.reset(static_cast<CFStringRef>(CFRetain(list.type.get())));
            for (const auto& sub : list.tickets) {
                const APMTicket* child = TicketOf(sub.get());
                if (child == nullptr) return nullptr;
                copied.tickets.emplace_back(ToTicketRef(DeepCopy(*child, depth + 1)));
                // A child that failed to copy fails its parent too, and so on up to the top.
                if (!copied.tickets.back()) return nullptr;
            }
            made->mSubTickets.emplace(units, std::move(copied));
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Gives up ownership without releasing, now that nothing can fail; the reference passes to the
    // caller through made.
    copy.release();
    return made;
}

// These names are the stored format for both directions. Renaming one would make saved tickets
// fail to load or lose the part it labels.
CFStringRef TypeKey() noexcept { return CFSTR("TicketType"); }
CFStringRef ItemsKey() noexcept { return CFSTR("Items"); }
CFStringRef SubTicketsKey() noexcept { return CFSTR("SubTickets"); }
CFStringRef ValueKey() noexcept { return CFSTR("Value"); }
CFStringRef WriterKey() noexcept { return CFSTR("Writer"); }
CFStringRef LockedKey() noexcept { return CFSTR("Locked"); }


}  // namespace

namespace qwplatform::detail {

// Produces a dictionary with TicketType, Items (key to a record of Value, Writer and Locked) and,
// if there are any, SubTickets (type to an array of nested forms). The caller owns the result.
// Null comes back if any level fails, so a form never lacks a part without notice.
CFDictionaryRef TicketToDictionary(const APMTicket& ticket, size_t depth) noexcept {
    if (depth > kMaxTicketDepth) return nullptr;
    Owned<CFMutableDictionaryRef> form(NewDictionary());
    Owned<CFMutableDictionaryRef> items(NewDictionary());
    if (!form || !items) return nullptr;
    CFDictionarySetValue(form.get(), TypeKey(), ticket.mType.get());
    for (const auto& entry : ticket.mItems) {
        const ATicketItem& item = entry.second;
        Owned<CFMutableDictionaryRef> record(NewDictionary());
        if (!record) return nullptr;
        CFDictionarySetValue(record.get(), ValueKey(), item.value.get());
        CFDictionarySetValue(record.get(), WriterKey(), item.writer.get());
        // Written as a CFBoolean because TicketFromDictionary refuses any other kind for this key.
        CFDictionarySetValue(record.get(), LockedKey(),
                             item.locked ? kCFBooleanTrue : kCFBooleanFalse);
        CFDictionarySetValue(items.get(), item.key.get(), record.get());
    }
    CFDictionarySetValue(form.get(), ItemsKey(), items.get());
    // A ticket without sub-tickets has no SubTickets key at all, and the reader accepts its
    // absence.
    if (!ticket.mSubTickets.empty()) {
        Owned<CFMutableDictionaryRef> lists(NewDictionary());
        if (!lists) return nullptr;
        for (const auto& entry : ticket.mSubTickets) {
            Owned<CFMutableArrayRef> array(
                CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks));
            if (!array) return nullptr;
            for (const auto& sub : entry.second.tickets) {
                const APMTicket* child = LiveAs<APMTicket>(sub.get());
                if (child == nullptr) return nullptr;
                Owned<CFDictionaryRef> childForm(TicketToDictionary(*child, depth + 1));
                if (!childForm) return nullptr;
                // Appending in list order keeps the index of each sub-ticket the same after a
                // round trip.
                CFArrayAppendValue(array.get(), childForm.get());
            }
            CFDictionarySetValue(lists.get(), entry.second.type.get(), array.get());
        }
        CFDictionarySetValue(form.get(), SubTicketsKey(), lists.get());
    }
    return form.release();
}

// Rebuilds a ticket from the form TicketToDictionary writes and returns it with one reference for
// the caller. The form may come from outside, so kinds are checked before casts and a malformed
// part at any level refuses the whole ticket.
APMTicket* TicketFromDictionary(CFTypeRef form, size_t depth) noexcept {
    if (depth > kMaxTicketDepth || !IsKind(form, CFDictionaryGetTypeID())) return nullptr;
    const CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(form);
    const CFTypeRef type = CFDictionaryGetValue(dictionary, TypeKey());
    if (!IsKind(type, CFStringGetTypeID())) return nullptr;
    // Owns the ticket while it is filled; every null return after this point releases it along
    // with what has been read so far.
    Owned<PMTicketRef> made(ToTicketRef(MakeTicket(static_cast<CFStringRef>(type))));
    APMTicket* ticket = LiveAs<APMTicket>(made.get());
    if (ticket == nullptr) return nullptr;
    const auto readItem = [ticket](CFStringRef key, const std::u16string& units, CFTypeRef form) {
        const CFDictionaryRef record = static_cast<CFDictionaryRef>(form);
        const CFTypeRef value = CFDictionaryGetValue(record, ValueKey());
        const CFTypeRef writer = CFDictionaryGetValue(record, WriterKey());
        const CFTypeRef locked = CFDictionaryGetValue(record, LockedKey());
        // Only the value is required. A missing writer is handled by CopyClient as a null client,
        // and a missing lock flag means unlocked.
        if (value == nullptr) return false;
        if (writer != nullptr && !IsKind(writer, CFStringGetTypeID())) return false;
        if (locked != nullptr && !IsKind(locked, CFBooleanGetTypeID())) return false;
        ATicketItem item;
        item.key.reset(CFStringCreateCopy(kCFAllocatorDefault, key));
        // Copied so that the ticket does not depend on the parsed form, which the caller releases,
        // and so that the stored value is immutable.
        item.value.reset(CopyPropertyListValue(value));
        item.writer.reset(CopyClient(static_cast<CFStringRef>(writer)));
        if (!item.key || !item.value || !item.writer) return false;
        item.locked = locked != nullptr && CFBooleanGetValue(static_cast<CFBooleanRef>(locked));
        ticket->mItems[units] = std::move(item);
        return true;
    };
    // Reads the array for one sub-ticket type. The depth is captured so that children are read one
    // level deeper and nesting in the data cannot recurse without limit.
    const auto readList = [ticket, depth](CFStringRef subType, const std::u16string& units,
                                          CFTypeRef form) {
        const CFArrayRef array = static_cast<CFArrayRef>(form);
        APMTicket::ASubList list;
        list.type.reset(CFStringCreateCopy(kCFAllocatorDefault, subType));
        if (!list.type) return false;
        for (CFIndex j = 0; j < CFArrayGetCount(array); ++j) {
            Owned<PMTicketRef> child(
                ToTicketRef(TicketFromDictionary(CFArrayGetValueAtIndex(array, j), depth + 1)));
            const APMTicket* sub = LiveAs<APMTicket>(child.get());
            // A child's own type must equal the name its list is stored under, as
            // PMTicketSetTicket files tickets by type and lookups depend on it.
            if (sub == nullptr || !CFEqual(sub->mType.get(), subType)) return false;
            list.tickets.push_back(std::move(child));
        }
        // An empty array is accepted but not stored, so a list in the map holds at least one
        // ticket, as it does after PMTicketRemoveTicket.
        if (!list.tickets.empty()) ticket->mSubTickets[units] = std::move(list);
        return true;
    };
    try {
        const CFTypeRef items = CFDictionaryGetValue(dictionary, ItemsKey());
        if (items != nullptr && !ForEachEntry(items, CFDictionaryGetTypeID(), readItem)) {
            return nullptr;
        }
        const CFTypeRef lists = CFDictionaryGetValue(dictionary, SubTicketsKey());
        if (lists != nullptr && !ForEachEntry(lists, CFArrayGetTypeID(), readList)) {
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Reading has succeeded, so the owner lets go of the reference and the same object is returned
    // as ticket.
    made.release();
    return ticket;
}

}  // namespace qwplatform::detail

extern "C" {

CFTypeID PMTicketGetTypeID(void) noexcept {
    return APMTicket::KindTypeID();
}

// The allocator argument is not used. Any string is accepted as a type and is copied, so the
// caller may change or release its own; the new ticket comes with one reference to release.
OSStatus PMTicketCreate(CFAllocatorRef, CFStringRef ticketType, PMTicketRef* ticket) noexcept {
    if (ticketType == nullptr || CFGetTypeID(ticketType) != CFStringGetTypeID() ||
        ticket == nullptr) {
        return paramErr;
    }
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketCreate)) return injected;
    APMTicket* made = MakeTicket(ticketType);
    if (made == nullptr) return paramErr;
    *ticket = ToTicketRef(made);
    return noErr;
}

OSStatus PMTicketCopy(CFAllocatorRef, PMTicketRef source, PMTicketRef* copy) noexcept {
    const APMTicket* ticket = TicketOf(source);
    if (ticket == nullptr || copy == nullptr) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketCopy)) return injected;
    // Starts at depth 0 and copies the whole tree. The result has its own reference, and a failure
    // anywhere leaves the caller's variable unchanged.
    APMTicket* made = DeepCopy(*ticket, 0);
    if (made == nullptr) return paramErr;
    *copy = ToTicketRef(made);
    return noErr;
}

OSStatus PMTicketRetain(PMTicketRef ref) noexcept {
    const APMTicket* ticket = TicketOf(ref);
    if (ticket == nullptr) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketRetain)) return injected;
    ticket->Retain();
    return noErr;
}

// Drops one reference. No injected failure is taken here, unlike in PMTicketRetain, so releasing a
// live ticket always answers noErr.
OSStatus PMTicketRelease(PMTicketRef ref) noexcept {
    const APMTicket* ticket = TicketOf(ref);
    if (ticket == nullptr) return paramErr;
    ticket->Release();
    return noErr;
}

// Clears the caller's variable before the reference is dropped, so it is already null if this
// release destroys the ticket. A null or dead handle is refused and left as it is.
OSStatus PMTicketReleaseAndClear(PMTicketRef* ref) noexcept {
    if (ref == nullptr) return paramErr;
    const APMTicket* ticket = TicketOf(*ref);
    if (ticket == nullptr) return paramErr;
    *ref = nullptr;
    ticket->Release();
    return noErr;
}

// The type string is lent, not retained; it belongs to the ticket and must be retained by a caller
// who outlives it.
OSStatus PMTicketGetType(PMTicketRef ref, CFStringRef* ticketType) noexcept {
    const APMTicket* ticket = TicketOf(ref);
    if (ticket == nullptr || ticketType == nullptr) return paramErr;
    *ticketType = ticket->mType.get();
    return noErr;
}

OSStatus PMTicketGetEnumType(PMTicketRef ref, PMTicketType* ticketType) noexcept {
    const APMTicket* ticket = TicketOf(ref);
    if (ticket == nullptr || ticketType == nullptr) return paramErr;
    const CFStringRef type = ticket->mType.get();
    // A type that matches none of the three constants is not an error: the call gives
    // kPMTicketTypeUnknown with noErr. The comparison is by text, so any equal string matches.
    PMTicketType answer = kPMTicketTypeUnknown;
    if (CFEqual(type, kPMPrintSettingsTicket)) {
        answer = kPMPrintSettingsTicketType;
    } else if (CFEqual(type, kPMPageFormatTicket)) {
        answer = kPMPageFormatTicketType;
    } else if (CFEqual(type, kPMPaperInfoTicket)) {
        answer = kPMPaperInfoTicketType;
    }
    *ticketType = answer;
    return noErr;
}

// Has no way to report an error, so a dead handle, an unusable key and a nonzero node all look
// like an absent item.
Boolean PMTicketContainsItem(PMTicketRef ref, UInt32 node1, UInt32 node2,
                             CFStringRef key) noexcept {
    const APMTicket* ticket = TicketOf(ref);
    std::u16string units;
    if (ticket == nullptr || !KeyUnits(key, units) || !IsTopLevel(node1, node2)) return false;
    return ticket->mItems.count(units) != 0;
}

OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                         CFTypeRef item, Boolean locked) noexcept {
    // Checked before the call below because its arguments are evaluated first, which would copy
    // the item for a dead ticket. A null item gives a null copy, and StoreItem turns that into
    // paramErr.
    if (TicketOf(ticket) == nullptr) return paramErr;
    return StoreItem(ticket, clientID, key, CopyPropertyListValue(item), locked);
}

OSStatus PMTicketGetItem(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key,
                         CFTypeRef* item) noexcept {
    CFTypeRef value = nullptr;
    const OSStatus status = FindItem(ticket, node1, node2, key, item, value);
    // The value is lent without an added reference; replacing or deleting the item may end its
    // life, so a caller who keeps it must retain it.
    if (status == noErr) *item = value;
    return status;
}

OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                             CFStringRef value, Boolean locked) noexcept {
    // The kind is checked before copying, since CFStringCreateCopy must be given a string. The
    // copy shields the item from later edits to a mutable string.
    if (TicketOf(ticket) == nullptr || !IsKind(value, CFStringGetTypeID())) return paramErr;
    return StoreItem(ticket, clientID, key, CFStringCreateCopy(kCFAllocatorDefault, value),
                     locked);
}

OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           SInt32 value, Boolean locked) noexcept {
    if (TicketOf(ticket) == nullptr) return paramErr;
    return StoreItem(ticket, clientID, key,
                     CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value), locked);
}

OSStatus PMTicketSetDouble(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           double value, Boolean locked) noexcept {
    if (TicketOf(ticket) == nullptr) return paramErr;
    return StoreItem(ticket, clientID, key, MakeDouble(value), locked);
}

OSStatus PMTicketSetBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                            Boolean value, Boolean locked) noexcept {
    if (TicketOf(ticket) == nullptr) return paramErr;
    // Any nonzero value is stored as true, so 5 reads back as 1, not 5.
    return StoreItem(ticket, clientID, key, value ? kCFBooleanTrue : kCFBooleanFalse, locked);
}

OSStatus PMTicketSetPMRect(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           const PMRect* value, Boolean locked) noexcept {
    if (TicketOf(ticket) == nullptr || value == nullptr) return paramErr;
    // The order is part of the stored format and must match PMTicketGetPMRect. A rectangle with
    // top 0, left 0, bottom 792 and right 612 is stored as 0, 0, 792, 612.
    const double sides[4] = {value->top, value->left, value->bottom, value->right};
    return StoreItem(ticket, clientID, key, MakeDoubles(sides, 4), locked);
}

OSStatus PMTicketSetPMResolution(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                 const PMResolution* value, Boolean locked) noexcept {
    if (TicketOf(ticket) == nullptr || value == nullptr) return paramErr;
    // Horizontal first, then vertical, in the order PMTicketGetPMResolution reads them.
    const double both[2] = {value->hRes, value->vRes};
    return StoreItem(ticket, clientID, key, MakeDoubles(both, 2), locked);
}

OSStatus PMTicketSetBytes(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                          const UInt8* bytes, UInt32 count, Boolean locked) noexcept {
    // A null pointer is allowed only together with a count of 0, which stores an empty data
    // object.
    if (TicketOf(ticket) == nullptr || (bytes == nullptr && count > 0)) return paramErr;
    // Gives CFDataCreate a valid address when there are no bytes; with a count of 0 this byte is
    // not read into the data.
    static const UInt8 kNone = 0;
    return StoreItem(ticket, clientID, key,
                     CFDataCreate(kCFAllocatorDefault, count > 0 ? bytes : &kNone,
                                  static_cast<CFIndex>(count)),
                     locked);
}

OSStatus PMTicketSetSInt32Array(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                const SInt32* values, UInt32 count, Boolean locked) noexcept {
    if (TicketOf(ticket) == nullptr || (values == nullptr && count > 0)) return paramErr;
    // Declared outside the try block because it is used after the owners are gone. By then the
    // array holds its own references to the numbers, and StoreItem takes over the array.
    CFArrayRef array = nullptr;
    try {
        std::vector<AOwnedType> owners;
        std::vector<const void*> numbers;
        for (UInt32 i = 0; i < count; ++i) {
            owners.emplace_back(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &values[i]));
            // A number that could not be made ends the call before an array exists; the owners
            // release those already made.
            if (!owners.back()) return paramErr;
            numbers.push_back(owners.back().get());
        }
        array = CFArrayCreate(kCFAllocatorDefault, numbers.data(), static_cast<CFIndex>(count),
                              &kCFTypeArrayCallBacks);
    } catch (const std::bad_alloc&) {
        return paramErr;
    }
    return StoreItem(ticket, clientID, key, array, locked);
}

OSStatus PMTicketSetDoubleArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                const double* values, UInt32 count, Boolean locked) noexcept {
    if (TicketOf(ticket) == nullptr || (values == nullptr && count > 0)) return paramErr;
    // An allocation failure inside MakeDoubles comes back as null, which StoreItem reports as
    // paramErr.
    return StoreItem(ticket, clientID, key, MakeDoubles(values, count), locked);
}

OSStatus PMTicketSetCFArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                            CFArrayRef values, Boolean locked) noexcept {
    if (TicketOf(ticket) == nullptr || !IsKind(values, CFArrayGetTypeID())) return paramErr;
    // The copy goes all the way down, so nested arrays and dictionaries are detached from the
    // caller's as well. An element that is not a property-list value makes the copy fail.
    return StoreItem(ticket, clientID, key, CopyPropertyListValue(values), locked);
}

OSStatus PMTicketGetCFString(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key,
                             CFStringRef* value) noexcept {
    return ReadItem(ticket, node1, node2, key, value, [](CFTypeRef item, CFStringRef& out) {
        if (!IsKind(item, CFStringGetTypeID())) return false;
        // Hands out the ticket's own string without a retain, under the same lifetime rule as
        // PMTicketGetItem.
        out = static_cast<CFStringRef>(item);
        return true;
    });
}

OSStatus PMTicketGetSInt32(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key,
                           SInt32* value) noexcept {
    return ReadItem(ticket, node1, node2, key, value, [](CFTypeRef item, SInt32& out) {
        if (!IsNumber(item)) return false;
        CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberSInt32Type, &out);
        return true;
    });
}

OSStatus PMTicketGetUInt32(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key,
                           UInt32* value) noexcept {
    return ReadItem(ticket, node1, node2, key, value, [](CFTypeRef item, UInt32& out) {
        if (!IsNumber(item)) return false;
        SInt64 wide = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberSInt64Type, &wide);
        // A stored -1 is widened to 64 one bits and cut to 32, giving 4294967295, so unsigned
        // values that were stored through PMTicketSetSInt32 come back whole.
        out = static_cast<UInt32>(static_cast<uint64_t>(wide));  // the low 32 bits
        return true;
    });
}

OSStatus PMTicketGetDouble(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key,
                           double* value) noexcept {
    return ReadItem(ticket, node1, node2, key, value, [](CFTypeRef item, double& out) {
        // Only the kind is checked, so an integer item can be read as a double: 7 stored through
        // PMTicketSetSInt32 reads as 7.0.
        if (!IsNumber(item)) return false;
        CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberFloat64Type, &out);
        return true;
    });
}

OSStatus PMTicketGetBoolean(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key,
                            Boolean* value) noexcept {
    return ReadItem(ticket, node1, node2, key, value, [](CFTypeRef item, Boolean& out) {
        // Booleans are tested first because a CFBoolean is not a CFNumber and would otherwise be
        // reported as a mismatch.
        if (IsKind(item, CFBooleanGetTypeID())) {
            out = CFBooleanGetValue(static_cast<CFBooleanRef>(item));
            return true;
        }
        if (!IsNumber(item)) return false;
        // Read as a double so that a fraction still counts as nonzero: 0.5 gives true, where an
        // integer read would give 0.
        double number = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(item), kCFNumberFloat64Type, &number);
        out = number != 0;
        return true;
    });
}

OSStatus PMTicketGetPMRect(PMTicketRef ticket, UInt32 node1, UInt32 node2, CFStringRef key,
                           PMRect* value) noexcept {
    return ReadItem(ticket, node1, node2, key, value, [](CFTypeRef item, PMRect& out) {
        double sides[4];
        // Needs an array of exactly four numbers; anything else becomes kPMItemTypeMismatch. The
        // initializer below then depends on the order written by PMTicketSetPMRect.
        if (!ReadDoubles(item, sides, 4)) return false;
        out = PMRect{sides[0], sides[1], sides[2], sides[3]};
        return true;
    });
}

OSStatus PMTicketGetPMResolution(PMTicketRef ticket, UInt32 node1, UInt32 node2,
                                 CFStringRef key, PMResolution* value) noexcept {
    return ReadItem(ticket, node1, node2, key, value, [](CFTypeRef item, PMResolution& out) {
        double both[2];
        if (!ReadDoubles(item, both, 2)) return false;
        out = PMResolution{both[0], both[1]};
        return true;
    });
}

OSStatus PMTicketDeleteItem(PMTicketRef ref, CFStringRef clientID, CFStringRef key) noexcept {
    APMTicket* ticket = TicketOf(ref);
    std::u16string units;
    if (ticket == nullptr || !KeyUnits(key, units)) return paramErr;
    // The client may be null, but if given it must be a string. It does not otherwise affect which
    // item is removed.
    if (clientID != nullptr && CFGetTypeID(clientID) != CFStringGetTypeID()) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketDeleteItem)) return injected;
    return ticket->mItems.erase(units) != 0 ? OSStatus{noErr} : OSStatus{kPMItemNotFound};
}

OSStatus PMTicketReleaseItem(PMTicketRef ref, CFStringRef key) noexcept {
    APMTicket* ticket = TicketOf(ref);
    std::u16string units;
    if (ticket == nullptr || !KeyUnits(key, units)) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketReleaseItem)) return injected;
    // Erasing drops only the ticket's own references. A value lent earlier by a getter survives
    // only if someone else has retained it.
    return ticket->mItems.erase(units) != 0 ? OSStatus{noErr} : OSStatus{kPMItemNotFound};
}

OSStatus PMTicketCopyItem(PMTicketRef source, PMTicketRef destination, CFStringRef clientID,
                          CFStringRef key, Boolean locked) noexcept {
    const APMTicket* from = TicketOf(source);
    APMTicket* to = TicketOf(destination);
    std::u16string units;
    if (from == nullptr || to == nullptr || !KeyUnits(key, units)) return paramErr;
    if (clientID != nullptr && CFGetTypeID(clientID) != CFStringGetTypeID()) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketCopyItem)) return injected;
    const auto found = from->mItems.find(units);
    if (found == from->mItems.end()) return kPMItemNotFound;
    try {
        ATicketItem item;
        item.key.reset(static_cast<CFStringRef>(CFRetain(found->second.key.get())));
        // Sharing the value is enough because it is immutable. With the same ticket as source and
        // destination, these references also keep the key and value alive while the old item is
        // overwritten.
        item.value.reset(CFRetain(found->second.value.get()));
        // The copy records the client making this call as its writer and takes its lock flag from
        // the argument; neither is taken from the source item.
        item.writer.reset(CopyClient(clientID));
        if (!item.writer) return paramErr;
        item.locked = locked != 0;
        to->mItems[units] = std::move(item);
        return noErr;
    } catch (const std::bad_alloc&) {
        return paramErr;
    }
}

OSStatus PMTicketSetTicket(PMTicketRef ref, PMTicketRef subTicket, UInt32 index) noexcept {
    APMTicket* ticket = TicketOf(ref);
    APMTicket* sub = TicketOf(subTicket);
    if (ticket == nullptr || sub == nullptr) return paramErr;
    // Adding A to B when A already holds B is caught here: Contains finds B below A. A ticket
    // cannot be added to itself either.
    if (sub == ticket || Contains(*sub, ticket)) return paramErr;  // no cycles
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketSetTicket)) return injected;
    std::u16string units;
    if (!KeyUnits(sub->mType.get(), units)) return paramErr;
    try {
        // Creates an empty list when the type is new, which is why the range check below has to
        // clean up after itself.
        APMTicket::ASubList& list = ticket->mSubTickets[units];
        // The index may replace a ticket or append one. For a list of two, 0 and 1 replace, 2
        // appends, and 3 is refused because it would leave a gap.
        if (index > list.tickets.size()) {
            // Takes back the list created just above, so a refused call does not leave an empty
            // list behind.
            if (list.tickets.empty()) ticket->mSubTickets.erase(units);
            return paramErr;
        }
        if (!list.type) list.type.reset(static_cast<CFStringRef>(CFRetain(sub->mType.get())));
        // The list needs a reference of its own, since the caller keeps its one. Taking it before
        // the swap also covers putting a ticket in the slot it already occupies.
        sub->Retain();
        Owned<PMTicketRef> added(subTicket);
        if (index == list.tickets.size()) {
            list.tickets.push_back(std::move(added));
        } else {
            list.tickets[index].swap(added);  // the old one is released as `added` ends
        }
        return noErr;
    } catch (const std::bad_alloc&) {
        return paramErr;
    }
}

OSStatus PMTicketGetTicket(PMTicketRef ref, CFStringRef ticketType, UInt32 index,
                           PMTicketRef* subTicket) noexcept {
    const APMTicket* ticket = TicketOf(ref);
    std::u16string units;
    if (ticket == nullptr || !KeyUnits(ticketType, units) || subTicket == nullptr) {
        return paramErr;
    }
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketGetTicket)) return injected;
    const auto found = ticket->mSubTickets.find(units);
    // A missing type and an index past the end give the same status. The ticket handed out
    // otherwise is lent, not retained.
    if (found == ticket->mSubTickets.end() || index >= found->second.tickets.size()) {
        return kPMItemNotFound;
    }
    *subTicket = found->second.tickets[index].get();
    return noErr;
}

OSStatus PMTicketRemoveTicket(PMTicketRef ref, CFStringRef ticketType, UInt32 index) noexcept {
    APMTicket* ticket = TicketOf(ref);
    std::u16string units;
    if (ticket == nullptr || !KeyUnits(ticketType, units)) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketRemoveTicket)) {
        return injected;
    }
    const auto found = ticket->mSubTickets.find(units);
    if (found == ticket->mSubTickets.end() || index >= found->second.tickets.size()) {
        return kPMItemNotFound;
    }
    // Moves the reference out of the list so that the ticket is released only when the function
    // returns, after the list and the map are back in order.
    Owned<PMTicketRef> removed(found->second.tickets[index].release());
    auto& tickets = found->second.tickets;
    // Later tickets move down by one: after removing index 0 from a list of two, the former index
    // 1 is found at 0.
    tickets.erase(tickets.begin() + index);
    // An emptied list is dropped from the map, so it is neither written out nor copied. The
    // tickets reference is dead after this and must not be used.
    if (tickets.empty()) ticket->mSubTickets.erase(found);
    return noErr;
}

OSStatus PMTicketToXML(PMTicketRef ref, CFDataRef* xml) noexcept {
    const APMTicket* ticket = TicketOf(ref);
    if (ticket == nullptr || xml == nullptr) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kTicketToXML)) return injected;
    // Null here covers sub-tickets nested deeper than kMaxTicketDepth as well as a lack of memory;
    // in both cases no data is handed out.
    Owned<CFDictionaryRef> form(TicketToDictionary(*ticket, 0));
    if (!form) return paramErr;
    CFDataRef data = CFPropertyListCreateXMLData(kCFAllocatorDefault, form.get());
    if (data == nullptr) return paramErr;
    *xml = data;
    return noErr;
}

OSStatus PMXMLToTicket(CFAllocatorRef, CFDataRef xml, PMTicketRef* ticket,
                       CFStringRef* errorString) noexcept {
    // Cleared before the checks, so bad arguments or an injected failure leave null here; text is
    // supplied only when the data itself cannot be turned into a ticket.
    if (errorString != nullptr) *errorString = nullptr;
    if (!IsKind(xml, CFDataGetTypeID()) || ticket == nullptr) return paramErr;
    if (const OSStatus injected = TakeInjectedFailure(ACall::kXMLToTicket)) return injected;
    Owned<CFTypeRef> form(CFPropertyListCreateFromXMLData(kCFAllocatorDefault, xml,
                                                          kCFPropertyListImmutable, nullptr));
    // Data that does not parse and a property list of another shape are treated alike. The ticket
    // keeps copies, so the parsed form can be released on return.
    APMTicket* made = form ? TicketFromDictionary(form.get(), 0) : nullptr;
    if (made == nullptr) {
        // The message is a new string that the caller must release, and it is made only if the
        // caller asked for one.
        if (errorString != nullptr) {
            *errorString = CFStringCreateWithCString(
                kCFAllocatorDefault, "not the property-list form of a ticket",
                kCFStringEncodingUTF8);
        }
        return paramErr;
    }
    *ticket = ToTicketRef(made);
    return noErr;
}

}  // extern "C"
