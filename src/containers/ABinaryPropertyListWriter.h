// ABinaryPropertyListWriter: writes a binary property list straight from what its caller
// hands it, byte for byte as the property-list writer writes the same tree of objects: the
// objects numbered in the order of the tree (a container before its children, a dictionary's
// keys before its values), leaves of one content written once and shared, found by their
// bytes in a table of their own.
#ifndef QW_CONTAINERS_ABINARYPROPERTYLISTWRITER_H
#define QW_CONTAINERS_ABINARYPROPERTYLISTWRITER_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class ABinaryPropertyListWriter {
public:
    // Deepest nesting of containers written, as the property-list writer allows.
    static constexpr std::size_t kMaxDepth = 512;

    typedef std::uint64_t Ref;

    ABinaryPropertyListWriter();

    // Leaves: each answers the object's number. A string with a NUL or a lone surrogate,
    // which no property list holds, raises AQWBadParameterException.
    Ref String(CFStringRef string);
    Ref String(AQWString const& string) { return String(string.GetCFString()); }
    // A string of 7-bit text that lives as long as the writer (a constant): written once,
    // found again by its address.
    Ref String(char const* text);
    Ref Integer(std::int64_t value);
    Ref Boolean(bool value);
    // Any property-list object, as the property-list writer writes it; one it cannot write
    // raises AQWBadParameterException.
    Ref Object(CFTypeRef object, std::size_t depth = 0);

    // A container: Open numbers it (before its children); Close gives it its children.
    Ref OpenArray() { return Open(0xA); }
    Ref OpenDictionary() { return Open(0xD); }
    // A dictionary's children are its keys, then its values.
    void Close(Ref container, Ref const* children, std::size_t count);
    void Close(Ref container, std::vector<Ref> const& children) {
        Close(container, children.data(), children.size());
    }

    // The list with the object `top` at its top.
    std::string Finish(Ref top) const;

private:
    struct AObject {
        unsigned kind;  // 0 leaf (bytes in fLeaves), 0xA array, 0xD dictionary
        std::size_t start;
        std::size_t length;
    };

    Ref Open(unsigned kind);
    // The leaf whose bytes were just appended from `start`: an earlier equal one when
    // there is one.
    Ref Leaf(std::size_t start);
    void Grow();

    std::vector<AObject> fObjects;
    std::string fLeaves;
    std::vector<Ref> fRefs;
    // Open addressing over the leaves' numbers + 1 (0 empty), by the hash of their bytes.
    std::vector<std::uint32_t> fTable;
    std::size_t fLeafCount = 0;
    std::vector<UniChar> fUnits;
    // Booleans and integers from 0 to 255 written so far, by value + 1 (0 not yet).
    Ref fBooleans[2] = {0, 0};
    Ref fSmallIntegers[256] = {};
    // The constants written, by address.
    std::vector<std::pair<char const*, Ref> > fConstants;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
