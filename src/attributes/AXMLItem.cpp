// AXMLItem: the private node copy and the available flag.
#include "attributes/AXMLItem.h"

#include <new>

#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

AXMLItem::AXMLItem(CFXMLNodeRef node)
    : fNode(CFXMLNodeCreateCopy(kCFAllocatorDefault, node)), fAvailable(true) {
    if (fNode == nullptr) throw std::bad_alloc();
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
