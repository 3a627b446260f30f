// The value-reference map: building, matching, walking, copying and its stored forms.
#include "engine/ValueRefMap.h"

#include <algorithm>

#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/JobSetting.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotReadyException.h"

using com_qw_dropwell_util_2_3_3::AArray;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWNotReadyException;
using com_qw_dropwell_util_2_3_3::AQWString;

// Orders settings, then builds, queries, copies and stores a trie in which each level tests one
// dependency and each path from root to leaf is one combination of value references. A map needs
// its parent and sorted dependency list before CreateRoot can make the root; combinations are then
// added by AddValueRefSet or by reading a stored array, and both go through ChildFor, which keeps
// siblings ascending by key. Lookup, iteration, comparison and writing rely on that order. Nodes
// live in a chain of blocks owned by the map, so the raw pointers between them stay valid until
// ClearNodes or destruction. Copies fill fresh nodes, while moves and swaps hand the blocks over
// together with the root.
bool ValueRefSetOrder::operator()(com_qw_dropwell_util_2_3_3::ASetting const* a,
                                  com_qw_dropwell_util_2_3_3::ASetting const* b) const {
    if (a == b) return false;
    // Two nulls were settled as equal above, so at most one side is null here, and the names below
    // can be read from both.
    if (a == nullptr || b == nullptr) return a == nullptr;
    if (a->fCodeName < b->fCodeName) return true;
    if (b->fCodeName < a->fCodeName) return false;
    return a < b;
}

namespace {

// The element as an array; anything else is malformed stored input.
AArray ArrayAt(AArray const& array, unsigned int index) {
    // The bound is checked before the element is fetched, so a stored array that is too short ends
    // in the exception and not in a read past its end.
    if (index >= array.GetSize()) throw AQWBadParameterException();
    CFTypeRef element = array.GetValue(index);
    if (element == nullptr || CFGetTypeID(element) != CFArrayGetTypeID()) {
        throw AQWBadParameterException();
    }
    return AArray(static_cast<CFArrayRef>(element));
}

unsigned int NumberAt(AArray const& array, unsigned int index) {
    if (index >= array.GetSize()) throw AQWBadParameterException();
    CFTypeRef element = array.GetValue(index);
    if (element == nullptr || CFGetTypeID(element) != CFNumberGetTypeID()) {
        throw AQWBadParameterException();
    }
    unsigned int number = 0;
    com_qw_dropwell_util_2_3_3::FromCFType(element, &number);
    return number;
}

// The same over a stored array read in place.
CFArrayRef ArrayAt(CFArrayRef array, CFIndex index) {
    // Only the upper bound is tested; callers pass constants or loop counters that start at 0, so
    // index must not be negative.
    if (index >= CFArrayGetCount(array)) throw AQWBadParameterException();
    CFTypeRef element = CFArrayGetValueAtIndex(array, index);
    if (element == nullptr || CFGetTypeID(element) != CFArrayGetTypeID()) {
        throw AQWBadParameterException();
    }
    return static_cast<CFArrayRef>(element);
}

unsigned int NumberAt(CFArrayRef array, CFIndex index) {
    if (index >= CFArrayGetCount(array)) throw AQWBadParameterException();
    CFTypeRef element = CFArrayGetValueAtIndex(array, index);
    if (element == nullptr || CFGetTypeID(element) != CFNumberGetTypeID()) {
        throw AQWBadParameterException();
    }
    // Checked above: read as FromCFType reads an unsigned int, without checking again.
    unsigned int number = 0;
    // The 32-bit type has the width of unsigned int, so the value fills number exactly.
    CFNumberGetValue(static_cast<CFNumberRef>(element), kCFNumberSInt32Type, &number);
    return number;
}

bool IsNumber(CFTypeRef object) {
    return object != nullptr && CFGetTypeID(object) == CFNumberGetTypeID();
}

}  // namespace

// --- iterators

template <class MapType, class NodeType, class ValueType>
ValueType ValueRefMap::IteratorBase<MapType, NodeType, ValueType>::operator*() const {
    if (fMap == nullptr || fPath.empty()) throw AQWNotReadyException();
    ValueType combination;
    // A node names the setting its level tests, while the chosen reference sits in the child below
    // it, so each setting is paired with the key of the next node. The root's own key is not used.
    for (std::size_t i = 1; i < fPath.size(); ++i) {
        combination.emplace(fPath[i - 1]->fSetting, fPath[i]->fKey);
    }
    return combination;
}

template <class MapType, class NodeType, class ValueType>
ValueRefMap::IteratorBase<MapType, NodeType, ValueType>&
ValueRefMap::IteratorBase<MapType, NodeType, ValueType>::operator++() {
    if (fMap == nullptr || fPath.empty()) throw AQWNotReadyException();
    // Steps to the next leaf in depth-first order. With the paths (1,5), (1,7) and (2,0), leaf 5
    // moves to its sibling 7; leaf 7 has none, so it is popped, node 1 moves to its sibling 2, and
    // the descent ends at 0. Element 0 is the root, which has no sibling, so being left with it
    // alone means the walk is over.
    while (fPath.size() >= 2) {
        NodeType* const next = fPath.back()->fNextSibling;
        if (next != nullptr) {
            fPath.back() = next;
            while (fPath.back()->fFirstChild != nullptr) {
                fPath.push_back(fPath.back()->fFirstChild);
            }
            return *this;
        }
        fPath.pop_back();
    }
    // An empty path is what end() holds, so the iterator now compares equal to it.
    fPath.clear();
    return *this;
}

// The member templates are defined in this source file only, so both forms that the header's
// iterators derive from are instantiated here for other users to link against.
template class ValueRefMap::IteratorBase<ValueRefMap, ValueRefMap::Node, ValueRefSet>;
template class ValueRefMap::IteratorBase<ValueRefMap const, ValueRefMap::Node const, ValueRefSet>;

ValueRefMap::iterator ValueRefMap::begin() {
    if (!fRoot) return end();
    // The path starts at the root and follows first children, the smallest key of each level,
    // which gives the lowest combination.
    std::vector<Node*> path(1, fRoot);
    while (path.back()->fFirstChild != nullptr) path.push_back(path.back()->fFirstChild);
    return iterator(this, std::move(path));
}

ValueRefMap::iterator ValueRefMap::end() {
    return iterator(this, std::vector<Node*>());
}

ValueRefMap::const_iterator ValueRefMap::begin() const {
    if (!fRoot) return end();
    std::vector<Node const*> path(1, fRoot);
    while (path.back()->fFirstChild != nullptr) path.push_back(path.back()->fFirstChild);
    return const_iterator(this, std::move(path));
}

ValueRefMap::const_iterator ValueRefMap::end() const {
    return const_iterator(this, std::vector<Node const*>());
}

// --- construction and binding

ValueRefMap::NodeBlock::~NodeBlock() {
    // Each pass detaches the next older block before the current one is deleted, so a deleted
    // block has an empty fPrevious and its own destructor has nothing to descend into. A long
    // chain therefore does not deepen the call stack.
    std::unique_ptr<NodeBlock> older = std::move(fPrevious);
    while (older) older = std::move(older->fPrevious);
}

ValueRefMap::ValueRefMap()
    : fParent(nullptr), fDependencies(), fRoot(nullptr), fBlocks(), fNodesUsed(0) {}

ValueRefMap::ValueRefMap(ASetting* parent) : ValueRefMap() {
    SetParent(parent);
}

ValueRefMap::ValueRefMap(ValueRefMap const& other) : ValueRefMap() {
    if (other.fParent == nullptr) return;
    fParent = other.fParent;
    // With a job, the dependencies are looked up again by code name; without one there is nothing
    // to look them up in, so the pointers are shared with other.
    if (fParent->GetJobSettings() != nullptr) {
        ImportDependentSettings(other);
    } else {
        fDependencies = other.fDependencies;
    }
    CreateRoot();
    // The null job makes ImportTree keep the tested settings of the source as they are. It also
    // overwrites the setting that CreateRoot gave the root.
    if (other.fRoot) ImportTree(*fRoot, *other.fRoot, nullptr);
}

ValueRefMap::ValueRefMap(ValueRefMap&& other) noexcept
    : fParent(other.fParent),
      fDependencies(std::move(other.fDependencies)),
      fRoot(other.fRoot),
      fBlocks(std::move(other.fBlocks)),
      fNodesUsed(other.fNodesUsed) {
    // The nodes did not move, only their ownership, so the root pointer taken above stays valid.
    // The source must forget its root and count as well, or it would point into blocks it no
    // longer owns; it ends up like a default-constructed map.
    other.fParent = nullptr;
    other.fDependencies.clear();
    other.fRoot = nullptr;
    other.fNodesUsed = 0;
}

ValueRefMap::ValueRefMap(ValueRefMap const& source, AJobSettings* job) : ValueRefMap() {
    if (job == nullptr || source.fParent == nullptr) throw AQWBadParameterException();
    InitAndCopyData(job->SettingFromCodeName(source.fParent->GetCodeName()), source);
}

ValueRefMap& ValueRefMap::operator=(ValueRefMap const& other) {
    if (this != &other) {
        // The copy is completed before anything here changes, so an exception while copying leaves
        // this map as it was. The old nodes go away with the local.
        ValueRefMap copy(other);
        swap(copy);
    }
    return *this;
}

ValueRefMap& ValueRefMap::operator=(ValueRefMap&& other) noexcept {
    // Going through a local also covers moving a map onto itself: the contents pass into the local
    // and come back with the swap.
    ValueRefMap moved(std::move(other));
    swap(moved);
    return *this;
}

ValueRefMap::~ValueRefMap() = default;

void ValueRefMap::swap(ValueRefMap& other) noexcept {
    std::swap(fParent, other.fParent);
    fDependencies.swap(other.fDependencies);
    // Root, blocks and node count belong together and have to be exchanged as one, since the root
    // points into the blocks and the count refers to the newest of them.
    std::swap(fRoot, other.fRoot);
    fBlocks.swap(other.fBlocks);
    std::swap(fNodesUsed, other.fNodesUsed);
}

void ValueRefMap::SetParent(ASetting* parent) {
    fParent = parent;
    // The list has to be ready before CreateRoot, which takes the root's tested setting from its
    // first entry.
    ComputeDependentSettings();
    CreateRoot();
}

void ValueRefMap::BindForReading(ASetting* parent,
                                 std::vector<ASetting*> const& sortedDependencies) {
    fParent = parent;
    // The order is taken on trust and must be that of ValueRefSetOrder, because the position in
    // this list decides which setting a trie level tests.
    fDependencies = sortedDependencies;
    ClearNodes();
}

std::vector<ValueRefMap::ASetting*> ValueRefMap::SortedDependencies(ASetting const* parent) {
    std::vector<ASetting*> dependencies;
    if (parent != nullptr) parent->GetDependencies(dependencies);
    // This is the same order that the value-reference sets use, so levels and set entries run
    // alike. A null parent gives an empty list.
    std::sort(dependencies.begin(), dependencies.end(), ValueRefSetOrder());
    return dependencies;
}

void ValueRefMap::ComputeDependentSettings() {
    std::vector<ASetting*> dependencies = SortedDependencies(fParent);
    // Only the list is replaced. Nodes already in the tree go on testing the settings they were
    // made with until CreateRoot starts a new tree.
    fDependencies.swap(dependencies);
}

void ValueRefMap::CreateRoot() {
    // Tested before the nodes are dropped, so that a failure keeps the present tree.
    if (fDependencies.empty()) throw AQWBadParameterException();
    ClearNodes();
    Node* const root = NewNode();
    root->fSetting = fDependencies.front();
    fRoot = root;
}

ValueRefMap::Node* ValueRefMap::NewNode() {
    // Blocks are filled in order and each slot is handed out once, so a node arrives in its
    // default state. When all 8 slots are used, the ninth node opens a new block, takes slot 0 and
    // leaves the count at 1. Older blocks are kept, not enlarged, which is why existing nodes
    // never move.
    if (!fBlocks || fNodesUsed == NodeBlock::kNodes) {
        std::unique_ptr<NodeBlock> block(new NodeBlock());
        block->fPrevious = std::move(fBlocks);
        fBlocks = std::move(block);
        fNodesUsed = 0;
    }
    return &fBlocks->fNodes[fNodesUsed++];
}

void ValueRefMap::ClearNodes() noexcept {
    // Pointers to nodes, including those inside iterators, are invalid after this. With no block
    // left, the next NewNode allocates one.
    fRoot = nullptr;
    fBlocks.reset();
    fNodesUsed = 0;
}

ValueRefMap::Node const* ValueRefMap::FindChild(Node const& node, unsigned int key) {
    Node const* child = node.fFirstChild;
    while (child != nullptr && child->fKey < key) child = child->fNextSibling;
    // The scan stopped at the first key that is not smaller, so one comparison decides. Among the
    // keys 2, 5 and 9, a search for 4 stops at 5 and gives null.
    return child != nullptr && child->fKey == key ? child : nullptr;
}

ValueRefMap::Node& ValueRefMap::ChildFor(Node& node, unsigned int key, std::size_t depth,
                                         Node* after) {
    // link is the address of the pointer that would have to change, so inserting at the front, in
    // the middle or at the end is the same step. For key 5 among 2 and 9 it ends as the
    // fNextSibling of 2, and the new node goes before 9. If after does not have a smaller key, the
    // search starts at the first child, so unsorted keys still land in order.
    Node** link = after != nullptr && after->fKey < key ? &after->fNextSibling : &node.fFirstChild;
    while (*link != nullptr && (*link)->fKey < key) link = &(*link)->fNextSibling;
    if (*link != nullptr && (*link)->fKey == key) return **link;
    // The node is allocated before any link is changed, so a failed allocation leaves the list of
    // children intact.
    Node* const child = NewNode();
    // The child tests the level below its parent. Under the last dependency this is null, which
    // makes the child a leaf.
    child->fSetting = DependencyAt(depth + 1);
    child->fKey = key;
    child->fNextSibling = *link;
    *link = child;
    return *child;
}

ValueRefMap::ASetting* ValueRefMap::DependencyAt(std::size_t depth) const {
    return depth < fDependencies.size() ? fDependencies[depth] : nullptr;
}

// --- building and asking

void ValueRefMap::AddValueRefSet(ValueRefSet const& set) {
    if (!fRoot) throw AQWNotReadyException();
    Node* node = fRoot;
    // One level is descended for each dependency, and nodes that exist are reused, so combinations
    // share their common beginnings and adding one twice changes nothing. With dependencies A, B
    // and C, the set {A: 3, C: 7} becomes the path 3, 0, 7.
    for (std::size_t depth = 0; depth < fDependencies.size(); ++depth) {
        const ValueRefSet::const_iterator entry = set.find(fDependencies[depth]);
        const unsigned int key = entry != set.end() ? entry->second : kEmptyReference;
        node = &ChildFor(*node, key, depth);
    }
}

bool ValueRefMap::Match(ValueRefSet const& set) const {
    // A setting missing from the set is answered with the empty reference, and MatchImp then tries
    // every child of that level. A present reference r tries only the keys r and 0: for 4, a child
    // under 0 admits it, while one under 5 does not.
    return MatchWith([&set](ASetting* setting) {
        const ValueRefSet::const_iterator entry = set.find(setting);
        return entry != set.end() ? entry->second : kEmptyReference;
    });
}

// --- copying

void ValueRefMap::ImportDependentSettings(ValueRefMap const& source) {
    AJobSettings* job = fParent != nullptr ? fParent->GetJobSettings() : nullptr;
    if (job == nullptr) throw AQWBadParameterException();
    // Collected in a local list, so a failed lookup leaves the current dependencies untouched. The
    // source's order is kept without sorting, since it rests on the code names and these are the
    // same.
    std::vector<ASetting*> dependencies;
    dependencies.reserve(source.fDependencies.size());
    for (ASetting* dependency : source.fDependencies) {
        dependencies.push_back(job->SettingFromCodeName(dependency->GetCodeName()));
    }
    fDependencies.swap(dependencies);
}

void ValueRefMap::ImportTree(Node& target, Node const& source, AJobSettings const* job) {
    // Leaves have no setting to look up, and without a job the source's pointers are taken over
    // unchanged.
    if (source.fSetting == nullptr || job == nullptr) {
        target.fSetting = source.fSetting;
    } else {
        target.fSetting = job->SettingFromCodeName(source.fSetting->GetCodeName());
    }
    target.fKey = source.fKey;
    // The source's children are already ascending, so each copy is hung at the tail without a
    // search by ChildFor. The target's own fNextSibling is left to the caller, which has already
    // linked it.
    Node** tail = &target.fFirstChild;
    for (Node const* child = source.fFirstChild; child != nullptr; child = child->fNextSibling) {
        Node* const copy = NewNode();
        *tail = copy;
        tail = &copy->fNextSibling;
        ImportTree(*copy, *child, job);
    }
}

void ValueRefMap::InitAndCopyData(ASetting* parent, ValueRefMap const& source) {
    // Everything is built in a local map and swapped in at the end, so a code name that cannot be
    // found leaves this map unchanged, and source may be this map itself.
    ValueRefMap copy;
    copy.fParent = parent;
    // This raises the exception for a null parent or one without a job, so parent can be used
    // below.
    copy.ImportDependentSettings(source);
    copy.CreateRoot();
    if (source.fRoot) copy.ImportTree(*copy.fRoot, *source.fRoot, parent->GetJobSettings());
    swap(copy);
}

void ValueRefMap::CopyData(ValueRefMap const& source) {
    InitAndCopyData(fParent, source);
}

bool ValueRefMap::IsConsistent(AJobSettings* job) const {
    if (!fRoot) return true;
    struct Walker {
        ValueRefMap const& map;
        AJobSettings* job;
        bool Walk(Node const& node, std::size_t depth) const {
            if (node.fSetting == nullptr) {
                // A node that tests nothing must be childless and lie exactly one level past the
                // last dependency; a path that ends earlier is inconsistent.
                return node.fFirstChild == nullptr && depth == map.fDependencies.size();
            }
            if (depth >= map.fDependencies.size() || node.fSetting != map.fDependencies[depth]) {
                return false;
            }
            if (job != nullptr && node.fSetting->GetJobSettings() != job) return false;
            for (Node const* child = node.fFirstChild; child != nullptr;
                 child = child->fNextSibling) {
                if (!Walk(*child, depth + 1)) return false;
            }
            return true;
        }
    };
    return Walker{*this, job}.Walk(*fRoot, 0);
}

bool ValueRefMap::operator==(ValueRefMap const& other) const {
    struct Same {
        static bool Nodes(Node const& a, Node const& b) {
            // Settings are compared by address, so trees over settings of the same names in two
            // jobs are different.
            if (a.fSetting != b.fSetting || a.fKey != b.fKey) return false;
            Node const* i = a.fFirstChild;
            Node const* j = b.fFirstChild;
            // Both lists ascend by key, so equal trees can be walked in step. The check after the
            // loop catches a list that is longer than the other.
            for (; i != nullptr && j != nullptr; i = i->fNextSibling, j = j->fNextSibling) {
                if (!Nodes(*i, *j)) return false;
            }
            return i == nullptr && j == nullptr;
        }
    };
    if (fDependencies != other.fDependencies) return false;
    // Two maps without a tree are equal, but a map without a tree differs from one whose tree is
    // empty.
    if (!fRoot || !other.fRoot) return !fRoot && !other.fRoot;
    return Same::Nodes(*fRoot, *other.fRoot);
}

// --- stored forms

void ValueRefMap::GetArray(AArray& out) const {
    out = AArray();
    if (fRoot) GetArrayImp(*fRoot, out);
}

void ValueRefMap::GetArrayImp(Node const& node, AArray& out) const {
    out = AArray();
    // A leaf stays the empty array written above, while an inner node without children becomes
    // [[], []].
    if (node.fSetting == nullptr) return;
    AArray keys;
    AArray children;
    // Keys and child forms are appended in step, so equal positions belong together. With two
    // dependencies, the combinations (1,5) and (1,7) are written as [[1], [[[5, 7], [[], []]]]].
    for (Node const* child = node.fFirstChild; child != nullptr; child = child->fNextSibling) {
        keys.Append(com_qw_dropwell_util_2_3_3::ToCFType(child->fKey).get());
        AArray form;
        GetArrayImp(*child, form);
        children.Append(form.Get());
    }
    out.Append(keys.Get());
    out.Append(children.Get());
}

void ValueRefMap::ReadArray(AArray const& in) {
    ReadArrayInPlace(in.Get());
}

void ValueRefMap::ReadArrayInPlace(CFArrayRef in) {
    // The old combinations are dropped before any of the input is looked at, and the tree form is
    // read straight into the new root.
    CreateRoot();
    // A list of exactly two combinations also has two elements, so the count alone does not
    // decide; ReadTreeForm looks inside and answers false for a list.
    if (CFArrayGetCount(in) == 2 &&
        ReadTreeForm(CFArrayGetValueAtIndex(in, 0), CFArrayGetValueAtIndex(in, 1))) {
        return;
    }
    ReadListForm(AArray(in));
}

bool ValueRefMap::ReadTreeForm(CFTypeRef first, CFTypeRef second) {
    if (first == nullptr || CFGetTypeID(first) != CFArrayGetTypeID()) return false;
    CFArrayRef const firstArray = static_cast<CFArrayRef>(first);
    const bool secondEmpty = second != nullptr && CFGetTypeID(second) == CFArrayGetTypeID() &&
                             CFArrayGetCount(static_cast<CFArrayRef>(second)) == 0;
    // [[], []] is the form of a tree without combinations.
    if (CFArrayGetCount(firstArray) == 0 && secondEmpty) return true;
    // A tree form starts with keys, so its first inner element is a number; in a list form that
    // place holds a [name, reference] pair. From here on the input counts as a tree, and further
    // mismatches raise an exception instead of falling back to the list form.
    if (CFArrayGetCount(firstArray) == 0 || !IsNumber(CFArrayGetValueAtIndex(firstArray, 0))) {
        return false;
    }
    // Below the last dependency a node is a leaf: nothing may hang under it.
    if (fRoot->fSetting == nullptr) throw AQWBadParameterException();
    if (second == nullptr || CFGetTypeID(second) != CFArrayGetTypeID()) {
        throw AQWBadParameterException();
    }
    ReadChildren(*fRoot, firstArray, static_cast<CFArrayRef>(second), 0);
    return true;
}

void ValueRefMap::ReadArrayImp(Node& node, CFArrayRef form, std::size_t depth) {
    // An empty form is how a leaf is stored, so it has to be accepted before the check that
    // rejects content under a leaf.
    if (CFArrayGetCount(form) == 0) return;
    // Below the last dependency a node is a leaf: nothing may hang under it.
    if (node.fSetting == nullptr || CFArrayGetCount(form) < 2) throw AQWBadParameterException();
    ReadChildren(node, ArrayAt(form, 0), ArrayAt(form, 1), depth);
}

void ValueRefMap::ReadChildren(Node& node, CFArrayRef keys, CFArrayRef children,
                               std::size_t depth) {
    CFIndex const count = CFArrayGetCount(keys);
    // Every key needs a form at its position; forms beyond the last key are ignored.
    if (CFArrayGetCount(children) < count) throw AQWBadParameterException();
    // Stored keys come in ascending order: each search starts at the child read last.
    Node* last = nullptr;
    for (CFIndex i = 0; i < count; ++i) {
        const unsigned int key = NumberAt(keys, i);
        CFArrayRef const childForm = ArrayAt(children, i);
        // A key that is out of order or repeated is still handled: ChildFor then searches from the
        // first child, and a repeated key reads its form into the child already there.
        last = &ChildFor(node, key, depth, last);
        ReadArrayImp(*last, childForm, depth + 1);
    }
}

void ValueRefMap::ReadListForm(AArray const& in) {
    AJobSettings* job = fParent != nullptr ? fParent->GetJobSettings() : nullptr;
    // The list form names settings by code name, so it can be read only when the parent has a job
    // to look them up in.
    if (job == nullptr) throw AQWBadParameterException();
    for (unsigned int i = 0; i < in.GetSize(); ++i) {
        const AArray combination = ArrayAt(in, i);
        ValueRefSet set;
        for (unsigned int j = 0; j < combination.GetSize(); ++j) {
            const AArray pair = ArrayAt(combination, j);
            if (pair.GetSize() < 2) throw AQWBadParameterException();
            CFTypeRef name = pair.GetValue(0);
            if (name == nullptr || CFGetTypeID(name) != CFStringGetTypeID()) {
                throw AQWBadParameterException();
            }
            const unsigned int reference = NumberAt(pair, 1);
            ASetting* setting = job->SettingFromCodeName(AQWString(static_cast<CFStringRef>(name)));
            // The order of the pairs does not matter, as the set sorts them. If a setting is named
            // twice, the first reference stays.
            set.emplace(setting, reference);
        }
        // Pairs for settings that are not dependencies are dropped here, and dependencies not
        // named get key 0. An empty combination thus becomes a path of zeros, which admits any
        // question.
        AddValueRefSet(set);
    }
}

namespace com_qw_dropwell_util_2_3_3 {

ACFTypeResource ToCFType(ValueRefMap const& map) {
    AArray form;
    map.GetArray(form);
    return ACFTypeResource(form.Release());
}

void FromCFType(CFTypeRef object, ValueRefMap* out) {
    if (object == nullptr || CFGetTypeID(object) != CFArrayGetTypeID()) {
        throw AQWBadParameterException();
    }
    out->ReadArrayInPlace(static_cast<CFArrayRef>(object));
}

ACFTypeResource ToCFType(ValueRefMapPick const& entry) {
    AArray form(2);
    form.Append(ToCFType(entry.first).get());
    form.Append(ToCFType(entry.second).get());
    return ACFTypeResource(form.Release());
}

void FromCFType(CFTypeRef object, ValueRefMapPick* out) {
    if (object == nullptr || CFGetTypeID(object) != CFArrayGetTypeID()) {
        throw AQWBadParameterException();
    }
    // Read in place: the stored arrays are not copied.
    CFArrayRef const entry = static_cast<CFArrayRef>(object);
    // Checked first because both elements are fetched by position; elements after the second are
    // ignored.
    if (CFArrayGetCount(entry) < 2) throw AQWBadParameterException();
    // This calls the overload for a map, which needs the parent and dependencies to be set in out
    // already, as CreateRoot takes its first level from them.
    FromCFType(CFArrayGetValueAtIndex(entry, 0), &out->first);
    CFArrayRef const pick = ArrayAt(entry, 1);
    // Built once, on the first call, and reused for every pick read afterwards.
    static AQWString const sTag(kValuePickTag);
    if (CFArrayGetCount(pick) < 3 ||
        !CFEqual(CFArrayGetValueAtIndex(pick, 0), sTag.GetCFString())) {
        throw AQWBadParameterException();
    }
    out->second.defaultVal() = NumberAt(pick, 1);
    CFArrayRef const references = ArrayAt(pick, 2);
    CFIndex const count = CFArrayGetCount(references);
    // The references are appended to those the pick already holds, so the room reserved counts
    // both.
    out->second.values().reserve(out->second.values().size() + static_cast<std::size_t>(count));
    for (CFIndex i = 0; i < count; ++i) {
        out->second.values().push_back(NumberAt(references, i));
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
