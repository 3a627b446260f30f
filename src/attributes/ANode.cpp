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

// A lookup merges the pending additions when there are more than kMinPendingEntries and more
// than sqrt(sorted / kScanCostRatio) of them: it scans at most that many names, and a wide
// node built with lookups in between is merged O(sqrt n) times. The ratio weighs a name
// comparison in the scan against moving an entry in a merge.
constexpr uint32_t kMinPendingEntries = 16;
constexpr size_t kScanCostRatio = 16;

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
    auto found =
        std::lower_bound(map.begin(), end, name,
                         [](ANode::ANameEntry const& e, CFStringRef n) { return Less(e.name, n); });
    return found != end && Same(found->name, name) ? found : map.end();
}

}  // namespace

ANode::ANode(ANode* parent, ANodeArena* arena) : fParent(parent), fArena(arena), fSortedCount(0) {}

ANode::~ANode() {
    for (ANode* child : fChildren) delete child;
    fChildren.clear();
    for (ANameEntry const& entry : fNameMap) DropName(entry.name);
    fNameMap.clear();
}

void ANode::KeepName(CFStringRef name) {
    if (fArena != nullptr) {
        fArena->Hold(name);
    } else {
        CFRetain(name);
    }
}

void ANode::DropName(CFStringRef name) const noexcept {
    if (fArena == nullptr) CFRelease(name);
}

uint32_t ANode::AddChild(ANode* child) {
    fChildren.push_back(fArena, child);
    child->fParent = this;
    if (fArena != nullptr && child->fArena != fArena) fArena->NoteForeignNode();
    return static_cast<uint32_t>(fChildren.size() - 1);
}

void ANode::SortNameMap() const {
    if (fSortedCount == fNameMap.size()) return;
    auto const byName = [](ANameEntry const& a, ANameEntry const& b) {
        return Less(a.name, b.name);
    };
    // Allocated before any entry moves, so a failed allocation leaves the map as it was.
    const size_t pending = fNameMap.size() - fSortedCount;
    std::vector<size_t> places(pending);
    std::vector<ANameEntry> added;
    added.reserve(pending);
    // The pending entries by name, equal names kept in the order they were added.
    const auto sortedEnd = fNameMap.begin() + fSortedCount;
    std::stable_sort(sortedEnd, fNameMap.end(), byName);
    // One entry per pending name, or none when the name is already sorted (its entry then
    // takes the winner's child and index); the survivors are packed behind the sorted ones,
    // each with its place among the sorted entries, so that the merge below moves entries
    // from the back without comparing names again. Entries dropped give their name's
    // reference back; slots before the run being read hold nothing of their own.
    auto out = sortedEnd;
    size_t count = 0;
    for (auto run = sortedEnd; run != fNameMap.end();) {
        ANameEntry* winner = nullptr;
        auto next = run;
        while (next != fNameMap.end() && Same(next->name, run->name)) {
            Apply(winner, *next);
            ++next;
        }
        CFStringRef const name = run->name;
        auto const place =
            std::lower_bound(fNameMap.begin(), sortedEnd, name,
                             [](ANameEntry const& e, CFStringRef n) { return Less(e.name, n); });
        const bool known = place != sortedEnd && Same(place->name, name);
        for (auto e = run; e != next; ++e) {
            if (known || &*e != winner) DropName(e->name);
        }
        if (known) {
            if (winner->value.second < place->value.second) place->value = winner->value;
        } else {
            places[count++] = static_cast<size_t>(place - fNameMap.begin());
            if (&*out != winner) *out = *winner;
            ++out;
        }
        run = next;
    }
    added.insert(added.end(), std::make_move_iterator(sortedEnd), std::make_move_iterator(out));
    fNameMap.truncate(static_cast<size_t>(out - fNameMap.begin()));
    size_t to = fNameMap.size();
    size_t from = fSortedCount;
    for (size_t i = count; i-- > 0;) {
        while (from > places[i]) fNameMap[--to] = std::move(fNameMap[--from]);
        fNameMap[--to] = std::move(added[i]);
    }
    fSortedCount = static_cast<uint32_t>(fNameMap.size());
}

void ANode::AddChildToMapAtCFName(CFStringRef name, ANode* child, unsigned int index) {
    KeepName(name);
    try {
        fNameMap.push_back(fArena,
                           ANameEntry{name, std::make_pair(child, static_cast<uint32_t>(index))});
    } catch (...) {
        DropName(name);
        throw;
    }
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
        pending * pending * kScanCostRatio > static_cast<size_t>(fSortedCount)) {
        SortNameMap();
    }
    auto found = FindSorted(fNameMap, fSortedCount, name);
    ANameEntry* winner = found != fNameMap.end()
                             ? &fNameMap[static_cast<size_t>(found - fNameMap.begin())]
                             : nullptr;
    for (size_t i = fSortedCount; i < fNameMap.size(); ++i) {
        if (Same(fNameMap[i].name, name)) Apply(winner, fNameMap[i]);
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
    DropName(found->name);
    fNameMap.erase(found);
    --fSortedCount;
    return child;
}

ANode* ANode::RemoveChildAtName(AQWString const& name) {
    return RemoveChildAtCFName(name.GetCFString());
}
