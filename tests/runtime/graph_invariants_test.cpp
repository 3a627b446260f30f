// Random sequences of graph operations, checking after each step that every edge sits in its
// endpoints' sets, that the pair index agrees with the edges, and that copies stay bound to
// themselves.
#include "runtime/AAdjacencyListGraph.h"

#include "foundation/AQWExceptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// The ASSERT macros return only from this function, so a caller that must stop on a broken graph
// has to ask HasFatalFailure afterwards. The trace text adds the step to each message.
void ExpectConsistent(AAdjacencyListGraph& g, const std::string& where) {
    SCOPED_TRACE(where);
    unsigned long edges = 0;
    for (AGraphVertex* v : g.GetVertices()) {
        ASSERT_EQ(&g, v->GetGraph());
        ASSERT_EQ(v, g.VertexFromID(v->GetID()));
        for (AGraphEdge* e : v->GetOutEdges()) {
            ++edges;
            ASSERT_EQ(v, e->GetSource());
            AGraphVertex* t = e->GetTarget();
            ASSERT_EQ(&g, t->GetGraph());
            ASSERT_EQ(1u, t->GetInEdges().count(e));
            ASSERT_EQ(e, g.EdgeFromID(e->GetID()));
            ASSERT_TRUE(g.IsAdjacent(v, t));
            // In a multigraph the pair may be named by a parallel edge instead of e, so only its
            // endpoints are compared here; the exact edge is required just for the single graph
            // below.
            AGraphEdge* named = g.EdgeFromVertices(v, t);
            ASSERT_EQ(v, named->GetSource());
            ASSERT_EQ(t, named->GetTarget());
            // A single graph joins two distinct vertices by one edge per direction (a loop of
            // an undirected graph is stored twice).
            if (!g.IsMultiGraph() && v != t) {
                ASSERT_EQ(e, named);
            }
        }
        for (AGraphEdge* e : v->GetInEdges()) {
            ASSERT_EQ(v, e->GetTarget());
            ASSERT_EQ(1u, e->GetSource()->GetOutEdges().count(e));
        }
    }
    // An edge is counted once at its source and once at its target, and a loop once in each set of
    // the same vertex, so the two totals must match.
    unsigned long inEdges = 0;
    for (AGraphVertex* v : g.GetVertices())
        inEdges += v->GetInEdges().size();
    ASSERT_EQ(edges, inEdges);
}

TEST(GraphInvariants, HoldThroughRandomOperations) {
    std::uint64_t state = 12345;
    // Answers 0 to range - 1 for use as an index; a range of 0 would divide by zero. The state
    // runs on through all four kinds of graph, so an added or dropped draw changes everything
    // after it.
    auto next = [&state](unsigned long range) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned long>((state >> 33) % range);
    };
    for (const bool directed : {true, false}) {
        for (const bool multigraph : {false, true}) {
            AAdjacencyListGraph g(12, directed, multigraph);
            for (int step = 0; step < 600; ++step) {
                std::vector<AGraphVertex*> vertices = g.GetVertices();
                // Random removal can leave no vertices. Null is then passed on purpose: the
                // operations refuse it with the bad-parameter exception caught below. Both draws
                // may pick the same vertex, which tries loops.
                AGraphVertex* v = vertices.empty() ? nullptr : vertices[next(vertices.size())];
                AGraphVertex* w = vertices.empty() ? nullptr : vertices[next(vertices.size())];
                // The bounds are cumulative percentages: 45 add an edge, 20 remove one, 7 remove a
                // vertex, 8 add one, 6 transpose, 3 convert, 5 copy and assign back, and 6 copy
                // through the base class.
                const unsigned long op = next(100);
                try {
                    if (op < 45) {
                        g.AddEdge(v, w);
                    } else if (op < 65) {
                        g.RemoveEdge(v, w);
                    } else if (op < 72) {
                        g.RemoveVertex(v);
                    } else if (op < 80) {
                        g.AddVertex();
                    } else if (op < 86) {
                        g.Transpose();
                    } else if (op < 89) {
                        // Conversions flip the direction while the loop runs, so the outer flag
                        // only fixes how a graph starts, and the graph itself must be asked.
                        if (g.IsDirected())
                            g.ConvertToUndirected(next(2) == 0);
                        else
                            g.ConvertToDirected();
                    } else if (op < 94) {
                        AAdjacencyListGraph copy(g);
                        ExpectConsistent(copy, "copy");
                        // The copy is destroyed at the end of this block, so the graph must not
                        // keep pointers to the copy's vertices or edges after the assignment.
                        g = copy;
                    } else {
                        AAdjacencyListGraph copy(static_cast<const AGraph&>(g));
                        ExpectConsistent(copy, "copy from AGraph");
                        ASSERT_EQ(g.NumVertices(), copy.NumVertices());
                    }
                } catch (const AQWBadParameterException&) {
                    // refused edges: the graph must be as consistent as before
                }
                ExpectConsistent(g, "step " + std::to_string(step));
                // Also catches a fatal failure raised while checking a copy above. Going on would
                // work with a graph already known to be inconsistent and bury the first message.
                if (HasFatalFailure())
                    return;
                // Sorting and splitting must account for as many vertices as the graph has at each
                // step, including graphs with cycles and graphs that have become empty.
                const auto order = g.TopologicalSort();
                ASSERT_EQ(g.NumVertices(), order.size());
                unsigned long inComponents = 0;
                for (const auto& component : g.StronglyConnectedComponents())
                    inComponents += component.size();
                ASSERT_EQ(g.NumVertices(), inComponents);
            }
        }
    }
}

} // namespace
