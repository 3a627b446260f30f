// AFilterGraphVertex: pass-through data and the view's own edge sets.
#include "runtime/AFilterGraphVertex.h"

#include "runtime/AFilterGraph.h"

#include <utility>

namespace com_qw_dropwell_util_2_3_3 {

// Shares its id and data with the underlying vertex but answers edge queries from two sets of its
// own. View edges enter and leave those sets through the add and remove methods, which
// AFilterGraphEdge calls on its endpoints.
AFilterGraphVertex::AFilterGraphVertex(AGraphVertex* underlying, AFilterGraph* graph)
    : AGraphVertex(underlying->GetID()), fUnderlying(underlying), fGraph(graph) {}

AFilterGraphVertex::~AFilterGraphVertex() = default;

void AFilterGraphVertex::SetData(std::any data) { fUnderlying->SetData(std::move(data)); }

std::any AFilterGraphVertex::GetData() const { return fUnderlying->GetData(); }

AGraph* AFilterGraphVertex::GetGraph() const { return fGraph; }

void AFilterGraphVertex::AddOutEdge(AGraphEdge* edge) {
    // The set keeps the target's id beside the edge, so an edge whose endpoint changes must be
    // removed and added again.
    if (edge) fOutEdges.insert(edge, edge->GetTarget());
}

void AFilterGraphVertex::AddInEdge(AGraphEdge* edge) {
    if (edge) fInEdges.insert(edge, edge->GetSource());
}

// A null or absent edge is harmless, since erase then returns 0.
void AFilterGraphVertex::RemoveOutEdge(AGraphEdge* edge) { fOutEdges.erase(edge); }

void AFilterGraphVertex::RemoveInEdge(AGraphEdge* edge) { fInEdges.erase(edge); }

const AGraphEdgeSet& AFilterGraphVertex::GetOutEdges() const { return fOutEdges; }

const AGraphEdgeSet& AFilterGraphVertex::GetInEdges() const { return fInEdges; }

} // namespace com_qw_dropwell_util_2_3_3
