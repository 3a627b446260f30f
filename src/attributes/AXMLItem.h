// AXMLItem: one item of a parsed XML document: the type code and string of the parser's node.
#ifndef QW_ATTRIBUTES_AXMLITEM_H
#define QW_ATTRIBUTES_AXMLITEM_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class AXMLItem {
public:
    // Keeps the node's type code and its own reference to the node's (immutable) string;
    // bad_alloc for a null node.
    explicit AXMLItem(CFXMLNodeRef node);
    // The same; with `retainString` false the item borrows the string instead, which someone
    // else (the arena of an element node) keeps for the item's life.
    AXMLItem(CFXMLNodeRef node, bool retainString);
    // The same from the node's type code and string (null: none), read once by the caller.
    AXMLItem(CFXMLNodeTypeCode type, CFStringRef string, bool retainString);
    virtual ~AXMLItem();

    AXMLItem(AXMLItem const&) = delete;
    AXMLItem& operator=(AXMLItem const&) = delete;

    // The node's string; AQWInternalException when it has none.
    AQWString GetName() const;
    // Borrowed: the node's string (tag name, characters or reference name), or null.
    CFStringRef GetXMLString() const { return fString; }
    CFXMLNodeTypeCode GetTypeCode() const { return static_cast<CFXMLNodeTypeCode>(fType); }

    bool IsAvailable() const { return fAvailable; }
    void SetAvailable(bool available) { fAvailable = available; }

protected:
    // Only the parts of the node that are read later are kept: the node object itself is
    // several times the size of an item and would be held once per item for the tree's life.
    CFStringRef fString;  // null when the node had none
    uint8_t fType;        // the node's CFXMLNodeTypeCode
    bool fAvailable;
    bool fOwnsString;  // fString retained here and released by the destructor
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
