// AAdjacencyListGraphVertex: a vertex stored by value inside an AAdjacencyListGraph.
#ifndef QW_RUNTIME_AADJACENCYLISTGRAPHVERTEX_H
#define QW_RUNTIME_AADJACENCYLISTGRAPHVERTEX_H

#include "runtime/AGraphVertex.h"

namespace com_qw_dropwell_util_2_3_3 {

class AAdjacencyListGraph;

class AAdjacencyListGraphVertex : public AGraphVertex {
public:
    AAdjacencyListGraphVertex(unsigned long id, AAdjacencyListGraph* graph);
    AAdjacencyListGraphVertex(const AAdjacencyListGraphVertex& other) = default;
    ~AAdjacencyListGraphVertex() override;

    AGraph* GetGraph() const override;
    void AddOutEdge(AGraphEdge* edge) override;
    void AddInEdge(AGraphEdge* edge) override;
    void RemoveOutEdge(AGraphEdge* edge) override;
    void RemoveInEdge(AGraphEdge* edge) override;
    const AGraphEdgeSet& GetOutEdges() const override;
    const AGraphEdgeSet& GetInEdges() const override;
    // Binds the vertex to `graph`, replacing each edge by the edge of `graph` with its id.
    virtual void SetGraph(AAdjacencyListGraph* graph);
    // Out-edges become in-edges and the reverse: the owner's transposition of every edge.
    void SwapEdgeSets();

private:
    AGraphEdgeSet fOutEdges;
    AGraphEdgeSet fInEdges;
    AAdjacencyListGraph* fGraph; // the owner
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
