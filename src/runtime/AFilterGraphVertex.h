// AFilterGraphVertex: a view vertex mirroring one vertex of the underlying graph.
#ifndef QW_RUNTIME_AFILTERGRAPHVERTEX_H
#define QW_RUNTIME_AFILTERGRAPHVERTEX_H

#include "runtime/AGraphVertex.h"

namespace com_qw_dropwell_util_2_3_3 {

class AFilterGraph;

// Same id as the underlying vertex; data reads and writes go through to it, the scratch slot
// and the edge sets are the view's own.
class AFilterGraphVertex : public AGraphVertex {
public:
    AFilterGraphVertex(AGraphVertex* underlying, AFilterGraph* graph);
    AFilterGraphVertex(const AFilterGraphVertex&) = delete;
    ~AFilterGraphVertex() override;

    void SetData(std::any data) override;
    std::any GetData() const override;
    AGraph* GetGraph() const override;
    void AddOutEdge(AGraphEdge* edge) override;
    void AddInEdge(AGraphEdge* edge) override;
    void RemoveOutEdge(AGraphEdge* edge) override;
    void RemoveInEdge(AGraphEdge* edge) override;
    const AGraphEdgeSet& GetOutEdges() const override;
    const AGraphEdgeSet& GetInEdges() const override;

    AGraphVertex* GetUnderlyingVertex() const { return fUnderlying; }

private:
    AGraphVertex* fUnderlying; // not owned
    AGraphEdgeSet fOutEdges;   // view edges
    AGraphEdgeSet fInEdges;
    AFilterGraph* fGraph; // the owning view
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
