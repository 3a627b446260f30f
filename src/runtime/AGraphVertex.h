// AGraphVertex: the abstract vertex of a graph, with its ordered sets of out- and in-edges.
#ifndef QW_RUNTIME_AGRAPHVERTEX_H
#define QW_RUNTIME_AGRAPHVERTEX_H

#include "runtime/AGraphEdge.h"
#include "runtime/AGraphEdgeSet.h"
#include "runtime/AGraphElement.h"

namespace com_qw_dropwell_util_2_3_3 {

class AGraphVertex : public AGraphElement {
public:
    explicit AGraphVertex(unsigned long id) : AGraphElement(id) {}
    AGraphVertex(const AGraphVertex& other) = default;
    ~AGraphVertex() override;

    virtual AGraph* GetGraph() const = 0;
    virtual void AddOutEdge(AGraphEdge* edge) = 0;
    virtual void AddInEdge(AGraphEdge* edge) = 0;
    virtual void RemoveOutEdge(AGraphEdge* edge) = 0;
    virtual void RemoveInEdge(AGraphEdge* edge) = 0;
    virtual const AGraphEdgeSet& GetOutEdges() const = 0;
    virtual const AGraphEdgeSet& GetInEdges() const = 0;
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
