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
// The object's marker and extent: its offset, kind and length lie inside the data.
bool ParseBinaryObject(const BinaryPropertyList& list, uint64_t index, BinaryObject& object,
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

}  // namespace qwplatform::detail

#endif
