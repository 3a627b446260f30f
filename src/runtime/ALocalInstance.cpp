// The instance type of library-local objects.
#include "runtime/ALocalInstance.h"

bool ALocalInstance::AssociateWithFactory(CFUUIDBytes) {
    return true;
}
