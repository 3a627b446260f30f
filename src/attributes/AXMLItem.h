// AXMLItem: one item of a parsed XML document, holding a private copy of the parser's node.
#ifndef QW_ATTRIBUTES_AXMLITEM_H
#define QW_ATTRIBUTES_AXMLITEM_H

#include <CoreFoundation/CoreFoundation.h>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class AXMLItem {
public:
    // Keeps its own reference to the (immutable) node; bad_alloc for a null node.
    explicit AXMLItem(CFXMLNodeRef node);
    virtual ~AXMLItem();

    AXMLItem(AXMLItem const&) = delete;
    AXMLItem& operator=(AXMLItem const&) = delete;

    // The node's string; AQWInternalException when it has none.
    AQWString GetName() const;
    CFXMLNodeRef GetXMLNode() const { return fNode; }
    CFXMLNodeTypeCode GetTypeCode() const { return CFXMLNodeGetTypeCode(fNode); }

    bool IsAvailable() const { return fAvailable; }
    void SetAvailable(bool available) { fAvailable = available; }

protected:
    CFXMLNodeRef fNode;  // owned copy, released by the destructor
    bool fAvailable;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
