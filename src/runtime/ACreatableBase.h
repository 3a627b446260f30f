// ACreatableBase: the reference count (1 when made) and the light-lock word guarding it.
#ifndef QW_RUNTIME_ACREATABLEBASE_H
#define QW_RUNTIME_ACREATABLEBASE_H

#include "runtime/ACreatableRoot.h"

template <class I, class ThreadsModel>
class ACreatableBase : public ACreatableRoot<I> {
public:
    typedef ThreadsModel ThreadsModelType;

protected:
    ACreatableBase() : fRetainCount(1), fCountLock(ThreadsModel::MutexInit()) {}

    // Changed only by the factory's leaf class.
    unsigned long fRetainCount;
    typename ThreadsModel::MutexType fCountLock;
};

#endif
