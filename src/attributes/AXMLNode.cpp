// AXMLNode: XML attribute lookup (none on empty-element tags) and decoding of character data.
#include "attributes/AXMLNode.h"

#include <cstdint>
#include <cstring>
#include <memory>

using com_qw_dropwell_util_2_3_3::ABuffer;
using com_qw_dropwell_util_2_3_3::AXMLItem;

namespace {

// Lies above U+10FFFF, so no decoded value can equal it.
constexpr uint32_t kNoCharacter = 0xFFFFFFFFu;

// The value of a numeric reference name ("#65", "#x41"); kNoCharacter when it is not a
// Unicode scalar value (no number, above U+10FFFF, or a surrogate).
uint32_t NumericReferenceValue(CFStringRef name) {
    const CFIndex length = CFStringGetLength(name);
    // Index 0 is the '#'; the digits start at 1, or at 2 after an 'x'.
    CFIndex i = 1;
    uint64_t value = 0;
    bool digits = false;
    if (length > 1 && CFStringGetCharacterAtIndex(name, 1) == 'x') {
        for (i = 2; i < length; ++i) {
            const UniChar c = CFStringGetCharacterAtIndex(name, i);
            unsigned digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            digits = true;
            value = value * 16 + digit;
            // Testing after each digit keeps the value from overflowing, however long the
            // reference is. "#x41" goes to 4, then to 4 * 16 + 1 = 65.
            if (value > 0x10FFFF) return kNoCharacter;
        }
    } else {
        CFStringRef rest =
            CFStringCreateWithSubstring(kCFAllocatorDefault, name, CFRangeMake(1, length - 1));
        if (rest == nullptr) throw std::bad_alloc();
        // Text without a number gives 0; a number too large for SInt32 comes back clamped and
        // fails the range test below.
        const SInt32 number = CFStringGetIntValue(rest);
        CFRelease(rest);
        if (number < 0 || number > 0x10FFFF) return kNoCharacter;
        value = static_cast<uint64_t>(number);
        digits = true;
    }
    // A reference without digits gives the value 0, which ReferenceUnits writes as the same single
    // unit 0 that it writes for kNoCharacter.
    if (!digits) value = 0;
    // A lone surrogate is no character and would make the decoded data ill-formed UTF-16.
    if (value >= 0xD800 && value <= 0xDFFF) return kNoCharacter;
    return static_cast<uint32_t>(value);
}

// Exact, case-sensitive comparison. The text must be ASCII, because its single bytes are compared
// with UTF-16 units.
bool NameIs(CFStringRef name, char const* text) {
    const CFIndex length = CFStringGetLength(name);
    if (length != static_cast<CFIndex>(std::strlen(text))) return false;
    for (CFIndex i = 0; i < length; ++i) {
        if (CFStringGetCharacterAtIndex(name, i) != static_cast<UniChar>(text[i])) return false;
    }
    return true;
}

// The UTF-16 units of an entity reference: one, two (a surrogate pair) or the unit 0.
int ReferenceUnits(CFStringRef name, UniChar out[2]) {
    if (CFStringGetLength(name) > 0 && CFStringGetCharacterAtIndex(name, 0) == '#') {
        const uint32_t value = NumericReferenceValue(name);
        if (value == kNoCharacter) {
            out[0] = 0;
            return 1;
        }
        if (value > 0xFFFF) {
            // U+1F600 gives v = 0xF600: the upper bits 0x3D make 0xD83D, and the low ten bits
            // 0x200 make 0xDE00.
            const uint32_t v = value - 0x10000;
            out[0] = static_cast<UniChar>(0xD800 + (v >> 10));
            out[1] = static_cast<UniChar>(0xDC00 + (v & 0x3FF));
            return 2;
        }
        out[0] = static_cast<UniChar>(value);
        return 1;
    }
    static const struct {
        char const* name;
        UniChar unit;
    } kPredefined[] = {{"amp", '&'}, {"apos", '\''}, {"gt", '>'}, {"lt", '<'}, {"quot", '"'}};
    // A name that is not predefined keeps the unit 0 and still counts as one unit.
    out[0] = 0;
    for (auto const& entry : kPredefined) {
        if (NameIs(name, entry.name)) {
            out[0] = entry.unit;
            break;
        }
    }
    return 1;
}

}  // namespace

namespace {

// The dictionary that an XML attribute lookup on a node of that type reads, or null when
// every lookup answers null.
CFDictionaryRef LookupDictionary(CFXMLNodeRef node, CFXMLNodeTypeCode type) {
    // What the info pointer points to depends on the type code, so the code is tested before the
    // cast. The dictionary returned is borrowed from the node.
    if (node == nullptr || type != kCFXMLNodeTypeElement) return nullptr;
    auto const* info = static_cast<CFXMLElementInfo const*>(CFXMLNodeGetInfoPtr(node));
    if (info == nullptr || info->isEmpty) return nullptr;
    return info->attributes;
}

CFDictionaryRef LookupDictionary(CFXMLNodeRef node) {
    return node != nullptr ? LookupDictionary(node, CFXMLNodeGetTypeCode(node)) : nullptr;
}

}  // namespace

// The string and dictionary are borrowed: the node must live until the constructor has retained
// them or had the arena hold them.
AXMLNode::AParts AXMLNode::PartsOf(CFXMLNodeRef node, CFXMLNodeTypeCode type) {
    if (node == nullptr) throw std::bad_alloc();
    return AParts{type, CFXMLNodeGetString(node), LookupDictionary(node, type)};
}

AXMLNode::AParts AXMLNode::PartsOf(CFXMLNodeRef node) {
    if (node == nullptr) throw std::bad_alloc();
    return PartsOf(node, CFXMLNodeGetTypeCode(node));
}

AXMLNode::AXMLNode(CFXMLNodeRef node, ANodeArena* arena) : AXMLNode(PartsOf(node), arena) {}

// In an arena the node's string, dictionary and data strings are kept by the arena, once per
// object however many nodes share it; on the heap the node keeps its own references.
AXMLNode::AXMLNode(AParts const& parts, ANodeArena* arena)
    : AXMLItem(parts.type, parts.string, arena == nullptr),
      ANode(nullptr, arena),
      fAttributes(parts.attributes) {
    if (arena != nullptr) {
        // With held set, the constructor relies on the arena keeping both objects already and
        // takes no reference.
        if (parts.held) return;
        if (fString != nullptr) arena->Hold(fString);
        if (fAttributes != nullptr) arena->Hold(fAttributes);
    } else if (fAttributes != nullptr) {
        CFRetain(fAttributes);
    }
}

// Only a heap node owns references, so only there are they released. In an arena the same release
// would take away a reference that the arena gives back itself.
AXMLNode::~AXMLNode() {
    if (fArena == nullptr) {
        for (ADataPiece const& piece : fDataItems) CFRelease(piece.string);
    }
    fDataItems.clear();
    // The children (ANode) go after this body; they never read the parent's dictionary.
    if (fAttributes != nullptr && fArena == nullptr) CFRelease(fAttributes);
}

// Takes ownership of the item and deletes it on every path, even when it adds nothing. The string
// is retained first because the item may hold its only reference; AddDataString takes that new
// reference over.
void AXMLNode::AddDataItem(AXMLItem* item) {
    std::unique_ptr<AXMLItem> owner(item);
    if (item == nullptr || item->GetXMLString() == nullptr) return;
    AddDataString(item->GetTypeCode(), static_cast<CFStringRef>(CFRetain(item->GetXMLString())));
}

// Takes over one reference to the string, also when it throws: the caller must not release it
// afterwards.
void AXMLNode::AddDataString(CFXMLNodeTypeCode type, CFStringRef string) {
    if (string == nullptr) return;
    if (fArena != nullptr) {
        fArena->Adopt(string);  // kept by the arena from here on, even if the append fails
        fDataItems.push_back(fArena, ADataPiece{string, type});
        return;
    }
    // A failed push_back leaves the list unchanged, so the destructor would never see this string
    // and its reference must be released here.
    try {
        fDataItems.push_back(fArena, ADataPiece{string, type});
    } catch (...) {
        CFRelease(string);
        throw;
    }
}

// For a string that the node's arena already keeps: the caller's reference is left alone, and in
// an arena none is added.
void AXMLNode::AddHeldDataString(CFXMLNodeTypeCode type, CFStringRef string) {
    if (string == nullptr) return;
    if (fArena == nullptr) {  // not held for this node: it takes a reference of its own
        AddDataString(type, static_cast<CFStringRef>(CFRetain(string)));
        return;
    }
    fDataItems.push_back(fArena, ADataPiece{string, type});
}

CFStringRef AXMLNode::GetXMLElementProperty(CFXMLNodeRef node, CFStringRef name) {
    if (name == nullptr) return nullptr;
    CFDictionaryRef attributes = LookupDictionary(node);
    if (attributes == nullptr) return nullptr;
    return static_cast<CFStringRef>(CFDictionaryGetValue(attributes, name));
}

// Reads the dictionary chosen by LookupDictionary at construction, so it follows the same rules as
// GetXMLElementProperty without needing the node. The string returned is borrowed.
CFStringRef AXMLNode::GetXMLAttributeProperty(CFStringRef name) const {
    if (fAttributes == nullptr || name == nullptr) return nullptr;
    return static_cast<CFStringRef>(CFDictionaryGetValue(fAttributes, name));
}

// Works in two passes: the first counts UTF-16 units to size the buffer once, the second fills it.
// Text "a", reference "amp" and text "b" make 3 units, 6 bytes, holding "a&b" in native byte order
// with no terminator.
void AXMLNode::GetXMLDataValue(ABuffer& out) const {
    if (fDataItems.empty()) {
        out.resize(0, false);
        return;
    }
    size_t units = 0;
    for (ADataPiece const& item : fDataItems) {
        CFStringRef s = item.string;
        // Both passes must treat each type alike, or the second would write past the buffer or
        // leave part of it unfilled. Types not named here add nothing in either.
        switch (item.type) {
            case kCFXMLNodeTypeText:
            case kCFXMLNodeTypeCDATASection:
                units += static_cast<size_t>(CFStringGetLength(s));
                break;
            case kCFXMLNodeTypeEntityReference: {
                UniChar pair[2];
                units += static_cast<size_t>(ReferenceUnits(s, pair));
                break;
            }
            default:
                break;
        }
    }
    out.resize(static_cast<unsigned int>(units * sizeof(UniChar)), false);
    if (units == 0) return;
    unsigned char* bytes = out.get();
    size_t at = 0;
    for (ADataPiece const& item : fDataItems) {
        CFStringRef s = item.string;
        switch (item.type) {
            case kCFXMLNodeTypeText:
            case kCFXMLNodeTypeCDATASection: {
                const CFIndex length = CFStringGetLength(s);
                UniChar* dest = reinterpret_cast<UniChar*>(bytes) + at;
                CFStringGetCharacters(s, CFRangeMake(0, length), dest);
                at += static_cast<size_t>(length);
                break;
            }
            case kCFXMLNodeTypeEntityReference: {
                UniChar pair[2];
                const int n = ReferenceUnits(s, pair);
                // Only n units are copied: after a single-unit reference the second element of
                // pair is not set.
                std::memcpy(bytes + at * sizeof(UniChar), pair, n * sizeof(UniChar));
                at += static_cast<size_t>(n);
                break;
            }
            default:
                break;
        }
    }
}
