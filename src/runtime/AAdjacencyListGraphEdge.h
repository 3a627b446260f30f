// AAdjacencyListGraphEdge: an edge stored by value inside an AAdjacencyListGraph.
#ifndef QW_RUNTIME_AADJACENCYLISTGRAPHEDGE_H
#define QW_RUNTIME_AADJACENCYLISTGRAPHEDGE_H

#include "runtime/AGraphEdge.h"

#include <utility>

namespace com_qw_dropwell_util_2_3_3 {

class AAdjacencyListGraph;

class AAdjacencyListGraphEdge : public AGraphEdge {
public:
    AAdjacencyListGraphEdge(unsigned long id, AGraphVertex* source, AGraphVertex* target);
    AAdjacencyListGraphEdge(const AAdjacencyListGraphEdge& other) = default;
    ~AAdjacencyListGraphEdge() override;

    AGraphVertex* GetSource() const override;
    AGraphVertex* GetTarget() const override;
    void Reverse() override;
    void AddToVertices() override;
    void RemoveFromVertices() override;
    // Replaces both endpoints by the vertices of `graph` with their ids.
    virtual void SetGraph(AAdjacencyListGraph* graph);
    // Source and target change places, the vertices' sets untouched: the owner's
    // transposition, which swaps those sets itself.
    void SwapEnds() { std::swap(fSource, fTarget); }

private:
    AGraphVertex* fSource;
    AGraphVertex* fTarget;
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
