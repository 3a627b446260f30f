// LookupInTable: binary search of a small constant table of (key, value) pairs sorted
// ascending by key.
#ifndef QW_ATTRIBUTES_LOOKUPINTABLE_H
#define QW_ATTRIBUTES_LOOKUPINTABLE_H

#include <algorithm>

#include "foundation/AQWNotFoundException.h"

// Orders rows by their keys alone (and a row against a bare key, for the search).
template <class Pair>
struct LookupCompare {
    bool operator()(Pair const& left, Pair const& right) const { return left.first < right.first; }
    bool operator()(Pair const& row, typename Pair::first_type const& key) const {
        return row.first < key;
    }
};

// The value of the row whose key equals `key` (binary search for the first row not less than
// it); AQWNotFoundException when no row has it.
template <class Pair>
typename Pair::second_type LookupInTable(typename Pair::first_type const& key, Pair const* table,
                                         unsigned int count) {
    Pair const* const end = table + count;
    Pair const* const found = std::lower_bound(table, end, key, LookupCompare<Pair>());
    if (found != end && found->first == key) return found->second;
    throw com_qw_dropwell_util_2_3_3::AQWNotFoundException();
}

#endif
