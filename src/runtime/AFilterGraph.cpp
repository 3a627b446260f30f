// AFilterGraph: the induced view, exposing and hiding, and the graph operations of a view.
#include "runtime/AFilterGraph.h"

#include <algorithm>
#include <tuple>
#include <vector>

#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Shows part of another graph through wrapper vertices and edges, kept in maps under the
// underlying elements' ids, with a pair index that names one edge for each joined pair. Additions
// change the underlying graph first and then the view; removals take the wrappers away first.
// InsertEdge and DeleteEdge keep the edge map, the pair index and the vertices' own edge sets in
// step. The Find methods answer null for a missing element, while the FromID and FromVertices
// lookups raise AQWNotFoundException.
[[noreturn]] void BadParameter() {
    throw AQWBadParameterException();
}
[[noreturn]] void NotFound() {
    throw AQWNotFoundException();
}
[[noreturn]] void Internal() {
    throw AQWInternalException();
}

}  // namespace

AFilterGraph::AFilterGraph(AGraph* graph) : fGraph(graph) {
    if (!graph) BadParameter();
}

AFilterGraph::AFilterGraph(AGraph* graph, std::vector<AGraphVertex*> vertices) : fGraph(graph) {
    if (!graph) BadParameter();
    for (AGraphVertex* v : vertices) InsertVertex(this, v);
    // A second pass, because an edge is shown only when both its ends are already in the view.
    // With vertices 1 and 2 chosen and edges 1 to 2 and 2 to 3 underneath, only the first is
    // shown.
    for (AGraphVertex* v : vertices) {
        AFilterGraphVertex* source = FindVertex(v->GetID());
        for (AGraphEdge* e : v->GetOutEdges()) {
            if (AFilterGraphVertex* target = FindVertex(e->GetTarget()->GetID()))
                InsertEdge(e, source, target);
        }
    }
}

AFilterGraph::~AFilterGraph() {
    // Edges first: they name the vertices.
    fPairIndex.clear();
    fEdges.clear();
    fVertices.clear();
}

AFilterGraphVertex* AFilterGraph::Owned(AGraphVertex* v) {
    // Tells view vertices from underlying ones: a vertex of the underlying graph belongs to
    // another graph and is refused here, before the cast.
    if (!v || v->GetGraph() != this) BadParameter();
    return CastVertex(v);
}

bool AFilterGraph::IsMultiGraph() const {
    return fGraph->IsMultiGraph();
}

bool AFilterGraph::IsDirected() const {
    return fGraph->IsDirected();
}

bool AFilterGraph::IsAdjacent(AGraphVertex* v, AGraphVertex* w) {
    AFilterGraphVertex* source = Owned(v);
    AFilterGraphVertex* target = Owned(w);
    return fGraph->IsAdjacent(source->GetUnderlyingVertex(), target->GetUnderlyingVertex());
}

AGraphVertex* AFilterGraph::AddVertex() {
    return Expose(fGraph->AddVertex());
}

void AFilterGraph::RemoveVertex(AGraphVertex* v) {
    AFilterGraphVertex* shown = Owned(v);
    // Read before Hide, which destroys the wrapper that holds this pointer.
    AGraphVertex* underlying = shown->GetUnderlyingVertex();
    Hide(shown);
    fGraph->RemoveVertex(underlying);
}

std::vector<const AGraphVertex*> AFilterGraph::GetVertices() const {
    return VertexPointers<const AGraphVertex*>(fVertices);
}

std::vector<AGraphVertex*> AFilterGraph::GetVertices() {
    return VertexPointers<AGraphVertex*>(fVertices);
}

unsigned long AFilterGraph::NumVertices() const {
    return fVertices.size();
}

AGraphVertex* AFilterGraph::VertexFromID(unsigned long id) {
    AFilterGraphVertex* v = FindVertex(id);
    if (!v) NotFound();
    return v;
}

AGraphEdge* AFilterGraph::EdgeFromID(unsigned long id) {
    AFilterGraphEdge* e = FindEdge(id);
    if (!e) NotFound();
    return e;
}

// Shows every underlying edge from source's to target's underlying vertex (a multigraph may
// hold several).
void AFilterGraph::ShowEdgesBetween(AFilterGraphVertex* source, AFilterGraphVertex* target) {
    AGraphVertex* underlyingTarget = target->GetUnderlyingVertex();
    for (AGraphEdge* e : source->GetUnderlyingVertex()->GetOutEdges()) {
        // Edges already shown are skipped by InsertEdge through their ids, so after AddEdge only
        // the new ones enter the view.
        if (e->GetTarget() == underlyingTarget) InsertEdge(e, source, target);
    }
}

void AFilterGraph::AddEdge(AGraphVertex* v, AGraphVertex* w) {
    AFilterGraphVertex* source = Owned(v);
    AFilterGraphVertex* target = Owned(w);
    fGraph->AddEdge(source->GetUnderlyingVertex(), target->GetUnderlyingVertex());
    ShowEdgesBetween(source, target);
    // An undirected edge is kept as two halves, one each way. RemoveEdge raises if either is
    // absent from the view, so both are shown.
    if (!fGraph->IsDirected()) ShowEdgesBetween(target, source);
}

void AFilterGraph::RemoveEdge(AGraphVertex* v, AGraphVertex* w) {
    AFilterGraphVertex* source = Owned(v);
    AFilterGraphVertex* target = Owned(w);
    const bool undirected = !fGraph->IsDirected();
    AFilterGraphEdge* forward = FindEdge(source, target);
    AFilterGraphEdge* backward = undirected ? FindEdge(target, source) : nullptr;
    // Both halves are looked up before anything is deleted, so a missing edge leaves the view and
    // the underlying graph unchanged.
    if (!forward || (undirected && !backward)) NotFound();
    DeleteEdge(forward);
    if (backward && backward != forward)
        DeleteEdge(backward);
    else if (undirected && source == target && FindEdge(source, target))
        DeleteEdge(FindEdge(source, target));  // the second half of an undirected loop
    fGraph->RemoveEdge(source->GetUnderlyingVertex(), target->GetUnderlyingVertex());
}

AGraphEdge* AFilterGraph::EdgeFromVertices(AGraphVertex* v, AGraphVertex* w) {
    AFilterGraphEdge* e = FindEdge(Owned(v), Owned(w));
    if (!e) NotFound();
    return e;
}

void AFilterGraph::ConvertToUndirected(bool mirrorAll) {
    fGraph->ConvertToUndirected(mirrorAll);
}

void AFilterGraph::ConvertToDirected() {
    fGraph->ConvertToDirected();
}

void AFilterGraph::Transpose() {
    fGraph->Transpose();
}

AFilterGraphVertex* AFilterGraph::Expose(AGraphVertex* v) {
    // The reverse of Owned's check: the vertex must come from the underlying graph, not from the
    // view. Exposing a vertex twice is harmless, since its wrapper and edges are already entered
    // under their ids.
    if (!v || v->GetGraph() != fGraph) BadParameter();
    InsertVertex(this, v);
    AFilterGraphVertex* shown = FindVertex(v->GetID());
    for (AGraphEdge* e : v->GetOutEdges()) {
        if (AFilterGraphVertex* target = FindVertex(e->GetTarget()->GetID()))
            InsertEdge(e, shown, target);
    }
    // Edges arriving from shown vertices are not among the out-edges above. A loop is in both
    // sets, and InsertEdge ignores it the second time.
    for (AGraphEdge* e : v->GetInEdges()) {
        if (AFilterGraphVertex* source = FindVertex(e->GetSource()->GetID()))
            InsertEdge(e, source, shown);
    }
    return shown;
}

void AFilterGraph::Hide(AFilterGraphVertex* v) {
    AFilterGraphVertex* shown = Owned(v);
    // Only the vertex's own view edges, in id order (a loop is in both of its sets).
    std::vector<unsigned long> ids;
    for (const AGraphEdgeSet* edges : {&shown->GetOutEdges(), &shown->GetInEdges()}) {
        // Ids are collected first because DeleteEdge takes edges out of the very sets being walked
        // here.
        for (const AGraphEdge* edge : *edges) ids.push_back(edge->GetID());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (unsigned long id : ids) {
        auto edge = fEdges.find(id);
        if (edge != fEdges.end()) DeleteEdge(&edge->second);
    }
    // Last, because deleting an edge still reaches the vertices at its ends.
    DeleteVertex(shown);
}

AFilterGraphVertex* AFilterGraph::CastVertex(AGraphVertex* vertex) {
    // A null vertex also ends in AQWInternalException, since dynamic_cast of null gives null.
    auto* cast = dynamic_cast<AFilterGraphVertex*>(vertex);
    if (!cast) Internal();
    return cast;
}

const AFilterGraphVertex* AFilterGraph::ConstCastVertex(AGraphVertex* vertex) {
    return CastVertex(vertex);
}

AFilterGraphEdge* AFilterGraph::CastEdge(AGraphEdge* edge) {
    auto* cast = dynamic_cast<AFilterGraphEdge*>(edge);
    if (!cast) Internal();
    return cast;
}

AFilterGraphVertex* AFilterGraph::FindVertex(unsigned long id) {
    auto found = fVertices.find(id);
    return found == fVertices.end() ? nullptr : &found->second;
}

bool AFilterGraph::NotInFilterSet(unsigned long id) {
    return fVertices.count(id) == 0;
}

AFilterGraphEdge* AFilterGraph::FindEdge(unsigned long id) {
    auto found = fEdges.find(id);
    return found == fEdges.end() ? nullptr : &found->second;
}

AFilterGraphEdge* AFilterGraph::FindEdge(AFilterGraphVertex* source, AFilterGraphVertex* target) {
    // Null ends count as no edge, so a FindVertex result can be passed without a check.
    if (!source || !target) return nullptr;
    auto named = fPairIndex.find(AGraphVertexPair(source, target));
    return named == fPairIndex.end() ? nullptr : FindEdge(named->second);
}

void AFilterGraph::InsertVertex(AFilterGraph* owner, AGraphVertex* v) {
    if (!v) BadParameter();
    // Does nothing when the id is already entered. The wrapper is built inside its map node, whose
    // address stays fixed while other vertices come and go, so edges can keep pointers to it.
    fVertices.emplace(std::piecewise_construct, std::forward_as_tuple(v->GetID()),
                      std::forward_as_tuple(v, owner));
}

void AFilterGraph::InsertEdge(AGraphEdge* e, AFilterGraphVertex* source,
                              AFilterGraphVertex* target) {
    if (!e || !source || !target) BadParameter();
    auto inserted = fEdges.emplace(std::piecewise_construct, std::forward_as_tuple(e->GetID()),
                                   std::forward_as_tuple(e, source, target));
    // An edge already shown must not be added to its vertices' sets or the index again.
    if (!inserted.second) return;
    // Leaves an existing name for the pair alone: when edges 4 and 9 join the same vertices and 4
    // came first, the index keeps naming 4.
    fPairIndex.emplace(AGraphVertexPair(source, target), e->GetID());
    inserted.first->second.AddToVertices();
}

// When the index named this edge and another view edge joins the same pair, the index then
// names the remaining one of lowest id.
void AFilterGraph::DeleteEdge(AFilterGraphEdge* e) {
    // The ends and the id are read now because they are still needed after the edge leaves its
    // vertices.
    AGraphVertex* source = e->GetSource();
    AGraphVertex* target = e->GetTarget();
    const unsigned long id = e->GetID();
    // Must come before the search below, which would otherwise find this same edge among the
    // source's out-edges and name it again.
    e->RemoveFromVertices();
    auto named = fPairIndex.find(AGraphVertexPair(source, target));
    if (named != fPairIndex.end() && named->second == id) {
        fPairIndex.erase(named);
        for (const AGraphEdge* other : source->GetOutEdges()) {
            if (other->GetTarget() == target) {
                fPairIndex.emplace(AGraphVertexPair(source, target), other->GetID());
                break;
            }
        }
    }
    // Destroys the edge, so the caller's pointer is dead from here on.
    fEdges.erase(id);
}

void AFilterGraph::DeleteVertex(AFilterGraphVertex* v) {
    // Removes only the wrapper. Its view edges must already be gone, as Hide ensures, because they
    // point at it.
    fVertices.erase(v->GetID());
}

}  // namespace com_qw_dropwell_util_2_3_3
