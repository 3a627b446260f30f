// AFilterGraphEdge: a view edge mirroring one edge of the underlying graph.
#ifndef QW_RUNTIME_AFILTERGRAPHEDGE_H
#define QW_RUNTIME_AFILTERGRAPHEDGE_H

#include "runtime/AGraphEdge.h"

namespace com_qw_dropwell_util_2_3_3 {

// Same id as the underlying edge, whose data it reads and writes; its endpoints are view
// vertices.
class AFilterGraphEdge : public AGraphEdge {
public:
    AFilterGraphEdge(AGraphEdge* underlying, AGraphVertex* source, AGraphVertex* target);
    AFilterGraphEdge(const AFilterGraphEdge&) = delete;
    ~AFilterGraphEdge() override;

    void SetData(std::any data) override;
    std::any GetData() const override;
    AGraphVertex* GetSource() const override;
    AGraphVertex* GetTarget() const override;
    void Reverse() override;
    void AddToVertices() override;
    void RemoveFromVertices() override;

    AGraphEdge* GetUnderlyingEdge() const { return fUnderlying; }

private:
    AGraphVertex* fSource;
    AGraphVertex* fTarget;
    AGraphEdge* fUnderlying; // not owned
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
