// The instance type that counts a plug-in factory's live instances with the platform.
#include "runtime/APluginInstance.h"

#include "foundation/CF_auto_ptr.h"

// Balances one platform instance count for a factory: a successful association raises it and
// records the id bytes, and the destructor lowers it for those same bytes, so an object never
// associated leaves the count alone.
APluginInstance::APluginInstance() : fFactoryID(), fAssociated(false) {}

APluginInstance::~APluginInstance() {
    if (!fAssociated) {
        return;
    }
    CF_auto_ptr<CFUUIDRef> id(CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, fFactoryID));
    if (id) {
        CFPlugInRemoveInstanceForFactory(id.get());
    }
}

bool APluginInstance::AssociateWithFactory(CFUUIDBytes factoryId) {
    if (fAssociated) {
        return false;
    }
    CF_auto_ptr<CFUUIDRef> id(CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, factoryId));
    if (!id) {
        return false;
    }
    CFPlugInAddInstanceForFactory(id.get());
    fFactoryID = factoryId;
    fAssociated = true;
    return true;
}
