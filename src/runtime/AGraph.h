// AGraph: the abstract graph interface and the algorithms every graph inherits
// (depth-first search, topological sort, components, text dump).
#ifndef QW_RUNTIME_AGRAPH_H
#define QW_RUNTIME_AGRAPH_H

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/AGraphEdge.h"
#include "runtime/AGraphVertex.h"

namespace com_qw_dropwell_util_2_3_3 {

// A (source, target) key of a pair index. It carries both ids, so that ordering by id needs
// no trip to the vertices; the addresses only separate vertices of different graphs that share
// ids. Both vertices must be non-null.
struct AGraphVertexPair {
    AGraphVertexPair(AGraphVertex* source, AGraphVertex* target)
        : first(source), second(target), firstID(source->GetID()), secondID(target->GetID()) {}

    AGraphVertex* first;
    AGraphVertex* second;
    unsigned long firstID;
    unsigned long secondID;
};

// Orders (source, target) keys by source id, then target id.
struct AGraphVertexPairOrder {
    bool operator()(const AGraphVertexPair& a, const AGraphVertexPair& b) const {
        if (a.firstID != b.firstID) return a.firstID < b.firstID;
        if (a.secondID != b.secondID) return a.secondID < b.secondID;
        if (a.first != b.first) return a.first < b.first;
        return a.second < b.second;
    }
};

// (source, target) -> id of an edge from source to target.
using AGraphPairIndex = std::map<AGraphVertexPair, unsigned long, AGraphVertexPairOrder>;

// A search callback; answers true to go on.
using AGraphVertexCallback = std::function<bool(AGraphVertex*)>;

class AGraph {
public:
    AGraph() = default;
    AGraph(const AGraph&) = delete;
    AGraph& operator=(const AGraph&) = delete;
    virtual ~AGraph();

    virtual bool IsMultiGraph() const = 0;
    virtual bool IsDirected() const = 0;
    virtual bool IsAdjacent(AGraphVertex* v, AGraphVertex* w) = 0;
    virtual AGraphVertex* AddVertex() = 0;
    virtual void RemoveVertex(AGraphVertex* v) = 0;
    virtual std::vector<const AGraphVertex*> GetVertices() const = 0;
    virtual std::vector<AGraphVertex*> GetVertices() = 0;
    virtual unsigned long NumVertices() const = 0;
    virtual AGraphVertex* VertexFromID(unsigned long id) = 0;
    virtual void AddEdge(AGraphVertex* source, AGraphVertex* target) = 0;
    virtual void RemoveEdge(AGraphVertex* source, AGraphVertex* target) = 0;
    virtual AGraphEdge* EdgeFromID(unsigned long id) = 0;
    virtual AGraphEdge* EdgeFromVertices(AGraphVertex* source, AGraphVertex* target) = 0;
    virtual void ConvertToUndirected(bool mirrorAll) = 0;
    virtual void ConvertToDirected() = 0;
    virtual void Transpose() = 0;

    // Every vertex once, in decreasing finish time of a search rooted in ascending id order.
    virtual std::vector<AGraphVertex*> TopologicalSort();
    virtual std::vector<std::vector<AGraphVertex*> > ConnectedComponents();
    virtual std::vector<std::vector<AGraphVertex*> > StronglyConnectedComponents();
    virtual void Dump(std::ostream& os);

protected:
    // Pointers to the vertices of an id → vertex map, in id order.
    template <class Pointer, class Map>
    static std::vector<Pointer> VertexPointers(Map& vertices) {
        std::vector<Pointer> result;
        result.reserve(vertices.size());
        for (auto& entry : vertices) result.push_back(&entry.second);
        return result;
    }

    // Runs a search over every vertex; the roots are `order` when given, else GetVertices().
    // Either callback may be null. An AQWBadParameterException from the visits leaves as an
    // AQWInternalException.
    void DepthFirstSearch(const AGraphVertexCallback* enter, const AGraphVertexCallback* exit,
                          const std::vector<AGraphVertex*>* order);
    // Visits what is reachable from `vertex`; answers false when a callback stopped the search.
    bool DFS_Visit(AGraphVertex* vertex, AGraphVertex* parent, unsigned long& time,
                   const AGraphVertexCallback* enter, const AGraphVertexCallback* exit);
    void ClearVertexExtraData() const;

    bool TopologicalSortExitVertex(AGraphVertex* vertex, std::vector<AGraphVertex*>* result);
    bool ConnectedComponentsEnterVertex(AGraphVertex* vertex,
                                        std::vector<std::vector<AGraphVertex*> >* result);

    static std::any& ExtraData(const AGraphElement* element) { return element->fExtraData; }

    // The vertices and their neighbours laid out for the searches (AGraph.cpp).
    class ASearchGraph;

    // Whether the layouts of a search may be kept between calls. A graph that answers true
    // calls DropSearchLayouts() whenever a vertex or edge comes or goes, or an edge set changes.
    virtual bool KeepsSearchLayouts() const { return false; }
    // The kept layouts no longer show the graph; the next search lays them out again, reusing
    // their arrays.
    void DropSearchLayouts() {
        fSearchLayoutsCurrent[0] = false;
        fSearchLayoutsCurrent[1] = false;
    }

private:
    // The layout over the out-edges (`in` false) or the in-edges, kept when the graph allows.
    std::shared_ptr<const ASearchGraph> SearchLayout(bool in);

    std::shared_ptr<ASearchGraph> fSearchLayouts[2];  // out-edges, in-edges
    bool fSearchLayoutsCurrent[2] = {false, false};
};

// "vertex list(" followed by the ids separated by ", " and ")".
std::string DumpVertexList(const std::vector<AGraphVertex*>& list);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
