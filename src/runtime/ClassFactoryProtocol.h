// ClassFactoryProtocol: a factory that creates one class's objects from a parameter.
#ifndef QW_RUNTIME_CLASSFACTORYPROTOCOL_H
#define QW_RUNTIME_CLASSFACTORYPROTOCOL_H

#include "runtime/CreatableProtocol.h"

class ClassFactoryProtocol {
public:
    // A new object with one reference, owned by the caller.
    virtual com_qw_dropwell_util_2_3_3::CreatableProtocol* Create(void* param) = 0;
    // 1 is the registry's own unload sweep: mark unregistered and leave the entry alone.
    virtual void Unregister(int how) = 0;
    virtual ~ClassFactoryProtocol() = default;
};

#endif
