// AQWTree: a node of an ordered tree that holds its value and its children by value.
#ifndef QW_DESCRIPTION_AQWTREE_H
#define QW_DESCRIPTION_AQWTREE_H

#include <vector>

template <class T>
class AQWTree {
public:
    AQWTree() : value() {}
    explicit AQWTree(T const& v) : value(v) {}

    // Copies and assignments take the value and the whole list of children, node by node.

    T value;
    std::vector<AQWTree<T>> children;
};

#endif
