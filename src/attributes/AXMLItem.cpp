// AXMLItem: the node's type and string, and the available flag.
#include "attributes/AXMLItem.h"

#include <new>

#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

AXMLItem::AXMLItem(CFXMLNodeRef node) : AXMLItem(node, true) {}

AXMLItem::AXMLItem(CFXMLNodeRef node, bool retainString)
    : fString(nullptr), fType(0), fAvailable(true), fOwnsString(retainString) {
    if (node == nullptr) throw std::bad_alloc();
    fType = static_cast<uint8_t>(CFXMLNodeGetTypeCode(node));
    fString = CFXMLNodeGetString(node);
    if (fString != nullptr && fOwnsString) CFRetain(fString);
}

AXMLItem::AXMLItem(CFXMLNodeTypeCode type, CFStringRef string, bool retainString)
    : fString(string),
      fType(static_cast<uint8_t>(type)),
      fAvailable(true),
      fOwnsString(retainString) {
    // Platform XML nodes and their strings are immutable, so a reference to the string is as
    // private as a copy of the node.
    if (fString != nullptr && fOwnsString) CFRetain(fString);
}

AXMLItem::~AXMLItem() {
    if (fString != nullptr && fOwnsString) CFRelease(fString);
}

AQWString AXMLItem::GetName() const {
    if (fString == nullptr) throw AQWInternalException();
    return AQWString(fString, kQWStringCategoryImmutable);
}

}  // namespace com_qw_dropwell_util_2_3_3
