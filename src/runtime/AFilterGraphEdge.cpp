// AFilterGraphEdge: pass-through data and the view edge's place in its vertices.
#include "runtime/AFilterGraphEdge.h"

#include "runtime/AGraphVertex.h"

#include <utility>

namespace com_qw_dropwell_util_2_3_3 {

// Passes data reads and writes through to the underlying edge while holding endpoints of its own,
// which Reverse swaps here without touching the underlying edge. Construction does not enter the
// edge into either vertex; that takes a call to AddToVertices.
AFilterGraphEdge::AFilterGraphEdge(AGraphEdge* underlying, AGraphVertex* source,
                                   AGraphVertex* target)
    : AGraphEdge(underlying->GetID()), fSource(source), fTarget(target), fUnderlying(underlying) {}

AFilterGraphEdge::~AFilterGraphEdge() = default;

void AFilterGraphEdge::SetData(std::any data) { fUnderlying->SetData(std::move(data)); }

std::any AFilterGraphEdge::GetData() const { return fUnderlying->GetData(); }

AGraphVertex* AFilterGraphEdge::GetSource() const { return fSource; }

AGraphVertex* AFilterGraphEdge::GetTarget() const { return fTarget; }

void AFilterGraphEdge::Reverse() {
    // Removal must come before the swap: afterwards fSource is the old target, whose out-edges do
    // not hold this edge.
    RemoveFromVertices();
    std::swap(fSource, fTarget);
    AddToVertices();
}

void AFilterGraphEdge::AddToVertices() {
    fSource->AddOutEdge(this);
    fTarget->AddInEdge(this);
}

void AFilterGraphEdge::RemoveFromVertices() {
    fSource->RemoveOutEdge(this);
    fTarget->RemoveInEdge(this);
}

} // namespace com_qw_dropwell_util_2_3_3
