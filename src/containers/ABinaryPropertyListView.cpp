/*
 * Checks a binary property list once and then answers questions about it straight from its bytes.
 * Open reads the trailer, walks the tree below the top object through Check and Parse, and indexes
 * the strings by hash when their texts are unique. Later lookups, number reads and CoreFoundation
 * copies go through Get, which does no bounds checks and so depends on that walk having succeeded.
 * The slots serve two purposes in turn, check state during Open and cached leaves afterwards, and
 * fMadeSlots tells which one applies.
 */
#include "containers/ABinaryPropertyListView.h"

#include <qwplatform/TextTable.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string_view>
#include <vector>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

constexpr std::size_t kHeaderLength = 8;  // "bplist00"
constexpr std::size_t kTrailerLength = 32;

std::uint64_t BigEndian(UInt8 const* p, std::size_t n) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < n; ++i) value = (value << 8) | p[i];
    return value;
}

// The most objects the property-list reader lets a list of `length` bytes expand to.
std::uint64_t MaxExpandedObjects(std::size_t length) {
    // A 100-byte list may expand to 4896 objects; the cap of 4194304 is reached at 523776 bytes.
    // The cap also keeps an expanded size + 1 far below kStringMark, so both fit one 32-bit state.
    std::uint64_t const byLength = 8 * static_cast<std::uint64_t>(length) + 4096;
    std::uint64_t const cap = std::uint64_t{1} << 22;
    return byLength < cap ? byLength : cap;
}

// A text's hash for a table indexed by its low bits (seeded, as the XML readers' tables).
std::size_t TextHash(char const* text, std::size_t length) {
    return static_cast<std::size_t>(qwplatform::SeededTextHash(std::string_view(text, length)) >>
                                    1);
}

}  // namespace

ABinaryPropertyListView::ABinaryPropertyListView(UInt8 const* bytes, std::size_t length)
    : fBytes(bytes), fLength(length) {}

ABinaryPropertyListView::~ABinaryPropertyListView() {
    ReleaseMade();
}

void ABinaryPropertyListView::ReleaseMade() {
    // The flag decides which union member is live. After an Open that failed or threw, the slots
    // hold check states, and releasing those as pointers would crash.
    if (fMadeSlots) {
        for (Slot const& slot : fSlots) {
            if (slot.made != nullptr) CFRelease(slot.made);
        }
    }
    fMadeSlots = false;
    fSlots = std::vector<Slot>();
}

bool ABinaryPropertyListView::Open() {
    // Leaves of an earlier Open must go before the slots are reused for check states.
    ReleaseMade();
    fUniqueKeys = true;
    fStringCount = 0;
    // The extra 2 bytes are the least a list needs between header and trailer: one object byte and
    // one offset byte. The length test comes first so that memcmp and the trailer reads stay
    // inside the buffer.
    if (fBytes == nullptr || fLength < kHeaderLength + kTrailerLength + 2 || fLength > kMaxLength ||
        std::memcmp(fBytes, "bplist00", kHeaderLength) != 0) {
        return false;
    }
    UInt8 const* const trailer = fBytes + fLength - kTrailerLength;
    fEnd = fLength - kTrailerLength;
    fOffsetSize = trailer[6];
    fRefSize = trailer[7];
    fCount = BigEndian(trailer + 8, 8);
    fTop = BigEndian(trailer + 16, 8);
    std::uint64_t const table = BigEndian(trailer + 24, 8);
    if (fOffsetSize < 1 || fOffsetSize > 8 || fRefSize < 1 || fRefSize > 8) return false;
    // The order matters: table < fEnd keeps the subtraction from wrapping, and dividing avoids the
    // overflow that fCount * fOffsetSize could have. With fEnd 100, table 90 and 2-byte offsets,
    // at most 5 objects pass.
    if (table < kHeaderLength || table >= fEnd || fCount == 0 ||
        fCount > (fEnd - table) / fOffsetSize || fTop >= fCount) {
        return false;
    }
    fOffsetTable = static_cast<std::size_t>(table);
    fMaxExpanded = MaxExpandedObjects(fLength);
    fSlots.assign(static_cast<std::size_t>(fCount), Slot{{0, 0}});
    std::uint64_t const expanded = Check(fTop, 0);
    bool const sound = expanded != 0 && expanded <= fMaxExpanded;
    // Repeated texts or keys do not refuse the list; they only leave it without the string index.
    // TextsUnique reads through Get, so it must wait until the tree is known to be sound.
    if (sound && fUniqueKeys) fUniqueKeys = TextsUnique();
    // This also drops a table half filled by TextsUnique or left from an earlier Open, since
    // FindString takes a non-empty table as complete.
    if (!sound || !fUniqueKeys) fStrings = std::vector<std::uint32_t>();
    if (!sound) {
        fSlots = std::vector<Slot>();
        return false;
    }
    // The block the check used holds the leaves from now on.
    for (Slot& slot : fSlots) slot.made = nullptr;
    // Set after every slot has been nulled, because from here ReleaseMade reads the slots as
    // references to release.
    fMadeSlots = true;
    return true;
}

bool ABinaryPropertyListView::TextsUnique() {
    // The size is a power of two, so that a mask can replace the modulo, and at least twice the
    // string count, so that a probe meets an empty slot and ends. Twenty strings give 64 slots.
    std::size_t size = 16;
    while (size < 2 * fStringCount) size *= 2;
    // Open addressing over string indices + 1 by the hash of their texts.
    fStrings.assign(size, 0);
    std::size_t const mask = size - 1;
    for (std::size_t index = 0; index < fSlots.size(); ++index) {
        // Objects that the walk never reached carry no mark. They were not parsed, so Get must not
        // be used on them.
        if ((fSlots[index].open.checked & kStringMark) == 0) continue;
        Object const string = Get(index);
        char const* const text = Text(string);
        std::size_t slot = TextHash(text, string.length) & mask;
        while (fStrings[slot] != 0) {
            if (TextEquals(Get(fStrings[slot] - 1), text, string.length)) return false;
            slot = (slot + 1) & mask;
        }
        // Zero means an empty slot, hence index + 1. It fits 32 bits because the list's length,
        // and with it the object count, is at most UINT32_MAX.
        fStrings[slot] = static_cast<std::uint32_t>(index + 1);
    }
    return true;
}

bool ABinaryPropertyListView::FindString(char const* text, std::size_t length,
                                         std::uint64_t& index) const {
    if (fStrings.empty()) return false;
    std::size_t const mask = fStrings.size() - 1;
    // The start slot and the step must match those of TextsUnique, or stored strings would be
    // missed. The first empty slot proves that the text is absent.
    for (std::size_t slot = TextHash(text, length) & mask; fStrings[slot] != 0;
         slot = (slot + 1) & mask) {
        if (TextEquals(Get(fStrings[slot] - 1), text, length)) {
            index = fStrings[slot] - 1;
            return true;
        }
    }
    return false;
}

// Unlike Get, this tests every extent against fEnd before reading, so that no content runs into
// the trailer. Get can then decode the same object again without tests.
bool ABinaryPropertyListView::Parse(std::uint64_t index, Object& object) const {
    std::uint64_t const offset = Offset(index);
    if (offset < kHeaderLength || offset >= fEnd) return false;
    std::size_t pos = static_cast<std::size_t>(offset);
    UInt8 const marker = fBytes[pos++];
    unsigned const high = marker >> 4;
    unsigned const low = marker & 0x0F;
    object = Object();
    object.low = static_cast<std::uint8_t>(low);
    object.content = pos;
    // pos never passes fEnd, so the subtraction cannot wrap. It is captured by reference and the
    // test follows pos as it advances.
    auto fits = [&](std::uint64_t n) { return n <= fEnd - pos; };
    switch (high) {
        case 0x0:
            object.kind = kBoolean;
            return low == 0x8 || low == 0x9;
        case 0x1:
            object.kind = kInteger;
            return low <= 4 && fits(std::uint64_t{1} << low);
        case 0x2:
            object.kind = kReal;
            return (low == 2 || low == 3) && fits(std::uint64_t{1} << low);
        case 0x5:
        case 0xA:
        case 0xD: {
            std::uint64_t count = low;
            // A low nibble of 0xF means that the count follows as an integer object of its own.
            // The bytes 5F 10 14 start a string of 20 characters: 10 announces a one-byte integer,
            // and 14 is 20.
            if (low == 0xF) {
                if (!fits(1)) return false;
                UInt8 const lengthMarker = fBytes[pos++];
                if ((lengthMarker >> 4) != 0x1 || (lengthMarker & 0x0F) > 3) return false;
                std::size_t const width = std::size_t{1} << (lengthMarker & 0x0F);
                if (!fits(width)) return false;
                count = BigEndian(fBytes + pos, width);
                pos += width;
            }
            // A dictionary entry takes two references, one for the key and one for the value. With
            // 12 bytes left and 2-byte references, at most 3 entries pass; dividing keeps a huge
            // count from overflowing.
            std::uint64_t const unit = high == 0x5 ? 1 : high == 0xA ? fRefSize : 2 * fRefSize;
            if (count > (fEnd - pos) / unit) return false;
            object.kind = high == 0x5 ? kString : high == 0xA ? kArray : kDictionary;
            object.content = pos;
            object.length = static_cast<std::size_t>(count);
            if (high == 0x5) {
                // 7-bit characters without NUL only, eight at a time: the reader's checks of
                // other strings are its own.
                UInt8 const* const text = fBytes + pos;
                std::size_t i = 0;
                for (; i + 8 <= object.length; i += 8) {
                    std::uint64_t word = 0;
                    std::memcpy(&word, text + i, sizeof word);
                    std::uint64_t const high8 = word & 0x8080808080808080ULL;
                    // Subtracting 1 from a zero byte borrows and sets its top bit, while ~word
                    // excludes bytes whose top bit was set before. A borrow can also flag a
                    // neighbouring byte, but only when a real zero exists, so the test for
                    // non-zero is exact in either byte order.
                    std::uint64_t const zero =
                        (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
                    if ((high8 | zero) != 0) return false;
                }
                for (; i < object.length; ++i) {
                    // One comparison covers both ends: 0x00 wraps to 0xFF and 0x80 becomes 0x7F,
                    // both refused, while 0x7F becomes 0x7E and passes.
                    if (static_cast<UInt8>(text[i] - 1) >= 0x7F) return false;
                }
            }
            return true;
        }
        default:
            return false;
    }
}

// Remembers the size of each object it accepts, so a shared subtree is walked once yet counted at
// every reference. A refusal anywhere travels up as 0 and makes Open drop the whole list.
std::uint64_t ABinaryPropertyListView::Check(std::uint64_t index, std::size_t depth) {
    std::size_t const at = static_cast<std::size_t>(index);
    std::uint32_t& checked = fSlots[at].open.checked;
    std::uint32_t const state = checked & ~kStringMark;
    if (state == 1) return 0;  // refers to itself
    if (state > 1) return state - 1;
    Object object;
    if (!Parse(index, object)) return 0;
    if (object.kind != kArray && object.kind != kDictionary) {
        // State 2 stands for an expanded size of 1, the leaf itself.
        checked = 2;
        if (object.kind == kString) {
            checked |= kStringMark;
            // Each string is counted once, as later visits return from the stored state.
            // TextsUnique sizes its table by this count.
            ++fStringCount;
        }
        return 1;
    }
    if (depth >= kMaxDepth) return 0;
    // Must be set before the children are walked: a descendant that refers back here then finds 1
    // and is refused, instead of recursing without end.
    checked = 1;
    std::uint64_t total = 0;
    // The widths 1 and 2 get loops of their own with a fixed read; other widths share the general
    // one.
    switch (fRefSize) {
        case 1:
            total = CheckChildren<1>(index, object, depth);
            break;
        case 2:
            total = CheckChildren<2>(index, object, depth);
            break;
        default:
            total = CheckChildren<0>(index, object, depth);
            break;
    }
    if (total == 0) return 0;
    checked = static_cast<std::uint32_t>(total + 1);
    return total;
}

template <std::size_t kWidth>
std::uint64_t ABinaryPropertyListView::CheckChildren(std::uint64_t index, Object const& object,
                                                     std::size_t depth) {
    std::size_t const width = fRefSize;
    UInt8 const* const refs = fBytes + object.content;
    auto child = [refs, width](std::size_t i) -> std::uint64_t {
        UInt8 const* const p = refs + i * width;
        if constexpr (kWidth == 1) {
            return p[0];
        } else if constexpr (kWidth == 2) {
            return (std::uint64_t{p[0]} << 8) | p[1];
        } else {
            return BigEndian(p, width);
        }
    };
    // The references of a dictionary are all its keys followed by all its values. For an array
    // keys is 0, and the first loop does nothing.
    std::size_t const keys = object.kind == kDictionary ? object.length : 0;
    std::size_t const children = keys + object.length;
    std::uint64_t const limit = fMaxExpanded;
    std::uint64_t const count = fCount;
    Slot* const slots = fSlots.data();
    // The stamp names this dictionary by index + 1, as 0 means not yet named. All keys are stamped
    // before any value is walked, so a dictionary nested in a value cannot disturb the comparison.
    std::uint32_t const stampOfThis = static_cast<std::uint32_t>(index + 1);
    // The container counts itself, so an array naming one leaf twice has size 3, an array naming
    // that one twice has 7, and the next 15. A few bytes per level double the expansion, which is
    // what the limit stops.
    std::uint64_t total = 1;
    // The keys: strings, each named once by this dictionary (else the keys are not unique).
    for (std::size_t i = 0; i < keys; ++i) {
        std::uint64_t const key = child(i);
        if (key >= count) return 0;
        std::uint32_t& stamp = slots[key].open.stamp;
        if (stamp == stampOfThis) fUniqueKeys = false;
        stamp = stampOfThis;
        // An object checked before gives its size without a call: most references are to
        // keys and leaves met already.
        std::uint32_t const seen = slots[key].open.checked & ~kStringMark;
        std::uint64_t const size = seen > 1 ? seen - 1 : Check(key, depth + 1);
        if (size == 0) return 0;
        if ((slots[key].open.checked & kStringMark) == 0) return 0;  // a key that is no string
        total += size;
        // Testing after each addition keeps the sum small: neither operand exceeds the limit, so
        // total cannot overflow.
        if (total > limit) return 0;
    }
    for (std::size_t i = keys; i < children; ++i) {
        std::uint64_t const element = child(i);
        if (element >= count) return 0;
        std::uint32_t const seen = slots[element].open.checked & ~kStringMark;
        std::uint64_t const size = seen > 1 ? seen - 1 : Check(element, depth + 1);
        if (size == 0) return 0;
        total += size;
        if (total > limit) return 0;
    }
    return total;
}

std::int64_t ABinaryPropertyListView::Integer(Object const& object) const {
    UInt8 const* const content = fBytes + object.content;
    if (object.kind == kInteger) {
        std::size_t const width = std::size_t{1} << object.low;
        // Shorter widths are not sign-extended: a one-byte FF gives 255, and only the 8-byte and
        // 16-byte forms can give a negative number.
        return static_cast<std::int64_t>(width == 16 ? BigEndian(content + 8, 8)
                                                     : BigEndian(content, width));
    }
    double const value = Real(object);
    if (std::isnan(value)) return 0;
    // Converting a double outside the 64-bit range is undefined, so both ends are caught first.
    // The bound is 2 to the power 63, which a double holds exactly, whereas the largest 64-bit
    // integer would be rounded.
    if (value >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

double ABinaryPropertyListView::Real(Object const& real) const {
    UInt8 const* const content = fBytes + real.content;
    double value = 0;
    if (real.low == 2) {
        std::uint32_t const bits = static_cast<std::uint32_t>(BigEndian(content, 4));
        float single = 0;
        // BigEndian yields the bits as a host number; copying them keeps the pattern, where a cast
        // would convert the value.
        std::memcpy(&single, &bits, sizeof single);
        value = single;
    } else {
        std::uint64_t const bits = BigEndian(content, 8);
        std::memcpy(&value, &bits, sizeof value);
    }
    return value;
}

bool ABinaryPropertyListView::TextEquals(Object const& string, char const* text,
                                         std::size_t length) const {
    return string.kind == kString && string.length == length &&
           std::memcmp(Text(string), text, length) == 0;
}

bool ABinaryPropertyListView::Find(Object const& dictionary, char const* key, std::size_t keyLength,
                                   std::uint64_t& value) const {
    bool found = false;
    // The loop runs on after a match so that the last equal key wins: keys a, b, a with values 1,
    // 2, 3 give 3 for a. Without a match, value stays untouched.
    for (std::size_t i = 0; i < dictionary.length; ++i) {
        if (TextEquals(Get(Child(dictionary, i)), key, keyLength)) {
            value = Child(dictionary, dictionary.length + i);
            found = true;
        }
    }
    return found;
}

// Builds containers depth first, with nested calls sharing one scratch stack. The caller owns the
// reference returned.
CFTypeRef ABinaryPropertyListView::Copy(std::uint64_t index) {
    Object const object = Get(index);
    if (object.kind == kBoolean)
        return CFRetain(BooleanValue(object) ? kCFBooleanTrue : kCFBooleanFalse);
    if (object.kind == kArray || object.kind == kDictionary) {
        // The children on the scratch stack above `base`, one reference each.
        std::size_t const children = object.kind == kDictionary ? 2 * object.length : object.length;
        std::size_t const base = fScratchTop;
        // Growing to twice the need keeps moves rare over a deep or wide tree.
        if (fScratch.size() < base + children) fScratch.resize(2 * (base + children));
        CFTypeRef result = nullptr;
        bool complete = true;
        for (std::size_t i = 0; i < children && complete; ++i) {
            CFTypeRef const child = Copy(Child(object, i));
            if (child == nullptr) {
                complete = false;
            } else {
                // Indexed afresh: a nested container may have moved the stack.
                fScratch[base + i] = child;
                // Raised only after the child is stored, so a nested Copy starts above it and the
                // cleanup below meets finished children alone. If the third element of an
                // outermost array is a container, its own children start at slot 2, and the
                // finished container then takes slot 2.
                fScratchTop = base + i + 1;
            }
        }
        // Taken after the loop, because a nested call may have reallocated the stack.
        CFTypeRef const* const made = fScratch.data() + base;
        if (complete) {
            if (object.kind == kArray) {
                result = CFArrayCreate(kCFAllocatorDefault, const_cast<void const**>(made),
                                       static_cast<CFIndex>(children), &kCFTypeArrayCallBacks);
            } else {
                // A repeated key keeps its first place and takes its last value.
                result = CFDictionaryCreate(kCFAllocatorDefault, const_cast<void const**>(made),
                                            const_cast<void const**>(made) + object.length,
                                            static_cast<CFIndex>(object.length),
                                            &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks);
            }
        }
        // The new container retains its children through its callbacks, so the references held
        // here are given up on success as well as on failure.
        for (std::size_t i = base; i < fScratchTop; ++i) CFRelease(fScratch[i]);
        fScratchTop = base;
        return result;
    }
    CFTypeRef const leaf = Leaf(index, object);
    // The view keeps its own reference to the leaf until ReleaseMade; the caller gets another.
    return leaf != nullptr ? CFRetain(leaf) : nullptr;
}

// Expects a string, an integer or a real: any other kind would fall through to the real branch,
// which is why Copy handles booleans and containers first. The result is borrowed from the view. A
// failed creation leaves the slot null, so the next call tries again.
CFTypeRef ABinaryPropertyListView::Leaf(std::uint64_t index, Object const& object) {
    CFTypeRef& leaf = fSlots[static_cast<std::size_t>(index)].made;
    if (leaf == nullptr) {
        if (object.kind == kString) {
            leaf = CFStringCreateWithBytes(kCFAllocatorDefault, fBytes + object.content,
                                           static_cast<CFIndex>(object.length),
                                           kCFStringEncodingASCII, false);
        } else if (object.kind == kInteger) {
            SInt64 const value = Integer(object);
            leaf = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
        } else {
            Float64 const value = Real(object);
            leaf = CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value);
        }
    }
    return leaf;
}

AQWString ABinaryPropertyListView::String(std::uint64_t index) {
    // The index must name a string, since the cast below does not test the leaf's type.
    CFTypeRef const leaf = Leaf(index, Get(index));
    if (leaf == nullptr) throw std::bad_alloc();
    return AQWString(static_cast<CFStringRef>(leaf));
}

AQWString ABinaryPropertyListView::String(Object const& string) const {
    UniChar units[256];
    std::vector<UniChar> longer;
    UniChar* out = units;
    // Strings of up to 256 characters are widened on the stack; longer ones need the heap.
    if (string.length > sizeof units / sizeof units[0]) {
        longer.resize(string.length);
        out = longer.data();
    }
    char const* const text = Text(string);
    // One byte becomes one UTF-16 unit without decoding, because Parse let only 7-bit characters
    // through; for the same reason a signed char cannot turn negative here.
    for (std::size_t i = 0; i < string.length; ++i) out[i] = static_cast<UniChar>(text[i]);
    return AQWString(out, static_cast<unsigned int>(string.length));
}

}  // namespace com_qw_dropwell_util_2_3_3
