// APluginInstance: the instance type of objects that live in a plug-in and keep it counted
// as in use (one instance of its factory) while they exist.
#ifndef QW_RUNTIME_APLUGININSTANCE_H
#define QW_RUNTIME_APLUGININSTANCE_H

#include "runtime/IInstanceType.h"

class APluginInstance : public IInstanceType {
public:
    APluginInstance();
    APluginInstance(APluginInstance const&) = delete;
    APluginInstance& operator=(APluginInstance const&) = delete;
    // Removes the instance it added, if any.
    ~APluginInstance() override;

    // Adds one instance of the factory with the platform, once: true the first time, false
    // afterwards or when the platform id cannot be made.
    bool AssociateWithFactory(CFUUIDBytes factoryId) override;

private:
    CFUUIDBytes fFactoryID;
    bool fAssociated;
};

#endif
