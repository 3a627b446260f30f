// multi_vector: a table of cells over up to nine dimensions, kept as one flat list in which
// the first index varies fastest.
#ifndef QW_DESCRIPTION_MULTI_VECTOR_H
#define QW_DESCRIPTION_MULTI_VECTOR_H

#include <cstdint>
#include <vector>

#include "foundation/AQWBadParameterException.h"

namespace com_qw_dropwell_util_2_3_3 {

template <class T>
class multi_vector {
public:
    typedef std::vector<uint32_t> Indices;

    class iterator_base {
    public:
        iterator_base(multi_vector const* table, Indices const& indices)
            : fTable(table), fIndices(indices) {}
        Indices const& GetIndices() const { return fIndices; }
        bool operator!=(iterator_base const& other) const {
            return fTable != other.fTable || fIndices != other.fIndices;
        }
        bool operator==(iterator_base const& other) const { return !(*this != other); }

    protected:
        // The flat position: index k times the product of the sizes before k.
        uint64_t Position() const {
            if (fIndices.size() != fTable->fSizes.size()) throw AQWBadParameterException();
            uint64_t position = 0;
            uint64_t stride = 1;
            for (std::size_t k = 0; k < fIndices.size(); ++k) {
                position += fIndices[k] * stride;
                stride *= fTable->fSizes[k];
            }
            if (position >= fTable->fCells.size()) throw AQWBadParameterException();
            return position;
        }
        // The first index fastest; after the last cell, the end index list.
        void Advance() {
            if (fIndices == fTable->fSizes) return;
            for (std::size_t k = 0; k < fIndices.size(); ++k) {
                if (++fIndices[k] < fTable->fSizes[k]) return;
                fIndices[k] = 0;
            }
            fIndices = fTable->fSizes;
        }

        multi_vector const* fTable;
        Indices fIndices;
    };

    class iterator : public iterator_base {
    public:
        iterator(multi_vector* table, Indices const& indices) : iterator_base(table, indices) {}
        T* operator->() const { return &Table().fCells[this->Position()]; }
        T& operator*() const { return *operator->(); }
        iterator& operator++() {
            this->Advance();
            return *this;
        }

    private:
        multi_vector& Table() const { return const_cast<multi_vector&>(*this->fTable); }
    };

    multi_vector() = default;

    // Sets the dimensions and makes their product of empty cells; a product above `limit`
    // raises AQWBadParameterException before anything is allocated.
    void Resize(Indices const& sizes, uint64_t limit) {
        uint64_t product = sizes.empty() ? 0 : 1;
        for (uint32_t size : sizes) {
            product *= size;
            if (product > limit) throw AQWBadParameterException();
        }
        fSizes = sizes;
        fCells.assign(static_cast<std::size_t>(product), T());
    }

    std::size_t size() const { return fCells.size(); }
    Indices const& GetSizes() const { return fSizes; }
    iterator begin() { return iterator(this, Indices(fSizes.size(), 0)); }
    iterator end() { return iterator(this, fSizes); }

private:
    std::vector<T> fCells;
    Indices fSizes;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
