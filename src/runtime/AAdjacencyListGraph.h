// AAdjacencyListGraph: the concrete graph, vertices and edges held by value and keyed by id.
#ifndef QW_RUNTIME_AADJACENCYLISTGRAPH_H
#define QW_RUNTIME_AADJACENCYLISTGRAPH_H

#include "runtime/AAdjacencyListGraphEdge.h"
#include "runtime/AAdjacencyListGraphVertex.h"
#include "runtime/AGraph.h"

#include <map>
#include <utility>
#include <vector>

namespace com_qw_dropwell_util_2_3_3 {

class AAdjacencyListGraph : public AGraph {
public:
    // An empty graph with the two flags and vertices 1 to n.
    AAdjacencyListGraph(unsigned long n, bool directed, bool multigraph);
    AAdjacencyListGraph(const AAdjacencyListGraph& other);
    // Same vertex and edge ids, vertex data copied, edge data and scratch data not.
    explicit AAdjacencyListGraph(const AGraph& other);
    AAdjacencyListGraph& operator=(const AAdjacencyListGraph& other);
    ~AAdjacencyListGraph() override;

    bool IsMultiGraph() const override;
    bool IsDirected() const override;
    bool IsAdjacent(AGraphVertex* v, AGraphVertex* w) override;
    AGraphVertex* AddVertex() override;
    void RemoveVertex(AGraphVertex* v) override;
    std::vector<const AGraphVertex*> GetVertices() const override;
    std::vector<AGraphVertex*> GetVertices() override;
    unsigned long NumVertices() const override;
    AGraphVertex* VertexFromID(unsigned long id) override;
    void AddEdge(AGraphVertex* source, AGraphVertex* target) override;
    void RemoveEdge(AGraphVertex* source, AGraphVertex* target) override;
    AGraphEdge* EdgeFromID(unsigned long id) override;
    AGraphEdge* EdgeFromVertices(AGraphVertex* source, AGraphVertex* target) override;
    void ConvertToUndirected(bool mirrorAll) override;
    void ConvertToDirected() override;
    void Transpose() override;

    void Clear();
    static AAdjacencyListGraphVertex* CastVertex(AGraphVertex* vertex);
    // Adds an edge from source to target without the checks of AddEdge.
    void InsertEdge(AAdjacencyListGraphVertex* source, AAdjacencyListGraphVertex* target);

protected:
    // The layouts of a search are kept until the vertices or the edges change.
    bool KeepsSearchLayouts() const override { return true; }

private:
    friend class AAdjacencyListGraphVertex;  // tells the graph when its edge sets change

    using VertexMap = std::map<unsigned long, AAdjacencyListGraphVertex>;
    using EdgeMap = std::map<unsigned long, AAdjacencyListGraphEdge>;

    void Rebind();
    void RemoveNamedEdge(AGraphVertex* source, AGraphVertex* target);
    EdgeMap::iterator EraseEdge(EdgeMap::iterator edge);
    void FillPairIndex(std::vector<std::pair<AGraphVertexPair, unsigned long> >& pairs);

    // Rebuilds fOrdered from the vertices.
    void OrderVertices();

    VertexMap fVertices;
    // The vertices in id order, as GetVertices answers them, kept beside the map while vertices
    // are only added (a new vertex has the highest id and goes last); after a removal the next
    // non-const GetVertices lays it out again. The const GetVertices only reads it.
    std::vector<AGraphVertex*> fOrdered;
    bool fOrderedCurrent = true;
    EdgeMap fEdges;
    AGraphPairIndex fPairIndex;
    unsigned long fLastVertexID = 0;
    unsigned long fLastEdgeID = 0;
    bool fDirected;
    bool fMultiGraph;
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
