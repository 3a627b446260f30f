// TRetainableInterfaceUsageCounter<T>: the reference count of a COM-style object T, made by
// the class-registry framework; the last Release deletes T, then the counter itself.
#ifndef QW_RUNTIME_TRETAINABLEINTERFACEUSAGECOUNTER_H
#define QW_RUNTIME_TRETAINABLEINTERFACEUSAGECOUNTER_H

#include "runtime/ABasicClassFactory.h"
#include "runtime/ACreatable.h"
#include "runtime/ALightLockThreadsModel.h"

template <class T>
class TRetainableInterfaceUsageCounter
    : public ACreatable<com_qw_dropwell_util_2_3_3::CreatableProtocol, T*,
                        ALightLockThreadsModel> {
public:
    typedef ABasicClassFactory<TRetainableInterfaceUsageCounter, ClassFactoryProtocol> Factory;

    // A new counter at 1 for object, whose deletion it then owns.
    static TRetainableInterfaceUsageCounter* Create(T* object) {
        return Factory::CreateObject(object);
    }

    void FinalConstruct(T* object) { fObject = object; }

    // Runs as the count reaches 0, before the counter is freed.
    void Finalize() {
        T* object = fObject;
        fObject = nullptr;
        delete object;
    }

    T* GetObject() const { return fObject; }

protected:
    TRetainableInterfaceUsageCounter() = default;

private:
    T* fObject = nullptr;
};

#endif
