// LookupInTable: binary search of a small constant table of (key, value) pairs sorted
// ascending by key.
#ifndef QW_ATTRIBUTES_LOOKUPINTABLE_H
#define QW_ATTRIBUTES_LOOKUPINTABLE_H

#include <algorithm>

#include "foundation/AQWNotFoundException.h"

// Orders two rows by their keys alone.
template <class Pair>
struct LookupCompare {
    bool operator()(Pair const& left, Pair const& right) const {
        return left.first < right.first;
    }
};

// The value of the row whose key equals `key`; AQWNotFoundException when no row has it.
template <class Pair>
typename Pair::second_type LookupInTable(typename Pair::first_type const& key, Pair const* table,
                                         unsigned int count) {
    Pair const* const end = table + count;
    Pair const* low = table;
    unsigned int remaining = count;
    while (remaining > 0) {
        const unsigned int half = remaining / 2;
        Pair const* middle = low + half;
        if (middle->first < key) {
            low = middle + 1;
            remaining -= half + 1;
        } else {
            remaining = half;
        }
    }
    if (low != end && low->first == key) return low->second;
    throw com_qw_dropwell_util_2_3_3::AQWNotFoundException();
}

#endif
