// ACreatable: fixes the construction protocol of a factory-made class: the factory calls
// FinalConstruct(Param) after the constructor, and the last Release calls Finalize().
#ifndef QW_RUNTIME_ACREATABLE_H
#define QW_RUNTIME_ACREATABLE_H

#include "runtime/ACreatableBase.h"

template <class I, class Param, class ThreadsModel>
class ACreatable : public ACreatableBase<I, ThreadsModel> {
public:
    typedef Param ConstructParam;

protected:
    ACreatable() = default;

    // Found by name: a class or its family base hides these with its own.
    void FinalConstruct(Param) {}
    void Finalize() {}
};

#endif
