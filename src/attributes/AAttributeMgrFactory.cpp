// AAttributeMgrFactory: managers come from the basic class factory's leaf class.
#include "attributes/AAttributeMgrFactory.h"

#include "attributes/AAttributeMgr.h"
#include "runtime/ABasicClassFactory.h"
#include "runtime/ClassFactoryProtocol.h"

namespace com_qw_dropwell_util_2_3_3 {

IAttributeMgr* AAttributeMgrFactory::Create() {
    return ABasicClassFactory<AAttributeMgr, ClassFactoryProtocol>::CreateObject(nullptr);
}

}  // namespace com_qw_dropwell_util_2_3_3
