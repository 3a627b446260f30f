// AGraphEdgeSet: a vertex's out- or in-edges, ordered by edge id and held contiguously, each
// with the vertex at its other end, so that a walk over a vertex's neighbours reads one array.
#ifndef QW_RUNTIME_AGRAPHEDGESET_H
#define QW_RUNTIME_AGRAPHEDGESET_H

#include <cstddef>
#include <iterator>
#include <memory>

namespace com_qw_dropwell_util_2_3_3 {

class AGraphEdge;
class AGraphVertex;

class AGraphEdgeSet {
public:
    // One edge and the id of its far end: the target of an out-edge, the source of an in-edge,
    // so that a walk over the neighbours need not visit the edges. An edge changes ends only
    // through its vertices (a reversal takes it out of its sets and puts it back; a
    // transposition swaps a vertex's two sets together with the ends of every edge), so the
    // far end stays what it was when the edge came in.
    struct Entry {
        AGraphEdge* edge;
        unsigned long farID;
    };

    // Walks the edges in order; dereferences to the edge pointer.
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = AGraphEdge*;
        using difference_type = std::ptrdiff_t;
        using pointer = AGraphEdge* const*;
        using reference = AGraphEdge* const&;

        const_iterator() = default;
        explicit const_iterator(const Entry* at) : fAt(at) {}

        reference operator*() const { return fAt->edge; }
        pointer operator->() const { return &fAt->edge; }
        reference operator[](difference_type n) const { return fAt[n].edge; }
        const_iterator& operator++() {
            ++fAt;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(fAt++); }
        const_iterator& operator--() {
            --fAt;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(fAt--); }
        const_iterator& operator+=(difference_type n) {
            fAt += n;
            return *this;
        }
        const_iterator& operator-=(difference_type n) {
            fAt -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) {
            return a.fAt - b.fAt;
        }
        friend bool operator==(const_iterator a, const_iterator b) { return a.fAt == b.fAt; }
        friend bool operator!=(const_iterator a, const_iterator b) { return a.fAt != b.fAt; }
        friend bool operator<(const_iterator a, const_iterator b) { return a.fAt < b.fAt; }
        friend bool operator>(const_iterator a, const_iterator b) { return a.fAt > b.fAt; }
        friend bool operator<=(const_iterator a, const_iterator b) { return a.fAt <= b.fAt; }
        friend bool operator>=(const_iterator a, const_iterator b) { return a.fAt >= b.fAt; }

    private:
        const Entry* fAt = nullptr;
    };
    using iterator = const_iterator;
    using value_type = AGraphEdge*;
    using size_type = std::size_t;

    AGraphEdgeSet() = default;
    AGraphEdgeSet(const AGraphEdgeSet& other);
    AGraphEdgeSet(AGraphEdgeSet&& other) noexcept;
    AGraphEdgeSet& operator=(const AGraphEdgeSet& other);
    AGraphEdgeSet& operator=(AGraphEdgeSet&& other) noexcept;
    ~AGraphEdgeSet();

    const_iterator begin() const { return const_iterator(Data()); }
    const_iterator end() const { return const_iterator(Data() + fSize); }
    size_type size() const { return fSize; }
    bool empty() const { return fSize == 0; }
    // 1 when the edge is in the set, else 0.
    size_type count(const AGraphEdge* edge) const;

    // The edges with their far ends, in order.
    const Entry* EntriesBegin() const { return Data(); }
    const Entry* EntriesEnd() const { return Data() + fSize; }

    // Adds the edge, `far` its other end, unless it is in the set already; answers whether it
    // was added.
    bool insert(AGraphEdge* edge, const AGraphVertex* far);
    // Takes the edge out; answers 1 when it was there, else 0.
    size_type erase(const AGraphEdge* edge);
    void clear();
    void swap(AGraphEdgeSet& other) noexcept;

    // Replaces every edge by the one `edgeOf` answers for its id (the edge of another graph
    // with the same id and the same ends).
    template <class EdgeOf>
    void Rebind(EdgeOf edgeOf) {
        AGraphEdgeSet rebound;
        for (const Entry* at = EntriesBegin(); at != EntriesEnd(); ++at)
            rebound.Insert(edgeOf(IDOf(at->edge)), at->farID);
        swap(rebound);
    }

private:
    // Small sets, the common case, live inside the vertex.
    static constexpr unsigned kInline = 4;

    static unsigned long IDOf(const AGraphEdge* edge);
    bool Insert(AGraphEdge* edge, unsigned long farID);
    Entry* Data() { return fHeap ? fHeap.get() : fInline; }
    const Entry* Data() const { return fHeap ? fHeap.get() : fInline; }
    // Where the edge is or would go, by (id, address) as AGraphElement::Precedes orders.
    const Entry* LowerBound(const AGraphEdge* edge) const;
    void Grow();

    std::unique_ptr<Entry[]> fHeap;  // the entries once they outgrow the inline ones
    unsigned fSize = 0;
    unsigned fCapacity = kInline;
    Entry fInline[kInline];
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
