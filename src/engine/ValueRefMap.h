// ValueRefMap: the condition of one conditional pick of a setting: a trie of combinations of
// value references of the setting's dependencies, one level per dependency in code-name
// order, key 0 standing for any value. Also the value-reference set it works with and its
// CoreFoundation forms.
#ifndef QW_ENGINE_VALUEREFMAP_H
#define QW_ENGINE_VALUEREFMAP_H

#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "foundation/AArray.h"
#include "foundation/CFConversions.h"
#include "foundation/ValuePick.h"

namespace com_qw_dropwell_util_2_3_3 {
class ASetting;
class AJobSettings;
}  // namespace com_qw_dropwell_util_2_3_3

// The order of the settings in a value-reference set: by code name (CompareSettings), so that
// every walk over a set is the same from run to run; settings of one name (of two jobs) by
// address, and null first.
struct ValueRefSetOrder {
    bool operator()(com_qw_dropwell_util_2_3_3::ASetting const* a,
                    com_qw_dropwell_util_2_3_3::ASetting const* b) const;
};

// A dependency value-reference set: for some settings one value reference each; as a
// question the settings' current values, as a combination the values it admits (a setting
// absent or with 0: any value).
typedef std::map<com_qw_dropwell_util_2_3_3::ASetting*, unsigned int, ValueRefSetOrder> ValueRefSet;

// The empty value reference; as a key of a condition, any value.
inline constexpr unsigned int kEmptyReference = 0;

class ValueRefMap {
public:
    typedef com_qw_dropwell_util_2_3_3::ASetting ASetting;
    typedef com_qw_dropwell_util_2_3_3::AJobSettings AJobSettings;

    // One node of the trie. The nodes of a map lie in its own blocks and never move while
    // others are added; a node's children form a list in ascending key order.
    struct Node {
        Node() : fSetting(nullptr), fFirstChild(nullptr), fNextSibling(nullptr), fKey(0) {}
        // The dependency this node's level tests; null at a leaf.
        ASetting* fSetting;
        // The child of the smallest key, and the parent's next child by key.
        Node* fFirstChild;
        Node* fNextSibling;
        // The reference this node hangs under in its parent; 0 at the root.
        unsigned int fKey;
    };

    // A walk over the combinations, in ascending order of their key sequences.
    template <class MapType, class NodeType, class ValueType>
    class IteratorBase {
    public:
        IteratorBase() : fMap(nullptr), fPath() {}
        IteratorBase(MapType* map, std::vector<NodeType*> path)
            : fMap(map), fPath(std::move(path)) {}

        // The combination: for every dependency its key, 0 included. Without a map or at the
        // end: AQWNotReadyException.
        ValueType operator*() const;
        // Without a map or at the end: AQWNotReadyException.
        IteratorBase& operator++();
        IteratorBase operator++(int) {
            IteratorBase before(*this);
            ++*this;
            return before;
        }
        bool operator==(IteratorBase const& other) const {
            return fMap == other.fMap && fPath == other.fPath;
        }
        bool operator!=(IteratorBase const& other) const { return !(*this == other); }

        MapType* GetMap() const { return fMap; }
        std::vector<NodeType*> const& GetPath() const { return fPath; }

    private:
        MapType* fMap;
        // From the root down to the current leaf; empty at the end.
        std::vector<NodeType*> fPath;
    };

    class iterator : public IteratorBase<ValueRefMap, Node, ValueRefSet> {
    public:
        using IteratorBase::IteratorBase;
        iterator() = default;
        iterator(IteratorBase const& base) : IteratorBase(base) {}
    };

    class const_iterator : public IteratorBase<ValueRefMap const, Node const, ValueRefSet> {
    public:
        using IteratorBase::IteratorBase;
        const_iterator() = default;
        const_iterator(IteratorBase const& base) : IteratorBase(base) {}
        const_iterator(iterator const& other)
            : IteratorBase(other.GetMap(), std::vector<Node const*>(other.GetPath().begin(),
                                                                    other.GetPath().end())) {}
        // Also between an iterator and a const_iterator.
        friend bool operator==(const_iterator const& a, const_iterator const& b) {
            return a.GetMap() == b.GetMap() && a.GetPath() == b.GetPath();
        }
        friend bool operator!=(const_iterator const& a, const_iterator const& b) {
            return !(a == b);
        }
    };

    // No parent, no dependencies, no tree.
    ValueRefMap();
    // Bound to parent, with an empty tree (SetParent).
    explicit ValueRefMap(ASetting* parent);
    // The same parent; the dependencies looked up again by code name in the parent's job, and
    // the tree copied with the same tested settings. From a map without a parent, a map
    // without dependencies and tree.
    ValueRefMap(ValueRefMap const& other);
    ValueRefMap(ValueRefMap&& other) noexcept;
    // For the setting of job named like source's parent (as InitAndCopyData).
    ValueRefMap(ValueRefMap const& source, AJobSettings* job);
    ValueRefMap& operator=(ValueRefMap const& other);
    ValueRefMap& operator=(ValueRefMap&& other) noexcept;
    ~ValueRefMap();

    void swap(ValueRefMap& other) noexcept;

    // Binds to parent and starts an empty tree; every combination held before is dropped.
    // A parent without dependencies raises AQWBadParameterException.
    void SetParent(ASetting* parent);
    ASetting* GetParent() const { return fParent; }
    // The levels, in code-name order.
    std::vector<ASetting*> const& GetDependentSettings() const { return fDependencies; }
    bool HasTree() const { return fRoot != nullptr; }

    // The dependencies become the parent's, sorted by code name.
    void ComputeDependentSettings();
    // A new empty tree; without dependencies AQWBadParameterException, the tree unchanged.
    void CreateRoot();

    // Adds the combination of the set's references for the dependencies (0 where the set has
    // none); other entries of the set are ignored. Nodes already there do not move.
    void AddValueRefSet(ValueRefSet const& set);
    // True when some combination admits the set; false without a tree or combinations.
    bool Match(ValueRefSet const& set) const;
    // Match with each tested setting's reference given by lookup(setting), kEmptyReference
    // for a setting the question leaves out: no set needs building.
    template <class Lookup>
    bool MatchWith(Lookup const& lookup) const {
        if (!fRoot || fRoot->fFirstChild == nullptr) return false;
        return MatchImp(*fRoot, lookup);
    }

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    // A copy of source that belongs to parent: dependencies and tested settings are the
    // settings of parent's job with the same code names (AQWNotFoundException otherwise).
    void InitAndCopyData(ASetting* parent, ValueRefMap const& source);
    // InitAndCopyData with the current parent.
    void CopyData(ValueRefMap const& source);
    // Every node tests the dependency of its depth, leaves lie just past the last one, and
    // with a job every tested setting belongs to it.
    bool IsConsistent(AJobSettings* job) const;

    // Empties out and writes the tree form: per node [[keys...], [child forms...]], a leaf
    // []. A map without a tree writes nothing.
    void GetArray(com_qw_dropwell_util_2_3_3::AArray& out) const;
    // Replaces the tree by the tree form or the list form read from in (parent and
    // dependencies set beforehand). Malformed input raises AQWBadParameterException; a code
    // name that the parent's job lacks AQWNotFoundException.
    void ReadArray(com_qw_dropwell_util_2_3_3::AArray const& in);
    // ReadArray from a stored array read where it lies, without a copy of its elements.
    void ReadArrayInPlace(CFArrayRef in);

    // Equal dependencies and equal trees (keys and tested settings).
    bool operator==(ValueRefMap const& other) const;
    bool operator!=(ValueRefMap const& other) const { return !(*this == other); }

private:
    // A setting's swap hands its conditions over to the other setting.
    friend class com_qw_dropwell_util_2_3_3::ASetting;

    // The parent's dependencies in code-name order.
    static std::vector<ASetting*> SortedDependencies(ASetting const* parent);
    // Binds to parent with its dependencies already listed in code-name order (a setting
    // reading several conditions lists them once), without a tree: reading the stored form
    // makes it.
    void BindForReading(ASetting* parent, std::vector<ASetting*> const& sortedDependencies);
    void ImportDependentSettings(ValueRefMap const& source);
    void ImportTree(Node& target, Node const& source, AJobSettings const* job);
    void GetArrayImp(Node const& node, com_qw_dropwell_util_2_3_3::AArray& out) const;
    // Reads in place, without copies of the stored arrays: one node's form, and the children
    // a form lists.
    void ReadArrayImp(Node& node, CFArrayRef form, std::size_t depth);
    void ReadChildren(Node& node, CFArrayRef keys, CFArrayRef children, std::size_t depth);
    // Reads the tree form [[keys...], [child forms...]] or the empty tree [[], []] from a
    // form's two elements; false when they are no tree form.
    bool ReadTreeForm(CFTypeRef first, CFTypeRef second);
    void ReadListForm(com_qw_dropwell_util_2_3_3::AArray const& in);
    template <class Lookup>
    static bool MatchImp(Node const& node, Lookup const& lookup) {
        if (node.fSetting == nullptr) return true;
        const unsigned int reference = lookup(node.fSetting);
        if (reference != kEmptyReference) {
            for (unsigned int key : {reference, kEmptyReference}) {
                Node const* const child = FindChild(node, key);
                if (child != nullptr && MatchImp(*child, lookup)) return true;
            }
            return false;
        }
        for (Node const* child = node.fFirstChild; child != nullptr; child = child->fNextSibling) {
            if (MatchImp(*child, lookup)) return true;
        }
        return false;
    }
    ASetting* DependencyAt(std::size_t depth) const;
    // The child under key, or null.
    static Node const* FindChild(Node const& node, unsigned int key);
    // The child under key, made (testing the dependency of depth + 1) when there is none.
    // after, when given, is a child of node with a smaller key: the search starts there.
    Node& ChildFor(Node& node, unsigned int key, std::size_t depth, Node* after = nullptr);
    // A fresh node from the map's blocks.
    Node* NewNode();
    // Drops every node.
    void ClearNodes() noexcept;

    // A block of nodes; the blocks of a map form a chain from the newest back.
    struct NodeBlock {
        static constexpr std::size_t kNodes = 8;
        NodeBlock() = default;
        NodeBlock(NodeBlock const&) = delete;
        NodeBlock& operator=(NodeBlock const&) = delete;
        // Releases the older blocks one after the other, not by recursion.
        ~NodeBlock();
        Node fNodes[kNodes];
        std::unique_ptr<NodeBlock> fPrevious;
    };

    ASetting* fParent;
    std::vector<ASetting*> fDependencies;
    // Owned by fBlocks, as every node of the tree.
    Node* fRoot;
    std::unique_ptr<NodeBlock> fBlocks;
    // Nodes of the newest block handed out.
    std::size_t fNodesUsed;
};

// A conditional pick: the condition and the pick of value references it makes valid.
typedef std::pair<ValueRefMap, ValuePick<unsigned int> > ValueRefMapPick;

namespace com_qw_dropwell_util_2_3_3 {

// A new mutable array holding the map's tree form.
ACFTypeResource ToCFType(ValueRefMap const& map);
// The object read as an array into the map (ReadArray).
void FromCFType(CFTypeRef object, ValueRefMap* out);
// [tree form, pick form].
ACFTypeResource ToCFType(ValueRefMapPick const& entry);
// Reads [condition, ["ValuePick", default, [references...]]] into out, whose map already has
// its parent. Malformed input raises AQWBadParameterException.
void FromCFType(CFTypeRef object, ValueRefMapPick* out);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
