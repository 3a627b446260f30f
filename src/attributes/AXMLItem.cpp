// AXMLItem: the private node copy and the available flag.
#include "attributes/AXMLItem.h"

#include <new>

#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

AXMLItem::AXMLItem(CFXMLNodeRef node)
    : fNode(node), fAvailable(true) {
    // Platform XML nodes are immutable, so a reference of our own is as private as a copy and
    // does not keep a second node object per item alive for the life of the tree.
    if (fNode == nullptr) throw std::bad_alloc();
    CFRetain(fNode);
}

AXMLItem::~AXMLItem() {
    CFRelease(fNode);
}

AQWString AXMLItem::GetName() const {
    CFStringRef name = CFXMLNodeGetString(fNode);
    if (name == nullptr) throw AQWInternalException();
    return AQWString(name, kQWStringCategoryImmutable);
}

}  // namespace com_qw_dropwell_util_2_3_3
