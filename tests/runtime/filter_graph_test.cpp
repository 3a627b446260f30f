// The filter graph: induced views, shared data, own scratch data, exposing and hiding.
#include "runtime/AAdjacencyListGraph.h"
#include "runtime/AFilterGraph.h"

#include "foundation/AQWExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using Idv = std::vector<unsigned long>;

// Keeps the order of the vertices, so comparisons with its result check the order as well as the
// members.
Idv Ids(const std::vector<AGraphVertex*>& vertices) {
    Idv ids;
    for (const AGraphVertex* v : vertices)
        ids.push_back(v->GetID());
    return ids;
}

// 1->2, 2->3, 1->3 with edge ids 1, 2, 3.
class FilterGraph : public ::testing::Test {
protected:
    // Three vertices, directed, without parallel edges. Vertex and edge ids count from 1 in order
    // of creation, so the order of these calls fixes the edge ids the tests use.
    FilterGraph() : g(3, true, false) {
        g.AddEdge(V(1), V(2));
        g.AddEdge(V(2), V(3));
        g.AddEdge(V(1), V(3));
    }
    AGraphVertex* V(unsigned long id) { return g.VertexFromID(id); }

    // Exposes the scratch slots of any graph's vertices.
    struct Peek : AGraph {
        // Deriving from AGraph gives access to ExtraData. The function is static, so a Peek is
        // never created.
        static bool HasExtra(const AGraphVertex* v) { return ExtraData(v).has_value(); }
    };

    // A member of the fixture, so it outlives the views, which are locals of the tests and point
    // at it.
    AAdjacencyListGraph g;
};

TEST_F(FilterGraph, InducedViewShowsEdgesBetweenChosenVertices) {
    // Vertex 3 is named twice and out of order, yet the view lists 1 and 3 once each, by id. Edges
    // 1 and 2 touch the missing vertex 2, so only edge 3 is visible.
    AFilterGraph view(&g, {V(3), V(1), V(3)});
    EXPECT_EQ(Idv({1, 3}), Ids(view.GetVertices()));
    EXPECT_EQ(2u, view.NumVertices());
    AGraphVertex* f1 = view.VertexFromID(1);
    AGraphVertex* f3 = view.VertexFromID(3);
    // The view has vertex objects of its own that share the id with the underlying ones. Pointers
    // of the two graphs must not be mixed, even when the ids agree.
    EXPECT_NE(V(1), f1);
    EXPECT_EQ(&view, f1->GetGraph());
    AGraphEdge* e = view.EdgeFromVertices(f1, f3);
    EXPECT_EQ(3u, e->GetID());
    EXPECT_EQ(e, view.EdgeFromID(3));
    EXPECT_EQ(g.EdgeFromID(3), AFilterGraph::CastEdge(e)->GetUnderlyingEdge());
    EXPECT_EQ(1u, f1->GetOutEdges().size());
    EXPECT_TRUE(view.IsAdjacent(f1, f3));
    EXPECT_FALSE(view.IsAdjacent(f3, f1));
    // The EdgeFrom and VertexFrom calls raise when something is not visible, while the Find calls
    // further down answer null for the same case.
    EXPECT_THROW(view.EdgeFromVertices(f3, f1), AQWNotFoundException);
    EXPECT_THROW(view.VertexFromID(2), AQWNotFoundException);
    EXPECT_THROW(view.EdgeFromID(1), AQWNotFoundException);
    // Vertex 1 is visible in the view, but this pointer belongs to the underlying graph, so it is
    // a bad parameter and not "not found".
    EXPECT_THROW(view.IsAdjacent(V(1), f3), AQWBadParameterException);
    EXPECT_TRUE(view.IsDirected());
    EXPECT_FALSE(view.IsMultiGraph());
    EXPECT_EQ(nullptr, view.FindVertex(2));
    EXPECT_TRUE(view.NotInFilterSet(2));
    EXPECT_EQ(nullptr, view.FindEdge(1));
}

TEST_F(FilterGraph, RefusesNullGraph) {
    EXPECT_THROW(AFilterGraph(nullptr), AQWBadParameterException);
    EXPECT_THROW(AFilterGraph(nullptr, {}), AQWBadParameterException);
    // The casts check what they are given: a vertex or edge of the plain graph is refused, as is
    // null, instead of being reinterpreted.
    EXPECT_THROW(AFilterGraph::CastVertex(V(1)), AQWInternalException);
    EXPECT_THROW(AFilterGraph::CastVertex(nullptr), AQWInternalException);
    EXPECT_THROW(AFilterGraph::CastEdge(g.EdgeFromID(1)), AQWInternalException);
}

// Data set on either side is seen on the other, since view and graph share one slot per vertex or
// edge. Scratch data used by searches is kept apart.
TEST_F(FilterGraph, DataIsSharedExtraDataIsNot) {
    AFilterGraph view(&g, {V(1), V(2), V(3)});
    view.VertexFromID(2)->SetData(std::string("from view"));
    EXPECT_EQ("from view", std::any_cast<std::string>(V(2)->GetData()));
    V(1)->SetData(3);
    EXPECT_EQ(3, std::any_cast<int>(view.VertexFromID(1)->GetData()));
    view.EdgeFromID(2)->SetData(2.5);
    EXPECT_EQ(2.5, std::any_cast<double>(g.EdgeFromID(2)->GetData()));

    // A search on the view leaves the underlying scratch slots alone.
    const std::vector<AGraphVertex*> order = view.TopologicalSort();
    // The chain 1->2->3 allows only this order, so the result can be compared exactly.
    EXPECT_EQ(Idv({1, 2, 3}), Ids(order));
    for (AGraphVertex* v : order) {
        EXPECT_EQ(&view, v->GetGraph());
        // The search has also cleared the view's own scratch slots by the time it returns.
        EXPECT_FALSE(Peek::HasExtra(v));
    }
    for (AGraphVertex* v : g.GetVertices())
        EXPECT_FALSE(Peek::HasExtra(v));
}

TEST_F(FilterGraph, ComponentsOfAView) {
    // Edge 3->1 closes a cycle with 1->3, so the two are strongly connected even though vertex 2
    // is left out of the view.
    g.AddEdge(V(3), V(1));
    AFilterGraph view(&g, {V(1), V(3)});
    const auto components = view.StronglyConnectedComponents();
    ASSERT_EQ(1u, components.size());
    EXPECT_EQ(Idv({1, 3}), Ids(components[0]));
    EXPECT_EQ(&view, components[0][0]->GetGraph());

    // The engine's road: copy a view, make the copy undirected, split it.
    AFilterGraph part(&g, {V(2), V(3)});
    // The cast selects the constructor that takes any AGraph. The copy has its own vertices under
    // the same ids, so making it undirected does not touch the view or the graph beneath.
    AAdjacencyListGraph copy(static_cast<const AGraph&>(part));
    copy.ConvertToUndirected(false);
    const auto groups = copy.ConnectedComponents();
    ASSERT_EQ(1u, groups.size());
    EXPECT_EQ(Idv({2, 3}), Ids(groups[0]));
}

TEST_F(FilterGraph, HideAndExposeLeaveTheUnderlyingGraphAlone) {
    AFilterGraph view(&g, {V(1), V(2), V(3)});
    // Hiding vertex 2 takes edges 1->2 and 2->3 out of the view with it. Edge 1->3 remains, which
    // leaves one out-edge at vertex 1 and one in-edge at vertex 3.
    view.Hide(view.FindVertex(2));
    EXPECT_TRUE(view.NotInFilterSet(2));
    EXPECT_EQ(nullptr, view.FindEdge(1));
    EXPECT_EQ(nullptr, view.FindEdge(2));
    EXPECT_EQ(3u, g.NumVertices());
    EXPECT_TRUE(g.IsAdjacent(V(1), V(2)));
    EXPECT_EQ(1u, view.FindVertex(1)->GetOutEdges().size());
    EXPECT_TRUE(view.FindVertex(3)->GetInEdges().size() == 1);

    // Exposing takes a vertex of the underlying graph, and its edges to visible vertices come back
    // with it. A second call answers the same view vertex instead of making another.
    AFilterGraphVertex* back = view.Expose(V(2));
    EXPECT_EQ(2u, back->GetID());
    EXPECT_EQ(back, view.Expose(V(2)));
    EXPECT_EQ(back, view.FindEdge(1)->GetTarget());
    EXPECT_EQ(back, view.FindEdge(2)->GetSource());
    EXPECT_EQ(view.FindEdge(1), view.FindEdge(view.FindVertex(1), back));
    EXPECT_THROW(view.Expose(nullptr), AQWBadParameterException);
    // `back` is the view's own vertex, not an underlying one, and is therefore refused.
    EXPECT_THROW(view.Expose(back), AQWBadParameterException);
    EXPECT_THROW(view.Hide(nullptr), AQWBadParameterException);
}

TEST_F(FilterGraph, ChangesThroughTheViewReachTheUnderlyingGraph) {
    AFilterGraph view(&g, {V(1), V(3)});
    // The vertex is created in the underlying graph, where 4 is the next free id, and is visible
    // in the view at once.
    AGraphVertex* added = view.AddVertex();
    EXPECT_EQ(4u, added->GetID());
    EXPECT_EQ(&view, added->GetGraph());
    EXPECT_EQ(4u, g.NumVertices());

    view.AddEdge(added, view.VertexFromID(1));
    EXPECT_TRUE(g.IsAdjacent(V(4), V(1)));
    EXPECT_EQ(4u, view.EdgeFromVertices(added, view.VertexFromID(1))->GetID());
    // The graph allows no parallel edges, so the same edge again is refused. The next call fails
    // for another reason: V(1) is not a vertex of the view.
    EXPECT_THROW(view.AddEdge(added, view.VertexFromID(1)), AQWBadParameterException);
    EXPECT_THROW(view.AddEdge(V(1), added), AQWBadParameterException);

    view.RemoveEdge(added, view.VertexFromID(1));
    EXPECT_FALSE(g.IsAdjacent(V(4), V(1)));
    EXPECT_EQ(nullptr, view.FindEdge(4));
    EXPECT_THROW(view.RemoveEdge(added, view.VertexFromID(1)), AQWNotFoundException);

    // Unlike Hide, this deletes vertex 1 from the underlying graph, and edges 1 and 3 go with it.
    // Pointers to it, from either graph, must not be used afterwards.
    view.RemoveVertex(view.VertexFromID(1));
    EXPECT_TRUE(view.NotInFilterSet(1));
    EXPECT_THROW(g.VertexFromID(1), AQWNotFoundException);
    EXPECT_THROW(g.EdgeFromID(1), AQWNotFoundException);
    EXPECT_THROW(g.EdgeFromID(3), AQWNotFoundException);
    EXPECT_EQ(Idv({3, 4}), Ids(view.GetVertices()));
    EXPECT_THROW(view.RemoveVertex(V(2)), AQWBadParameterException);
}

TEST_F(FilterGraph, UnderlyingGraphRefusesViewVertices) {
    AFilterGraph view(&g, {V(1), V(2)});
    // The check works in the other direction too: one foreign end is enough, and the refused call
    // adds nothing.
    EXPECT_THROW(g.AddEdge(view.VertexFromID(2), V(1)), AQWBadParameterException);
    EXPECT_FALSE(g.IsAdjacent(V(2), V(1)));
}

TEST(FilterGraphUndirected, EdgesComeInPairs) {
    AAdjacencyListGraph g(3, false, false);
    AFilterGraph view(&g, {g.VertexFromID(1), g.VertexFromID(2)});
    AGraphVertex* a = view.VertexFromID(1);
    AGraphVertex* b = view.VertexFromID(2);
    // One call makes two directed edges, 1->2 with id 1 and 2->1 with id 2.
    view.AddEdge(a, b);
    EXPECT_EQ(1u, view.EdgeFromVertices(a, b)->GetID());
    EXPECT_EQ(2u, view.EdgeFromVertices(b, a)->GetID());
    EXPECT_EQ(std::vector<std::vector<unsigned long> >({{1, 2}}),
              [&] {
                  std::vector<std::vector<unsigned long> > ids;
                  // Vertex 3 is not in the view, so it forms no group of its own and the only
                  // component is 1 and 2.
                  for (const auto& c : view.ConnectedComponents())
                      ids.push_back(Ids(c));
                  return ids;
              }());
    // Names the ends the other way round; both edges of the pair must go, in the view and in the
    // graph beneath.
    view.RemoveEdge(b, a);
    EXPECT_EQ(nullptr, view.FindEdge(1));
    EXPECT_EQ(nullptr, view.FindEdge(2));
    EXPECT_FALSE(g.IsAdjacent(g.VertexFromID(1), g.VertexFromID(2)));

    // With both ends the same there are no two directions to tell apart, so removal must cope with
    // the pair meeting at one vertex and leave no edge behind in either graph.
    view.AddEdge(a, a);
    view.RemoveEdge(a, a);
    EXPECT_TRUE(a->GetOutEdges().empty());
    EXPECT_TRUE(g.VertexFromID(1)->GetOutEdges().empty());
}

} // namespace
