// AGraph: depth-first search and the algorithms built on it.
#include "runtime/AGraph.h"

#include "foundation/AQWExceptions.h"
#include "runtime/AAdjacencyListGraph.h"

#include <algorithm>
#include <climits>
#include <sstream>
#include <utility>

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

} // namespace

AGraph::~AGraph() = default;

namespace {

DFSVertexData& Record(std::any& slot) {
    DFSVertexData* record = std::any_cast<DFSVertexData>(&slot);
    if (!record)
        throw AQWInternalException(); // a vertex the search did not set up
    return *record;
}

// Finds vertices by id through one sorted array instead of a lookup per vertex in the graph.
class AVertexIndex {
public:
    explicit AVertexIndex(std::vector<AGraphVertex*> vertices) {
        fEntries.reserve(vertices.size());
        for (AGraphVertex* vertex : vertices)
            fEntries.emplace_back(vertex->GetID(), vertex);
        std::sort(fEntries.begin(), fEntries.end());
    }
    AGraphVertex* Find(unsigned long id) const {
        auto found = std::lower_bound(
            fEntries.begin(), fEntries.end(), id,
            [](const std::pair<unsigned long, AGraphVertex*>& entry, unsigned long key) {
                return entry.first < key;
            });
        if (found == fEntries.end() || found->first != id)
            throw AQWNotFoundException();
        return found->second;
    }

private:
    std::vector<std::pair<unsigned long, AGraphVertex*> > fEntries;
};

} // namespace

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
            if (!DFS_Visit(root, nullptr, time, enter, exit))
                break;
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

    if (Record(ExtraData(vertex)).state != kUnreached)
        return true;
    if (!discover(vertex, parent))
        return false;
    std::vector<DFSFrame> stack;
    const AGraphEdgeSet& first = vertex->GetOutEdges();
    stack.push_back({vertex, first.begin(), first.end()});
    while (!stack.empty()) {
        DFSFrame& top = stack.back();
        if (top.next == top.end) {
            AGraphVertex* done = top.vertex;
            stack.pop_back();
            if (!finish(done))
                return false;
            continue;
        }
        AGraphVertex* target = (*top.next)->GetTarget();
        ++top.next;
        if (Record(ExtraData(target)).state != kUnreached)
            continue;
        AGraphVertex* from = top.vertex; // `top` dangles once the stack grows
        if (!discover(target, from))
            return false;
        const AGraphEdgeSet& edges = target->GetOutEdges();
        stack.push_back({target, edges.begin(), edges.end()});
    }
    return true;
}

void AGraph::ClearVertexExtraData() const {
    for (const AGraphVertex* vertex : GetVertices())
        ExtraData(vertex).reset();
}

bool AGraph::TopologicalSortExitVertex(AGraphVertex* vertex, std::vector<AGraphVertex*>* result) {
    result->push_back(vertex); // reversed once the search is over
    return true;
}

bool AGraph::ConnectedComponentsEnterVertex(AGraphVertex* vertex,
                                            std::vector<std::vector<AGraphVertex*> >* result) {
    if (!Record(ExtraData(vertex)).parent)
        result->emplace_back();
    result->back().push_back(vertex);
    return true;
}

std::vector<AGraphVertex*> AGraph::TopologicalSort() {
    std::vector<AGraphVertex*> result;
    const AGraphVertexCallback exit =
        std::bind(&AGraph::TopologicalSortExitVertex, this, std::placeholders::_1, &result);
    DepthFirstSearch(nullptr, &exit, nullptr);
    ClearVertexExtraData();
    std::reverse(result.begin(), result.end());
    return result;
}

std::vector<std::vector<AGraphVertex*> > AGraph::ConnectedComponents() {
    if (IsDirected())
        return StronglyConnectedComponents();
    std::vector<std::vector<AGraphVertex*> > result;
    const AGraphVertexCallback enter =
        std::bind(&AGraph::ConnectedComponentsEnterVertex, this, std::placeholders::_1, &result);
    DepthFirstSearch(&enter, nullptr, nullptr);
    ClearVertexExtraData();
    return result;
}

std::vector<std::vector<AGraphVertex*> > AGraph::StronglyConnectedComponents() {
    if (!IsDirected())
        return ConnectedComponents();
    const std::vector<AGraphVertex*> order = TopologicalSort();

    AAdjacencyListGraph scratch(static_cast<const AGraph&>(*this));
    scratch.Transpose();
    std::vector<AGraphVertex*> scratchOrder;
    scratchOrder.reserve(order.size());
    {
        const AVertexIndex scratchVertices(scratch.GetVertices());
        for (AGraphVertex* vertex : order)
            scratchOrder.push_back(scratchVertices.Find(vertex->GetID()));
    }

    std::vector<std::vector<AGraphVertex*> > result;
    const AGraphVertexCallback enter = std::bind(&AGraph::ConnectedComponentsEnterVertex, &scratch,
                                                 std::placeholders::_1, &result);
    scratch.DepthFirstSearch(&enter, nullptr, &scratchOrder);
    const AVertexIndex ownVertices(GetVertices());
    for (std::vector<AGraphVertex*>& component : result) {
        for (AGraphVertex*& vertex : component)
            vertex = ownVertices.Find(vertex->GetID());
    }
    ClearVertexExtraData();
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

} // namespace com_qw_dropwell_util_2_3_3
