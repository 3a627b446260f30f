// AttributeMgrHelper: static services around the attribute manager; here the running
// system's version code, learned once per process.
#ifndef QW_ATTRIBUTES_ATTRIBUTEMGRHELPER_H
#define QW_ATTRIBUTES_ATTRIBUTEMGRHELPER_H

#include <cstdint>

namespace com_qw_dropwell_util_2_3_3 {

class AttributeMgrHelper {
public:
    // Gestalt's system version (10.4.9 is 0x1049); asked again while it is unknown (0).
    static uint32_t GetSystemPlatform();
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
