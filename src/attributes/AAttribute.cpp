// AAttribute: XML attribute getters, children by name, index and display order, paths,
// link resolution with keywords, the platform test and merging of trees.
#include "attributes/AAttribute.h"

#include <algorithm>
#include <iterator>
#include <list>
#include <map>
#include <new>
#include <set>
#include <vector>

#include "attributes/AAttribLoadPolicy.h"
#include "attributes/AAttribPlatforms.h"
#include "attributes/AttributeMgrHelper.h"
#include "attributes/IAttributeMgr.h"
#include "foundation/ABuffer.h"
#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

const CFStringRef kPlatformXMLAttr = CFSTR("Platform");
const CFStringRef kCodeBaseXMLAttr = CFSTR("CodeBase");
const CFStringRef kLinkXMLAttr = CFSTR("Link");
const CFStringRef kWeakLinkXMLAttr = CFSTR("WeakLink");
const CFStringRef kFileXMLAttr = CFSTR("File");
// The attribute holds the name of the sibling a child is shown after; GetChildrenWithOrderList
// reads it.
const CFStringRef kAfterXMLAttr = CFSTR("AFTER");

// Links resolved inside the resolution of another link, at most; deeper chains count as
// broken instead of exhausting the stack.
constexpr int kMaxNestedResolutions = 256;

// Counted per thread, so that lookups running on one thread do not use up the limit of another.
thread_local int sNestedResolutions = 0;
// Set when a resolution on this thread stopped at the nesting limit.
thread_local bool sNestingExceeded = false;

// Counts one running lookup for the length of a scope, so the count also comes down when the
// lookup throws.
struct NestedResolution {
    NestedResolution() { ++sNestedResolutions; }
    ~NestedResolution() { --sNestedResolutions; }
};

// The first and the last character may be the same one: a lone "$" counts as a keyword too, which
// is why ExpandKeywords checks the length before it cuts out the key.
bool IsKeyword(AQWString const& component) {
    const unsigned int length = component.Length();
    return length > 0 && component[0] == '$' && component[length - 1] == '$';
}

}  // namespace

namespace {

// Before each node: the arena it lives in, or null for the heap; 16 bytes keep the node
// aligned as the heap aligns.
constexpr size_t kOriginBytes = 16;

// The slot is the pointer directly before the node, inside the extra bytes both forms of operator
// new reserve. It may be read only for a pointer that one of them returned.
ANodeArena*& OriginOf(void* node) {
    return *reinterpret_cast<ANodeArena**>(static_cast<char*>(node) - sizeof(ANodeArena*));
}

}  // namespace

// Asks for 16 bytes more than the node needs and returns the address behind them: for a size of
// 100 the block has 116 bytes and the node starts at byte 16. The null origin marks heap memory
// for operator delete.
void* AAttribute::operator new(size_t size) {
    char* block = static_cast<char*>(::operator new(size + kOriginBytes));
    void* node = block + kOriginBytes;
    OriginOf(node) = nullptr;
    return node;
}

// Same layout as on the heap, but the origin names the arena, which keeps operator delete from
// handing the block to the heap.
void* AAttribute::operator new(size_t size, ANodeArena& arena) {
    char* block = static_cast<char*>(arena.Allocate(size + kOriginBytes));
    void* node = block + kOriginBytes;
    OriginOf(node) = &arena;
    return node;
}

// By now the destructor has run, yet the origin can still be read because it lies before the
// object and not in it. The heap gets back the start of the block, 16 bytes before the node.
void AAttribute::operator delete(void* p) noexcept {
    if (p == nullptr) return;
    // Memory of an arena goes back with the arena.
    if (OriginOf(p) == nullptr) ::operator delete(static_cast<char*>(p) - kOriginBytes);
}

// The language calls this form only when a constructor throws inside new (arena). There is nothing
// to give back, since the arena keeps the memory.
void AAttribute::operator delete(void*, ANodeArena&) noexcept {}

AAttribute* AAttribute::Create(IAttributeMgr const& mgr, unsigned int fileIndex, CFXMLNodeRef node,
                               ANodeArena* arena) {
    if (arena == nullptr) return new AAttribute(mgr, fileIndex, node);
    // The arena is passed twice: to operator new for the node itself and to the constructor for
    // what the base class allocates.
    return new (*arena) AAttribute(mgr, fileIndex, node, arena);
}

AAttribute* AAttribute::Create(IAttributeMgr const& mgr, unsigned int fileIndex,
                               AXMLNode::AParts const& parts, ANodeArena* arena) {
    if (arena == nullptr) return new AAttribute(mgr, fileIndex, parts, nullptr);
    return new (*arena) AAttribute(mgr, fileIndex, parts, arena);
}

AAttribute::AAttribute(IAttributeMgr const& mgr, unsigned int fileIndex, CFXMLNodeRef node,
                       ANodeArena* arena)
    : AAttribute(mgr, fileIndex, AXMLNode::PartsOf(node), arena) {}

// No link is looked up here, as the node has no place in a tree yet; the first GetLinkTarget does
// it. Until then IsWeakLink and LinkHasKeywords answer false whatever the XML says.
AAttribute::AAttribute(IAttributeMgr const& mgr, unsigned int fileIndex,
                       AXMLNode::AParts const& parts, ANodeArena* arena)
    : AXMLNode(parts, arena),
      fLinkTarget(nullptr),
      fLinkState(kLinkUnresolved),
      fWeak(false),
      fLinkHasKeywords(false),
      fFileIndex(fileIndex),
      fMgr(&mgr) {}

AAttribute::~AAttribute() {}

AQWString AAttribute::GetFirstFileForThisAttribute() const {
    return fMgr->GetFileAtIndex(fFileIndex);
}

// An absent attribute and an empty one look the same to the caller. ResolveLink relies on this: an
// empty "Link" counts as no link.
AQWString AAttribute::OwnAttribute(CFStringRef name) const {
    CFStringRef value = GetXMLAttributeProperty(name);
    return value != nullptr ? AQWString(value, kQWStringCategoryImmutable) : AQWString();
}

AQWString AAttribute::GetPlatforms() const {
    return OwnAttribute(kPlatformXMLAttr);
}
AQWString AAttribute::GetCodeBase() const {
    return OwnAttribute(kCodeBaseXMLAttr);
}
AQWString AAttribute::GetLinkPath() const {
    return OwnAttribute(kLinkXMLAttr);
}
AQWString AAttribute::GetWeakLinkPath() const {
    return OwnAttribute(kWeakLinkXMLAttr);
}
AQWString AAttribute::GetFile() const {
    return OwnAttribute(kFileXMLAttr);
}

// The nearest node that has the attribute wins, even if its value is empty. Links are resolved
// only when the own value is missing, and a strong link that fails to resolve throws before
// `found` is written.
AQWString AAttribute::GetXMLAttributeValue(AQWString const& name, bool* found,
                                           bool followLinks) const {
    CFStringRef value = GetXMLAttributeProperty(name.GetCFString());
    if (value != nullptr) {
        if (found != nullptr) *found = true;
        return AQWString(value, kQWStringCategoryImmutable);
    }
    if (followLinks) {
        for (AAttribute const* node = GetLinkTarget(); node != nullptr;
             node = node->GetLinkTarget()) {
            if (CFStringRef linked = node->GetXMLAttributeProperty(name.GetCFString())) {
                if (found != nullptr) *found = true;
                return AQWString(linked, kQWStringCategoryImmutable);
            }
        }
    }
    if (found != nullptr) *found = false;
    return AQWString();
}

// The text comes from the last node of the link chain, even if that node has none and an earlier
// one does.
AQWString AAttribute::GetValueText(bool followLinks) const {
    AAttribute const* source = this;
    if (followLinks) {
        while (AAttribute const* target = source->GetLinkTarget()) source = target;
    }
    ABuffer data;
    source->GetXMLDataValue(data);
    // The buffer counts bytes and the string counts UTF-16 units: 10 bytes make 5 units, and an
    // odd last byte is dropped.
    const unsigned int units = static_cast<unsigned int>(data.size() / sizeof(UniChar));
    if (units == 0) return AQWString(CFSTR(""), kQWStringCategoryMutable);
    return AQWString(reinterpret_cast<unsigned short const*>(data.get()), units,
                     kQWStringCategoryMutable);
}

AAttribute* AAttribute::GetParent() const {
    // The root has no parent, so callers that climb the tree test fParent first, as GetPath and
    // ResolveLink do.
    if (fParent == nullptr) throw AQWNotReadyException();
    return static_cast<AAttribute*>(static_cast<AXMLNode*>(fParent));
}

// Recurses up to the root and appends the names on the way back, so the components come out from
// the top down. A detached node answers just its own name.
AAttributePath AAttribute::GetPath() const {
    if (fParent == nullptr) return AAttributePath(GetName());
    AAttributePath path = GetParent()->GetPath();
    path.AppendPathComponent(GetName());
    return path;
}

// The index is not checked here: it must be below this node's own GetNumChildrenPrivate(), not
// below GetNumChildren(true), which also counts linked children.
AAttribute* AAttribute::ChildAt(unsigned int index) const {
    return static_cast<AAttribute*>(static_cast<AXMLNode*>(fChildren[index]));
}

// The first node of the link chain that knows the name decides. If its child is unavailable the
// answer is null and the search goes no further, so an unavailable child hides one of the same
// name behind the link. Only the name map is searched, so a child that MergeWith added without a
// map entry is not found.
AAttribute* AAttribute::GetNamedChildNoThrow(AQWString const& name, bool followLinks) const {
    CFStringRef key = name.GetCFString();
    for (AAttribute const* node = this; node != nullptr;) {
        if (auto const* entry = node->FindInMap(key)) {
            auto* child = static_cast<AAttribute*>(static_cast<AXMLNode*>(entry->first));
            return child->IsAvailable() ? child : nullptr;
        }
        if (!followLinks) return nullptr;
        node = node->GetLinkTarget();
    }
    return nullptr;
}

AAttribute* AAttribute::GetNamedChild(AQWString const& name, bool followLinks) const {
    AAttribute* child = GetNamedChildNoThrow(name, followLinks);
    if (child == nullptr) throw AQWNotFoundException();
    return child;
}

bool AAttribute::NamedChildExists(AQWString const& name, bool followLinks) const {
    return GetNamedChildNoThrow(name, followLinks) != nullptr;
}

// Only the name of `child` is compared; it need not belong to this tree.
bool AAttribute::AttrChildExists(AAttribute const& child, bool followLinks) const {
    return NamedChildExists(child.GetName(), followLinks);
}

// A raw count over the chain: unavailable children are included, and a name found in two nodes
// counts twice. It is the range of GetIndexedChild, not the size of what GetChildren returns.
unsigned int AAttribute::GetNumChildren(bool followLinks) const {
    unsigned int count = 0;
    for (AAttribute const* node = this; node != nullptr;
         node = followLinks ? node->GetLinkTarget() : nullptr) {
        count += node->GetNumChildrenPrivate();
    }
    return count;
}

AAttribute* AAttribute::GetIndexedChild(unsigned int index, bool followLinks) const {
    const unsigned int own = GetNumChildrenPrivate();
    // An own child is returned even when it is unavailable, so callers that loop over indexes
    // check IsAvailable themselves.
    if (index < own) return ChildAt(index);
    if (!followLinks) return nullptr;
    // The chain is walked, not recursed, however long it is.
    std::vector<AAttribute const*> passed{this};
    // The index runs on through the chain: with 3 own children and 2 in the target, index 4
    // becomes 1 and names the target's second child.
    index -= own;
    for (AAttribute const* node = GetLinkTarget(); node != nullptr; node = node->GetLinkTarget()) {
        const unsigned int count = node->GetNumChildrenPrivate();
        if (index >= count) {
            index -= count;
            passed.push_back(node);
            continue;
        }
        AAttribute* child = node->ChildAt(index);
        // An unavailable child of a node before it hides the name.
        for (auto before = passed.rbegin(); before != passed.rend(); ++before) {
            // The walk goes back towards this node, so the unavailable child nearest to it is the
            // one returned. The caller then sees an unavailable child instead of one that a lookup
            // by name would not give; an available child of the same name changes nothing.
            if (auto const* entry = (*before)->FindInMap(child->GetCFName())) {
                auto* mine = static_cast<AAttribute*>(static_cast<AXMLNode*>(entry->first));
                if (!mine->IsAvailable()) child = mine;
            }
        }
        return child;
    }
    return nullptr;
}

// Starts with this node, so the chain is never empty and back() is valid from the first step.
// Links not yet resolved are resolved on the way, and a strong one that fails throws.
std::vector<AAttribute const*> AAttribute::LinkChain() const {
    std::vector<AAttribute const*> chain{this};
    while (AAttribute const* target = chain.back()->GetLinkTarget()) chain.push_back(target);
    return chain;
}

// Nodes nearer to this one are applied later and so override the farther ones. If the target has A
// and B, and this node has an unavailable B and an available C, the result is A and C. Entries
// already in `out` are kept and treated as if they came from beyond the chain's end.
void AAttribute::GetChildrenUnique(UniqueChildren& out) const {
    // The end of the chain first, then each node before it.
    std::vector<AAttribute const*> const chain = LinkChain();
    for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
        (*level)->AddUniqueChildren(out);
    }
}

void AAttribute::AddUniqueChildren(UniqueChildren& out) const {
    for (unsigned int i = 0; i < GetNumChildrenPrivate(); ++i) {
        AAttribute* child = ChildAt(i);
        CFStringRef name = child->GetCFName();
        auto found = out.find(name);
        if (found != out.end()) {
            if (child->IsAvailable()) {
                found->second = child;
            } else {
                out.erase(found);
            }
        } else if (child->IsAvailable()) {
            out.emplace(VectorElementResource<CFStringRef>(name, true), child);
        }
    }
}

// The children come in the key order of the map, not in document order; GetChildrenByOrder gives
// the display order.
void AAttribute::GetChildren(std::vector<AAttribute*>& out) const {
    out.clear();
    UniqueChildren unique;
    GetChildrenUnique(unique);
    for (auto const& entry : unique) out.push_back(entry.second);
}

void AAttribute::GetChildNames(std::vector<AQWString>& out) const {
    out.clear();
    UniqueChildren unique;
    GetChildrenUnique(unique);
    for (auto const& entry : unique) {
        out.push_back(AQWString(entry.first.get(), kQWStringCategoryImmutable));
    }
}

// Both arguments are input and output: names already in `list` take the first places, with their
// children taken from `order`. A name given in `list` that neither `order` nor the chain supplies
// a child for comes out with a null child.
void AAttribute::GetChildrenWithOrderList(OrderMap& order, OrderList& list) const {
    // Built in a linked list with an index by name, so that moving a child after another
    // costs no more than a lookup; copied out with positions at the end.
    typedef std::list<VectorElementResource<CFStringRef>> Names;
    // Holding an iterator works because a std::list keeps its iterators valid while other elements
    // are inserted or erased.
    struct AEntry {
        AAttribute* child;
        Names::iterator at;
    };
    Names names;
    std::map<VectorElementResource<CFStringRef>, AEntry, ANode::ALessAutoString> entries;
    for (auto const& name : list) {
        auto given = order.find(name.get());
        AAttribute* child = given != order.end() ? given->second.first : nullptr;
        // A name repeated in the given list keeps its first place.
        if (entries.count(name.get()) != 0) continue;
        entries.emplace(name, AEntry{child, names.insert(names.end(), name)});
    }
    std::vector<AAttribute const*> const chain = LinkChain();
    for (auto level = chain.rbegin(); level != chain.rend(); ++level) {
        AAttribute const* node = *level;
        for (unsigned int i = 0; i < node->GetNumChildrenPrivate(); ++i) {
            AAttribute* child = node->ChildAt(i);
            CFStringRef name = child->GetCFName();
            auto entry = entries.find(name);
            // An unavailable child also replaces the one in an existing entry. The name then keeps
            // its place but carries the unavailable child, which GetChildrenByOrder leaves out.
            if (entry != entries.end()) entry->second.child = child;
            if (!child->IsAvailable()) continue;
            CFStringRef after = child->GetXMLAttributeProperty(kAfterXMLAttr);
            if (after == nullptr) {
                // Without AFTER a known name stays where it is, and a new one goes to the end.
                if (entry == entries.end()) {
                    VectorElementResource<CFStringRef> const key(name, true);
                    entries.emplace(key, AEntry{child, names.insert(names.end(), key)});
                }
                continue;
            }
            if (entry != entries.end()) {
                // The list element goes first, because the iterator to it is stored in the map
                // entry. Both are gone before the anchor is looked up, so a child that names
                // itself in AFTER finds no anchor and goes to the front.
                names.erase(entry->second.at);
                entries.erase(entry);
            }
            auto anchor = entries.find(after);
            // With A and B placed, a child C with AFTER="A" goes in before B, giving A, C, B. Only
            // names placed so far can be anchors; for a sibling that comes later, or an unknown
            // name, the child goes to the front.
            auto const at = anchor != entries.end() ? std::next(anchor->second.at) : names.begin();
            VectorElementResource<CFStringRef> const key(name, true);
            entries.emplace(key, AEntry{child, names.insert(at, key)});
        }
    }
    // Cleared only now, since the given names and children were read from them above.
    order.clear();
    list.clear();
    list.reserve(names.size());
    for (auto const& name : names) {
        // The size of the list before the push is the position of the name, so the second value of
        // each entry is its index in `list`.
        order.emplace(name, std::make_pair(entries.find(name.get())->second.child,
                                           static_cast<unsigned int>(list.size())));
        list.push_back(name);
    }
}

void AAttribute::GetChildrenByOrder(std::vector<AAttribute*>& out) const {
    out.clear();
    OrderMap order;
    OrderList list;
    // An upper bound: the list starts empty here and each child of the chain adds at most one
    // name.
    list.reserve(GetNumChildren(true));
    GetChildrenWithOrderList(order, list);
    for (auto const& name : list) {
        AAttribute* child = order.find(name.get())->second.first;
        if (child->IsAvailable()) out.push_back(child);
    }
}

// ---- links and keywords ----

AAttribute* AAttribute::GetLinkTarget() const {
    // Null stands for a node without a link, a broken link and a weak link without a target alike.
    // A strong link that turns out broken throws from ResolveLink once; after that this line
    // answers null quietly.
    if (fLinkState == kLinkBroken) return nullptr;
    if (fLinkState == kLinkUnresolved) ResolveLink();
    return fLinkTarget;
}

bool AAttribute::LeadsBackHere(AAttribute const* target) const {
    // Resolved links never form a cycle (each resolution checks), so the walk ends.
    for (AAttribute const* node = target; node != nullptr;
         node = node->fLinkState == kLinkResolved ? node->fLinkTarget : nullptr) {
        if (node == this) return true;
    }
    return false;
}

// Looks up "Link", or "WeakLink" when there is no "Link", from the root of the tree. The lookup
// follows links itself and so can come back into this method for other nodes. On failure a strong
// link throws and a weak one leaves the target null.
void AAttribute::ResolveLink() const {
    if (fLinkState == kLinkBroken) return;
    AQWString linkText = GetLinkPath();
    bool weak = false;
    if (linkText.IsEmpty()) {
        linkText = GetWeakLinkPath();
        weak = !linkText.IsEmpty();
        if (weak) fWeak = true;
    }
    if (linkText.IsEmpty()) {
        // A node without a link counts as resolved with a null target, so its attributes are not
        // read again at each use.
        fLinkState = kLinkResolved;
        return;
    }
    // Everything that may run out of memory before the lookup happens while the link is still
    // unresolved, so that such a failure leaves it to resolve at its next use.
    AAttributePath const path(linkText);
    // Recorded before the lookup, so that FlushLinksWithKeywords can reset the link however the
    // lookup ends.
    fLinkHasKeywords = ContainsKeywords(path);
    AAttribute const* root = this;
    while (root->fParent != nullptr) root = root->GetParent();
    // While its own link is resolved the node answers its current target, so a lookup that
    // passes through it does not resolve it again.
    fLinkState = kLinkResolved;

    AAttribute* target = nullptr;
    // The flag is saved and set anew so that it tells only whether this resolution, or one nested
    // in it, met the limit. Afterwards it is joined with the saved value, because the enclosing
    // resolution must also learn that its failure may not be final.
    bool const outerExceeded = sNestingExceeded;
    // The count holds the resolutions already running around this one. With 256 of them no lookup
    // is started, and the link is treated as missing but open to another try.
    sNestingExceeded = sNestedResolutions >= kMaxNestedResolutions;
    bool missing = sNestingExceeded;
    if (!missing) {
        NestedResolution nested;
        try {
            target = root->GetRelativeChildNoThrow(path, true);
        } catch (AQWNotFoundException const&) {
            target = nullptr;  // a strong link on the way is broken
        } catch (...) {
            // Nothing is known of this link yet: it resolves again at its next use.
            sNestingExceeded = outerExceeded;
            fLinkTarget = nullptr;
            fLinkState = kLinkUnresolved;
            throw;
        }
        missing = target == nullptr;
    }
    bool const exceeded = sNestingExceeded;
    sNestingExceeded = outerExceeded || exceeded;
    // A link whose resolved chain comes back to this node would make every lookup through it
    // endless: such a link counts as broken, for good.
    if (!missing && LeadsBackHere(target)) {
        fLinkTarget = nullptr;
        // The state stays kLinkResolved with a null target, so later uses answer null without
        // another lookup.
        if (weak) return;
        fLinkState = kLinkBroken;
        throw AQWNotFoundException();
    }
    if (!missing) {
        // The state was already set to kLinkResolved before the lookup, so only the target is left
        // to store.
        fLinkTarget = target;
        return;
    }
    fLinkTarget = nullptr;
    // A path with keywords may name a node once its keywords are registered, and a path
    // beyond the nesting limit may resolve from a shallower lookup: such a link stays
    // unresolved and is tried again at its next use.
    const bool mayResolveLater = fLinkHasKeywords || exceeded;
    // A missing target ends in one of three states. With keywords or beyond the limit, the link is
    // unresolved again, and a strong one throws at each failed try. Otherwise a weak link stays
    // resolved without a target, and a strong one becomes broken.
    if (mayResolveLater) fLinkState = kLinkUnresolved;
    if (weak) return;
    if (!mayResolveLater) fLinkState = kLinkBroken;
    throw AQWNotFoundException();
}

bool AAttribute::ContainsKeywords(AAttributePath const& path) const {
    for (AQWString const& component : path.GetComponents()) {
        if (IsKeyword(component)) return true;
    }
    return false;
}

void AAttribute::ExpandKeywords(AAttributePath& path) const {
    if (fMgr == nullptr) return;
    // Runs from the last component to the first, because a value may have several components and
    // shifts those behind it. In [$A$, x, $B$], replacing $B$ by p and q gives [$A$, x, p, q], and
    // index 0 is still $A$. Inserted values are not expanded again.
    for (unsigned int i = path.ComponentCount(); i-- > 0;) {
        AQWString const component = path.GetPathComponent(i);
        if (!IsKeyword(component)) continue;
        const unsigned int length = component.Length();
        // For "$AB$" the length is 4 and the key is "AB". For a lone "$" the unsigned length - 2
        // would wrap round, hence the check.
        AQWString const key = length > 2 ? component.GetSubString(1, length - 2) : AQWString();
        AQWString value;
        // A keyword the manager has no value for stays in the path as written and is then looked
        // up as an ordinary child name.
        if (!fMgr->GetPathForKey(key, value)) continue;
        path.ReplacePathComponent(i, AAttributePath(value));
    }
}

// Keywords are expanded in a copy, so the caller's path stays unchanged. An empty path answers
// this node itself. Null means that a component is absent or unavailable; a strong link that
// breaks on the way throws despite the method's name.
AAttribute* AAttribute::GetRelativeChildNoThrow(AAttributePath const& path,
                                                bool followLinks) const {
    AAttributePath expanded(path);
    ExpandKeywords(expanded);
    AAttribute const* node = this;
    for (AQWString const& component : expanded.GetComponents()) {
        node = node->GetNamedChildNoThrow(component, followLinks);
        if (node == nullptr) return nullptr;
    }
    return const_cast<AAttribute*>(node);
}

AAttribute* AAttribute::GetRelativeChild(AAttributePath const& path, bool followLinks) const {
    AAttribute* node = GetRelativeChildNoThrow(path, followLinks);
    if (node == nullptr) throw AQWNotFoundException();
    return node;
}

// Components are matched as written, without ExpandKeywords, unlike in GetRelativeChildNoThrow.
bool AAttribute::RelativeChildExists(AAttributePath const& path, bool followLinks) const {
    AAttribute const* node = this;
    for (AQWString const& component : path.GetComponents()) {
        node = node->GetNamedChildNoThrow(component, followLinks);
        if (node == nullptr) return false;
    }
    return true;
}

// To be called when the values of keywords change: links that depend on them, broken ones
// included, are looked up afresh at their next use. It goes down through the own available
// children and does not cross links.
void AAttribute::FlushLinksWithKeywords() {
    if (fLinkHasKeywords) {
        fLinkTarget = nullptr;
        fLinkState = kLinkUnresolved;
    }
    for (unsigned int i = 0; i < GetNumChildrenPrivate(); ++i) {
        AAttribute* child = ChildAt(i);
        if (child->IsAvailable()) child->FlushLinksWithKeywords();
    }
}

// ---- platform filter and merging ----

bool AAttribute::IsOSVersionSupported(unsigned int version, AQWString const& codeBase) const {
    AQWString const platforms = GetPlatforms();
    // A node without a "Platform" attribute fits every version.
    if (platforms.IsEmpty()) return true;
    // Version 0 stands for the system the program runs on.
    if (version == 0) version = AttributeMgrHelper::GetSystemPlatform();
    return AAttribPlatforms::IsPlatformSupported(
        platforms,
        AQWString(AAttribPlatforms::kOSXSystemPlatformPrefix, kQWStringCategoryImmutable), version,
        codeBase);
}

// Takes the children of `source` into this node as the policy decides for each. Both nodes must
// have the same name, which is checked before anything changes; the recursion applies the same
// check to each pair the policy matches.
void AAttribute::MergeWith(AAttribLoadPolicy const& policy, AAttribute& source) {
    if (CFStringCompare(GetCFName(), source.GetCFName(), 0) != kCFCompareEqualTo) {
        throw AQWBadParameterException();
    }
    // Moves on only when a child stays in `source`. After a move the next child slides into the
    // same position: taking a from [a, b, c] leaves b at 0.
    unsigned int position = 0;
    while (position < source.GetNumChildrenPrivate()) {
        AAttribute* child = source.ChildAt(position);
        AAttribute* existing = nullptr;
        const int action = policy.GetMergeSourceChildAction(*this, *child, &existing);
        if (action == AAttribLoadPolicy::kMergeIntoExisting && existing != nullptr) {
            // Only the contents are merged; the child itself stays in the list of `source`.
            existing->MergeWith(policy, *child);
            ++position;
        } else if (action == AAttribLoadPolicy::kMoveOver) {
            // Taken out of the old list before it is added here, so the child is never listed
            // under two parents.
            source.RemoveChildAtIndex(position);
            const uint32_t index = AddChild(child);
            // A child the policy keeps out of the map can be reached by index but not by name.
            if (policy.ShouldAddChildToMap(*this, *child)) {
                AddChildToMapAtCFName(child->GetCFName(), child, index);
            }
            source.RemoveChildAtCFName(child->GetCFName());
        } else {
            // Any other action, and a merge for which the policy named no existing node, leaves
            // the child in `source`.
            ++position;
        }
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
