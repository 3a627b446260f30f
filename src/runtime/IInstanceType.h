// IInstanceType: how the objects an instance factory makes tie in with the platform's
// count of a factory's live instances.
#ifndef QW_RUNTIME_IINSTANCETYPE_H
#define QW_RUNTIME_IINSTANCETYPE_H

#include <CoreFoundation/CoreFoundation.h>

class IInstanceType {
public:
    virtual bool AssociateWithFactory(CFUUIDBytes factoryId) = 0;
    virtual ~IInstanceType() = default;
};

#endif
