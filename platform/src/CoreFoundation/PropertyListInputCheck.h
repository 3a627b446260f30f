// Checks of property-list bytes: the XML form before libplist sees it; the binary form's
// trailer, objects, strings and keys, for the binary reader to make as it reads.
#ifndef QW_PLATFORM_PROPERTYLISTINPUTCHECK_H
#define QW_PLATFORM_PROPERTYLISTINPUTCHECK_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace qwplatform::detail {

// Deepest nesting of arrays and dictionaries read or written.
constexpr size_t kMaxPropertyListDepth = 512;

// True when the bytes start like a binary property list.
bool LooksLikeBinaryPropertyList(const uint8_t* bytes, size_t length);

// A binary list whose trailer was found sound: the objects lie in [8, end), the offset table
// holds `objectCount` offsets of `offsetSize` bytes, and `top` names one of them.
struct BinaryPropertyList {
    const uint8_t* bytes = nullptr;
    size_t end = 0;
    size_t refSize = 0;
    size_t offsetSize = 0;
    uint64_t objectCount = 0;
    size_t offsetTable = 0;
    uint64_t top = 0;
    // The most objects the tree may expand to, a shared object counting once per reference.
    uint64_t maxNodes = 0;
};

// One object of a binary list: its marker, its kind (the marker's high half), its `length`
// units of content at `payload`, and its children, `count` references at `refs`, of which
// the first `keys` name dictionary keys.
struct BinaryObject {
    uint8_t marker = 0;
    unsigned kind = 0;
    size_t payload = 0;
    uint64_t length = 0;
    size_t refs = 0;
    uint64_t count = 0;
    uint64_t keys = 0;
};

// The checks a reader of binary lists makes as it goes (each answers false with a reason in
// `error`). A reader that also refuses references past `objectCount`, an object that contains
// itself, containers nested deeper than kMaxPropertyListDepth and trees expanding to more
// than `maxNodes` objects refuses what libplist could not read safely or faithfully.
// The trailer: sizes, the offset table and the top object.
bool OpenBinaryPropertyList(const uint8_t* bytes, size_t length, BinaryPropertyList& list,
                            std::string& error);
// A string (kind 5 or 6) without a NUL and, in UTF-16, without a lone surrogate: libplist
// reads strings as C strings and drops lone surrogates.
bool CheckBinaryString(const BinaryPropertyList& list, const BinaryObject& string,
                       std::string& error);
// A dictionary key: an object that parses and is a string passing CheckBinaryString.
bool CheckBinaryKey(const BinaryPropertyList& list, uint64_t index, std::string& error);

// True when libplist may be given the XML bytes, else false with a reason in `error`.
// The check also refuses what libplist would read leniently, dropping parts or inventing
// values: a key without a value or a value without a key, unknown elements, two top-level
// objects, numbers, dates, data or booleans whose text (comments dropped, CDATA unwrapped)
// does not parse, and dates that name no day of the years 1 to 9999.
// `rewritten` is left empty when libplist may read the bytes as they are; otherwise it gets
// the bytes to give it instead, each number, date, data or boolean holding markup replaced
// by its plain text (libplist reads only part of such content).
bool CheckXMLPropertyList(const uint8_t* bytes, size_t length, std::string& error,
                          std::string& rewritten);

// ---- inline: the reader parses every object it reads ----

constexpr size_t kBinaryHeaderLength = 8;  // "bplist00"

// The widths lists use (1, 2, 4 and 8 bytes) read without a loop.
inline uint64_t ReadBinaryBigEndian(const uint8_t* p, size_t n) {
    switch (n) {
        case 1:
            return p[0];
        case 2:
            return (uint64_t{p[0]} << 8) | p[1];
        case 4:
            return (uint64_t{p[0]} << 24) | (uint64_t{p[1]} << 16) | (uint64_t{p[2]} << 8) | p[3];
        default: {
            uint64_t v = 0;
            for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
            return v;
        }
    }
}

// The object's marker and extent: its offset, kind and length lie inside the data.
inline bool ParseBinaryObject(const BinaryPropertyList& list, uint64_t index, BinaryObject& object,
                              std::string& error) {
    const uint64_t offset = ReadBinaryBigEndian(
        list.bytes + list.offsetTable + index * list.offsetSize, list.offsetSize);
    if (offset < kBinaryHeaderLength || offset >= list.end) {
        error = "object offset outside the data";
        return false;
    }
    size_t pos = static_cast<size_t>(offset);
    const uint8_t marker = list.bytes[pos++];
    const unsigned high = marker >> 4;
    const unsigned low = marker & 0x0F;
    auto need = [&](uint64_t n) {
        if (n > list.end - pos) {
            error = "object runs past the end of the data";
            return false;
        }
        return true;
    };
    object = BinaryObject();
    object.marker = marker;
    object.kind = high;
    object.payload = pos;
    switch (high) {
        case 0x0:
            if (low == 0x0 || low == 0x8 || low == 0x9 || low == 0xF) return true;
            break;
        case 0x1:
            if (low <= 4) return need(uint64_t{1} << low);
            break;
        case 0x2:
            if (low == 2 || low == 3) return need(uint64_t{1} << low);
            break;
        case 0x3:
            if (low == 3) return need(8);
            break;
        case 0x8:
            return need(low + 1);
        case 0x4:
        case 0x5:
        case 0x6:
        case 0x7:
        case 0xA:
        case 0xC:
        case 0xD: {
            uint64_t count = low;
            if (low == 0xF) {
                if (!need(1)) return false;
                const uint8_t intMarker = list.bytes[pos++];
                if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) {
                    error = "bad object length";
                    return false;
                }
                const size_t width = size_t{1} << (intMarker & 0x0F);
                if (!need(width)) return false;
                count = ReadBinaryBigEndian(list.bytes + pos, width);
                pos += width;
            }
            uint64_t unit = 1;
            if (high == 0x6) unit = 2;
            if (high == 0xA || high == 0xC) unit = list.refSize;
            if (high == 0xD) unit = 2 * list.refSize;
            if (count > (list.end - pos) / unit) {
                error = "object count runs past the end of the data";
                return false;
            }
            object.payload = pos;
            object.length = count;
            if (high >= 0xA) {
                object.refs = pos;
                object.count = high == 0xD ? 2 * count : count;
                object.keys = high == 0xD ? count : 0;
            }
            return true;
        }
        default:
            break;
    }
    error = "unknown object type";
    return false;
}

}  // namespace qwplatform::detail

#endif
