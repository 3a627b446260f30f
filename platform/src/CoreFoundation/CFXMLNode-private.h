// Node descriptions that the XML parser reuses from one event to the next.
#ifndef QW_PLATFORM_CF_XMLNODE_PRIVATE_H
#define QW_PLATFORM_CF_XMLNODE_PRIVATE_H

#include <CoreFoundation/CFXMLNode.h>

namespace qwplatform::detail {

// A node that only borrows its string and the objects of its info struct: they must outlive
// every use of the node until AdoptXMLNodeContents. Null when allocation fails or the
// arguments are those CFXMLNodeCreate refuses.
CFXMLNodeRef CreateBorrowingXMLNode(CFXMLNodeTypeCode type, CFStringRef string,
                                    const void* infoPtr) noexcept;
// Gives a borrowing node that nobody else holds (retain count 1) a new type, string and info,
// still borrowed. False when the node is held elsewhere or the arguments are refused.
bool ResetBorrowingXMLNode(CFXMLNodeRef node, CFXMLNodeTypeCode type, CFStringRef string,
                           const void* infoPtr) noexcept;
// Makes a borrowing node own its string and info (retains them, copying a mutable string),
// so that it may outlive them; false when a copy cannot be made (the node then holds an
// empty string).
bool AdoptXMLNodeContents(CFXMLNodeRef node) noexcept;

}  // namespace qwplatform::detail

#endif
