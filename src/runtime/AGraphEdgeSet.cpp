// AGraphEdgeSet: ordered insertion and removal in a vertex's contiguous edge array.
#include "runtime/AGraphEdgeSet.h"

#include <algorithm>
#include <utility>

#include "runtime/AGraphEdge.h"
#include "runtime/AGraphVertex.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// (id, address), the order of AGraphElement::Precedes.
bool Before(const AGraphEdge* a, const AGraphEdge* b) {
    return AGraphElement::Precedes(a, b);
}

}  // namespace

unsigned long AGraphEdgeSet::IDOf(const AGraphEdge* edge) {
    return edge->GetID();
}

AGraphEdgeSet::AGraphEdgeSet(const AGraphEdgeSet& other) : AGraphEdgeSet() {
    *this = other;
}

AGraphEdgeSet::AGraphEdgeSet(AGraphEdgeSet&& other) noexcept : AGraphEdgeSet() {
    swap(other);
}

AGraphEdgeSet& AGraphEdgeSet::operator=(const AGraphEdgeSet& other) {
    if (this == &other) return *this;
    // An array that is large enough is reused. Otherwise the new one is allocated before any
    // member changes, so a failed allocation leaves this set as it was.
    if (other.fSize > fCapacity) {
        fHeap.reset(new Entry[other.fSize]);
        fCapacity = other.fSize;
    }
    std::copy(other.EntriesBegin(), other.EntriesEnd(), Data());
    fSize = other.fSize;
    return *this;
}

AGraphEdgeSet& AGraphEdgeSet::operator=(AGraphEdgeSet&& other) noexcept {
    if (this == &other) return *this;
    // Emptying first means the swap hands `other` an empty set.
    clear();
    swap(other);
    return *this;
}

AGraphEdgeSet::~AGraphEdgeSet() = default;

const AGraphEdgeSet::Entry* AGraphEdgeSet::LowerBound(const AGraphEdge* edge) const {
    return std::lower_bound(
        EntriesBegin(), EntriesEnd(), edge,
        [](const Entry& entry, const AGraphEdge* key) { return Before(entry.edge, key); });
}

AGraphEdgeSet::size_type AGraphEdgeSet::count(const AGraphEdge* edge) const {
    if (!edge) return 0;
    // The lower bound is only the first entry not ordered before `edge`, so the address must still
    // match.
    const Entry* at = LowerBound(edge);
    return at != EntriesEnd() && at->edge == edge ? 1 : 0;
}

bool AGraphEdgeSet::insert(AGraphEdge* edge, const AGraphVertex* far) {
    if (!edge) return false;
    // A null far end is recorded as id 0.
    return Insert(edge, far ? far->GetID() : 0);
}

bool AGraphEdgeSet::Insert(AGraphEdge* edge, unsigned long farID) {
    // Edges mostly come in id order: the new one goes last.
    size_t at = fSize;
    // With ids 3, 5, 9, adding 12 skips the search and appends, while adding 7 finds position 2
    // and shifts 9 up. Adding the last edge again also lands here and is refused.
    if (fSize != 0 && !Before(Data()[fSize - 1].edge, edge)) {
        const Entry* found = LowerBound(edge);
        if (found != EntriesEnd() && found->edge == edge) return false;
        at = static_cast<size_t>(found - EntriesBegin());
    }
    // Growing replaces the array, so it must precede Data(); `at` is an index and stays valid.
    if (fSize == fCapacity) Grow();
    Entry* data = Data();
    // The ranges overlap, so the move runs from the back; an append moves nothing.
    std::move_backward(data + at, data + fSize, data + fSize + 1);
    data[at] = Entry{edge, farID};
    ++fSize;
    return true;
}

AGraphEdgeSet::size_type AGraphEdgeSet::erase(const AGraphEdge* edge) {
    if (!edge) return 0;
    const Entry* found = LowerBound(edge);
    if (found == EntriesEnd() || found->edge != edge) return 0;
    Entry* data = Data();
    const size_t at = static_cast<size_t>(found - data);
    // Closes the gap and keeps the order; the capacity stays.
    std::move(data + at + 1, data + fSize, data + at);
    --fSize;
    return 1;
}

void AGraphEdgeSet::clear() {
    fHeap.reset();
    // With the heap array gone, only the inline entries are left to hold anything.
    fCapacity = kInline;
    fSize = 0;
}

void AGraphEdgeSet::swap(AGraphEdgeSet& other) noexcept {
    if (this == &other) return;
    // Inline entries change places by value; heap arrays by their owners.
    Entry inlineCopy[kInline];
    // This set's inline entries are saved before the next line may overwrite them. All three
    // copies need the old heap pointers and sizes, so the member swaps come last.
    if (!fHeap) std::copy(fInline, fInline + fSize, inlineCopy);
    if (!other.fHeap) std::copy(other.fInline, other.fInline + other.fSize, fInline);
    if (!fHeap) std::copy(inlineCopy, inlineCopy + fSize, other.fInline);
    std::swap(fHeap, other.fHeap);
    std::swap(fSize, other.fSize);
    std::swap(fCapacity, other.fCapacity);
}

void AGraphEdgeSet::Grow() {
    const unsigned capacity = fCapacity * 2;
    // The old array stays in place until the copy is done, so a failed allocation loses nothing.
    // Entry pointers taken earlier are invalid afterwards.
    std::unique_ptr<Entry[]> grown(new Entry[capacity]);
    std::copy(EntriesBegin(), EntriesEnd(), grown.get());
    fHeap = std::move(grown);
    fCapacity = capacity;
}

}  // namespace com_qw_dropwell_util_2_3_3
