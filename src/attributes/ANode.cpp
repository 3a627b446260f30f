// ANode: ordered owned children and the first-index-wins name map.
#include "attributes/ANode.h"

#include "foundation/AQWExceptions.h"

using com_qw_dropwell_util_2_3_3::AQWString;

bool ANode::ALessAutoString::operator()(VectorElementResource<CFStringRef> const& a,
                                        VectorElementResource<CFStringRef> const& b) const {
    return CFStringCompare(a.get(), b.get(), 0) == kCFCompareLessThan;
}

bool ANode::ALessAutoString::operator()(CFStringRef a,
                                        VectorElementResource<CFStringRef> const& b) const {
    return CFStringCompare(a, b.get(), 0) == kCFCompareLessThan;
}

bool ANode::ALessAutoString::operator()(VectorElementResource<CFStringRef> const& a,
                                        CFStringRef b) const {
    return CFStringCompare(a.get(), b, 0) == kCFCompareLessThan;
}

ANode::ANode(ANode* parent) : fParent(parent) {}

ANode::~ANode() {
    for (ANode* child : fChildren) delete child;
    fChildren.clear();
    fNameMap.clear();
}

uint32_t ANode::AddChild(ANode* child) {
    fChildren.push_back(child);
    child->fParent = this;
    return static_cast<uint32_t>(fChildren.size() - 1);
}

void ANode::AddChildToMapAtCFName(CFStringRef name, ANode* child, unsigned int index) {
    auto found = fNameMap.find(name);
    if (found == fNameMap.end()) {
        fNameMap.emplace(VectorElementResource<CFStringRef>(name, true),
                         std::make_pair(child, static_cast<uint32_t>(index)));
        return;
    }
    if (found->second.second <= index) return;
    found->second = std::make_pair(child, static_cast<uint32_t>(index));
}

void ANode::AddChildToMap(AQWString const& name, ANode* child, unsigned int index) {
    AddChildToMapAtCFName(name.GetCFString(), child, index);
}

ANode* ANode::GetChildAtIndex(unsigned int index) const {
    return index < fChildren.size() ? fChildren[index] : nullptr;
}

std::pair<ANode*, uint32_t> const* ANode::FindInMap(CFStringRef name) const {
    auto found = fNameMap.find(name);
    return found != fNameMap.end() ? &found->second : nullptr;
}

ANode* ANode::GetChildAtCFName(CFStringRef name) const {
    auto const* entry = FindInMap(name);
    return entry != nullptr ? entry->first : nullptr;
}

ANode* ANode::GetChildAtName(AQWString const& name) const {
    return GetChildAtCFName(name.GetCFString());
}

ANode* ANode::RemoveChildAtIndex(unsigned int index) {
    if (index >= fChildren.size()) throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    ANode* child = fChildren[index];
    fChildren.erase(fChildren.begin() + index);
    child->fParent = nullptr;
    return child;
}

ANode* ANode::RemoveChildAtCFName(CFStringRef name) {
    auto found = fNameMap.find(name);
    if (found == fNameMap.end()) return nullptr;
    ANode* child = found->second.first;
    fNameMap.erase(found);
    return child;
}

ANode* ANode::RemoveChildAtName(AQWString const& name) {
    return RemoveChildAtCFName(name.GetCFString());
}
