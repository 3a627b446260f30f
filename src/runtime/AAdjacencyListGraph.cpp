// AAdjacencyListGraph: storage, id allocation, edge rules, copies and conversions.
#include "runtime/AAdjacencyListGraph.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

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

AAdjacencyListGraph::AAdjacencyListGraph(unsigned long n, bool directed, bool multigraph)
    : fDirected(directed), fMultiGraph(multigraph) {
    for (unsigned long i = 0; i < n; ++i) AddVertex();
}

AAdjacencyListGraph::AAdjacencyListGraph(const AAdjacencyListGraph& other)
    : AGraph(),
      fVertices(other.fVertices),
      fEdges(other.fEdges),
      fPairIndex(other.fPairIndex),
      fLastVertexID(other.fLastVertexID),
      fLastEdgeID(other.fLastEdgeID),
      fDirected(other.fDirected),
      fMultiGraph(other.fMultiGraph) {
    Rebind();
    OrderVertices();
}

// Builds in bulk: the lookups go through sorted arrays rather than the maps, and every map is
// filled in key order, so the copy costs little more than one pass over the other graph.
AAdjacencyListGraph::AAdjacencyListGraph(const AGraph& other)
    : fDirected(other.IsDirected()), fMultiGraph(other.IsMultiGraph()) {
    const std::vector<const AGraphVertex*> vertices = other.GetVertices();
    std::vector<std::pair<unsigned long, AAdjacencyListGraphVertex*> > byID;
    byID.reserve(vertices.size());
    for (const AGraphVertex* vertex : vertices) {
        const unsigned long id = vertex->GetID();
        if (!fVertices.empty() && fVertices.rbegin()->first >= id && fVertices.count(id) != 0)
            Internal();
        auto inserted =
            fVertices.emplace_hint(fVertices.end(), std::piecewise_construct,
                                   std::forward_as_tuple(id), std::forward_as_tuple(id, this));
        inserted->second.SetData(vertex->GetData());
        byID.emplace_back(id, &inserted->second);
        if (id > fLastVertexID) fLastVertexID = id;
    }
    std::sort(byID.begin(), byID.end());
    auto find = [&byID](unsigned long id) -> AAdjacencyListGraphVertex* {
        auto found =
            std::lower_bound(byID.begin(), byID.end(), id,
                             [](const std::pair<unsigned long, AAdjacencyListGraphVertex*>& entry,
                                unsigned long key) { return entry.first < key; });
        return found == byID.end() || found->first != id ? nullptr : found->second;
    };

    struct PendingEdge {
        unsigned long id;
        AAdjacencyListGraphVertex* source;
        AAdjacencyListGraphVertex* target;
    };
    std::vector<PendingEdge> pending;
    for (const AGraphVertex* vertex : vertices) {
        for (const AGraphEdge* edge : vertex->GetOutEdges()) {
            const unsigned long id = edge->GetID();
            if (id > fLastEdgeID) fLastEdgeID = id;
            AAdjacencyListGraphVertex* source = find(edge->GetSource()->GetID());
            AAdjacencyListGraphVertex* target = find(edge->GetTarget()->GetID());
            if (!source || !target) BadParameter();
            pending.push_back({id, source, target});
        }
    }
    std::sort(pending.begin(), pending.end(),
              [](const PendingEdge& a, const PendingEdge& b) { return a.id < b.id; });
    std::vector<std::pair<AGraphVertexPair, unsigned long> > pairs;
    pairs.reserve(pending.size());
    for (const PendingEdge& edge : pending) {
        if (!fEdges.empty() && fEdges.rbegin()->first == edge.id) Internal();
        auto inserted = fEdges.emplace_hint(
            fEdges.end(), std::piecewise_construct, std::forward_as_tuple(edge.id),
            std::forward_as_tuple(edge.id, edge.source, edge.target));
        inserted->second.AddToVertices();
        pairs.emplace_back(AGraphVertexPair(edge.source, edge.target), edge.id);
    }
    // A pair joined by several edges is named by the first one the walk meets: the lowest id.
    FillPairIndex(pairs);
    OrderVertices();
}

AAdjacencyListGraph& AAdjacencyListGraph::operator=(const AAdjacencyListGraph& other) {
    if (this == &other) return *this;
    AAdjacencyListGraph copy(other);
    // Swapping keeps every element where it is, so only the owner pointers need rebinding.
    fVertices.swap(copy.fVertices);
    fEdges.swap(copy.fEdges);
    fPairIndex.swap(copy.fPairIndex);
    fLastVertexID = copy.fLastVertexID;
    fLastEdgeID = copy.fLastEdgeID;
    fDirected = copy.fDirected;
    fMultiGraph = copy.fMultiGraph;
    Rebind();
    OrderVertices();
    return *this;
}

AAdjacencyListGraph::~AAdjacencyListGraph() = default;

// After the maps were copied or swapped in: points every element and index key at this graph.
void AAdjacencyListGraph::Rebind() {
    DropSearchLayouts();
    for (auto& entry : fVertices) entry.second.SetGraph(this);
    for (auto& entry : fEdges) entry.second.SetGraph(this);
    AGraphPairIndex index;
    for (const auto& entry : fPairIndex) {
        index.emplace_hint(index.end(),
                           AGraphVertexPair(VertexFromID(entry.first.first->GetID()),
                                            VertexFromID(entry.first.second->GetID())),
                           entry.second);
    }
    fPairIndex.swap(index);
}

bool AAdjacencyListGraph::IsMultiGraph() const {
    return fMultiGraph;
}

bool AAdjacencyListGraph::IsDirected() const {
    return fDirected;
}

bool AAdjacencyListGraph::IsAdjacent(AGraphVertex* v, AGraphVertex* w) {
    if (!v || !w) return false;
    return fPairIndex.count(AGraphVertexPair(v, w)) != 0;
}

AGraphVertex* AAdjacencyListGraph::AddVertex() {
    const unsigned long id = fLastVertexID + 1;
    auto inserted =
        fVertices.emplace_hint(fVertices.end(), std::piecewise_construct, std::forward_as_tuple(id),
                               std::forward_as_tuple(id, this));
    fLastVertexID = id;
    if (fOrderedCurrent) fOrdered.push_back(&inserted->second);
    DropSearchLayouts();
    return &inserted->second;
}

void AAdjacencyListGraph::RemoveVertex(AGraphVertex* v) {
    if (!v || v->GetGraph() != this) BadParameter();
    // Only the vertex's own edges, in id order (a loop is in both of its sets).
    std::vector<unsigned long> ids;
    for (const AGraphEdgeSet* edges : {&v->GetOutEdges(), &v->GetInEdges()}) {
        for (const AGraphEdge* edge : *edges) ids.push_back(edge->GetID());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (unsigned long id : ids) {
        auto edge = fEdges.find(id);
        if (edge != fEdges.end()) EraseEdge(edge);
    }
    DropSearchLayouts();
    fOrderedCurrent = false;
    fVertices.erase(v->GetID());
}

std::vector<const AGraphVertex*> AAdjacencyListGraph::GetVertices() const {
    if (!fOrderedCurrent) return VertexPointers<const AGraphVertex*>(fVertices);
    return std::vector<const AGraphVertex*>(fOrdered.begin(), fOrdered.end());
}

std::vector<AGraphVertex*> AAdjacencyListGraph::GetVertices() {
    if (!fOrderedCurrent) OrderVertices();
    return fOrdered;
}

void AAdjacencyListGraph::OrderVertices() {
    fOrdered = VertexPointers<AGraphVertex*>(fVertices);
    fOrderedCurrent = true;
}

unsigned long AAdjacencyListGraph::NumVertices() const {
    return fVertices.size();
}

AGraphVertex* AAdjacencyListGraph::VertexFromID(unsigned long id) {
    auto found = fVertices.find(id);
    if (found == fVertices.end()) NotFound();
    return &found->second;
}

AGraphEdge* AAdjacencyListGraph::EdgeFromID(unsigned long id) {
    auto found = fEdges.find(id);
    if (found == fEdges.end()) NotFound();
    return &found->second;
}

void AAdjacencyListGraph::AddEdge(AGraphVertex* source, AGraphVertex* target) {
    if (!source || !target || source->GetGraph() != this || target->GetGraph() != this)
        BadParameter();
    if (!fMultiGraph && IsAdjacent(source, target)) BadParameter();
    InsertEdge(CastVertex(source), CastVertex(target));
    if (!fDirected) InsertEdge(CastVertex(target), CastVertex(source));
}

void AAdjacencyListGraph::InsertEdge(AAdjacencyListGraphVertex* source,
                                     AAdjacencyListGraphVertex* target) {
    const unsigned long id = ++fLastEdgeID;
    if (!fEdges.empty() && fEdges.rbegin()->first >= id && fEdges.count(id) != 0) Internal();
    auto inserted =
        fEdges.emplace_hint(fEdges.end(), std::piecewise_construct, std::forward_as_tuple(id),
                            std::forward_as_tuple(id, source, target));
    fPairIndex.emplace(AGraphVertexPair(source, target), id);
    inserted->second.AddToVertices();
}

void AAdjacencyListGraph::RemoveEdge(AGraphVertex* source, AGraphVertex* target) {
    if (!source || !target) BadParameter();
    RemoveNamedEdge(source, target);
    if (!fDirected) RemoveNamedEdge(target, source);
}

void AAdjacencyListGraph::RemoveNamedEdge(AGraphVertex* source, AGraphVertex* target) {
    auto named = fPairIndex.find(AGraphVertexPair(source, target));
    if (named == fPairIndex.end()) BadParameter();
    auto edge = fEdges.find(named->second);
    if (edge == fEdges.end()) BadParameter();
    EraseEdge(edge);
}

// Takes an edge out of its vertices, the index and the edges. When the index named it and
// another edge joins the same pair (a multigraph, or an undirected loop), the index then names
// the remaining edge of lowest id.
AAdjacencyListGraph::EdgeMap::iterator AAdjacencyListGraph::EraseEdge(EdgeMap::iterator edge) {
    AGraphVertex* source = edge->second.GetSource();
    AGraphVertex* target = edge->second.GetTarget();
    edge->second.RemoveFromVertices();
    auto named = fPairIndex.find(AGraphVertexPair(source, target));
    if (named != fPairIndex.end() && named->second == edge->first) {
        fPairIndex.erase(named);
        for (const AGraphEdge* other : source->GetOutEdges()) {
            if (other->GetTarget() == target) {
                fPairIndex.emplace(AGraphVertexPair(source, target), other->GetID());
                break;
            }
        }
    }
    return fEdges.erase(edge);
}

AGraphEdge* AAdjacencyListGraph::EdgeFromVertices(AGraphVertex* source, AGraphVertex* target) {
    if (!source || !target) BadParameter();
    if (fVertices.count(source->GetID()) == 0 || fVertices.count(target->GetID()) == 0)
        BadParameter();
    auto named = fPairIndex.find(AGraphVertexPair(source, target));
    if (named == fPairIndex.end()) NotFound();
    return EdgeFromID(named->second);
}

// Mirrors the edges that were there when the conversion began; the reverse edges it adds are
// not mirrored again.
void AAdjacencyListGraph::ConvertToUndirected(bool mirrorAll) {
    if (!fDirected) return;
    const std::vector<std::pair<AGraphVertexPair, unsigned long> > entries(fPairIndex.begin(),
                                                                           fPairIndex.end());
    for (const auto& entry : entries) {
        AGraphVertex* source = entry.first.first;
        AGraphVertex* target = entry.first.second;
        if (!mirrorAll && IsAdjacent(target, source)) continue;
        std::any data = EdgeFromID(entry.second)->GetData();
        AddEdge(target, source);
        // The edge just added, also in a multigraph where the index may name an older one.
        EdgeFromID(fLastEdgeID)->SetData(std::move(data));
    }
    fDirected = false;
}

void AAdjacencyListGraph::ConvertToDirected() {
    fDirected = true;
}

// Every edge is reversed. Edges are held by value, so each is exactly an
// AAdjacencyListGraphEdge and its reversal is known: the graph swaps every vertex's two sets
// and every edge's two ends at once, which leaves the same sets as reversing edge by edge.
// Index entries are moved to their new keys without reallocating.
void AAdjacencyListGraph::Transpose() {
    if (!fDirected) return;
    DropSearchLayouts();
    for (auto& entry : fVertices) entry.second.SwapEdgeSets();
    for (auto& entry : fEdges) entry.second.SwapEnds();
    std::vector<AGraphPairIndex::node_type> nodes;
    nodes.reserve(fPairIndex.size());
    while (!fPairIndex.empty()) {
        nodes.push_back(fPairIndex.extract(fPairIndex.begin()));
        AGraphVertexPair& key = nodes.back().key();
        key = AGraphVertexPair(key.second, key.first);
    }
    const AGraphVertexPairOrder before;
    std::sort(nodes.begin(), nodes.end(),
              [&before](const AGraphPairIndex::node_type& a, const AGraphPairIndex::node_type& b) {
                  return before(a.key(), b.key());
              });
    for (auto& node : nodes) fPairIndex.insert(fPairIndex.end(), std::move(node));
}

// Enters (pair, id) entries into the empty pair index in key order; of the entries for one
// pair, the one of lowest id.
void AAdjacencyListGraph::FillPairIndex(
    std::vector<std::pair<AGraphVertexPair, unsigned long> >& pairs) {
    const AGraphVertexPairOrder before;
    std::sort(pairs.begin(), pairs.end(),
              [&before](const std::pair<AGraphVertexPair, unsigned long>& a,
                        const std::pair<AGraphVertexPair, unsigned long>& b) {
                  if (before(a.first, b.first)) return true;
                  if (before(b.first, a.first)) return false;
                  return a.second < b.second;
              });
    for (const auto& entry : pairs) {
        if (!fPairIndex.empty() && !before(fPairIndex.rbegin()->first, entry.first)) continue;
        fPairIndex.emplace_hint(fPairIndex.end(), entry);
    }
}

void AAdjacencyListGraph::Clear() {
    DropSearchLayouts();
    fPairIndex.clear();
    fEdges.clear();
    fVertices.clear();
    fOrdered.clear();
    fOrderedCurrent = true;
    fLastVertexID = 0;
    fLastEdgeID = 0;
}

AAdjacencyListGraphVertex* AAdjacencyListGraph::CastVertex(AGraphVertex* vertex) {
    auto* cast = dynamic_cast<AAdjacencyListGraphVertex*>(vertex);
    if (!cast) Internal();
    return cast;
}

}  // namespace com_qw_dropwell_util_2_3_3
