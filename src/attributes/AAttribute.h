// AAttribute: a node of the printer attribute tree: an XML element (or the document) with
// its file index, its manager, and a lazily resolved "Link"/"WeakLink" target.
#ifndef QW_ATTRIBUTES_AATTRIBUTE_H
#define QW_ATTRIBUTES_AATTRIBUTE_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "attributes/AAttribVal.h"
#include "attributes/AAttributePath.h"
#include "attributes/ANode.h"
#include "attributes/AXMLNode.h"
#include "attributes/AttributeType.h"
#include "foundation/ABuffer.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"
#include "foundation/ValuePick.h"

class AAttribLoadPolicy;
class IAttributeMgr;

namespace com_qw_dropwell_util_2_3_3 {

class AAttribute : public AXMLNode {
public:
    // Link states.
    enum : uint32_t { kLinkUnresolved = 0, kLinkBroken = 1, kLinkResolved = 2 };

    typedef std::map<VectorElementResource<CFStringRef>, AAttribute*, ANode::ALessAutoString>
        UniqueChildren;
    typedef std::map<VectorElementResource<CFStringRef>, std::pair<AAttribute*, unsigned int>,
                     ANode::ALessAutoString>
        OrderMap;
    typedef std::vector<VectorElementResource<CFStringRef>> OrderList;

    // A new detached node over a copy of the parser's node; the caller owns it. With an arena
    // the node and its lists live in the arena's memory: deleting the node then runs its
    // destructor and leaves the memory to the arena, which must outlive the node.
    static AAttribute* Create(IAttributeMgr const& mgr, unsigned int fileIndex, CFXMLNodeRef node,
                              ANodeArena* arena = nullptr);
    AAttribute(IAttributeMgr const& mgr, unsigned int fileIndex, CFXMLNodeRef node,
               ANodeArena* arena = nullptr);
    // The same from the parts of the parser's node, read once by the caller.
    static AAttribute* Create(IAttributeMgr const& mgr, unsigned int fileIndex,
                              AXMLNode::AParts const& parts, ANodeArena* arena);
    AAttribute(IAttributeMgr const& mgr, unsigned int fileIndex, AXMLNode::AParts const& parts,
               ANodeArena* arena);
    ~AAttribute() override;

    // Nodes made on the heap and in an arena are deleted alike: each allocation records where
    // it came from just before the node.
    static void* operator new(size_t size);
    static void* operator new(size_t size, ANodeArena& arena);
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, ANodeArena& arena) noexcept;

    IAttributeMgr const* GetAttributeMgr() const { return fMgr; }
    unsigned int GetFileIndex() const { return fFileIndex; }
    // The root-relative URL text of the XML file this element was read from.
    AQWString GetFirstFileForThisAttribute() const;

    // This element's own XML attributes (never through links); empty when absent.
    AQWString GetPlatforms() const;
    AQWString GetCodeBase() const;
    AQWString GetLinkPath() const;
    AQWString GetWeakLinkPath() const;
    AQWString GetFile() const override;

    // Own value when present, else (followLinks) the link target's; `found` may be null.
    AQWString GetXMLAttributeValue(AQWString const& name, bool* found, bool followLinks) const;
    // The link target's text when following links and linked, else this element's own.
    AQWString GetValueText(bool followLinks) const;

    // AQWNotReadyException for the root.
    AAttribute* GetParent() const;
    // The path from the root (the document contributes no component).
    AAttributePath GetPath() const;

    AAttribute* GetNamedChildNoThrow(AQWString const& name, bool followLinks) const;
    AAttribute* GetNamedChild(AQWString const& name, bool followLinks) const;
    bool NamedChildExists(AQWString const& name, bool followLinks) const;
    bool AttrChildExists(AAttribute const& child, bool followLinks) const;
    unsigned int GetNumChildren(bool followLinks) const;
    AAttribute* GetIndexedChild(unsigned int index, bool followLinks) const;

    void GetChildrenUnique(UniqueChildren& out) const;
    void GetChildren(std::vector<AAttribute*>& out) const;
    void GetChildNames(std::vector<AQWString>& out) const;
    void GetChildrenWithOrderList(OrderMap& order, OrderList& list) const;
    void GetChildrenByOrder(std::vector<AAttribute*>& out) const;

    // Links and keywords.
    AAttribute* GetLinkTarget() const;
    void ResolveLink() const;
    bool ContainsKeywords(AAttributePath const& path) const;
    void ExpandKeywords(AAttributePath& path) const;
    AAttribute* GetRelativeChildNoThrow(AAttributePath const& path, bool followLinks) const;
    AAttribute* GetRelativeChild(AAttributePath const& path, bool followLinks) const;
    bool RelativeChildExists(AAttributePath const& path, bool followLinks) const;
    void FlushLinksWithKeywords();

    uint32_t GetLinkState() const { return fLinkState; }
    bool IsWeakLink() const { return fWeak; }
    bool LinkHasKeywords() const { return fLinkHasKeywords; }

    // Platform filter and merging of trees.
    bool IsOSVersionSupported(unsigned int version, AQWString const& codeBase) const;
    void MergeWith(AAttribLoadPolicy const& policy, AAttribute& source);

    // Types and simple values. GetType answers 0 for an untyped node and the link target's
    // type when following a link; the readers accept only their own type and leave the output
    // unchanged when they raise.
    static AttributeType LookupTypeCode(AQWString const& word);
    AttributeType GetType(bool followLinks) const;
    void GetSimpleDataVal(ABuffer& out, bool followLinks) const;
    void GetSimpleDataVal(double& out, bool followLinks) const;
    void GetSimpleDataVal(int& out, bool followLinks) const;
    void GetSimpleDataVal(AQWString& out, bool followLinks) const;
    void GetSimpleDataVal(bool& out, bool followLinks) const;

    // Matrices: cells named by their coordinates joined with ".", "_ANY_" matching any value.
    AQWString GetMatrixAxesString() const;
    std::vector<AQWString> GetMatrixAxes() const;
    bool MatrixValueMatches(AQWString const& cellName, std::vector<AQWString> const& coordinates,
                            unsigned int& score) const;
    AAttribute* GetMatrixCell(std::vector<AQWString> const& coordinates) const;
    // The cells by their coordinates. Of two cells with equal coordinates the first is kept
    // (own cells before linked ones), as GetMatrixCell finds it.
    std::map<std::vector<AQWString>, AAttribute*> GetMatrixElements() const;

    // Typed values. With links followed a linked node answers its target's value. ARRAY and
    // PICK values are built from the available children; the last child of a PICK is its
    // current value, the others its choices.
    AAttribVal GetValue(bool followLinks) const;
    // The value of the node the path names below this one (links followed).
    AAttribVal GetValForChild(AAttributePath const& path) const;
    // Appends the values of the available children among the first `count` (0: all).
    std::vector<AAttribVal>& GetArray(std::vector<AAttribVal>& out, bool followLinks,
                                      unsigned int count) const;
    ValuePick<AAttribVal> GetPick(bool followLinks) const;
    // The first available child under which the path leads to an equal value; belongs to
    // the tree. AQWNotFoundException when none does.
    AAttribute* FindAttribByValue(AAttributePath const& path, AAttribVal const& value) const;

    // Values below this node, or the default when the path leads to no readable node
    // (AQWNotFoundException on the way); every other failure passes.
    bool GetChildBooleanVal(AAttributePath const& path, bool defaultValue) const;
    int GetIntegerValForChild(AAttributePath const& path, int defaultValue) const;
    double GetChildFloatVal(AAttributePath const& path, double defaultValue) const;
    AQWString GetStringValForChild(AAttributePath const& path, AQWString const& defaultValue) const;
    ABuffer GetChildDataVal(AAttributePath const& path, ABuffer const& defaultValue) const;
    // The subtree as nested dictionaries (numbered children "<name>-<i>" as arrays of
    // dictionaries); the caller owns the result.
    std::unique_ptr<ADictionary> GetChildValues() const;
    // The typed values of the direct available children, by name (the first of a name wins).
    void GetChildrenValues(std::map<AQWString, AAttribVal>& values);

    // Borrowed: the element's tag name ("" for the document).
    CFStringRef GetCFName() const { return fString; }

private:
    AQWString OwnAttribute(CFStringRef name) const;
    AAttribute* ChildAt(unsigned int index) const;
    // Whether the resolved links from `target` on come back to this node; links not yet
    // resolved are not resolved by the check.
    bool LeadsBackHere(AAttribute const* target) const;
    // Adds the own children to `out`: an available child replaces one of its name, an
    // unavailable one removes it.
    void AddUniqueChildren(UniqueChildren& out) const;
    // GetValue of the node at the end of the link chain (with links followed).
    AAttribVal ValueAtChainEnd(bool followLinks) const;
    // This node, then each link target in turn, while links resolve (with links followed).
    std::vector<AAttribute const*> LinkChain() const;

    mutable AAttribute* fLinkTarget;
    mutable uint8_t fLinkState;  // a link state; one byte keeps these fields in 24 bytes
    mutable bool fWeak;
    mutable bool fLinkHasKeywords;
    uint32_t fFileIndex;
    IAttributeMgr const* fMgr;  // not owned
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
