// Depth-first search, topological sort, components and the text dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <utility>
#include <vector>

#include "foundation/AQWExceptions.h"
#include "runtime/AAdjacencyListGraph.h"
#include "runtime/AFilterGraph.h"
#include "runtime/AGraph.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using Idv = std::vector<unsigned long>;
using Components = std::vector<Idv>;

// Reduces vertices to their ids in the order given, so that a failed comparison prints readable
// numbers and the expected order can be written as literals instead of pointers.
Idv Ids(const std::vector<AGraphVertex*>& vertices) {
    Idv ids;
    for (const AGraphVertex* v : vertices) ids.push_back(v->GetID());
    return ids;
}

// Applies the overload above to each inner vector. Nothing is sorted, so a comparison checks both
// the order of the components and the order of the vertices inside each one.
Components Ids(const std::vector<std::vector<AGraphVertex*> >& components) {
    Components result;
    for (const auto& c : components) result.push_back(Ids(c));
    return result;
}

// A graph that lets the tests reach the search and the scratch slots.
class ProbeGraph : public AAdjacencyListGraph {
public:
    // Vertices get ids 1 to n and the pairs are added in list order. In a directed graph the first
    // pair therefore becomes edge 1, the second edge 2 and so on, which is what the expected
    // orders below rest on. The graph is built as a single graph, so a pair listed twice would be
    // refused by AddEdge.
    ProbeGraph(unsigned long n, bool directed,
               std::initializer_list<std::pair<unsigned long, unsigned long> > edges)
        : AAdjacencyListGraph(n, directed, false) {
        for (const auto& e : edges) AddEdge(VertexFromID(e.first), VertexFromID(e.second));
    }
    // Tells whether some vertex still holds a value in its scratch slot. The tests call it after
    // an algorithm has run, to show that the run left the slots empty.
    bool AnyExtraData() const {
        for (const AGraphVertex* v : GetVertices()) {
            if (ExtraData(v).has_value()) return true;
        }
        return false;
    }
    using AGraph::DepthFirstSearch;
};

// With no vertices each algorithm answers an empty list instead of throwing, and the dump consists
// of the heading line alone.
TEST(GraphAlgorithms, EmptyGraph) {
    ProbeGraph g(0, true, {});
    EXPECT_TRUE(g.TopologicalSort().empty());
    EXPECT_TRUE(g.StronglyConnectedComponents().empty());
    EXPECT_TRUE(g.ConnectedComponents().empty());
    std::ostringstream text;
    g.Dump(text);
    EXPECT_EQ("Graph: directed, single graph\n", text.str());
}

TEST(GraphAlgorithms, TopologicalSortFollowsEdgeIdOrder) {
    struct Case {
        unsigned long n;
        std::initializer_list<std::pair<unsigned long, unsigned long> > edges;
        Idv expected;
    };
    // The expected order is the reverse of the order in which vertices finish. In the third case 1
    // goes to 2 first and then to 3, so the finish order is 2, 3, 1 and the answer 1, 3, 2. In the
    // fourth, root 1 finishes at once, then 2, then root 3 after its target 4: 1, 2, 4, 3, which
    // reversed gives 3, 4, 2, 1.
    const Case cases[] = {
        {3, {{1, 2}, {2, 3}, {1, 3}}, {1, 2, 3}},
        // 1's first edge (id 1) leads to 3, which finishes first, then 2: 1, 2, 3.
        {3, {{1, 3}, {1, 2}}, {1, 2, 3}},
        {3, {{1, 2}, {1, 3}}, {1, 3, 2}},
        // Roots in ascending id order; later roots finish later and come first.
        {4, {{3, 4}, {2, 1}}, {3, 4, 2, 1}},
        // A cycle is not reported; every vertex comes once, by decreasing finish time.
        {3, {{1, 2}, {2, 3}, {3, 1}}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        ProbeGraph g(c.n, true, c.edges);
        EXPECT_EQ(c.expected, Ids(g.TopologicalSort()));
        EXPECT_FALSE(g.AnyExtraData());
    }
}

TEST(GraphAlgorithms, StronglyConnectedComponentsInSearchOrder) {
    struct Case {
        unsigned long n;
        std::initializer_list<std::pair<unsigned long, unsigned long> > edges;
        Components expected;
    };
    // Components come in topological order of their first vertex, and inside a component the
    // in-edges are followed by edge id. In the last case the vertices finish as 3, 2, 1, 5, 4, so
    // the second pass starts at 4 and takes 5. It then starts at 1, whose in-edge 3 comes from 3,
    // whose in-edge comes from 2, giving {1, 3, 2}.
    const Case cases[] = {
        {3, {{1, 2}, {2, 1}}, {{3}, {1, 2}}},
        {3, {{1, 2}, {2, 3}}, {{1}, {2}, {3}}},
        // Two cycles joined 2 -> 3: the source component comes first.
        {4, {{1, 2}, {2, 1}, {3, 4}, {4, 3}, {2, 3}}, {{1, 2}, {3, 4}}},
        {5, {{1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 4}, {4, 1}}, {{4, 5}, {1, 3, 2}}},
    };
    for (const Case& c : cases) {
        ProbeGraph g(c.n, true, c.edges);
        EXPECT_EQ(c.expected, Ids(g.StronglyConnectedComponents()));
        // On a directed graph ConnectedComponents must answer the same as
        // StronglyConnectedComponents; edge direction is not ignored.
        EXPECT_EQ(c.expected, Ids(g.ConnectedComponents()));
        EXPECT_FALSE(g.AnyExtraData());
    }
}

// The answer must point at the vertices of the graph that was asked, not at those of some
// transposed or copied helper graph, because callers go on to use the pointers. The data set on
// vertex 2 must also outlive the run.
TEST(GraphAlgorithms, ComponentsAnswerThisGraphsVertices) {
    ProbeGraph g(2, true, {{1, 2}, {2, 1}});
    g.VertexFromID(2)->SetData(9);
    const auto components = g.StronglyConnectedComponents();
    ASSERT_EQ(1u, components.size());
    for (AGraphVertex* v : components[0]) EXPECT_EQ(&g, v->GetGraph());
    EXPECT_EQ(9, std::any_cast<int>(g.VertexFromID(2)->GetData()));
}

TEST(GraphAlgorithms, ConnectedComponentsOfUndirectedGraph) {
    // The edges join 2 to 1 and 4 to 3, yet each component starts at its lowest id, because roots
    // are taken in id order. Vertex 5 has no edge and forms a component alone. Since an undirected
    // edge is stored in both directions, both algorithms must agree.
    ProbeGraph g(5, false, {{2, 1}, {4, 3}});
    EXPECT_EQ(Components({{1, 2}, {3, 4}, {5}}), Ids(g.ConnectedComponents()));
    EXPECT_EQ(Components({{1, 2}, {3, 4}, {5}}), Ids(g.StronglyConnectedComponents()));
    EXPECT_FALSE(g.AnyExtraData());

    // The component lists vertices as they are entered. From 1 the older edge leads to 4, from
    // there the search goes down to 2, and only then does it return to 1 and take 3: 1, 4, 2, 3.
    ProbeGraph path(4, false, {{1, 4}, {4, 2}, {1, 3}});
    EXPECT_EQ(Components({{1, 4, 2, 3}}), Ids(path.ConnectedComponents()));
}

TEST(GraphAlgorithms, SearchStopsOnFalseAndTranslatesBadParameter) {
    ProbeGraph g(3, true, {{1, 2}});
    std::vector<unsigned long> entered;
    const AGraphVertexCallback stopAtTwo = [&](AGraphVertex* v) {
        entered.push_back(v->GetID());
        return v->GetID() != 2;
    };
    // The first callback runs as a vertex is entered, and a false result ends the whole search,
    // not just the current branch: root 3 would come next but is not entered. Null stands for an
    // absent callback, and null roots mean a search over the graph's own vertices.
    g.DepthFirstSearch(&stopAtTwo, nullptr, nullptr);
    EXPECT_EQ(Idv({1, 2}), entered);

    const AGraphVertexCallback bad = [](AGraphVertex*) -> bool {
        throw AQWBadParameterException();
    };
    // A bad-parameter exception leaving a callback comes out as an internal exception, so the
    // caller of a search can't mistake it for a complaint about its own arguments. The not-found
    // exception below passes through unchanged, here from the second callback.
    EXPECT_THROW(g.DepthFirstSearch(&bad, nullptr, nullptr), AQWInternalException);
    const AGraphVertexCallback notFound = [](AGraphVertex*) -> bool {
        throw AQWNotFoundException();
    };
    EXPECT_THROW(g.DepthFirstSearch(nullptr, &notFound, nullptr), AQWNotFoundException);

    // Given roots are used in the order listed, not by id, and nothing else is started from.
    // Vertex 1 has an edge to 2 but is reached from neither 3 nor 2, so it stays out.
    std::vector<AGraphVertex*> roots = {g.VertexFromID(3), g.VertexFromID(2)};
    entered.clear();
    const AGraphVertexCallback record = [&](AGraphVertex* v) {
        entered.push_back(v->GetID());
        return true;
    };
    g.DepthFirstSearch(&record, nullptr, &roots);
    EXPECT_EQ(Idv({3, 2}), entered);
}

TEST(GraphAlgorithms, LongChainsDoNotExhaustTheStack) {
    // A search that recursed once per vertex would need 200000 nested calls on this chain. The
    // helpers further down do recurse, so they must not be used on a graph of this shape and size.
    const unsigned long n = 200000;
    AAdjacencyListGraph g(n, true, false);
    for (unsigned long i = 1; i < n; ++i) g.AddEdge(g.VertexFromID(i), g.VertexFromID(i + 1));
    const std::vector<AGraphVertex*> order = g.TopologicalSort();
    ASSERT_EQ(n, order.size());
    EXPECT_EQ(1u, order.front()->GetID());
    EXPECT_EQ(n, order.back()->GetID());
    // Closing the chain into one cycle puts all n vertices into a single component, which drives
    // the component search to the same depth as the sort. It also changes the graph after a search
    // has already run on it.
    g.AddEdge(g.VertexFromID(n), g.VertexFromID(1));
    const auto components = g.StronglyConnectedComponents();
    ASSERT_EQ(1u, components.size());
    EXPECT_EQ(n, components[0].size());
}

// The standard leaves the text of a printed pointer to the implementation, so the expected dump is
// built with the same stream operator instead of a fixed format.
std::string Address(const void* p) {
    std::ostringstream text;
    text << p;
    return text.str();
}

// A dump line lists the targets of the out-edges by edge id, then says whether the vertex holds
// data. Vertex 2 has no out-edges, which leaves two spaces between the colon and the bracket.
TEST(GraphAlgorithms, DumpTexts) {
    ProbeGraph g(2, true, {{1, 2}});
    std::ostringstream text;
    g.Dump(text);
    EXPECT_EQ(
        "Graph: directed, single graph\n"
        "\tVertex 1 (" +
            Address(g.VertexFromID(1)) +
            "): 2 (empty)\n"
            "\tVertex 2 (" +
            Address(g.VertexFromID(2)) + "):  (empty)\n",
        text.str());

    AAdjacencyListGraph u(3, false, true);
    u.AddEdge(u.VertexFromID(1), u.VertexFromID(3));
    // The edge to 3 was added first, so vertex 1 lists "3, 2" and not the targets in id order.
    // Vertices 2 and 3 list 1 because the undirected edges are also stored from their side.
    u.AddEdge(u.VertexFromID(1), u.VertexFromID(2));
    // A stored zero still counts as data: the dump says "not empty" because a value is present,
    // whatever that value is.
    u.VertexFromID(1)->SetData(0);
    std::ostringstream utext;
    u.Dump(utext);
    EXPECT_EQ(
        "Graph: undirected, multigraph\n"
        "\tVertex 1 (" +
            Address(u.VertexFromID(1)) +
            "): 3, 2 (not empty)\n"
            "\tVertex 2 (" +
            Address(u.VertexFromID(2)) +
            "): 1 (empty)\n"
            "\tVertex 3 (" +
            Address(u.VertexFromID(3)) + "): 1 (empty)\n",
        utext.str());
}

TEST(GraphAlgorithms, DumpVertexListTexts) {
    AAdjacencyListGraph g(7, true, false);
    std::vector<AGraphVertex*> none;
    EXPECT_EQ("vertex list()", DumpVertexList(none));
    std::vector<AGraphVertex*> two = {g.VertexFromID(4), g.VertexFromID(7)};
    EXPECT_EQ("vertex list(4, 7)", DumpVertexList(two));
}

}  // namespace

namespace {

// The orders the algorithms answer, worked out by a plain recursive search over the graph's
// own edge sets: roots in id order, out-edges in edge-id order; components by a search of the
// in-edges in topological order.
void Finish(const AGraphVertex* v, std::vector<const AGraphVertex*>& seen, Idv& finished) {
    // The vertex is marked before its edges are followed, so a loop or a cycle finds it already
    // seen and the recursion ends. Its id is recorded only after the last out-edge, which makes
    // the list a finish order.
    seen.push_back(v);
    for (const AGraphEdge* e : v->GetOutEdges()) {
        if (std::find(seen.begin(), seen.end(), e->GetTarget()) == seen.end())
            Finish(e->GetTarget(), seen, finished);
    }
    finished.push_back(v->GetID());
}

// Goes against the edges and records a vertex on entering it, not on leaving. The seen list is
// shared between calls, so a vertex already put into an earlier component is not taken again.
void Collect(const AGraphVertex* v, std::vector<const AGraphVertex*>& seen, Idv& component) {
    seen.push_back(v);
    component.push_back(v->GetID());
    for (const AGraphEdge* e : v->GetInEdges()) {
        if (std::find(seen.begin(), seen.end(), e->GetSource()) == seen.end())
            Collect(e->GetSource(), seen, component);
    }
}

// Compares the graph's two algorithms with the helpers above. The membership tests scan a vector,
// so the cost grows with the square of the vertex count, and the recursion can go as deep as there
// are vertices; use it on graphs of a few hundred.
void ExpectPlainOrders(AGraph& graph) {
    std::vector<AGraphVertex*> vertices = graph.GetVertices();
    std::vector<const AGraphVertex*> seen;
    Idv order;
    for (const AGraphVertex* v : vertices) {
        if (std::find(seen.begin(), seen.end(), v) == seen.end()) Finish(v, seen, order);
    }
    std::reverse(order.begin(), order.end());
    EXPECT_EQ(order, Ids(graph.TopologicalSort()));
    // The first pass has seen all the vertices, so without this reset the second pass would skip
    // them all and find no component.
    seen.clear();
    Components components;
    // Going through the vertices by decreasing finish time is what makes each backward search stop
    // at the border of one component: whatever could lead in from outside has been taken already.
    for (unsigned long id : order) {
        const AGraphVertex* v = graph.VertexFromID(id);
        if (std::find(seen.begin(), seen.end(), v) != seen.end()) continue;
        components.emplace_back();
        Collect(v, seen, components.back());
    }
    EXPECT_EQ(components, Ids(graph.StronglyConnectedComponents()));
}

}  // namespace

// Dense ids, ids left sparse by removals, loops and parallel edges, and a view of a graph: the
// orders are the same as a plain search gives, and vertex removal leaves every other edge.
TEST(GraphAlgorithms, OrdersMatchAPlainSearchWhateverTheIds) {
    AAdjacencyListGraph graph(400, true, true);
    unsigned long state = 12345;
    // Gives a number from 1 to range, so the result can serve directly as a vertex id. The start
    // value is fixed, which makes a failure repeatable.
    auto next = [&state](unsigned long range) {
        state = state * 6364136223846793005ul + 1442695040888963407ul;
        return 1 + (state >> 33) % range;
    };
    for (int i = 0; i < 1200; ++i)
        graph.AddEdge(graph.VertexFromID(next(400)), graph.VertexFromID(next(400)));
    ExpectPlainOrders(graph);
    unsigned long edges = 0;
    for (const AGraphVertex* v : graph.GetVertices()) edges += v->GetOutEdges().size();
    // Remove most vertices: the ids left are far sparser than the vertices.
    for (unsigned long id = 1; id <= 400; ++id) {
        if (id % 10 == 0) continue;
        AGraphVertex* v = graph.VertexFromID(id);
        std::vector<const AGraphEdge*> own(v->GetOutEdges().begin(), v->GetOutEdges().end());
        own.insert(own.end(), v->GetInEdges().begin(), v->GetInEdges().end());
        std::sort(own.begin(), own.end());
        // A loop sits in both the out-set and the in-set of its vertex, so duplicates are dropped
        // before counting. With 3 out-edges and 2 in-edges of which one is a loop, 4 edges go, not
        // 5. The count must be taken before RemoveVertex empties the sets.
        edges -= static_cast<unsigned long>(std::unique(own.begin(), own.end()) - own.begin());
        graph.RemoveVertex(v);
    }
    unsigned long left = 0;
    for (const AGraphVertex* v : graph.GetVertices()) {
        left += v->GetOutEdges().size();
        // Only ids divisible by 10 remain, so a target with another id would be an edge left
        // behind by a removed vertex.
        for (const AGraphEdge* e : v->GetOutEdges()) EXPECT_EQ(0u, e->GetTarget()->GetID() % 10);
    }
    EXPECT_EQ(edges, left);
    ExpectPlainOrders(graph);

    AAdjacencyListGraph base(300, true, false);
    for (int i = 0; i < 900; ++i) {
        AGraphVertex* a = base.VertexFromID(next(300));
        AGraphVertex* b = base.VertexFromID(next(300));
        // This graph is not a multigraph and would throw on a second edge for the same ordered
        // pair, so such draws are skipped and fewer than 900 edges may result.
        if (!base.IsAdjacent(a, b)) base.AddEdge(a, b);
    }
    std::vector<AGraphVertex*> chosen;
    for (AGraphVertex* v : base.GetVertices()) {
        if (v->GetID() % 3 != 0) chosen.push_back(v);
    }
    AFilterGraph view(&base, chosen);
    ExpectPlainOrders(view);
    // Ids 1, 8, 15, 22 and so on are tried. Multiples of 3, such as 15, were not chosen for the
    // view and so must not be looked up in it. The view has been searched once already, so the
    // second comparison also shows that hiding takes effect afterwards.
    for (unsigned long id = 1; id <= 300; id += 7) {
        if (id % 3 != 0) view.Hide(view.FindVertex(id));
    }
    ExpectPlainOrders(view);
}

// The searches may keep their layout between calls: every change to the graph between two
// calls shows in the second, the same as in a fresh copy of the changed graph.
TEST(GraphAlgorithms, EveryChangeShowsInTheNextSearch) {
    AAdjacencyListGraph graph(6, true, true);
    for (const auto& e : std::vector<std::pair<unsigned long, unsigned long> >{
             {1, 2}, {2, 3}, {3, 1}, {4, 5}, {5, 6}}) {
        graph.AddEdge(graph.VertexFromID(e.first), graph.VertexFromID(e.second));
    }
    // Both searches run before the change, so anything they keep is in place when the change
    // happens. The graph is then compared with a new copy that has no earlier search behind it,
    // and with the plain recursion, which would catch an error shared by both.
    auto searchedThenChanged = [&graph](const char* what, const std::function<void()>& change) {
        SCOPED_TRACE(what);
        graph.TopologicalSort();
        graph.StronglyConnectedComponents();
        change();
        AAdjacencyListGraph fresh(static_cast<const AGraph&>(graph));
        EXPECT_EQ(Ids(fresh.TopologicalSort()), Ids(graph.TopologicalSort()));
        EXPECT_EQ(Ids(fresh.StronglyConnectedComponents()),
                  Ids(graph.StronglyConnectedComponents()));
        ExpectPlainOrders(graph);
    };
    searchedThenChanged("add edge", [&] {
        graph.AddEdge(graph.VertexFromID(6), graph.VertexFromID(4));
    });
    searchedThenChanged("remove edge", [&] {
        graph.RemoveEdge(graph.VertexFromID(2), graph.VertexFromID(3));
    });
    searchedThenChanged("add vertex", [&] {
        AGraphVertex* v = graph.AddVertex();
        graph.AddEdge(v, graph.VertexFromID(1));
        graph.AddEdge(graph.VertexFromID(3), v);
    });
    searchedThenChanged("remove vertex", [&] { graph.RemoveVertex(graph.VertexFromID(5)); });
    // The steps build on each other. Removing vertex 5 left 6 -> 4 as the only edge at vertex 4;
    // transposing turns it into 4 -> 6, which gives the next step an out-edge to take. Without
    // that, its begin() would be the end of an empty set.
    searchedThenChanged("transpose", [&] { graph.Transpose(); });
    searchedThenChanged("edge sets through a vertex", [&] {
        AGraphVertex* v = graph.VertexFromID(4);
        AGraphEdge* e = *v->GetOutEdges().begin();
        // The edge is taken out of both endpoint sets directly, without going through the graph's
        // RemoveEdge, and the next search must notice that too.
        v->RemoveOutEdge(e);
        e->GetTarget()->RemoveInEdge(e);
    });
    searchedThenChanged("assignment", [&] {
        AAdjacencyListGraph other(3, true, false);
        other.AddEdge(other.VertexFromID(3), other.VertexFromID(1));
        // The source is searched first, so that it may hold a kept layout of its own at the moment
        // of assignment. Its only edge is 3 -> 1; the vertices finish as 1, 2, 3, hence the answer
        // 3, 2, 1.
        other.TopologicalSort();
        graph = other;
        EXPECT_EQ((Idv{3, 2, 1}), Ids(graph.TopologicalSort()));
    });
    searchedThenChanged("clear", [&] {
        graph.Clear();
        graph.AddVertex();
        graph.AddVertex();
        graph.AddEdge(graph.VertexFromID(2), graph.VertexFromID(1));
    });
    // A copy searches its own vertices, not those of the layout the original kept.
    AAdjacencyListGraph copy(graph);
    const std::vector<AGraphVertex*> order = copy.TopologicalSort();
    // The helper searched the original just before it was copied, so a layout taken over as it
    // stood would show up here as vertices bound to the other graph.
    for (const AGraphVertex* v : order) EXPECT_EQ(&copy, v->GetGraph());
}
