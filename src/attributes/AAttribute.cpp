// AAttribute: XML attribute getters, children by name, index and display order, paths,
// link resolution with keywords, the platform test and merging of trees.
#include "attributes/AAttribute.h"

#include <algorithm>
#include <new>
#include <set>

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
const CFStringRef kAfterXMLAttr = CFSTR("AFTER");

// Links resolved inside the resolution of another link, at most; deeper chains count as
// broken instead of exhausting the stack.
constexpr int kMaxNestedResolutions = 256;
// Steps of a link chain walked when checking a new link for a cycle.
constexpr int kMaxChainSteps = 1024;

thread_local int sNestedResolutions = 0;

struct NestedResolution {
    NestedResolution() { ++sNestedResolutions; }
    ~NestedResolution() { --sNestedResolutions; }
};

bool IsKeyword(AQWString const& component) {
    const unsigned int length = component.Length();
    return length > 0 && component[0] == '$' && component[length - 1] == '$';
}

}  // namespace

AAttribute* AAttribute::Create(IAttributeMgr const& mgr, unsigned int fileIndex,
                               CFXMLNodeRef node) {
    return new AAttribute(mgr, fileIndex, node);
}

AAttribute::AAttribute(IAttributeMgr const& mgr, unsigned int fileIndex, CFXMLNodeRef node)
    : AXMLNode(node),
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

AQWString AAttribute::GetXMLAttributeValue(AQWString const& name, bool* found,
                                           bool followLinks) const {
    CFStringRef value = GetXMLAttributeProperty(name.GetCFString());
    if (value != nullptr) {
        if (found != nullptr) *found = true;
        return AQWString(value, kQWStringCategoryImmutable);
    }
    if (followLinks) {
        if (AAttribute* target = GetLinkTarget()) {
            return target->GetXMLAttributeValue(name, found, true);
        }
    }
    if (found != nullptr) *found = false;
    return AQWString();
}

AQWString AAttribute::GetValueText(bool followLinks) const {
    if (followLinks) {
        if (AAttribute* target = GetLinkTarget()) return target->GetValueText(true);
    }
    ABuffer data;
    GetXMLDataValue(data);
    const unsigned int units = static_cast<unsigned int>(data.size() / sizeof(UniChar));
    if (units == 0) return AQWString(CFSTR(""), kQWStringCategoryMutable);
    return AQWString(reinterpret_cast<unsigned short const*>(data.get()), units,
                     kQWStringCategoryMutable);
}

AAttribute* AAttribute::GetParent() const {
    if (fParent == nullptr) throw AQWNotReadyException();
    return static_cast<AAttribute*>(static_cast<AXMLNode*>(fParent));
}

AAttributePath AAttribute::GetPath() const {
    if (fParent == nullptr) return AAttributePath(GetName());
    AAttributePath path = GetParent()->GetPath();
    path.AppendPathComponent(GetName());
    return path;
}

AAttribute* AAttribute::ChildAt(unsigned int index) const {
    return static_cast<AAttribute*>(static_cast<AXMLNode*>(fChildren[index]));
}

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

bool AAttribute::AttrChildExists(AAttribute const& child, bool followLinks) const {
    return NamedChildExists(child.GetName(), followLinks);
}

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
    if (index < own) return ChildAt(index);
    if (!followLinks) return nullptr;
    AAttribute* target = GetLinkTarget();
    if (target == nullptr) return nullptr;
    AAttribute* linked = target->GetIndexedChild(index - own, true);
    if (linked == nullptr) return nullptr;
    if (auto const* entry = FindInMap(linked->GetCFName())) {
        auto* mine = static_cast<AAttribute*>(static_cast<AXMLNode*>(entry->first));
        if (!mine->IsAvailable()) return mine;
    }
    return linked;
}

void AAttribute::GetChildrenUnique(UniqueChildren& out) const {
    if (AAttribute* target = GetLinkTarget()) target->GetChildrenUnique(out);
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

void AAttribute::GetChildrenWithOrderList(OrderMap& order, OrderList& list) const {
    if (AAttribute* target = GetLinkTarget()) target->GetChildrenWithOrderList(order, list);
    auto renumber = [&order, &list]() {
        for (unsigned int i = 0; i < list.size(); ++i) order.find(list[i].get())->second.second = i;
    };
    for (unsigned int i = 0; i < GetNumChildrenPrivate(); ++i) {
        AAttribute* child = ChildAt(i);
        CFStringRef name = child->GetCFName();
        auto entry = order.find(name);
        if (entry != order.end()) entry->second.first = child;
        if (!child->IsAvailable()) continue;
        CFStringRef after = child->GetXMLAttributeProperty(kAfterXMLAttr);
        if (after == nullptr) {
            if (entry == order.end()) {
                list.push_back(VectorElementResource<CFStringRef>(name, true));
                order.emplace(VectorElementResource<CFStringRef>(name, true),
                              std::make_pair(child, static_cast<unsigned int>(list.size() - 1)));
            }
            continue;
        }
        if (entry != order.end()) {
            list.erase(list.begin() + entry->second.second);
            order.erase(entry);
            renumber();
        }
        auto anchor = order.find(after);
        const unsigned int at = anchor != order.end() ? anchor->second.second + 1 : 0;
        list.insert(list.begin() + at, VectorElementResource<CFStringRef>(name, true));
        order.emplace(VectorElementResource<CFStringRef>(name, true), std::make_pair(child, at));
        renumber();
    }
}

void AAttribute::GetChildrenByOrder(std::vector<AAttribute*>& out) const {
    out.clear();
    OrderMap order;
    OrderList list;
    list.reserve(GetNumChildren(true));
    GetChildrenWithOrderList(order, list);
    for (auto const& name : list) {
        AAttribute* child = order.find(name.get())->second.first;
        if (child->IsAvailable()) out.push_back(child);
    }
}

// ---- links and keywords ----

AAttribute* AAttribute::GetLinkTarget() const {
    if (fLinkState == kLinkBroken) return nullptr;
    if (fLinkState == kLinkUnresolved) ResolveLink();
    return fLinkTarget;
}

bool AAttribute::LeadsBackHere(AAttribute const* target) const {
    int steps = 0;
    for (AAttribute const* node = target; node != nullptr; node = node->GetLinkTarget()) {
        if (node == this || ++steps > kMaxChainSteps) return true;
    }
    return false;
}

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
        fLinkState = kLinkResolved;
        return;
    }
    fLinkState = kLinkResolved;
    AAttributePath const path(linkText);
    fLinkHasKeywords = ContainsKeywords(path);
    AAttribute const* root = this;
    while (root->fParent != nullptr) root = root->GetParent();

    AAttribute* target = nullptr;
    bool missing = sNestedResolutions >= kMaxNestedResolutions;
    if (!missing) {
        NestedResolution nested;
        try {
            target = root->GetRelativeChild(path, true);
        } catch (AQWNotFoundException const&) {
            missing = true;
        }
        // A link whose chain comes back to this node would make every lookup through it
        // endless: such a link counts as broken. The chain is walked while this node still
        // answers its old target, so each cycle is closed by exactly one link.
        if (!missing && LeadsBackHere(target)) missing = true;
    }
    if (!missing) {
        fLinkTarget = target;
        return;
    }
    fLinkTarget = nullptr;
    if (weak) return;
    fLinkState = kLinkBroken;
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
    for (unsigned int i = path.ComponentCount(); i-- > 0;) {
        AQWString const component = path.GetPathComponent(i);
        if (!IsKeyword(component)) continue;
        const unsigned int length = component.Length();
        AQWString const key = length > 2 ? component.GetSubString(1, length - 2) : AQWString();
        AQWString value;
        if (!fMgr->GetPathForKey(key, value)) continue;
        path.ReplacePathComponent(i, AAttributePath(value));
    }
}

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

bool AAttribute::RelativeChildExists(AAttributePath const& path, bool followLinks) const {
    AAttribute const* node = this;
    for (AQWString const& component : path.GetComponents()) {
        node = node->GetNamedChildNoThrow(component, followLinks);
        if (node == nullptr) return false;
    }
    return true;
}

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
    if (platforms.IsEmpty()) return true;
    if (version == 0) version = AttributeMgrHelper::GetSystemPlatform();
    return AAttribPlatforms::IsPlatformSupported(
        platforms,
        AQWString(AAttribPlatforms::kOSXSystemPlatformPrefix, kQWStringCategoryImmutable), version,
        codeBase);
}

void AAttribute::MergeWith(AAttribLoadPolicy const& policy, AAttribute& source) {
    if (CFStringCompare(GetCFName(), source.GetCFName(), 0) != kCFCompareEqualTo) {
        throw AQWBadParameterException();
    }
    unsigned int position = 0;
    while (position < source.GetNumChildrenPrivate()) {
        AAttribute* child = source.ChildAt(position);
        AAttribute* existing = nullptr;
        const int action = policy.GetMergeSourceChildAction(*this, *child, &existing);
        if (action == AAttribLoadPolicy::kMergeIntoExisting && existing != nullptr) {
            existing->MergeWith(policy, *child);
            ++position;
        } else if (action == AAttribLoadPolicy::kMoveOver) {
            source.RemoveChildAtIndex(position);
            const uint32_t index = AddChild(child);
            if (policy.ShouldAddChildToMap(*this, *child)) {
                AddChildToMapAtCFName(child->GetCFName(), child, index);
            }
            source.RemoveChildAtCFName(child->GetCFName());
        } else {
            ++position;
        }
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
