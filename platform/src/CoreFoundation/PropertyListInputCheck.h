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
// objects, and numbers, dates, data or booleans whose text does not parse.
bool CheckBinaryPropertyList(const uint8_t* bytes, size_t length, std::string& error);
bool CheckXMLPropertyList(const uint8_t* bytes, size_t length, std::string& error);

}  // namespace qwplatform::detail

#endif
