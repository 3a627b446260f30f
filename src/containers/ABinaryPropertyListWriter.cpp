/*
 * Encodes a tree of values as the bytes of a bplist00 binary property list. A leaf is encoded at
 * once, marker included, onto the end of one shared byte buffer, and a hash table over those bytes
 * folds equal leaves into one object number. A container takes its number when opened and its run
 * of child numbers, kept in a second shared buffer, when closed, so a caller opens it, writes the
 * children, then closes it. Finish comes last and only reads this state: one pass sizes and places
 * the objects, a second writes them, followed by the offset table and trailer.
 */
#include "containers/ABinaryPropertyListWriter.h"

#include <qwplatform/TextTable.h>

#include <cstring>
#include <string_view>

#include "foundation/AQWBadParameterException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The fewest bytes of 1, 2, 4 or 8 that hold the value: 255 takes 1, 256 takes 2, 65536 takes 4.
std::size_t Width(std::uint64_t value) {
    return value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x100000000ULL ? 4 : 8;
}

// Highest byte first, the format's order on any machine: 0x012C in 2 bytes goes out as 01 2C.
void Put(std::string& out, std::uint64_t value, std::size_t width) {
    for (std::size_t i = width; i-- > 0;) out.push_back(static_cast<char>(value >> (8 * i)));
}

// The base-2 logarithm of the width, which is how an integer's marker states its size: 4 bytes
// give code 2 and so marker 0x12.
unsigned WidthCode(std::size_t width) {
    return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3;
}

// The kind sits in the high four bits and a count below 15 in the low four. A low 15 says that an
// integer object holding the count follows, so a count of 15 itself already needs the long form. A
// 7-bit string of 20 characters starts 5F 10 14.
void Marker(std::string& out, unsigned kind, std::uint64_t count) {
    if (count < 15) {
        out.push_back(static_cast<char>(kind << 4 | count));
        return;
    }
    out.push_back(static_cast<char>(kind << 4 | 0xF));
    std::size_t const width = Width(count);
    out.push_back(static_cast<char>(0x10 | WidthCode(width)));
    Put(out, count, width);
}

// A text's hash for a table indexed by its low bits (seeded, as the XML readers' tables).
std::uint64_t Hash(char const* bytes, std::size_t length) {
    return static_cast<std::uint64_t>(qwplatform::SeededTextHash(std::string_view(bytes, length)) >>
                                      1);
}

// Must be a power of two: slots are picked with the size less one as a mask, and Grow keeps this
// by doubling.
constexpr std::size_t kInitialTable = 1024;
// Most keys of a dictionary object compared for a repeated text.
constexpr CFIndex kMaxComparedKeys = 64;

}  // namespace

ABinaryPropertyListWriter::ABinaryPropertyListWriter() : fTable(kInitialTable, 0) {
    fObjects.reserve(4096);
    fRefs.reserve(8192);
    fLeaves.reserve(16384);
}

// The entry is a placeholder whose start and length Close fills in. Children written afterwards
// get higher numbers, which is what puts a container before them.
ABinaryPropertyListWriter::Ref ABinaryPropertyListWriter::Open(unsigned kind) {
    Ref const index = fObjects.size();
    fObjects.push_back(AObject{kind, 0, 0});
    return index;
}

// The children form one unbroken run in fRefs even with nesting, because an inner container adds
// its own run when it closes, before the outer one does. For a dictionary, count covers keys and
// values, twice the number of entries.
void ABinaryPropertyListWriter::Close(Ref container, Ref const* children, std::size_t count) {
    AObject& object = fObjects[static_cast<std::size_t>(container)];
    object.start = fRefs.size();
    object.length = count;
    fRefs.insert(fRefs.end(), children, children + count);
}

void ABinaryPropertyListWriter::Grow() {
    std::vector<std::uint32_t> table(2 * fTable.size(), 0);
    std::size_t const mask = table.size() - 1;
    for (std::uint32_t entry : fTable) {
        if (entry == 0) continue;
        AObject const& leaf = fObjects[entry - 1];
        // One more bit of the hash now picks the slot, so each leaf is placed anew. The leaves are
        // known to differ, so a free slot is all that is sought and no bytes are compared.
        std::size_t slot = Hash(fLeaves.data() + leaf.start, leaf.length) & mask;
        while (table[slot] != 0) slot = (slot + 1) & mask;
        table[slot] = entry;
    }
    fTable.swap(table);
}

// The leaf's whole encoding must be the tail of fLeaves. Its marker takes part in the comparison,
// which keeps kinds apart: the string "1" is 51 31 and the integer 1 is 10 01, so they never share
// a number.
ABinaryPropertyListWriter::Ref ABinaryPropertyListWriter::Leaf(std::size_t start) {
    std::size_t const length = fLeaves.size() - start;
    char const* const bytes = fLeaves.data() + start;
    std::size_t const mask = fTable.size() - 1;
    std::size_t slot = Hash(bytes, length) & mask;
    // Probing ends because the table is kept at most half full, so an empty slot is there to be
    // met.
    while (fTable[slot] != 0) {
        AObject const& leaf = fObjects[fTable[slot] - 1];
        if (leaf.length == length && std::memcmp(fLeaves.data() + leaf.start, bytes, length) == 0) {
            // Takes the repeated bytes off again, so the buffer holds each content once.
            fLeaves.resize(start);
            return fTable[slot] - 1;
        }
        slot = (slot + 1) & mask;
    }
    Ref const index = fObjects.size();
    fObjects.push_back(AObject{0, start, length});
    fTable[slot] = static_cast<std::uint32_t>(index + 1);
    // With 1024 slots, the 513th distinct leaf gives 1026 and doubles the table to 2048.
    if (2 * ++fLeafCount > fTable.size()) Grow();
    return index;
}

ABinaryPropertyListWriter::Ref ABinaryPropertyListWriter::String(CFStringRef string) {
    CFIndex const count = CFStringGetLength(string);
    fUnits.resize(static_cast<std::size_t>(count));
    if (count > 0) CFStringGetCharacters(string, CFRangeMake(0, count), fUnits.data());
    bool ascii = true;
    // The whole text is checked before a byte is appended, so a refused string leaves the leaves
    // and the object list as they were.
    for (std::size_t i = 0; i < fUnits.size(); ++i) {
        UniChar const unit = fUnits[i];
        if (unit == 0) throw AQWBadParameterException();
        if (unit >= 0x80) ascii = false;
        if (unit >= 0xD800 && unit <= 0xDFFF) {
            // A high surrogate needs a low one right after it. The low half of a good pair is
            // stepped over below, so a low one met here stands alone.
            bool const paired = unit < 0xDC00 && i + 1 < fUnits.size() && fUnits[i + 1] >= 0xDC00 &&
                                fUnits[i + 1] <= 0xDFFF;
            if (!paired) throw AQWBadParameterException();
            ++i;
        }
    }
    std::size_t const start = fLeaves.size();
    // The count is in UTF-16 units in both forms, not in bytes: U+00E9 alone is 61 00 E9. One unit
    // of 0x80 or more puts the whole string in the two-byte form.
    Marker(fLeaves, ascii ? 0x5 : 0x6, fUnits.size());
    std::size_t const at = fLeaves.size();
    fLeaves.resize(at + (ascii ? 1 : 2) * fUnits.size());
    char* p = &fLeaves[at];
    for (UniChar unit : fUnits) {
        if (!ascii) *p++ = static_cast<char>(unit >> 8);
        *p++ = static_cast<char>(unit & 0xFF);
    }
    return Leaf(start);
}

ABinaryPropertyListWriter::Ref ABinaryPropertyListWriter::String(char const* text) {
    // Compares addresses, not characters. The same text at another address misses here, but Leaf
    // still answers with the earlier number.
    for (auto const& constant : fConstants) {
        if (constant.first == text) return constant.second;
    }
    std::size_t const length = std::strlen(text);
    std::size_t const start = fLeaves.size();
    Marker(fLeaves, 0x5, length);
    fLeaves.append(text, length);
    Ref const index = Leaf(start);
    fConstants.emplace_back(text, index);
    return index;
}

ABinaryPropertyListWriter::Ref ABinaryPropertyListWriter::Integer(std::int64_t value) {
    bool const small = value >= 0 && value < 256;
    if (small && fSmallIntegers[value] != 0) return fSmallIntegers[value] - 1;
    // Negative values take 8 bytes; others the fewest of 1, 2, 4 or 8.
    std::uint64_t const bits = static_cast<std::uint64_t>(value);
    // 200 becomes 10 C8 and 300 becomes 11 01 2C. The format reads the shorter widths as unsigned,
    // so -1 must be 13 and eight FF bytes.
    std::size_t const width = value < 0 ? 8 : Width(bits);
    std::size_t const start = fLeaves.size();
    fLeaves.push_back(static_cast<char>(0x10 | WidthCode(width)));
    Put(fLeaves, bits, width);
    Ref const index = Leaf(start);
    if (small) fSmallIntegers[value] = index + 1;
    return index;
}

ABinaryPropertyListWriter::Ref ABinaryPropertyListWriter::Boolean(bool value) {
    if (fBooleans[value] != 0) return fBooleans[value] - 1;
    std::size_t const start = fLeaves.size();
    fLeaves.push_back(value ? 0x09 : 0x08);
    Ref const index = Leaf(start);
    fBooleans[value] = index + 1;
    return index;
}

// Walks the tree depth first. Leaves return before the depth is looked at, so at depth 512 a
// string is still written while a container is refused.
ABinaryPropertyListWriter::Ref ABinaryPropertyListWriter::Object(CFTypeRef object,
                                                                 std::size_t depth) {
    if (object == nullptr) throw AQWBadParameterException();
    CFTypeID const type = CFGetTypeID(object);
    if (type == CFStringGetTypeID()) return String(static_cast<CFStringRef>(object));
    if (type == CFBooleanGetTypeID()) {
        return Boolean(CFBooleanGetValue(static_cast<CFBooleanRef>(object)) != 0);
    }
    if (type == CFNumberGetTypeID()) {
        CFNumberRef const number = static_cast<CFNumberRef>(object);
        if (CFNumberIsFloatType(number)) {
            Float64 value = 0;
            // A float of any stored size is written as an 8-byte real. Sharing goes by its bits,
            // so 0.0 and -0.0 stay two objects.
            CFNumberGetValue(number, kCFNumberFloat64Type, &value);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            std::size_t const start = fLeaves.size();
            fLeaves.push_back(0x23);
            Put(fLeaves, bits, 8);
            return Leaf(start);
        }
        SInt64 value = 0;
        CFNumberGetValue(number, kCFNumberSInt64Type, &value);
        return Integer(value);
    }
    if (type == CFDataGetTypeID()) {
        CFDataRef const data = static_cast<CFDataRef>(object);
        std::size_t const length = static_cast<std::size_t>(CFDataGetLength(data));
        std::size_t const start = fLeaves.size();
        Marker(fLeaves, 0x4, length);
        fLeaves.append(reinterpret_cast<char const*>(CFDataGetBytePtr(data)), length);
        return Leaf(start);
    }
    // Dates and every other kind are the property-list writer's own.
    if (depth >= kMaxDepth) throw AQWBadParameterException();
    if (type == CFArrayGetTypeID()) {
        CFArrayRef const array = static_cast<CFArrayRef>(object);
        Ref const index = OpenArray();
        CFIndex const count = CFArrayGetCount(array);
        std::vector<Ref> children(static_cast<std::size_t>(count));
        for (CFIndex i = 0; i < count; ++i) {
            children[static_cast<std::size_t>(i)] =
                Object(CFArrayGetValueAtIndex(array, i), depth + 1);
        }
        Close(index, children);
        return index;
    }
    // A date, a null object or any other kind ends here with the exception.
    if (type != CFDictionaryGetTypeID()) throw AQWBadParameterException();
    CFDictionaryRef const dictionary = static_cast<CFDictionaryRef>(object);
    CFIndex const count = CFDictionaryGetCount(dictionary);
    // Keeps the pairwise comparison below to at most 64 * 63 / 2 = 2016 calls.
    if (count > kMaxComparedKeys) throw AQWBadParameterException();
    std::vector<void const*> keys(static_cast<std::size_t>(count));
    std::vector<void const*> values(static_cast<std::size_t>(count));
    CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    // The keys are checked before the dictionary takes a number. A dictionary made with other key
    // callbacks can hold two strings of one text as separate keys, hence CFEqual.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == nullptr || CFGetTypeID(keys[i]) != CFStringGetTypeID()) {
            throw AQWBadParameterException();
        }
        for (std::size_t k = 0; k < i; ++k) {
            if (CFEqual(keys[k], keys[i])) throw AQWBadParameterException();
        }
    }
    Ref const index = OpenDictionary();
    std::vector<Ref> children(2 * keys.size());
    // Two loops, not one, since the keys must take their numbers before any value does. For a = 1
    // and b = 2 the children are a, b, 1, 2.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        children[i] = String(static_cast<CFStringRef>(keys[i]));
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        children[keys.size() + i] = Object(values[i], depth + 1);
    }
    Close(index, children);
    return index;
}

// The top must be a number this writer gave out, so there is at least one object, and containers
// must be closed by now: one left open is written with no children.
std::string ABinaryPropertyListWriter::Finish(Ref top) const {
    std::uint64_t const count = fObjects.size();
    // The highest number is count - 1, so 256 objects still fit 1-byte references and 257 need 2.
    std::size_t const refSize = Width(count - 1);
    // The objects' offsets, then the whole length, before a byte is written: the list is
    // written once into its final buffer.
    std::vector<std::uint64_t> offsets;
    offsets.reserve(static_cast<std::size_t>(count));
    std::uint64_t at = 8;  // "bplist00"
    for (AObject const& object : fObjects) {
        offsets.push_back(at);
        if (object.kind == 0) {
            at += object.length;
            continue;
        }
        // The marker counts pairs while two references a pair follow: 20 entries with 1-byte
        // references take 3 + 40 bytes.
        std::uint64_t const entries = object.kind == 0xD ? object.length / 2 : object.length;
        at += (entries < 15 ? 1 : 2 + Width(entries)) + object.length * refSize;
    }
    std::uint64_t const table = at;
    // The table lies after the last object, so a width that holds its position holds each offset.
    // An array of one true value is A1 01 at 8 and 09 at 10; the table is at 11 and the length is
    // 11 + 2 + 32 = 45.
    std::size_t const offsetSize = Width(table);
    std::string out(static_cast<std::size_t>(table + count * offsetSize + 32), '\0');
    char* p = &out[0];
    auto put = [&p](std::uint64_t value, std::size_t width) {
        for (std::size_t k = width; k-- > 0;) *p++ = static_cast<char>(value >> (8 * k));
    };
    std::memcpy(p, "bplist00", 8);
    p += 8;
    // Must write exactly the bytes the first pass counted, in the same order. A change to the size
    // of an object here has to be made there too, or the offsets miss their objects.
    for (AObject const& object : fObjects) {
        if (object.kind == 0) {
            std::memcpy(p, fLeaves.data() + object.start, object.length);
            p += object.length;
            continue;
        }
        std::uint64_t const entries = object.kind == 0xD ? object.length / 2 : object.length;
        if (entries < 15) {
            *p++ = static_cast<char>(object.kind << 4 | entries);
        } else {
            std::size_t const width = Width(entries);
            *p++ = static_cast<char>(object.kind << 4 | 0xF);
            *p++ = static_cast<char>(0x10 | WidthCode(width));
            put(entries, width);
        }
        for (std::size_t i = 0; i < object.length; ++i) put(fRefs[object.start + i], refSize);
    }
    for (std::uint64_t offset : offsets) put(offset, offsetSize);
    // The buffer was created filled with zeros, so skipping is enough. With the two widths and
    // three 8-byte numbers after them these make up the 32 bytes allowed for the trailer.
    p += 6;  // unused trailer bytes, zero
    *p++ = static_cast<char>(offsetSize);
    *p++ = static_cast<char>(refSize);
    put(count, 8);
    put(top, 8);
    put(table, 8);
    return out;
}

}  // namespace com_qw_dropwell_util_2_3_3
