// CFXMLNode: an immutable node description (type, string, per-type info) for the XML parser.
#include <CoreFoundation/CFXMLNode.h>

#include "CoreFoundation/CFRuntime-private.h"
#include "CoreFoundation/CFString-private.h"
#include "CoreFoundation/CFXMLNode-private.h"

namespace qwplatform::detail {
namespace {

// Describes one XML node as a type, a string and an optional info struct, and tracks who owns the
// objects behind it. A node can own its contents (Init), share those of another node (InitCopy) or
// borrow them (InitBorrowing), and the destructor cleans up according to that mode. The public
// create calls yield owning or sharing nodes. The parser reuses a borrowing node from event to
// event and, when a callback has kept it, calls AdoptXMLNodeContents before the borrowed objects
// go. The union holds the struct that belongs to the node's type, so the type must be known before
// a member is read.
union XMLNodeInfo {
    CFXMLElementInfo element;
    CFXMLDocumentInfo document;
    CFXMLDocumentTypeInfo documentType;
    CFXMLProcessingInstructionInfo instruction;
};

// Objects in an info struct may be null, and CFRetain does not accept null.
void RetainIfAny(const void* object) {
    if (object != nullptr) CFRetain(object);
}

void ReleaseIfAny(const void* object) {
    if (object != nullptr) CFRelease(object);
}

// For other types an info pointer is ignored, and CFXMLNodeGetInfoPtr returns null.
bool TypeHasInfo(CFXMLNodeTypeCode type) {
    return type == kCFXMLNodeTypeElement || type == kCFXMLNodeTypeDocument ||
           type == kCFXMLNodeTypeDocumentType || type == kCFXMLNodeTypeProcessingInstruction;
}

// Retains (retain true) or releases the objects that an info struct of `type` holds.
void TouchInfo(CFXMLNodeTypeCode type, const XMLNodeInfo& info, bool retain) {
    // One switch serves both directions, so the objects retained and the objects released cannot
    // drift apart.
    auto touch = retain ? RetainIfAny : ReleaseIfAny;
    switch (type) {
        case kCFXMLNodeTypeElement:
            touch(info.element.attributes);
            touch(info.element.attributeOrder);
            break;
        case kCFXMLNodeTypeDocument:
            touch(info.document.sourceURL);
            break;
        case kCFXMLNodeTypeDocumentType:
            touch(info.documentType.externalID.systemID);
            touch(info.documentType.externalID.publicID);
            break;
        case kCFXMLNodeTypeProcessingInstruction:
            touch(info.instruction.dataString);
            break;
        default:
            break;
    }
}

class AXMLNodeObject final : public ACFObject {
public:
    static CFTypeID KindTypeID() noexcept {
        // The static registers the kind once, on first use, even when threads race; later calls
        // get the same ID.
        static const CFTypeID sID = RegisterKind("CFXMLNode");
        return sID;
    }

    AXMLNodeObject() : ACFObject(KindTypeID()) {}
    ~AXMLNodeObject() override {
        // A sharing node holds a single reference, to the owner. Its string and info are plain
        // copies of pointers, so releasing them here would give up references that belong to the
        // owner.
        if (mShared != nullptr) {
            mShared->Release();
            return;
        }
        if (mBorrowing) return;
        ReleaseIfAny(mString);
        if (mHasInfo) TouchInfo(mType, mInfo, false);
    }

    // Points at the string and info without taking references (a node the parser reuses).
    void InitBorrowing(CFXMLNodeTypeCode type, CFStringRef string, const void* infoPtr) {
        // The fields are overwritten without releasing the old contents. That is right for a fresh
        // node or one that was already borrowing, and ResetBorrowingXMLNode checks for this.
        mBorrowing = true;
        mType = type;
        mString = string;
        // When this is false, mInfo may still hold the struct of an earlier event, and Info()
        // hides it.
        mHasInfo = infoPtr != nullptr && TypeHasInfo(type);
        if (mHasInfo) CopyInfo(type, infoPtr);
    }

    bool IsBorrowing() const noexcept { return mBorrowing; }

    // Takes references to what a borrowing node points at.
    bool Adopt() {
        // A repeated call does nothing, so references are not taken twice.
        if (!mBorrowing) return true;
        mBorrowing = false;
        if (mHasInfo) TouchInfo(mType, mInfo, true);
        const AString& text = RequireKind<AString>(mString, "CFXMLNodeCreate");
        if (!text.IsMutable()) {
            text.Retain();
            return true;
        }
        // The copy arrives with its own reference, so no Retain is needed, and the mutable
        // original stays with its owner.
        mString = CFStringCreateCopy(kCFAllocatorDefault, mString);
        if (mString != nullptr) return true;
        // The node may still be held by a callback, so the null is replaced even though the call
        // reports failure.
        mString = CFStringCreateCopy(kCFAllocatorDefault, CFSTR(""));
        return false;
    }

    // Takes a copy of the string and of the info struct, retaining its objects.
    bool Init(CFXMLNodeTypeCode type, CFStringRef string, const void* infoPtr, CFIndex version) {
        mType = type;
        mVersion = version;
        // An immutable string is shared; a mutable one is copied so the node stays fixed.
        const AString& text = RequireKind<AString>(string, "CFXMLNodeCreate");
        if (text.IsMutable()) {
            mString = CFStringCreateCopy(kCFAllocatorDefault, string);
            // mHasInfo is still false here, so the Release in CFXMLNodeCreate does not touch info
            // objects that were never retained.
            if (mString == nullptr) return false;
        } else {
            text.Retain();
            mString = ToRef<CFStringRef>(&text);
        }
        if (infoPtr == nullptr || !TypeHasInfo(type)) return true;
        CopyInfo(type, infoPtr);
        mHasInfo = true;
        // The retains go through the node's own copy, so the caller's struct need not outlive the
        // call.
        TouchInfo(type, mInfo, true);
        return true;
    }

    // The type must be one that TypeHasInfo accepts, because the default case reads infoPtr as a
    // processing instruction whatever the type is.
    void CopyInfo(CFXMLNodeTypeCode type, const void* infoPtr) {
        switch (type) {
            case kCFXMLNodeTypeElement:
                mInfo.element = *static_cast<const CFXMLElementInfo*>(infoPtr);
                break;
            case kCFXMLNodeTypeDocument:
                mInfo.document = *static_cast<const CFXMLDocumentInfo*>(infoPtr);
                break;
            case kCFXMLNodeTypeDocumentType:
                mInfo.documentType = *static_cast<const CFXMLDocumentTypeInfo*>(infoPtr);
                break;
            default:
                mInfo.instruction = *static_cast<const CFXMLProcessingInstructionInfo*>(infoPtr);
                break;
        }
    }

    // Shares the original's string and info, keeping the node that owns them alive.
    void InitCopy(const AXMLNodeObject& original) {
        // Copies point at the owner and not at each other. If B copies A and C copies B, then C
        // holds A, so B can go first and no chain builds up.
        const AXMLNodeObject* owner = original.mShared != nullptr ? original.mShared : &original;
        owner->Retain();
        mShared = owner;
        mType = original.mType;
        mVersion = original.mVersion;
        mString = original.mString;
        mHasInfo = original.mHasInfo;
        mInfo = original.mInfo;
    }

    CFXMLNodeTypeCode Type() const noexcept { return mType; }
    CFIndex Version() const noexcept { return mVersion; }
    CFStringRef String() const noexcept { return mString; }
    // The pointer leads into the node itself: it is valid while the node lives, and a reset
    // changes what it shows.
    const void* Info() const noexcept { return mHasInfo ? &mInfo : nullptr; }

private:
    CFXMLNodeTypeCode mType = 0;
    CFIndex mVersion = 1;
    CFStringRef mString = nullptr;
    bool mHasInfo = false;
    XMLNodeInfo mInfo{};
    const AXMLNodeObject* mShared = nullptr;
    bool mBorrowing = false;  // mString and the info's objects are not retained
};

}  // namespace
}  // namespace qwplatform::detail

using qwplatform::detail::AXMLNodeObject;
using qwplatform::detail::Make;
using qwplatform::detail::RequireKind;
using qwplatform::detail::ToRef;

extern "C" {

CFTypeID CFXMLNodeGetTypeID(void) noexcept {
    return AXMLNodeObject::KindTypeID();
}

CFXMLNodeRef CFXMLNodeCreate(CFAllocatorRef, CFXMLNodeTypeCode xmlType, CFStringRef dataString,
                             const void* infoPtr, CFIndex version) noexcept {
    // The type codes form one inclusive range. Acceptable repeats this test for borrowing nodes,
    // so the two must change together.
    if (version != 1 || dataString == nullptr || xmlType < kCFXMLNodeTypeDocument ||
        xmlType > kCFXMLNodeTypeWhitespace) {
        return nullptr;
    }
    AXMLNodeObject* node = Make<AXMLNodeObject>();
    if (node == nullptr) return nullptr;
    if (!node->Init(xmlType, dataString, infoPtr, version)) {
        node->Release();
        return nullptr;
    }
    return ToRef<CFXMLNodeRef>(node);
}

CFXMLNodeRef CFXMLNodeCreateCopy(CFAllocatorRef, CFXMLNodeRef origNode) noexcept {
    const AXMLNodeObject& original = RequireKind<AXMLNodeObject>(origNode, "CFXMLNodeCreateCopy");
    // A copy outlives what a borrowing original points at.
    if (original.IsBorrowing()) {
        // Going through Init also copies a mutable string, which a borrowing node merely points
        // at.
        return CFXMLNodeCreate(kCFAllocatorDefault, original.Type(), original.String(),
                               original.Info(), original.Version());
    }
    AXMLNodeObject* node = Make<AXMLNodeObject>();
    if (node == nullptr) return nullptr;
    node->InitCopy(original);
    return ToRef<CFXMLNodeRef>(node);
}

CFXMLNodeTypeCode CFXMLNodeGetTypeCode(CFXMLNodeRef node) noexcept {
    return RequireKind<AXMLNodeObject>(node, "CFXMLNodeGetTypeCode").Type();
}

CFStringRef CFXMLNodeGetString(CFXMLNodeRef node) noexcept {
    // No reference is added, so a caller that needs the string for longer than the node must
    // retain it.
    return RequireKind<AXMLNodeObject>(node, "CFXMLNodeGetString").String();
}

const void* CFXMLNodeGetInfoPtr(CFXMLNodeRef node) noexcept {
    return RequireKind<AXMLNodeObject>(node, "CFXMLNodeGetInfoPtr").Info();
}

CFIndex CFXMLNodeGetVersion(CFXMLNodeRef node) noexcept {
    return RequireKind<AXMLNodeObject>(node, "CFXMLNodeGetVersion").Version();
}

}  // extern "C"

namespace qwplatform::detail {

namespace {

bool Acceptable(CFXMLNodeTypeCode type, CFStringRef string) {
    return string != nullptr && type >= kCFXMLNodeTypeDocument && type <= kCFXMLNodeTypeWhitespace;
}

}  // namespace

// A mutable string is not copied here, so changes to it show through until the node is adopted.
CFXMLNodeRef CreateBorrowingXMLNode(CFXMLNodeTypeCode type, CFStringRef string,
                                    const void* infoPtr) noexcept {
    if (!Acceptable(type, string)) return nullptr;
    AXMLNodeObject* node = Make<AXMLNodeObject>();
    if (node == nullptr) return nullptr;
    node->InitBorrowing(type, string, infoPtr);
    return ToRef<CFXMLNodeRef>(node);
}

bool ResetBorrowingXMLNode(CFXMLNodeRef ref, CFXMLNodeTypeCode type, CFStringRef string,
                           const void* infoPtr) noexcept {
    AXMLNodeObject& node =
        const_cast<AXMLNodeObject&>(RequireKind<AXMLNodeObject>(ref, "CFXMLNodeCreate"));
    // A count above 1 means someone kept the node and must not see it change. The borrowing test
    // matters too: overwriting an owning node would leak its references. When this returns false,
    // the node is unaltered.
    if (!Acceptable(type, string) || !node.IsBorrowing() || node.RetainCount() != 1) return false;
    node.InitBorrowing(type, string, infoPtr);
    return true;
}

bool AdoptXMLNodeContents(CFXMLNodeRef ref) noexcept {
    AXMLNodeObject& node =
        const_cast<AXMLNodeObject&>(RequireKind<AXMLNodeObject>(ref, "CFXMLNodeCreate"));
    try {
        // An exception becomes false, the same answer as a failed string copy. The parser then
        // stops with an out-of-memory error, unless it had already stopped.
        return node.Adopt();
    } catch (...) {
        return false;
    }
}

}  // namespace qwplatform::detail
