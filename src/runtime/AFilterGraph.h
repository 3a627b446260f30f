// AFilterGraph: a view of a chosen set of another graph's vertices and the edges between them.
#ifndef QW_RUNTIME_AFILTERGRAPH_H
#define QW_RUNTIME_AFILTERGRAPH_H

#include "runtime/AFilterGraphEdge.h"
#include "runtime/AFilterGraphVertex.h"
#include "runtime/AGraph.h"

#include <map>
#include <vector>

namespace com_qw_dropwell_util_2_3_3 {

// The view owns only its own elements; the underlying graph must outlive it and must not lose
// an exposed vertex or edge other than through the view.
class AFilterGraph : public AGraph {
public:
    explicit AFilterGraph(AGraph* graph);
    // The sub-graph of `graph` induced by `vertices`.
    AFilterGraph(AGraph* graph, std::vector<AGraphVertex*> vertices);
    ~AFilterGraph() override;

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

    // Brings an underlying vertex into the view with its edges to vertices already shown.
    virtual AFilterGraphVertex* Expose(AGraphVertex* v);
    // Takes a view vertex and its view edges out of the view; the underlying graph keeps them.
    virtual void Hide(AFilterGraphVertex* v);

    static AFilterGraphVertex* CastVertex(AGraphVertex* vertex);
    static const AFilterGraphVertex* ConstCastVertex(AGraphVertex* vertex);
    static AFilterGraphEdge* CastEdge(AGraphEdge* edge);

    AFilterGraphVertex* FindVertex(unsigned long id);
    bool NotInFilterSet(unsigned long id);
    AFilterGraphEdge* FindEdge(unsigned long id);
    AFilterGraphEdge* FindEdge(AFilterGraphVertex* source, AFilterGraphVertex* target);
    void InsertVertex(AFilterGraph* owner, AGraphVertex* v);
    void InsertEdge(AGraphEdge* e, AFilterGraphVertex* source, AFilterGraphVertex* target);
    void DeleteEdge(AFilterGraphEdge* e);
    void DeleteVertex(AFilterGraphVertex* v);

private:
    AFilterGraphVertex* Owned(AGraphVertex* v);
    void ShowEdgesBetween(AFilterGraphVertex* source, AFilterGraphVertex* target);

    AGraph* fGraph; // the underlying graph; not owned, never null
    std::map<unsigned long, AFilterGraphVertex> fVertices;
    std::map<unsigned long, AFilterGraphEdge> fEdges;
    AGraphPairIndex fPairIndex;
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
