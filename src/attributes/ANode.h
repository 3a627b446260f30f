// ANode: a node of an ordered tree with owned children and a map from names to children.
#ifndef QW_ATTRIBUTES_ANODE_H
#define QW_ATTRIBUTES_ANODE_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "attributes/ANodeArena.h"
#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"

class ANode {
public:
    // Orders names as CFStringCompare without options does (exact, by character code).
    struct ALessAutoString {
        typedef void is_transparent;  // lookups by a bare CFStringRef, without retaining it
        bool operator()(VectorElementResource<CFStringRef> const& a,
                        VectorElementResource<CFStringRef> const& b) const;
        bool operator()(CFStringRef a, VectorElementResource<CFStringRef> const& b) const;
        bool operator()(VectorElementResource<CFStringRef> const& a, CFStringRef b) const;
    };
    // One entry of the name map: a name, its child and the child's index. A node on the heap
    // keeps one reference to the name per entry; in an arena the arena keeps it.
    struct ANameEntry {
        CFStringRef name;
        std::pair<ANode*, uint32_t> value;
    };
    // The name map: entries [0, fSortedCount) are sorted by ALessAutoString with one entry per
    // name; later entries are recent additions in the order they were made, not yet merged.
    typedef AArenaList<ANameEntry> NameMap;
    typedef AArenaList<ANode*> ChildList;

    // The lists take their memory from `arena` (which must outlive the node), or from the
    // heap without one.
    explicit ANode(ANode* parent = nullptr, ANodeArena* arena = nullptr);
    // Deletes every child of the list; children only in the map are not deleted.
    virtual ~ANode();

    ANode(ANode const&) = delete;
    ANode& operator=(ANode const&) = delete;

    void SetParentPrivate(ANode* parent) { fParent = parent; }
    // The arena of the node's lists and references, or null.
    ANodeArena* GetArenaPrivate() const { return fArena; }
    ANode* GetParentPrivate() const { return fParent; }
    unsigned int GetNumChildrenPrivate() const {
        return static_cast<unsigned int>(fChildren.size());
    }

    // Appends the child (this node then owns it) and answers its index; the map is untouched.
    // A child from elsewhere than this node's arena marks the arena (NoteForeignNode).
    uint32_t AddChild(ANode* child);

    // Keeps, per name, the entry of the lowest index.
    void AddChildToMapAtCFName(CFStringRef name, ANode* child, unsigned int index);
    void AddChildToMap(com_qw_dropwell_util_2_3_3::AQWString const& name, ANode* child,
                       unsigned int index);

    ANode* GetChildAtIndex(unsigned int index) const;
    ANode* GetChildAtCFName(CFStringRef name) const;
    ANode* GetChildAtName(com_qw_dropwell_util_2_3_3::AQWString const& name) const;
    // The map's entry for the name (child and index), or null; valid until the map changes.
    std::pair<ANode*, uint32_t> const* FindInMap(CFStringRef name) const;

    // Takes the child out of the list (the caller owns it); the map is not changed.
    ANode* RemoveChildAtIndex(unsigned int index);
    // Take the name's entry out of the map; the list is not changed.
    ANode* RemoveChildAtCFName(CFStringRef name);
    ANode* RemoveChildAtName(com_qw_dropwell_util_2_3_3::AQWString const& name);

protected:
    ANode* fParent;
    ANodeArena* fArena;  // where the lists (and the lists of derived nodes) take memory
    ChildList fChildren;
    // A sorted vector takes a third of the memory of a tree map. Additions are appended and
    // merged in batches, so a wide node is not shifted once per addition; a lookup scans the
    // few pending additions or merges them first (const, like the link cache: one thread uses
    // a tree at a time).
    mutable NameMap fNameMap;
    mutable uint32_t fSortedCount;

private:
    // A name entered in the map: the entry's own reference on the heap, the arena's in one.
    void KeepName(CFStringRef name);
    void DropName(CFStringRef name) const noexcept;

    // Merges the pending additions into the sorted entries, keeping per name the entry of the
    // lowest index (the earliest of equal indexes).
    void SortNameMap() const;
};

#endif
