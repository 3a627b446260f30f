// AAdjacencyListGraphEdge: endpoints, reversal and rebinding of an adjacency-list edge.
#include "runtime/AAdjacencyListGraphEdge.h"

#include "runtime/AAdjacencyListGraph.h"

#include <utility>

namespace com_qw_dropwell_util_2_3_3 {

// Keeps an edge's two ends as pointers to vertices it does not own, and enters or removes the edge
// in their sets. Construction enters it in no set; the graph calls AddToVertices once the edge
// sits in its map, because the sets refer to it by address.
AAdjacencyListGraphEdge::AAdjacencyListGraphEdge(unsigned long id, AGraphVertex* source,
                                                 AGraphVertex* target)
    : AGraphEdge(id), fSource(source), fTarget(target) {}

AAdjacencyListGraphEdge::~AAdjacencyListGraphEdge() = default;

AGraphVertex* AAdjacencyListGraphEdge::GetSource() const { return fSource; }

AGraphVertex* AAdjacencyListGraphEdge::GetTarget() const { return fTarget; }

// Removal must come first, as it finds the sets through the current ends: edge 3 to 5 leaves 3's
// out-set and 5's in-set, then joins 5's out-set and 3's in-set.
void AAdjacencyListGraphEdge::Reverse() {
    RemoveFromVertices();
    std::swap(fSource, fTarget);
    AddToVertices();
}

void AAdjacencyListGraphEdge::AddToVertices() {
    fSource->AddOutEdge(this);
    fTarget->AddInEdge(this);
}

void AAdjacencyListGraphEdge::RemoveFromVertices() {
    fSource->RemoveOutEdge(this);
    fTarget->RemoveInEdge(this);
}

void AAdjacencyListGraphEdge::SetGraph(AAdjacencyListGraph* graph) {
    // Both lookups precede the assignments, so when an id is missing and VertexFromID throws, the
    // edge keeps its old ends.
    AGraphVertex* source = graph->VertexFromID(fSource->GetID());
    AGraphVertex* target = graph->VertexFromID(fTarget->GetID());
    fSource = source;
    fTarget = target;
}

} // namespace com_qw_dropwell_util_2_3_3
