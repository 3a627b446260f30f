// IInstanceFactory: a COM-style factory that creates instances by interface id.
#ifndef QW_RUNTIME_IINSTANCEFACTORY_H
#define QW_RUNTIME_IINSTANCEFACTORY_H

#include <CoreFoundation/CFPlugInCOM.h>
#include <CoreFoundation/CoreFoundation.h>

// 6281CC1B-F325-442E-BB43-AA62ADE15F1D
extern CFUUIDBytes const kIInstanceFactoryIID;

class IInstanceFactory : public IUnknown {
public:
    virtual ~IInstanceFactory() = default;
    // *out receives a new instance answering iid, with one reference for the caller.
    virtual HRESULT CreateInstance(REFIID iid, LPVOID* out) = 0;
};

#endif
