// Finding the printer's ColorSync device by one of its localized names.
#include "media/CSRegisterHelpers.h"

namespace CSRegisterHelpers {

using com_qw_dropwell_util_2_3_3::AQWString;

namespace {
// A nonzero result is what makes CMIterateColorDevices stop.
constexpr OSErr kStopIteration = -1;
}  // namespace

OSErr IterateDeviceInfo(const CMDeviceInfo* deviceInfo, void* search) {
    auto* record = static_cast<ADeviceSearch*>(search);
    if (deviceInfo == nullptr || record == nullptr) return noErr;
    if (deviceInfo->deviceClass != kCMPrinterDeviceClass) return noErr;
    if (deviceInfo->deviceName == nullptr || *deviceInfo->deviceName == nullptr) return noErr;
    if (CFGetTypeID(*deviceInfo->deviceName) != CFDictionaryGetTypeID()) return noErr;
    // Every earlier device left fFound at 0, since a match ends the iteration, so a nonzero value
    // after this call belongs to this device. The mark 1 is then replaced by the real device ID.
    CFDictionaryApplyFunction(*deviceInfo->deviceName, NameDictFinder, record);
    if (record->fFound == 0) return noErr;
    record->fFound = deviceInfo->deviceID;
    return kStopIteration;
}

void NameDictFinder(const void* /*key*/, const void* value, void* search) {
    auto* record = static_cast<ADeviceSearch*>(search);
    if (value == nullptr || record == nullptr) return;
    if (CFGetTypeID(value) != CFStringGetTypeID()) return;
    // CFDictionaryApplyFunction cannot be stopped early, so the remaining names are still visited
    // after a match. The mark is set but not cleared here, which keeps a later, different name
    // from undoing it.
    if (AQWString(static_cast<CFStringRef>(value)) == record->fPrinterName) record->fFound = 1;
}

}  // namespace CSRegisterHelpers
