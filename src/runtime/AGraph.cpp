// AGraph: depth-first search and the algorithms built on it.
#include "runtime/AGraph.h"

#include <algorithm>
#include <any>
#include <climits>
#include <cstdint>
#include <sstream>
#include <utility>

#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

enum : unsigned int { kUnreached = 0, kInProgress = 1, kFinished = 2 };

// What the search keeps in each vertex's extra-data slot while it runs.
struct DFSVertexData {
    unsigned int state = kUnreached;
    unsigned long discover = ULONG_MAX;
    unsigned long finish = ULONG_MAX;
    AGraphVertex* parent = nullptr;
};

// One level of the explicit search stack: a vertex and the next out-edge to follow.
struct DFSFrame {
    AGraphVertex* vertex;
    AGraphEdgeSet::const_iterator next;
    AGraphEdgeSet::const_iterator end;
};

}  // namespace

AGraph::~AGraph() = default;

namespace {

DFSVertexData& Record(std::any& slot) {
    DFSVertexData* record = std::any_cast<DFSVertexData>(&slot);
    if (!record) throw AQWInternalException();  // a vertex the search did not set up
    return *record;
}

}  // namespace

void AGraph::DepthFirstSearch(const AGraphVertexCallback* enter, const AGraphVertexCallback* exit,
                              const std::vector<AGraphVertex*>* order) {
    for (const AGraphVertex* vertex : static_cast<const AGraph*>(this)->GetVertices())
        ExtraData(vertex) = DFSVertexData();

    std::vector<AGraphVertex*> allVertices;
    if (!order) {
        allVertices = GetVertices();
        order = &allVertices;
    }
    unsigned long time = 0;
    try {
        for (AGraphVertex* root : *order) {
            if (!DFS_Visit(root, nullptr, time, enter, exit)) break;
        }
    } catch (const AQWBadParameterException&) {
        throw AQWInternalException();
    }
}

// The visit keeps its own stack instead of recursing, so that long chains (100,000 vertices
// and more) cannot exhaust the thread's stack; the order of discoveries and finishes is that of
// the recursive search.
bool AGraph::DFS_Visit(AGraphVertex* vertex, AGraphVertex* parent, unsigned long& time,
                       const AGraphVertexCallback* enter, const AGraphVertexCallback* exit) {
    auto discover = [&](AGraphVertex* u, AGraphVertex* from) {
        DFSVertexData& record = Record(ExtraData(u));
        record.state = kInProgress;
        record.discover = time++;
        record.parent = from;
        return !enter || (*enter)(u);
    };
    auto finish = [&](AGraphVertex* u) {
        DFSVertexData& record = Record(ExtraData(u));
        record.state = kFinished;
        record.finish = time++;
        return !exit || (*exit)(u);
    };

    if (Record(ExtraData(vertex)).state != kUnreached) return true;
    if (!discover(vertex, parent)) return false;
    std::vector<DFSFrame> stack;
    const AGraphEdgeSet& first = vertex->GetOutEdges();
    stack.push_back({vertex, first.begin(), first.end()});
    while (!stack.empty()) {
        DFSFrame& top = stack.back();
        if (top.next == top.end) {
            AGraphVertex* done = top.vertex;
            stack.pop_back();
            if (!finish(done)) return false;
            continue;
        }
        AGraphVertex* target = (*top.next)->GetTarget();
        ++top.next;
        if (Record(ExtraData(target)).state != kUnreached) continue;
        AGraphVertex* from = top.vertex;  // `top` dangles once the stack grows
        if (!discover(target, from)) return false;
        const AGraphEdgeSet& edges = target->GetOutEdges();
        stack.push_back({target, edges.begin(), edges.end()});
    }
    return true;
}

void AGraph::ClearVertexExtraData() const {
    for (const AGraphVertex* vertex : GetVertices()) ExtraData(vertex).reset();
}

bool AGraph::TopologicalSortExitVertex(AGraphVertex* vertex, std::vector<AGraphVertex*>* result) {
    result->push_back(vertex);  // reversed once the search is over
    return true;
}

bool AGraph::ConnectedComponentsEnterVertex(AGraphVertex* vertex,
                                            std::vector<std::vector<AGraphVertex*> >* result) {
    if (!Record(ExtraData(vertex)).parent) result->emplace_back();
    result->back().push_back(vertex);
    return true;
}

// The graph's vertices in id order and their out- or in-neighbours as positions in that order,
// in edge order, laid out contiguously; the searches run over arrays indexed by position. A
// neighbour whose id is not one of the graph's vertices is an internal fault. A layout can be
// laid out again in place, keeping its arrays.
class AGraph::ASearchGraph {
public:
    // Positions of vertices and of neighbour entries; a graph that has more than 2^32 of either
    // does not fit in memory (every vertex and edge takes far more than one byte).
    using Position = std::uint32_t;

    ASearchGraph(std::vector<AGraphVertex*> vertices, bool in) { Lay(std::move(vertices), in); }

    // One pass over the vertices' edge sets, which hold the id of each edge's far end.
    void Lay(std::vector<AGraphVertex*> vertices, bool in) {
        fVertices = std::move(vertices);
        if (fVertices.size() >= kNone) throw AQWInternalException();
        fStart.resize(fVertices.size() + 1);
        fStart[0] = 0;
        fNeighbours.clear();
        // Positions by id through a table when the ids are dense (the usual case), else through
        // the vertices' scratch slots; either way a neighbour must be one of our vertices.
        const unsigned long lastID = fVertices.empty() ? 0 : fVertices.back()->GetID();
        if (lastID <= 4 * fVertices.size() + 64 && lastID < kNone) {
            LayDense(in, lastID);
            return;
        }
        fByID.clear();
        for (size_t i = 0; i < fVertices.size(); ++i) ExtraSlot(fVertices[i]) = i;
        try {
            for (size_t i = 0; i < fVertices.size(); ++i) {
                const AGraphEdgeSet& edges = Edges(fVertices[i], in);
                for (const AGraphEdgeSet::Entry* at = edges.EntriesBegin();
                     at != edges.EntriesEnd(); ++at) {
                    fNeighbours.push_back(
                        PositionBySlot(in ? at->edge->GetSource() : at->edge->GetTarget()));
                }
                fStart[i + 1] = EntryCount();
            }
        } catch (...) {
            Clear();
            Empty();
            throw;
        }
        Clear();
    }

    size_t Size() const { return fVertices.size(); }
    const std::vector<AGraphVertex*>& Vertices() const { return fVertices; }
    AGraphVertex* Vertex(size_t at) const { return fVertices[at]; }

    // A search from each of `roots` not reached yet (every position in ascending order when
    // `roots` is null), along the neighbours; `discover(v, root)` on each discovery (`root`
    // true for the first vertex of a tree), `finish(v)` when all its neighbours are done. The
    // order is that of the recursive search.
    template <class Discover, class Finish>
    void Search(const std::vector<Position>* roots, Discover discover, Finish finish) const {
        std::vector<char> reached(fVertices.size(), 0);
        std::vector<std::pair<Position, Position> > stack;  // vertex, next neighbour index
        const size_t count = roots ? roots->size() : fVertices.size();
        for (size_t r = 0; r < count; ++r) {
            const Position root = roots ? (*roots)[r] : static_cast<Position>(r);
            if (reached[root]) continue;
            reached[root] = 1;
            discover(root, true);
            stack.emplace_back(root, fStart[root]);
            while (!stack.empty()) {
                std::pair<Position, Position>& top = stack.back();
                if (top.second == fStart[top.first + 1]) {
                    const Position done = top.first;
                    stack.pop_back();
                    finish(done);
                    continue;
                }
                const Position next = fNeighbours[top.second++];
                if (reached[next]) continue;
                reached[next] = 1;
                discover(next, false);
                stack.emplace_back(next, fStart[next]);
            }
        }
    }

    // Positions in decreasing finish time of a search rooted in ascending id order.
    std::vector<Position> FinishOrder() const {
        std::vector<Position> finished;
        finished.reserve(Size());
        Search(
            nullptr, [](Position, bool) {}, [&finished](Position v) { finished.push_back(v); });
        std::reverse(finished.begin(), finished.end());
        return finished;
    }

private:
    static constexpr Position kNone = ~Position{0};

    static const AGraphEdgeSet& Edges(const AGraphVertex* vertex, bool in) {
        return in ? vertex->GetInEdges() : vertex->GetOutEdges();
    }
    Position EntryCount() const {
        if (fNeighbours.size() >= kNone) throw AQWInternalException();
        return static_cast<Position>(fNeighbours.size());
    }
    void Empty() {
        fVertices.clear();
        fStart.assign(1, 0);
        fNeighbours.clear();
    }

    // One walk over the vertices: each one's position by its id, its far ends' ids in the
    // neighbour array; then the ids become positions in place.
    void LayDense(bool in, unsigned long lastID) {
        fByID.assign(lastID + 1, kNone);
        for (size_t i = 0; i < fVertices.size(); ++i) {
            const AGraphVertex* vertex = fVertices[i];
            fByID[vertex->GetID()] = static_cast<Position>(i);
            const AGraphEdgeSet& edges = Edges(vertex, in);
            for (const AGraphEdgeSet::Entry* at = edges.EntriesBegin(); at != edges.EntriesEnd();
                 ++at) {
                // An id beyond the table is no vertex of ours; kNone marks it as one.
                fNeighbours.push_back(at->farID <= lastID ? static_cast<Position>(at->farID)
                                                          : kNone);
            }
            fStart[i + 1] = EntryCount();
        }
        for (Position& neighbour : fNeighbours) {
            const Position at = neighbour == kNone ? kNone : fByID[neighbour];
            if (at == kNone) {
                Empty();
                throw AQWInternalException();
            }
            neighbour = at;
        }
    }

    static std::any& ExtraSlot(const AGraphVertex* vertex) { return ExtraData(vertex); }
    Position PositionBySlot(const AGraphVertex* vertex) const {
        if (!vertex) throw AQWInternalException();
        const size_t* at = std::any_cast<size_t>(&ExtraSlot(vertex));
        if (!at || *at >= fVertices.size() || fVertices[*at] != vertex)
            throw AQWInternalException();
        return static_cast<Position>(*at);
    }
    void Clear() const {
        for (AGraphVertex* vertex : fVertices) ExtraSlot(vertex).reset();
    }

    std::vector<AGraphVertex*> fVertices;
    std::vector<Position> fStart;       // where each vertex's neighbours begin
    std::vector<Position> fNeighbours;  // positions
    std::vector<Position> fByID;        // position by id, when the ids are dense
};

// A kept layout is laid out again in place when the graph changed since and no search holds it.
// The vertices come from the other side's layout when that one is current (the components lay
// out both sides), which spares a second walk over them.
std::shared_ptr<const AGraph::ASearchGraph> AGraph::SearchLayout(bool in) {
    const int side = in ? 1 : 0;
    std::shared_ptr<ASearchGraph>& kept = fSearchLayouts[side];
    if (kept && fSearchLayoutsCurrent[side]) return kept;
    const std::shared_ptr<ASearchGraph>& other = fSearchLayouts[1 - side];
    std::vector<AGraphVertex*> vertices =
        other && fSearchLayoutsCurrent[1 - side] ? other->Vertices() : GetVertices();
    if (kept && kept.use_count() == 1) {
        fSearchLayoutsCurrent[side] = false;
        kept->Lay(std::move(vertices), in);
    } else {
        auto layout = std::make_shared<ASearchGraph>(std::move(vertices), in);
        if (!KeepsSearchLayouts()) return layout;
        kept = std::move(layout);
    }
    fSearchLayoutsCurrent[side] = true;
    return kept;
}

std::vector<AGraphVertex*> AGraph::TopologicalSort() {
    const std::shared_ptr<const ASearchGraph> graph = SearchLayout(false);
    std::vector<AGraphVertex*> result;
    result.reserve(graph->Size());
    for (ASearchGraph::Position at : graph->FinishOrder()) result.push_back(graph->Vertex(at));
    return result;
}

std::vector<std::vector<AGraphVertex*> > AGraph::ConnectedComponents() {
    if (IsDirected()) return StronglyConnectedComponents();
    std::vector<std::vector<AGraphVertex*> > result;
    const AGraphVertexCallback enter =
        std::bind(&AGraph::ConnectedComponentsEnterVertex, this, std::placeholders::_1, &result);
    DepthFirstSearch(&enter, nullptr, nullptr);
    ClearVertexExtraData();
    return result;
}

// A search in topological order over the in-edges (the transposed graph): each tree is one
// component, its vertices in discovery order.
std::vector<std::vector<AGraphVertex*> > AGraph::StronglyConnectedComponents() {
    if (!IsDirected()) return ConnectedComponents();
    const std::vector<ASearchGraph::Position> order = SearchLayout(false)->FinishOrder();
    const std::shared_ptr<const ASearchGraph> transposed = SearchLayout(true);
    std::vector<std::vector<AGraphVertex*> > result;
    transposed->Search(
        &order,
        [&](ASearchGraph::Position v, bool root) {
            if (root) result.emplace_back();
            result.back().push_back(transposed->Vertex(v));
        },
        [](ASearchGraph::Position) {});
    return result;
}

void AGraph::Dump(std::ostream& os) {
    os << "Graph: " << (IsDirected() ? "directed" : "undirected") << ", "
       << (IsMultiGraph() ? "multigraph" : "single graph") << std::endl;
    for (const AGraphVertex* vertex : static_cast<const AGraph*>(this)->GetVertices()) {
        os << "\tVertex " << vertex->GetID() << " (" << static_cast<const void*>(vertex) << "): ";
        const char* separator = "";
        for (const AGraphEdge* edge : vertex->GetOutEdges()) {
            os << separator << edge->GetTarget()->GetID();
            separator = ", ";
        }
        os << " (" << (vertex->GetData().has_value() ? "not empty" : "empty") << ")" << std::endl;
    }
}

std::string DumpVertexList(const std::vector<AGraphVertex*>& list) {
    std::ostringstream text;
    text << "vertex list(";
    const char* separator = "";
    for (const AGraphVertex* vertex : list) {
        text << separator << vertex->GetID();
        separator = ", ";
    }
    text << ")";
    return text.str();
}

}  // namespace com_qw_dropwell_util_2_3_3
