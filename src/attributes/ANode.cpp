// ANode: ordered owned children and the first-index-wins name map over a sorted vector.
#include "attributes/ANode.h"

#include <algorithm>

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

namespace {

typedef ANode::NameMap NameMap;

// Pending additions merged by a lookup beyond this many, or beyond the square root of the
// sorted entries: a lookup scans at most that many, and a wide node is merged O(sqrt n) times.
constexpr uint32_t kMinPendingEntries = 16;

bool Less(CFStringRef a, CFStringRef b) {
    return CFStringCompare(a, b, 0) == kCFCompareLessThan;
}

bool Same(CFStringRef a, CFStringRef b) {
    return a == b || CFStringCompare(a, b, 0) == kCFCompareEqualTo;
}

// The rule of AddChildToMap: a later entry replaces the current one only with a lower index.
void Apply(ANode::ANameEntry*& winner, ANode::ANameEntry& later) {
    if (winner == nullptr || later.value.second < winner->value.second) winner = &later;
}

NameMap::const_iterator FindSorted(NameMap const& map, uint32_t sorted, CFStringRef name) {
    auto end = map.begin() + sorted;
    auto found = std::lower_bound(map.begin(), end, name,
                                  [](ANode::ANameEntry const& e, CFStringRef n) {
                                      return Less(e.name.get(), n);
                                  });
    return found != end && Same(found->name.get(), name) ? found : map.end();
}

}  // namespace

ANode::ANode(ANode* parent) : fParent(parent), fSortedCount(0) {}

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

void ANode::SortNameMap() const {
    if (fSortedCount == fNameMap.size()) return;
    // The pending entries by name, equal names kept in the order they were added.
    std::stable_sort(fNameMap.begin() + fSortedCount, fNameMap.end(),
                     [](ANameEntry const& a, ANameEntry const& b) {
                         return Less(a.name.get(), b.name.get());
                     });
    NameMap merged;
    merged.reserve(fNameMap.size());
    size_t s = 0;
    size_t p = fSortedCount;
    const size_t sortedEnd = fSortedCount;
    const size_t end = fNameMap.size();
    while (s < sortedEnd || p < end) {
        CFStringRef name;
        if (p == end || (s < sortedEnd && !Less(fNameMap[p].name.get(), fNameMap[s].name.get()))) {
            name = fNameMap[s].name.get();
        } else {
            name = fNameMap[p].name.get();
        }
        // The sorted entry of this name came first, then its pending entries in order.
        ANameEntry* winner = nullptr;
        if (s < sortedEnd && Same(fNameMap[s].name.get(), name)) Apply(winner, fNameMap[s++]);
        while (p < end && Same(fNameMap[p].name.get(), name)) Apply(winner, fNameMap[p++]);
        merged.push_back(std::move(*winner));
    }
    fNameMap.swap(merged);
    fSortedCount = static_cast<uint32_t>(fNameMap.size());
}

void ANode::AddChildToMapAtCFName(CFStringRef name, ANode* child, unsigned int index) {
    fNameMap.push_back(ANameEntry{VectorElementResource<CFStringRef>(name, true),
                                  std::make_pair(child, static_cast<uint32_t>(index))});
    // Bounds the pending entries (and so the duplicates they may hold) by the sorted ones.
    if (fNameMap.size() - fSortedCount > std::max<size_t>(kMinPendingEntries, fSortedCount)) {
        SortNameMap();
    }
}

void ANode::AddChildToMap(AQWString const& name, ANode* child, unsigned int index) {
    AddChildToMapAtCFName(name.GetCFString(), child, index);
}

ANode* ANode::GetChildAtIndex(unsigned int index) const {
    return index < fChildren.size() ? fChildren[index] : nullptr;
}

std::pair<ANode*, uint32_t> const* ANode::FindInMap(CFStringRef name) const {
    const size_t pending = fNameMap.size() - fSortedCount;
    if (pending > kMinPendingEntries &&
        pending * pending > static_cast<size_t>(fSortedCount)) {
        SortNameMap();
    }
    auto found = FindSorted(fNameMap, fSortedCount, name);
    ANameEntry* winner =
        found != fNameMap.end() ? &fNameMap[static_cast<size_t>(found - fNameMap.begin())] : nullptr;
    for (size_t i = fSortedCount; i < fNameMap.size(); ++i) {
        if (Same(fNameMap[i].name.get(), name)) Apply(winner, fNameMap[i]);
    }
    return winner != nullptr ? &winner->value : nullptr;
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
    SortNameMap();
    auto found = FindSorted(fNameMap, fSortedCount, name);
    if (found == fNameMap.end()) return nullptr;
    ANode* child = found->value.first;
    fNameMap.erase(found);
    --fSortedCount;
    return child;
}

ANode* ANode::RemoveChildAtName(AQWString const& name) {
    return RemoveChildAtCFName(name.GetCFString());
}
