// A vertex's edge set: order by id whatever the insertion order, growth past the edges held
// inside the vertex, removal, copies and swaps between small and large sets.
#include "runtime/AGraphEdgeSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <vector>

#include "runtime/AAdjacencyListGraph.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

using Idv = std::vector<unsigned long>;

// Free-standing edges with the given ids, all from vertex 1 to vertex 100 + id; edges are never
// told about the sets, so the sets are tested alone.
class Edges {
public:
    // Edges keep pointers to the source and to their target, so those must not move while more are
    // added. A deque leaves its elements in place on emplace_back; a vector would move them when
    // it grows.
    explicit Edges(unsigned long count) : fSource(1, nullptr) {
        for (unsigned long id = 1; id <= count; ++id) {
            fTargets.emplace_back(100 + id, nullptr);
            fEdges.emplace_back(id, &fSource, &fTargets.back());
        }
    }
    // Ids start at 1 and storage at 0. There is no range check, so ids must lie between 1 and the
    // count given to the constructor.
    AGraphEdge* operator[](unsigned long id) { return &fEdges[id - 1]; }
    AGraphVertex* Target(unsigned long id) { return &fTargets[id - 1]; }

private:
    // Members are destroyed in reverse order, so with the vertices declared first the edges go
    // before the vertices they point to.
    AAdjacencyListGraphVertex fSource;
    std::deque<AAdjacencyListGraphVertex> fTargets;
    std::deque<AAdjacencyListGraphEdge> fEdges;
};

// Keeps the set's iteration order, so comparing the result with a sorted list checks the ordering
// as well as the contents.
Idv Ids(const AGraphEdgeSet& set) {
    Idv ids;
    for (const AGraphEdge* e : set) ids.push_back(e->GetID());
    return ids;
}

// Every entry's far end is the target its edge was added with.
void ExpectFarEnds(const AGraphEdgeSet& set) {
    // An entry stores the far vertex's id beside the edge pointer, and the two must move together
    // when entries are shifted, copied or swapped. Edge 3, for example, has to carry 103.
    for (const AGraphEdgeSet::Entry* at = set.EntriesBegin(); at != set.EntriesEnd(); ++at)
        EXPECT_EQ(at->edge->GetTarget()->GetID(), at->farID) << "edge " << at->edge->GetID();
}

// Inserts in the order listed, which need not be ascending.
AGraphEdgeSet SetOf(Edges& edges, std::initializer_list<unsigned long> ids) {
    AGraphEdgeSet set;
    for (unsigned long id : ids) set.insert(edges[id], edges.Target(id));
    return set;
}

TEST(GraphEdgeSet, OrderedByIdWhateverTheInsertionOrder) {
    const std::vector<std::vector<unsigned long> > orders = {
        {1, 2, 3},
        {3, 2, 1},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
        {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
        {6, 1, 11, 3, 9, 2, 8, 4, 10, 5, 7},
        {2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11},
    };
    for (const auto& order : orders) {
        Edges edges(11);
        AGraphEdgeSet set;
        // The result of insert tells whether the edge was new: true on the first pass, false for
        // each edge on the second, with the size unchanged.
        for (unsigned long id : order) EXPECT_TRUE(set.insert(edges[id], edges.Target(id)));
        // A second insertion of any edge changes nothing.
        for (unsigned long id : order) EXPECT_FALSE(set.insert(edges[id], edges.Target(id)));
        Idv expected(order.begin(), order.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, Ids(set));
        EXPECT_EQ(order.size(), set.size());
        for (unsigned long id : order) EXPECT_EQ(1u, set.count(edges[id]));
        ExpectFarEnds(set);
        // The iterators are those of a random-access range of edge pointers.
        const std::vector<const AGraphEdge*> copied(set.begin(), set.end());
        ASSERT_EQ(set.size(), copied.size());
        EXPECT_EQ(copied.back(), *(set.end() - 1));
        EXPECT_EQ(copied[1], set.begin()[1]);
    }
}

TEST(GraphEdgeSet, EraseKeepsTheRestInOrder) {
    struct Case {
        std::initializer_list<unsigned long> present;
        std::initializer_list<unsigned long> erased;
        Idv left;
    };
    const Case cases[] = {
        {{1, 2, 3}, {1}, {2, 3}},
        {{1, 2, 3}, {2}, {1, 3}},
        {{1, 2, 3}, {3, 2, 1}, {}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, {8, 1, 4}, {2, 3, 5, 6, 7}},
        {{5, 6, 7, 1, 2}, {6, 9}, {1, 2, 5, 7}},  // 9 is not in the set
    };
    for (const Case& c : cases) {
        Edges edges(9);
        AGraphEdgeSet set = SetOf(edges, c.present);
        // Remains the original list while edges are erased, so it can tell what the first erase
        // should answer. This works because an id appears at most once in a case's erased list.
        Idv present(c.present);
        for (unsigned long id : c.erased) {
            const bool there = std::find(present.begin(), present.end(), id) != present.end();
            // The first erase answers how many edges went, the second must answer 0. In the last
            // case 6 gives 1 then 0, while 9, which was not inserted, gives 0 both times and
            // disturbs nothing.
            EXPECT_EQ(there ? 1u : 0u, set.erase(edges[id]));
            EXPECT_EQ(0u, set.count(edges[id]));
            EXPECT_EQ(0u, set.erase(edges[id]));
        }
        EXPECT_EQ(c.left, Ids(set));
        ExpectFarEnds(set);
        // What was taken out can come back, in its place.
        for (unsigned long id : c.erased) set.insert(edges[id], edges.Target(id));
        // Edges that were erased without having been present are inserted now too, so the
        // expectation is the union of both lists. The last case ends with 1, 2, 5, 6, 7, 9.
        Idv all(present);
        for (unsigned long id : c.erased) {
            if (std::find(all.begin(), all.end(), id) == all.end()) all.push_back(id);
        }
        std::sort(all.begin(), all.end());
        EXPECT_EQ(all, Ids(set));
        ExpectFarEnds(set);
    }
}

TEST(GraphEdgeSet, CopiesAndSwapsBetweenSmallAndLargeSets) {
    Edges edges(12);
    const Idv small = {2, 5};
    const Idv large = {1, 3, 4, 6, 7, 8, 9, 10};
    const Idv other = {11, 12};
    struct Pair {
        Idv a, b;
    };
    // Covers a swap from small to large and back, between two small sets, between two large sets
    // holding the same edges, and with an empty set on one side.
    const Pair pairs[] = {{small, large}, {large, small}, {small, other}, {large, large}, {{}, large}};
    for (const Pair& p : pairs) {
        AGraphEdgeSet a, b;
        for (unsigned long id : p.a) a.insert(edges[id], edges.Target(id));
        for (unsigned long id : p.b) b.insert(edges[id], edges.Target(id));
        a.swap(b);
        EXPECT_EQ(p.b, Ids(a));
        EXPECT_EQ(p.a, Ids(b));
        ExpectFarEnds(a);
        ExpectFarEnds(b);

        // A copy stays as it was when the original changes, and the reverse.
        AGraphEdgeSet copy(a);
        AGraphEdgeSet assigned;
        assigned = b;
        // After the swap, a holds the second list and b the first. For the pair small and large, a
        // gains 12 and loses 1 while b is emptied; the copy must still read 1, 3, 4, 6 to 10 and
        // the assigned set 2, 5. Storage shared between copies would show here.
        a.insert(edges[12], edges.Target(12));
        a.erase(edges[p.b.empty() ? 12 : p.b.front()]);
        b.clear();
        EXPECT_EQ(p.b, Ids(copy));
        EXPECT_EQ(p.a, Ids(assigned));
        const AGraphEdgeSet& self = copy;
        // Assigning a set to itself must leave its contents alone; clearing the target before
        // reading the source would lose them.
        copy = self;
        EXPECT_EQ(p.b, Ids(copy));
        // Only the receiving set is checked after a move. The assigned set still holds the other
        // list at that point, so the move assignment has to replace the contents, not add to them.
        AGraphEdgeSet moved(std::move(copy));
        EXPECT_EQ(p.b, Ids(moved));
        assigned = std::move(moved);
        EXPECT_EQ(p.b, Ids(assigned));
        ExpectFarEnds(assigned);
    }
}

// An edge is identified by its address, while the id only decides its place. Two edges with id 2
// therefore stand side by side, and erasing one must not take the other, as an id-only comparison
// could.
TEST(GraphEdgeSet, EdgesOfTwoGraphsWithOneIdAreTwoEdges) {
    Edges first(3);
    Edges second(3);
    AGraphEdgeSet set;
    EXPECT_TRUE(set.insert(first[2], first.Target(2)));
    EXPECT_TRUE(set.insert(second[2], second.Target(2)));
    EXPECT_TRUE(set.insert(first[1], first.Target(1)));
    EXPECT_EQ((Idv{1, 2, 2}), Ids(set));
    EXPECT_EQ(1u, set.erase(second[2]));
    EXPECT_EQ(1u, set.count(first[2]));
    EXPECT_EQ(0u, set.count(second[2]));
    // Null is accepted and simply not found or not inserted; the size below stays at the two edges
    // left from the first group.
    EXPECT_EQ(0u, set.count(nullptr));
    EXPECT_FALSE(set.insert(nullptr, nullptr));
    EXPECT_EQ(2u, set.size());
}

}  // namespace
