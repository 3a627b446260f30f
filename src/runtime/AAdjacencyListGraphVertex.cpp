// AAdjacencyListGraphVertex: edge sets and rebinding of an adjacency-list vertex.
#include "runtime/AAdjacencyListGraphVertex.h"

#include "runtime/AAdjacencyListGraph.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

AGraphEdgeSet Rebound(const AGraphEdgeSet& edges, AAdjacencyListGraph* graph) {
    AGraphEdgeSet result;
    for (const AGraphEdge* edge : edges)
        result.insert(graph->EdgeFromID(edge->GetID()));
    return result;
}

} // namespace

AAdjacencyListGraphVertex::AAdjacencyListGraphVertex(unsigned long id, AAdjacencyListGraph* graph)
    : AGraphVertex(id), fGraph(graph) {}

AAdjacencyListGraphVertex::~AAdjacencyListGraphVertex() = default;

AGraph* AAdjacencyListGraphVertex::GetGraph() const { return fGraph; }

void AAdjacencyListGraphVertex::AddOutEdge(AGraphEdge* edge) {
    fOutEdges.insert(edge);
    fGraph->DropSearchLayouts();
}

void AAdjacencyListGraphVertex::AddInEdge(AGraphEdge* edge) {
    fInEdges.insert(edge);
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
    AGraphEdgeSet out = Rebound(fOutEdges, graph);
    AGraphEdgeSet in = Rebound(fInEdges, graph);
    fOutEdges.swap(out);
    fInEdges.swap(in);
    fGraph = graph;
    fGraph->DropSearchLayouts();
}

} // namespace com_qw_dropwell_util_2_3_3
