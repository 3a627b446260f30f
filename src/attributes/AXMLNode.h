// AXMLNode: an element or document node: an XML item with ordered children and its
// character data (text, CDATA and entity references in document order).
#ifndef QW_ATTRIBUTES_AXMLNODE_H
#define QW_ATTRIBUTES_AXMLNODE_H

#include <CoreFoundation/CoreFoundation.h>

#include <vector>

#include "attributes/ANode.h"
#include "attributes/AXMLItem.h"
#include "foundation/ABuffer.h"
#include "foundation/AQWString.h"

class AXMLNode : public com_qw_dropwell_util_2_3_3::AXMLItem, public ANode {
public:
    // The lists take their memory from `arena` when there is one (it must outlive the node),
    // and the arena keeps the references the node takes.
    explicit AXMLNode(CFXMLNodeRef node, ANodeArena* arena = nullptr);

    // What a node keeps of the parser's node, read from it once.
    struct AParts {
        CFXMLNodeTypeCode type;
        CFStringRef string;          // borrowed; null when the node has none
        CFDictionaryRef attributes;  // borrowed; as GetXMLAttributes answers
        // The node's arena keeps `string` and `attributes` already (ANodeArena::Hold): the
        // node takes no reference. Only for a node in an arena.
        bool held = false;
    };
    // The parts of a node of that type (its CFXMLNodeGetTypeCode); bad_alloc for a null node.
    static AParts PartsOf(CFXMLNodeRef node, CFXMLNodeTypeCode type);
    static AParts PartsOf(CFXMLNodeRef node);
    // The same node from its parts.
    AXMLNode(AParts const& parts, ANodeArena* arena);
    // Deletes the data items, then the children, then releases the attributes and the string
    // (those of a node in an arena go with the arena).
    ~AXMLNode() override;

    // The XML file that this element includes, or the empty string.
    virtual com_qw_dropwell_util_2_3_3::AQWString GetFile() const = 0;

    // The value of one XML attribute (borrowed from the node's dictionary), or null; an element
    // written as an empty-element tag answers null for every name.
    CFStringRef GetXMLAttributeProperty(CFStringRef name) const;

    // Borrowed: the dictionary that GetXMLAttributeProperty reads, or null when it answers null
    // for every name.
    CFDictionaryRef GetXMLAttributes() const { return fAttributes; }

    // The character data as UTF-16 units in host order, without terminator.
    void GetXMLDataValue(com_qw_dropwell_util_2_3_3::ABuffer& out) const;

    // Appends one text, CDATA or entity item; this node keeps its type and string and
    // deletes the item.
    void AddDataItem(com_qw_dropwell_util_2_3_3::AXMLItem* item);
    // Appends one piece of character data of that node type; takes over one reference to
    // `string` (released at once when it cannot be kept).
    void AddDataString(CFXMLNodeTypeCode type, CFStringRef string);
    // The same for a string that this node's arena keeps already (ANodeArena::Hold); takes no
    // reference. Only for a node in an arena.
    void AddHeldDataString(CFXMLNodeTypeCode type, CFStringRef string);

    // The same lookup on a platform node.
    static CFStringRef GetXMLElementProperty(CFXMLNodeRef node, CFStringRef name);

private:
    // One piece of character data: the parser's string for it (retained) and its node type.
    // Kept by value: an item object per piece would cost an allocation and twice the memory.
    struct ADataPiece {
        CFStringRef string;
        CFXMLNodeTypeCode type;
    };
    AArenaList<ADataPiece> fDataItems;
    // The element's attributes dictionary (the parser shares one per distinct set), retained;
    // null for an empty-element tag, a node without one, or a node that is no element.
    CFDictionaryRef fAttributes;
};

#endif
