// AGraphEdge: the abstract directed edge of a graph.
#ifndef QW_RUNTIME_AGRAPHEDGE_H
#define QW_RUNTIME_AGRAPHEDGE_H

#include "runtime/AGraphElement.h"

namespace com_qw_dropwell_util_2_3_3 {

// Gives an edge its id through AGraphElement and leaves endpoints, reversal and entry into the
// vertices' edge sets to subclasses, so searches can follow edges of different kinds of graph
// alike.
class AGraphVertex;

class AGraphEdge : public AGraphElement {
public:
    explicit AGraphEdge(unsigned long id) : AGraphElement(id) {}
    AGraphEdge(const AGraphEdge& other) = default;
    ~AGraphEdge() override;

    virtual AGraphVertex* GetSource() const = 0;
    virtual AGraphVertex* GetTarget() const = 0;
    virtual void Reverse() = 0;
    virtual void AddToVertices() = 0;
    virtual void RemoveFromVertices() = 0;
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
