// ABinaryPropertyListView: a binary property list read in place, object by object through its
// offset table, without making CoreFoundation objects. Open checks the whole tree below the top
// object first and takes only lists of plain kinds: booleans, integers, reals, strings of
// 7-bit characters without NUL (dictionary keys among them), arrays and dictionaries, without
// cycles, nested at most kMaxDepth deep and expanding to at most as many objects as the
// property-list reader allows. Any other list is left to that reader, which reads every list
// and refuses what it must.
#ifndef QW_CONTAINERS_ABINARYPROPERTYLISTVIEW_H
#define QW_CONTAINERS_ABINARYPROPERTYLISTVIEW_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class ABinaryPropertyListView {
public:
    // Deepest nesting of containers taken; stored jobs nest seven deep.
    static constexpr std::size_t kMaxDepth = 64;
    // Longest list taken.
    static constexpr std::size_t kMaxLength = UINT32_MAX;

    enum Kind : std::uint8_t { kBoolean, kInteger, kReal, kString, kArray, kDictionary };

    // One object: its kind, for a boolean its value, for an integer or a real its marker's
    // width, the offset of its content and its length (characters of a string, elements of
    // an array, entries of a dictionary).
    struct Object {
        Kind kind = kBoolean;
        std::uint8_t low = 0;
        std::size_t content = 0;
        std::size_t length = 0;
    };

    // The bytes must outlive the view.
    ABinaryPropertyListView(UInt8 const* bytes, std::size_t length);
    ~ABinaryPropertyListView();
    ABinaryPropertyListView(ABinaryPropertyListView const&) = delete;
    ABinaryPropertyListView& operator=(ABinaryPropertyListView const&) = delete;

    // Whether the bytes are a binary list of the plain kinds, sound throughout; nothing else
    // may be asked before it answered true.
    bool Open();

    std::uint64_t Top() const { return fTop; }
    // An object of the tree that Open checked.
    Object Get(std::uint64_t index) const {
        std::size_t pos =
            static_cast<std::size_t>(Read(fOffsetTable + index * fOffsetSize, fOffsetSize));
        UInt8 const marker = fBytes[pos++];
        Object object;
        object.low = marker & 0x0F;
        switch (marker >> 4) {
            case 0x0:
                object.kind = kBoolean;
                break;
            case 0x1:
                object.kind = kInteger;
                break;
            case 0x2:
                object.kind = kReal;
                break;
            default: {
                object.kind = (marker >> 4) == 0x5   ? kString
                              : (marker >> 4) == 0xA ? kArray
                                                     : kDictionary;
                std::uint64_t count = object.low;
                if (count == 0xF) {
                    std::size_t const width = std::size_t{1} << (fBytes[pos++] & 0x0F);
                    count = Read(pos, width);
                    pos += width;
                }
                object.length = static_cast<std::size_t>(count);
                break;
            }
        }
        object.content = pos;
        return object;
    }
    // Element i of an array; for a dictionary, key i (i below its length) or value
    // i - length.
    std::uint64_t Child(Object const& container, std::size_t i) const {
        return Read(container.content + i * fRefSize, fRefSize);
    }

    bool BooleanValue(Object const& object) const { return object.low == 9; }
    // An integer as the property-list reader's number gives it in 64 bits (the low 64 bits of
    // a 128-bit one); a real truncated toward zero, saturated, NaN as 0.
    std::int64_t Integer(Object const& object) const;
    // A real as a double.
    double Real(Object const& real) const;
    char const* Text(Object const& string) const {
        return reinterpret_cast<char const*>(fBytes + string.content);
    }
    bool TextEquals(Object const& string, char const* text, std::size_t length) const;
    // A string's 7-bit text as a string.
    AQWString String(Object const& string) const;
    // The string object at index (a string of the tree Open checked) as a string: its object
    // is made once, by the first call or by Copy, and shared by every later one, as strings
    // are immutable. AQWString's failure when memory runs out.
    AQWString String(std::uint64_t index);

    // The value under key in a dictionary, the last of equal keys, or false.
    bool Find(Object const& dictionary, char const* key, std::size_t keyLength,
              std::uint64_t& value) const;

    // Whether no two string objects of the list hold the same text (equal texts are then
    // the same object) and no dictionary names one key object twice: no dictionary then holds
    // a key twice.
    bool UniqueKeys() const { return fUniqueKeys; }
    // Which string object of the tree holds the text, found by its hash; false when none does.
    // Only while UniqueKeys() holds (every string then holds a text of its own and all are
    // known); false otherwise.
    bool FindString(char const* text, std::size_t length, std::uint64_t& index) const;

    // A new reference to the object as the property-list reader makes it (immutable
    // containers and leaves); a string or number object of the list is made once and shared
    // between the calls on the view, containers are made anew. Null when memory runs out.
    CFTypeRef Copy(std::uint64_t index);

private:
    // The big-endian number of `width` bytes at `at`.
    std::uint64_t Read(std::size_t at, std::size_t width) const {
        UInt8 const* const p = fBytes + at;
        switch (width) {
            case 1:
                return p[0];
            case 2:
                return (std::uint64_t{p[0]} << 8) | p[1];
            default: {
                std::uint64_t value = 0;
                for (std::size_t i = 0; i < width; ++i) value = (value << 8) | p[i];
                return value;
            }
        }
    }
    // The object's extent checked; false for a kind or extent not taken.
    bool Parse(std::uint64_t index, Object& object) const;
    std::uint64_t Offset(std::uint64_t index) const {
        return Read(fOffsetTable + static_cast<std::size_t>(index) * fOffsetSize, fOffsetSize);
    }
    // Whether the strings that Check found hold texts of their own; fills fStrings.
    bool TextsUnique();
    // The expanded size of the tree below index (saturating), or 0 when refused.
    std::uint64_t Check(std::uint64_t index, std::size_t depth);
    // Check's walk of a container's children, references of kWidth bytes (0: any width);
    // the expanded size of the container, or 0 when refused.
    template <std::size_t kWidth>
    std::uint64_t CheckChildren(std::uint64_t index, Object const& object, std::size_t depth);

    UInt8 const* fBytes;
    std::size_t fLength;
    std::size_t fEnd = 0;
    std::size_t fOffsetSize = 0;
    std::size_t fRefSize = 0;
    std::size_t fOffsetTable = 0;
    std::uint64_t fCount = 0;
    std::uint64_t fTop = 0;
    bool fUniqueKeys = true;
    // During Open: the strings the check met.
    std::size_t fStringCount = 0;
    // During Open: the most objects the tree may expand to.
    std::uint64_t fMaxExpanded = 0;
    // During Open: per object 0 unseen, 1 being checked, else 1 + its expanded size, with
    // kStringMark for a string.
    static constexpr std::uint32_t kStringMark = std::uint32_t{1} << 31;
    // One slot per object, one block for the whole list: during Open the object's check state
    // and, for a key object, the number + 1 of the dictionary that named it last; after an
    // Open that answered true, the leaf made once (a string, a number) by Copy and String,
    // one reference held by the view, null until made or when memory ran out.
    union Slot {
        struct {
            std::uint32_t checked;
            std::uint32_t stamp;
        } open;
        CFTypeRef made;
    };
    std::vector<Slot> fSlots;
    // Whether fSlots holds made leaves (Open answered true).
    bool fMadeSlots = false;
    // The strings of the tree by the hash of their texts (open addressing, index + 1 per
    // slot), kept after Open while UniqueKeys() holds; empty otherwise.
    std::vector<std::uint32_t> fStrings;
    // The leaf at index made once; null when memory runs out.
    CFTypeRef Leaf(std::uint64_t index, Object const& object);
    // Releases the leaves made and empties fSlots.
    void ReleaseMade();

    // Children being made by Copy, one reference each below fScratchTop; grown, never shrunk.
    std::vector<CFTypeRef> fScratch;
    std::size_t fScratchTop = 0;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
