// AAdjacencyListGraphVertex: edge sets and rebinding of an adjacency-list vertex.
#include "runtime/AAdjacencyListGraphVertex.h"

#include "runtime/AAdjacencyListGraph.h"

namespace com_qw_dropwell_util_2_3_3 {

// Holds a vertex's outgoing and incoming edges as two sets of pointers to edges the graph owns,
// and has the graph drop its search layouts when they change. Edges drive the add and remove
// methods, one call on each end, so a loop is in both sets of its vertex. A copied vertex still
// names the old graph until SetGraph is called.
AAdjacencyListGraphVertex::AAdjacencyListGraphVertex(unsigned long id, AAdjacencyListGraph* graph)
    : AGraphVertex(id), fGraph(graph) {}

AAdjacencyListGraphVertex::~AAdjacencyListGraphVertex() = default;

AGraph* AAdjacencyListGraphVertex::GetGraph() const { return fGraph; }

void AAdjacencyListGraphVertex::AddOutEdge(AGraphEdge* edge) {
    // The target is handed over with the edge, so the ends must be set before this call; a null
    // edge is skipped.
    if (edge) fOutEdges.insert(edge, edge->GetTarget());
    fGraph->DropSearchLayouts();
}

void AAdjacencyListGraphVertex::AddInEdge(AGraphEdge* edge) {
    if (edge) fInEdges.insert(edge, edge->GetSource());
    fGraph->DropSearchLayouts();
}

void AAdjacencyListGraphVertex::RemoveOutEdge(AGraphEdge* edge) {
    fOutEdges.erase(edge);
    fGraph->DropSearchLayouts();
}

void AAdjacencyListGraphVertex::RemoveInEdge(AGraphEdge* edge) {
    fInEdges.erase(edge);
    fGraph->DropSearchLayouts();
}

const AGraphEdgeSet& AAdjacencyListGraphVertex::GetOutEdges() const { return fOutEdges; }

const AGraphEdgeSet& AAdjacencyListGraphVertex::GetInEdges() const { return fInEdges; }

void AAdjacencyListGraphVertex::SwapEdgeSets() {
    fOutEdges.swap(fInEdges);
    fGraph->DropSearchLayouts();
}

void AAdjacencyListGraphVertex::SetGraph(AAdjacencyListGraph* graph) {
    // The graph's edge map must already be filled, since EdgeFromID throws for an unknown id.
    auto edgeOf = [graph](unsigned long id) { return graph->EdgeFromID(id); };
    fOutEdges.Rebind(edgeOf);
    fInEdges.Rebind(edgeOf);
    // Assigned before the drop, so that the new owner's layouts are the ones discarded.
    fGraph = graph;
    fGraph->DropSearchLayouts();
}

} // namespace com_qw_dropwell_util_2_3_3
