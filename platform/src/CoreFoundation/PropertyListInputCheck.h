// Structural checks of property-list bytes made before libplist sees them: nesting depth,
// binary trailer, offsets, counts, cycles and the size of the tree a binary list expands to.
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
// The XML check also refuses element structures libplist would read leniently, dropping parts
// (a key without a value, a value without a key, unknown elements, two top-level objects).
bool CheckBinaryPropertyList(const uint8_t* bytes, size_t length, std::string& error);
bool CheckXMLPropertyList(const uint8_t* bytes, size_t length, std::string& error);

}  // namespace qwplatform::detail

#endif
