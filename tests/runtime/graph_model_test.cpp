// The adjacency-list graph: ids, edge rules, removal, copies, transposition and conversions.
#include "runtime/AAdjacencyListGraph.h"

#include "foundation/AQWExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace com_qw_dropwell_util_2_3_3;

namespace {

std::vector<unsigned long> Ids(const std::vector<AGraphVertex*>& vertices) {
    std::vector<unsigned long> ids;
    for (const AGraphVertex* v : vertices)
        ids.push_back(v->GetID());
    return ids;
}

std::vector<unsigned long> EdgeIds(const AGraphEdgeSet& edges) {
    std::vector<unsigned long> ids;
    for (const AGraphEdge* e : edges)
        ids.push_back(e->GetID());
    return ids;
}

using Idv = std::vector<unsigned long>;

// Removing vertex 2 leaves a gap, and the next vertex gets 4. Only Clear starts the numbering
// again at 1; it keeps the graph directed.
TEST(AdjacencyListGraph, VertexIdsAreNeverReused) {
    AAdjacencyListGraph g(3, true, false);
    EXPECT_EQ(3u, g.NumVertices());
    EXPECT_EQ(Idv({1, 2, 3}), Ids(g.GetVertices()));
    EXPECT_TRUE(g.GetVertices()[0]->GetOutEdges().empty());
    g.RemoveVertex(g.VertexFromID(2));
    EXPECT_EQ(4u, g.AddVertex()->GetID());
    EXPECT_EQ(Idv({1, 3, 4}), Ids(g.GetVertices()));
    g.Clear();
    EXPECT_EQ(0u, g.NumVertices());
    EXPECT_TRUE(g.IsDirected());
    EXPECT_EQ(1u, g.AddVertex()->GetID());
}

// Both forms of GetVertices answer the graph's own vertices in id order after every kind of
// change, whichever form is asked first.
TEST(AdjacencyListGraph, VertexListsFollowEveryChange) {
    // Reading through a const reference selects the const overload. The flag decides which form is
    // asked first after a change, since a list kept by one form could otherwise hide that the
    // other is out of date. An ASSERT in here leaves only the lambda.
    auto expectLists = [](AAdjacencyListGraph& g, const Idv& expected, bool constFirst) {
        const AAdjacencyListGraph& reader = g;
        std::vector<const AGraphVertex*> constList;
        if (constFirst) constList = reader.GetVertices();
        const std::vector<AGraphVertex*> list = g.GetVertices();
        if (!constFirst) constList = reader.GetVertices();
        EXPECT_EQ(expected, Ids(list));
        ASSERT_EQ(list.size(), constList.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i], constList[i]);
            EXPECT_EQ(list[i], g.VertexFromID(list[i]->GetID()));
            EXPECT_EQ(&g, list[i]->GetGraph());
        }
    };
    for (const bool constFirst : {true, false}) {
        SCOPED_TRACE(constFirst ? "const first" : "non-const first");
        AAdjacencyListGraph g(4, true, false);
        // Gives the later removal of vertex 1 an edge to take along, so the lists are checked
        // after a removal that also touches vertex 4.
        g.AddEdge(g.VertexFromID(1), g.VertexFromID(4));
        expectLists(g, {1, 2, 3, 4}, constFirst);
        g.RemoveVertex(g.VertexFromID(2));
        expectLists(g, {1, 3, 4}, constFirst);
        g.AddVertex();
        g.RemoveVertex(g.VertexFromID(1));
        g.AddVertex();
        // Vertex 5 was added before 1 was removed and 6 after it, with no listing asked in
        // between, so several changes must be taken up at once.
        expectLists(g, {3, 4, 5, 6}, constFirst);

        AAdjacencyListGraph copy(g);
        expectLists(copy, {3, 4, 5, 6}, constFirst);
        copy.RemoveVertex(copy.VertexFromID(6));
        AAdjacencyListGraph fromAny(static_cast<const AGraph&>(copy));
        expectLists(fromAny, {3, 4, 5}, constFirst);
        g.RemoveVertex(g.VertexFromID(3));
        g = copy;
        expectLists(g, {3, 4, 5}, constFirst);
        // The id counter is copied with the graph. The copy had already handed out 6 before
        // removing it, so the next id is 7, although the highest one present is 5.
        EXPECT_EQ(7u, g.AddVertex()->GetID());
        expectLists(g, {3, 4, 5, 7}, constFirst);
        g.Clear();
        expectLists(g, {}, constFirst);
        g.AddVertex();
        expectLists(g, {1}, constFirst);
    }
}

// An id belongs to one edge for good: after edge 1 is removed, the same pair gets edge 2, and
// asking for 1 throws instead of answering the newer edge.
TEST(AdjacencyListGraph, EdgeIdsAreNeverReused) {
    AAdjacencyListGraph g(2, true, false);
    AGraphVertex* v = g.VertexFromID(1);
    AGraphVertex* w = g.VertexFromID(2);
    g.AddEdge(v, w);
    EXPECT_EQ(1u, g.EdgeFromVertices(v, w)->GetID());
    g.RemoveEdge(v, w);
    EXPECT_FALSE(g.IsAdjacent(v, w));
    EXPECT_THROW(g.EdgeFromVertices(v, w), AQWNotFoundException);
    EXPECT_THROW(g.EdgeFromID(1), AQWNotFoundException);
    g.AddEdge(v, w);
    EXPECT_EQ(2u, g.EdgeFromVertices(v, w)->GetID());
}

TEST(AdjacencyListGraph, SingleGraphRefusesSecondEdgeOfAPair) {
    AAdjacencyListGraph g(2, true, false);
    AGraphVertex* v = g.VertexFromID(1);
    AGraphVertex* w = g.VertexFromID(2);
    g.AddEdge(v, w);
    EXPECT_THROW(g.AddEdge(v, w), AQWBadParameterException);
    // The limit is one edge per ordered pair, so the opposite direction is still free. The refused
    // attempt must leave nothing behind, which the set sizes below confirm.
    g.AddEdge(w, v);
    EXPECT_TRUE(g.IsAdjacent(v, w));
    EXPECT_TRUE(g.IsAdjacent(w, v));
    EXPECT_EQ(1u, v->GetOutEdges().size());
    EXPECT_EQ(1u, v->GetInEdges().size());
}

TEST(AdjacencyListGraph, MultigraphKeepsEveryEdgeAndIndexNamesALiveOne) {
    AAdjacencyListGraph g(2, true, true);
    AGraphVertex* v = g.VertexFromID(1);
    AGraphVertex* w = g.VertexFromID(2);
    g.AddEdge(v, w);
    g.AddEdge(v, w);
    g.AddEdge(v, w);
    EXPECT_EQ(Idv({1, 2, 3}), EdgeIds(v->GetOutEdges()));
    EXPECT_EQ(1u, g.EdgeFromVertices(v, w)->GetID());
    // Removing the named edge leaves the pair adjacent, named by the next remaining edge.
    g.RemoveEdge(v, w);
    EXPECT_TRUE(g.IsAdjacent(v, w));
    EXPECT_EQ(2u, g.EdgeFromVertices(v, w)->GetID());
    g.RemoveEdge(v, w);
    g.RemoveEdge(v, w);
    EXPECT_FALSE(g.IsAdjacent(v, w));
    EXPECT_TRUE(v->GetOutEdges().empty());
    EXPECT_TRUE(w->GetInEdges().empty());
}

TEST(AdjacencyListGraph, UndirectedEdgeIsTwoDirectedEdges) {
    AAdjacencyListGraph g(2, false, false);
    AGraphVertex* v = g.VertexFromID(1);
    AGraphVertex* w = g.VertexFromID(2);
    g.AddEdge(v, w);
    AGraphEdge* forward = g.EdgeFromVertices(v, w);
    AGraphEdge* backward = g.EdgeFromVertices(w, v);
    EXPECT_EQ(1u, forward->GetID());
    EXPECT_EQ(2u, backward->GetID());
    EXPECT_EQ(w, forward->GetTarget());
    EXPECT_EQ(v, backward->GetTarget());
    EXPECT_TRUE(g.IsAdjacent(w, v));
    // The first call already stored both directions, so adding the pair the other way round counts
    // as a second edge of the same pair.
    EXPECT_THROW(g.AddEdge(w, v), AQWBadParameterException);
    // Removing one direction takes its partner along, so edge 2 is gone as well; otherwise the
    // graph would be left with a one-way edge.
    g.RemoveEdge(v, w);
    EXPECT_FALSE(g.IsAdjacent(v, w));
    EXPECT_FALSE(g.IsAdjacent(w, v));
    EXPECT_THROW(g.EdgeFromID(2), AQWNotFoundException);
}

TEST(AdjacencyListGraph, UndirectedLoopIsStoredTwiceAndRemovedWhole) {
    AAdjacencyListGraph g(1, false, false);
    AGraphVertex* v = g.VertexFromID(1);
    g.AddEdge(v, v);
    // The two directions of a loop have the same endpoints, so the vertex holds edges 1 and 2 side
    // by side even in a single graph. One RemoveEdge must clear both from the out-set and the
    // in-set.
    EXPECT_EQ(Idv({1, 2}), EdgeIds(v->GetOutEdges()));
    g.RemoveEdge(v, v);
    EXPECT_FALSE(g.IsAdjacent(v, v));
    EXPECT_TRUE(v->GetOutEdges().empty());
    EXPECT_TRUE(v->GetInEdges().empty());
}

TEST(AdjacencyListGraph, RefusesNullAndForeignVertices) {
    AAdjacencyListGraph g(2, true, false);
    AAdjacencyListGraph other(2, true, false);
    AGraphVertex* v = g.VertexFromID(1);
    AGraphVertex* foreign = other.VertexFromID(2);
    // The other graph really has this edge, so the adjacency check further down can't come out
    // false merely because the edge exists nowhere.
    other.AddEdge(other.VertexFromID(1), foreign);
    EXPECT_THROW(g.AddEdge(nullptr, v), AQWBadParameterException);
    EXPECT_THROW(g.AddEdge(v, nullptr), AQWBadParameterException);
    EXPECT_THROW(g.AddEdge(v, foreign), AQWBadParameterException);
    EXPECT_THROW(g.RemoveVertex(foreign), AQWBadParameterException);
    EXPECT_THROW(g.RemoveVertex(nullptr), AQWBadParameterException);
    EXPECT_THROW(g.RemoveEdge(nullptr, v), AQWBadParameterException);
    // Both vertices belong to the graph but no edge joins them. RemoveEdge calls that a bad
    // parameter, unlike EdgeFromVertices, which answers the same situation with not found.
    EXPECT_THROW(g.RemoveEdge(v, g.VertexFromID(2)), AQWBadParameterException);
    // Elements of another graph with the same ids are not ours, even to the index.
    EXPECT_FALSE(g.IsAdjacent(other.VertexFromID(1), foreign));
    EXPECT_FALSE(g.IsAdjacent(nullptr, v));
    // Valid ids here are 1 and 2, so this tries the values just outside on both sides.
    EXPECT_THROW(g.VertexFromID(0), AQWNotFoundException);
    EXPECT_THROW(g.VertexFromID(3), AQWNotFoundException);
    EXPECT_THROW(AAdjacencyListGraph::CastVertex(nullptr), AQWInternalException);
    EXPECT_EQ(v, AAdjacencyListGraph::CastVertex(v));
}

TEST(AdjacencyListGraph, EdgeFromVerticesTellsAbsentVertexFromAbsentEdge) {
    AAdjacencyListGraph g(3, true, false);
    AAdjacencyListGraph bigger(5, true, false);
    AGraphVertex* v = g.VertexFromID(1);
    EXPECT_THROW(g.EdgeFromVertices(v, g.VertexFromID(2)), AQWNotFoundException);
    // Vertex 5 belongs to another graph, and this one has no such id. That is an error in the
    // argument, while a missing edge between two own vertices, as in the line before, is an
    // ordinary not found.
    EXPECT_THROW(g.EdgeFromVertices(v, bigger.VertexFromID(5)), AQWBadParameterException);
    EXPECT_THROW(g.EdgeFromVertices(nullptr, v), AQWBadParameterException);
}

TEST(AdjacencyListGraph, RemoveVertexRemovesItsEdgesOnly) {
    AAdjacencyListGraph g(3, true, false);
    AGraphVertex* v1 = g.VertexFromID(1);
    AGraphVertex* v2 = g.VertexFromID(2);
    AGraphVertex* v3 = g.VertexFromID(3);
    g.AddEdge(v1, v2);
    g.AddEdge(v2, v3);
    g.AddEdge(v3, v1);
    // The loop is edge 4 and sits in both sets of vertex 2, so the removal meets it twice but must
    // take it out once. Edges 1, 2 and 4 go; edge 3, from 3 to 1, must keep its id and its place
    // in the index.
    g.AddEdge(v2, v2);
    g.RemoveVertex(v2);
    EXPECT_EQ(Idv({1, 3}), Ids(g.GetVertices()));
    EXPECT_TRUE(v1->GetOutEdges().empty());
    EXPECT_TRUE(v3->GetInEdges().empty());
    EXPECT_EQ(Idv({3}), EdgeIds(v3->GetOutEdges()));
    EXPECT_TRUE(g.IsAdjacent(v3, v1));
    EXPECT_EQ(3u, g.EdgeFromID(3)->GetID());
    EXPECT_THROW(g.EdgeFromID(1), AQWNotFoundException);
    EXPECT_THROW(g.EdgeFromID(4), AQWNotFoundException);
}

TEST(AdjacencyListGraph, TransposeReversesTheSameEdgeObjects) {
    AAdjacencyListGraph g(2, true, false);
    AGraphVertex* v = g.VertexFromID(1);
    AGraphVertex* w = g.VertexFromID(2);
    g.AddEdge(v, w);
    AGraphEdge* edge = g.EdgeFromVertices(v, w);
    edge->SetData(std::string("dep"));
    // The edges are turned round in place. A pointer taken earlier stays valid and keeps its id
    // and data, while the pair index and the vertices' sets must follow the new direction.
    g.Transpose();
    EXPECT_TRUE(g.IsAdjacent(w, v));
    EXPECT_FALSE(g.IsAdjacent(v, w));
    EXPECT_EQ(edge, g.EdgeFromVertices(w, v));
    EXPECT_EQ(1u, edge->GetID());
    EXPECT_EQ(w, edge->GetSource());
    EXPECT_EQ("dep", std::any_cast<std::string>(edge->GetData()));
    EXPECT_EQ(1u, w->GetOutEdges().count(edge));
    EXPECT_TRUE(v->GetOutEdges().empty());

    AAdjacencyListGraph undirected(2, false, false);
    undirected.AddEdge(undirected.VertexFromID(1), undirected.VertexFromID(2));
    // An undirected graph looks the same when transposed, and here even the naming must not
    // change: the pair (1, 2) is still answered by edge 1, not by its partner 2.
    undirected.Transpose();
    EXPECT_EQ(1u, undirected.EdgeFromVertices(undirected.VertexFromID(1),
                                              undirected.VertexFromID(2))->GetID());
}

TEST(AdjacencyListGraph, ConvertToUndirectedMirrorsMissingReverses) {
    AAdjacencyListGraph both(2, true, false);
    AGraphVertex* v = both.VertexFromID(1);
    AGraphVertex* w = both.VertexFromID(2);
    both.AddEdge(v, w);
    both.AddEdge(w, v);
    // Each edge already has its reverse, so no mirror is added, and asking for edge 3 must throw.
    both.ConvertToUndirected(false);
    EXPECT_FALSE(both.IsDirected());
    EXPECT_THROW(both.EdgeFromID(3), AQWNotFoundException);

    AAdjacencyListGraph one(2, true, false);
    v = one.VertexFromID(1);
    w = one.VertexFromID(2);
    one.AddEdge(v, w);
    one.EdgeFromVertices(v, w)->SetData(7);
    // Only the reverse is missing, so it is created as edge 2 and takes over the data 7 of the
    // edge it mirrors.
    one.ConvertToUndirected(false);
    EXPECT_FALSE(one.IsDirected());
    EXPECT_EQ(2u, one.EdgeFromVertices(w, v)->GetID());
    EXPECT_EQ(7, std::any_cast<int>(one.EdgeFromVertices(w, v)->GetData()));
    one.ConvertToUndirected(false); // already undirected: nothing
    EXPECT_THROW(one.EdgeFromID(3), AQWNotFoundException);
    // Going back to directed only changes how the graph is treated. The mirror edge stays, so 2 ->
    // 1 is still adjacent.
    one.ConvertToDirected();
    EXPECT_TRUE(one.IsDirected());
    EXPECT_TRUE(one.IsAdjacent(w, v));
}

TEST(AdjacencyListGraph, ConvertToUndirectedWalksPairsInIdOrder) {
    // Reverse edges get their ids in the order of (source id, target id), whatever the order
    // the edges were added in.
    AAdjacencyListGraph g(4, true, false);
    // Slot 0 is left null so that v[i] is the vertex with id i.
    AGraphVertex* v[5] = {nullptr, g.VertexFromID(1), g.VertexFromID(2), g.VertexFromID(3),
                          g.VertexFromID(4)};
    g.AddEdge(v[4], v[1]); // 1
    g.AddEdge(v[2], v[3]); // 2
    g.AddEdge(v[1], v[4]); // 3 (reverse of 1: left alone)
    g.AddEdge(v[1], v[2]); // 4
    // The pairs are visited as (1, 2), (1, 4), (2, 3), (4, 1). The first lacks a reverse and gets
    // edge 5, the third gets edge 6, and the other two mirror each other already, so there is no
    // edge 7.
    g.ConvertToUndirected(false);
    EXPECT_EQ(5u, g.EdgeFromVertices(v[2], v[1])->GetID());
    EXPECT_EQ(6u, g.EdgeFromVertices(v[3], v[2])->GetID());
    EXPECT_THROW(g.EdgeFromID(7), AQWNotFoundException);
}

TEST(AdjacencyListGraph, PairOrderIgnoresWhereVerticesLive) {
    // Vertices 4 and 5 take the storage that 1 and 2 gave back, below vertex 3's.
    AAdjacencyListGraph g(3, true, false);
    g.RemoveVertex(g.VertexFromID(1));
    g.RemoveVertex(g.VertexFromID(2));
    AGraphVertex* v4 = g.AddVertex();
    AGraphVertex* v5 = g.AddVertex();
    AGraphVertex* v3 = g.VertexFromID(3);
    g.AddEdge(v4, v3); // 1
    g.AddEdge(v3, v5); // 2
    g.ConvertToUndirected(false);
    EXPECT_EQ(3u, g.EdgeFromVertices(v5, v3)->GetID()); // pair (3, 5) comes first
    EXPECT_EQ(4u, g.EdgeFromVertices(v3, v4)->GetID());
    // From vertex 3 the out-edges are edge 2 to vertex 5 and the mirror, edge 4, to vertex 4.
    // Following them by edge id gives 3, 5, 4.
    EXPECT_EQ(Idv({3, 5, 4}), Ids(g.ConnectedComponents().at(0)));
}

TEST(AdjacencyListGraph, ConvertToUndirectedMirrorAll) {
    AAdjacencyListGraph single(2, true, false);
    AGraphVertex* v = single.VertexFromID(1);
    AGraphVertex* w = single.VertexFromID(2);
    single.AddEdge(v, w);
    single.AddEdge(w, v);
    // Mirroring each edge would give 1 -> 2 a second reverse beside the existing 2 -> 1, which a
    // single graph may not hold. The refusal must come before the graph is marked undirected.
    EXPECT_THROW(single.ConvertToUndirected(true), AQWBadParameterException);
    EXPECT_TRUE(single.IsDirected());

    // A multigraph gets one mirror per original edge, and each mirror carries the data of
    // its own original; the older parallel edge keeps its data.
    AAdjacencyListGraph multi(2, true, true);
    v = multi.VertexFromID(1);
    w = multi.VertexFromID(2);
    multi.AddEdge(v, w);
    multi.AddEdge(w, v);
    multi.EdgeFromID(1)->SetData(std::string("vw"));
    multi.EdgeFromID(2)->SetData(std::string("wv"));
    // Here both pairs already have an edge in the other direction and still get a mirror. Edge 3
    // runs from 2 to 1 and mirrors edge 1; edge 4 mirrors edge 2.
    multi.ConvertToUndirected(true);
    EXPECT_FALSE(multi.IsDirected());
    EXPECT_EQ("vw", std::any_cast<std::string>(multi.EdgeFromID(1)->GetData()));
    EXPECT_EQ("wv", std::any_cast<std::string>(multi.EdgeFromID(2)->GetData()));
    EXPECT_EQ("vw", std::any_cast<std::string>(multi.EdgeFromID(3)->GetData()));
    EXPECT_EQ("wv", std::any_cast<std::string>(multi.EdgeFromID(4)->GetData()));
    EXPECT_EQ(w, multi.EdgeFromID(3)->GetSource());
    EXPECT_THROW(multi.EdgeFromID(5), AQWNotFoundException);
}

TEST(AdjacencyListGraph, EdgeSetsAreOrderedByIdNotByAddress) {
    // Freed edge storage is reused by later edges, so addresses no longer follow ids.
    AAdjacencyListGraph g(60, true, false);
    AGraphVertex* hub = g.VertexFromID(1);
    // The edge to vertex t gets id t - 1, so the hub starts with edges 1 to 59.
    for (unsigned long t = 2; t <= 60; ++t)
        g.AddEdge(hub, g.VertexFromID(t));
    for (unsigned long t = 2; t <= 40; t += 2)
        g.RemoveEdge(hub, g.VertexFromID(t));
    // The 20 even targets come back in descending order: the edge to 40 gets id 60 and the edge to
    // 2 gets id 79. In id order the set therefore starts with target 3, edge 2, and ends with
    // target 2.
    for (unsigned long t = 40; t >= 2; t -= 2)
        g.AddEdge(hub, g.VertexFromID(t));
    Idv ids = EdgeIds(hub->GetOutEdges());
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(59u, ids.size());
    Idv targets;
    for (const AGraphEdge* e : hub->GetOutEdges())
        targets.push_back(e->GetTarget()->GetID());
    EXPECT_EQ(3u, targets.front());
    EXPECT_EQ(2u, targets.back());
}

TEST(AdjacencyListGraph, CopyKeepsIdsDataAndBindsToTheCopy) {
    AAdjacencyListGraph g(3, true, false);
    g.AddEdge(g.VertexFromID(1), g.VertexFromID(3));
    g.AddEdge(g.VertexFromID(3), g.VertexFromID(2));
    g.VertexFromID(3)->SetData(std::string("three"));
    g.EdgeFromID(2)->SetData(5);
    // Uses up vertex id 4 without leaving a vertex. The copy must take over the counter itself,
    // not work it out from the vertices present, so its next vertex is 5.
    g.RemoveVertex(g.AddVertex());

    AAdjacencyListGraph copy(g);
    AGraphVertex* c3 = copy.VertexFromID(3);
    EXPECT_NE(g.VertexFromID(3), c3);
    EXPECT_EQ(&copy, c3->GetGraph());
    EXPECT_EQ("three", std::any_cast<std::string>(c3->GetData()));
    AGraphEdge* e = copy.EdgeFromVertices(c3, copy.VertexFromID(2));
    EXPECT_EQ(2u, e->GetID());
    EXPECT_EQ(5, std::any_cast<int>(e->GetData()));
    EXPECT_EQ(c3, e->GetSource());
    // The out-set of the source, the in-set of the target and the pair index must all name the
    // same new edge object of the copy.
    EXPECT_EQ(e, *c3->GetOutEdges().begin());
    EXPECT_EQ(e, *copy.VertexFromID(2)->GetInEdges().begin());
    EXPECT_EQ(5u, copy.AddVertex()->GetID());
    copy.AddEdge(copy.VertexFromID(2), copy.VertexFromID(1));
    EXPECT_EQ(3u, copy.EdgeFromVertices(copy.VertexFromID(2), copy.VertexFromID(1))->GetID());
    // The original is untouched by changes to the copy.
    copy.VertexFromID(3)->SetData(std::string("changed"));
    // The original still has this edge and the old text on vertex 3 afterwards, which shows that
    // neither edges nor data are shared.
    copy.RemoveEdge(copy.VertexFromID(1), copy.VertexFromID(3));
    EXPECT_EQ("three", std::any_cast<std::string>(g.VertexFromID(3)->GetData()));
    EXPECT_TRUE(g.IsAdjacent(g.VertexFromID(1), g.VertexFromID(3)));
    EXPECT_EQ(3u, g.NumVertices());
}

TEST(AdjacencyListGraph, AssignmentReplacesEverythingAndSurvivesSelfAssignment) {
    AAdjacencyListGraph g(2, false, true);
    g.AddEdge(g.VertexFromID(1), g.VertexFromID(2));
    AAdjacencyListGraph target(5, true, false);
    target.AddEdge(target.VertexFromID(4), target.VertexFromID(5));
    // Direction, multigraph flag, vertices, edges and id counters all come from the source. The
    // five old vertices go, and the next id is 3, not 6.
    target = g;
    EXPECT_FALSE(target.IsDirected());
    EXPECT_TRUE(target.IsMultiGraph());
    EXPECT_EQ(2u, target.NumVertices());
    AGraphVertex* v = target.VertexFromID(1);
    EXPECT_EQ(&target, v->GetGraph());
    EXPECT_EQ(v, target.EdgeFromID(1)->GetSource());
    EXPECT_TRUE(target.IsAdjacent(v, target.VertexFromID(2)));
    EXPECT_EQ(3u, target.AddVertex()->GetID());

    AAdjacencyListGraph& alias = target;
    // Self-assignment must not clear the graph before copying from it. The three vertices, their
    // binding to this graph and the undirected edge have to survive.
    target = alias;
    EXPECT_EQ(3u, target.NumVertices());
    EXPECT_EQ(&target, target.VertexFromID(1)->GetGraph());
    EXPECT_TRUE(target.IsAdjacent(target.VertexFromID(2), target.VertexFromID(1)));
}

TEST(AdjacencyListGraph, CopyFromAnyGraphKeepsIdsAndVertexDataDropsEdgeData) {
    AAdjacencyListGraph g(4, true, false);
    g.AddEdge(g.VertexFromID(1), g.VertexFromID(4));
    g.AddEdge(g.VertexFromID(4), g.VertexFromID(1));
    g.EdgeFromID(2)->SetData(1.5);
    g.VertexFromID(4)->SetData(42);
    g.RemoveVertex(g.VertexFromID(2));
    g.RemoveVertex(g.VertexFromID(3));
    // The static type of the argument picks the constructor that accepts any AGraph, not the
    // ordinary copy constructor, and the two differ in what they carry over.
    const AGraph& base = g;

    AAdjacencyListGraph copy(base);
    EXPECT_TRUE(copy.IsDirected());
    EXPECT_FALSE(copy.IsMultiGraph());
    EXPECT_EQ(Idv({1, 4}), Ids(copy.GetVertices()));
    EXPECT_EQ(42, std::any_cast<int>(copy.VertexFromID(4)->GetData()));
    AGraphEdge* e = copy.EdgeFromVertices(copy.VertexFromID(4), copy.VertexFromID(1));
    EXPECT_EQ(2u, e->GetID());
    // Edge 2 holds 1.5 in the original; this kind of copy keeps the edge's id but not its data,
    // while the vertex data 42 is kept.
    EXPECT_FALSE(e->GetData().has_value());
    // New ids continue after the highest ones copied: vertex 5 after 4, and edge 3 after 2. The
    // gap left by vertices 2 and 3 is not filled.
    EXPECT_EQ(5u, copy.AddVertex()->GetID());
    copy.AddEdge(copy.VertexFromID(5), copy.VertexFromID(1));
    EXPECT_EQ(3u, copy.EdgeFromVertices(copy.VertexFromID(5), copy.VertexFromID(1))->GetID());
}

TEST(AdjacencyListGraph, VertexPointersSurviveGrowth) {
    AAdjacencyListGraph g(1, true, false);
    AGraphVertex* first = g.VertexFromID(1);
    first->SetData(std::string("first"));
    // Callers hold on to vertex pointers, so growing the graph must not move existing vertices.
    // Storage that relocates its elements would break the checks below.
    for (int i = 0; i < 1000; ++i)
        g.AddVertex();
    EXPECT_EQ(first, g.VertexFromID(1));
    EXPECT_EQ("first", std::any_cast<std::string>(first->GetData()));
    EXPECT_EQ(1001u, g.NumVertices());
}

} // namespace
