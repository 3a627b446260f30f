// AttributeMgrHelper: the process-wide system version code.
#include "attributes/AttributeMgrHelper.h"

#include <CoreServices/CoreServices.h>

#include <atomic>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Two threads asking at once both ask Gestalt and store the same answer.
std::atomic<uint32_t> sSystemPlatform{0};

}  // namespace

uint32_t AttributeMgrHelper::GetSystemPlatform() {
    uint32_t known = sSystemPlatform.load(std::memory_order_relaxed);
    if (known != 0) return known;
    SInt32 version = 0;
    if (Gestalt(gestaltSystemVersion, &version) != noErr) return 0;
    known = static_cast<uint32_t>(version);
    sSystemPlatform.store(known, std::memory_order_relaxed);
    return known;
}

}  // namespace com_qw_dropwell_util_2_3_3
