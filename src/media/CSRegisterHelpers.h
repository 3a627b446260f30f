// CSRegisterHelpers: the callbacks by which the colour-profile registerer finds the printer's
// ColorSync device among the colour devices.
#ifndef QW_MEDIA_CSREGISTERHELPERS_H
#define QW_MEDIA_CSREGISTERHELPERS_H

#include <ColorSync/ColorSync.h>

#include "foundation/AQWString.h"

namespace CSRegisterHelpers {

// What a search looks for and what it found: 0 at the start, 1 while a name matched, then
// the id of the device found.
struct ADeviceSearch {
    UInt32 fFound;
    com_qw_dropwell_util_2_3_3::AQWString fPrinterName;
};

// The device callback, with an ADeviceSearch as reference: 0 goes on, -1 ends the iteration
// at the first printer device one of whose localized names is the printer name.
OSErr IterateDeviceInfo(const CMDeviceInfo* deviceInfo, void* search);
// Applied to a device's localized names: a string value equal to the printer name marks the
// search; other values are passed over.
void NameDictFinder(const void* key, const void* value, void* search);

}  // namespace CSRegisterHelpers

#endif
