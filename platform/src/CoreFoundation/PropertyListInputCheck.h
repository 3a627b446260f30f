// Checks of property-list bytes made before libplist sees them: nesting depth, the binary
// trailer, offsets, counts, cycles, keys, and the size of the tree the bytes expand to.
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

// Both answer true when libplist may be given the bytes, else false with a reason in `error`.
// The XML check also refuses what libplist would read leniently, dropping parts or inventing
// values: a key without a value or a value without a key, unknown elements, two top-level
// objects, numbers, dates, data or booleans whose text (comments dropped, CDATA unwrapped)
// does not parse, dates that name no day of the years 1 to 9999, and binary strings holding
// a NUL or a lone UTF-16 surrogate.
bool CheckBinaryPropertyList(const uint8_t* bytes, size_t length, std::string& error);
// `rewritten` is left empty when libplist may read the bytes as they are; otherwise it gets
// the bytes to give it instead, each number, date, data or boolean holding markup replaced
// by its plain text (libplist reads only part of such content).
bool CheckXMLPropertyList(const uint8_t* bytes, size_t length, std::string& error,
                          std::string& rewritten);

}  // namespace qwplatform::detail

#endif
