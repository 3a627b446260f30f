// AGraph: depth-first search and the algorithms built on it.
#include "runtime/AGraph.h"

#include <algorithm>
#include <any>
#include <climits>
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
// neighbour that is not one of the graph's vertices is an internal fault. A layout can be laid
// out again in place, keeping its arrays.
class AGraph::ASearchGraph {
public:
    ASearchGraph(std::vector<AGraphVertex*> vertices, bool in) { Lay(std::move(vertices), in); }

    // One pass over the vertices' edge sets, which hold each far end with its id.
    void Lay(std::vector<AGraphVertex*> vertices, bool in) {
        fVertices = std::move(vertices);
        fStart.resize(fVertices.size() + 1);
        fStart[0] = 0;
        fNeighbours.clear();
        // Positions by id through a table when the ids are dense (the usual case), else through
        // the vertices' scratch slots; either way a neighbour must be one of our vertices.
        const unsigned long lastID = fVertices.empty() ? 0 : fVertices.back()->GetID();
        const bool dense = lastID <= 4 * fVertices.size() + 64;
        if (dense) {
            fByID.assign(lastID + 1, kNone);
            for (size_t i = 0; i < fVertices.size(); ++i) fByID[fVertices[i]->GetID()] = i;
        } else {
            fByID.clear();
            for (size_t i = 0; i < fVertices.size(); ++i) ExtraSlot(fVertices[i]) = i;
        }
        try {
            for (size_t i = 0; i < fVertices.size(); ++i) {
                const AGraphVertex* vertex = fVertices[i];
                const AGraphEdgeSet& edges = in ? vertex->GetInEdges() : vertex->GetOutEdges();
                for (const AGraphEdgeSet::Entry* at = edges.EntriesBegin();
                     at != edges.EntriesEnd(); ++at) {
                    fNeighbours.push_back(dense ? PositionByID(at->far, at->farID)
                                                : PositionBySlot(at->far));
                }
                fStart[i + 1] = fNeighbours.size();
            }
        } catch (...) {
            if (!dense) Clear();
            fVertices.clear();
            fStart.assign(1, 0);
            fNeighbours.clear();
            throw;
        }
        if (!dense) Clear();
    }

    size_t Size() const { return fVertices.size(); }
    AGraphVertex* Vertex(size_t at) const { return fVertices[at]; }

    // A search from each of `roots` not reached yet (every position in ascending order when
    // `roots` is null), along the neighbours; `discover(v, root)` on each discovery (`root`
    // true for the first vertex of a tree), `finish(v)` when all its neighbours are done. The
    // order is that of the recursive search.
    template <class Discover, class Finish>
    void Search(const std::vector<size_t>* roots, Discover discover, Finish finish) const {
        std::vector<char> reached(fVertices.size(), 0);
        std::vector<std::pair<size_t, size_t> > stack;  // vertex, next neighbour index
        const size_t count = roots ? roots->size() : fVertices.size();
        for (size_t r = 0; r < count; ++r) {
            const size_t root = roots ? (*roots)[r] : r;
            if (reached[root]) continue;
            reached[root] = 1;
            discover(root, true);
            stack.emplace_back(root, fStart[root]);
            while (!stack.empty()) {
                std::pair<size_t, size_t>& top = stack.back();
                if (top.second == fStart[top.first + 1]) {
                    const size_t done = top.first;
                    stack.pop_back();
                    finish(done);
                    continue;
                }
                const size_t next = fNeighbours[top.second++];
                if (reached[next]) continue;
                reached[next] = 1;
                discover(next, false);
                stack.emplace_back(next, fStart[next]);
            }
        }
    }

    // Positions in decreasing finish time of a search rooted in ascending id order.
    std::vector<size_t> FinishOrder() const {
        std::vector<size_t> finished;
        finished.reserve(Size());
        Search(
            nullptr, [](size_t, bool) {}, [&finished](size_t v) { finished.push_back(v); });
        std::reverse(finished.begin(), finished.end());
        return finished;
    }

private:
    static constexpr size_t kNone = ~size_t{0};

    static std::any& ExtraSlot(const AGraphVertex* vertex) { return ExtraData(vertex); }
    size_t PositionByID(const AGraphVertex* vertex, unsigned long id) const {
        if (id >= fByID.size()) throw AQWInternalException();
        const size_t at = fByID[id];
        if (at == kNone || fVertices[at] != vertex) throw AQWInternalException();
        return at;
    }
    size_t PositionBySlot(const AGraphVertex* vertex) const {
        if (!vertex) throw AQWInternalException();
        const size_t* at = std::any_cast<size_t>(&ExtraSlot(vertex));
        if (!at || *at >= fVertices.size() || fVertices[*at] != vertex)
            throw AQWInternalException();
        return *at;
    }
    void Clear() const {
        for (AGraphVertex* vertex : fVertices) ExtraSlot(vertex).reset();
    }

    std::vector<AGraphVertex*> fVertices;
    std::vector<size_t> fStart;       // where each vertex's neighbours begin
    std::vector<size_t> fNeighbours;  // positions
    std::vector<size_t> fByID;        // position by id, when the ids are dense
};

// A kept layout is laid out again in place when the graph changed since and no search holds it.
std::shared_ptr<const AGraph::ASearchGraph> AGraph::SearchLayout(bool in) {
    const int side = in ? 1 : 0;
    std::shared_ptr<ASearchGraph>& kept = fSearchLayouts[side];
    if (kept && fSearchLayoutsCurrent[side]) return kept;
    if (kept && kept.use_count() == 1) {
        fSearchLayoutsCurrent[side] = false;
        kept->Lay(GetVertices(), in);
    } else {
        auto layout = std::make_shared<ASearchGraph>(GetVertices(), in);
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
    for (size_t at : graph->FinishOrder()) result.push_back(graph->Vertex(at));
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
    const std::vector<size_t> order = SearchLayout(false)->FinishOrder();
    const std::shared_ptr<const ASearchGraph> transposed = SearchLayout(true);
    std::vector<std::vector<AGraphVertex*> > result;
    transposed->Search(
        &order,
        [&](size_t v, bool root) {
            if (root) result.emplace_back();
            result.back().push_back(transposed->Vertex(v));
        },
        [](size_t) {});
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
