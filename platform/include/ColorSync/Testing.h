// Test hooks of the ColorSync stand-in. Never included by library code.
#ifndef QW_PLATFORM_COLORSYNC_TESTING_H
#define QW_PLATFORM_COLORSYNC_TESTING_H

#include <ColorSync/ColorSync.h>

#pragma GCC visibility push(default)
namespace qwplatform::testing {

enum class ColorSyncCall { IterateColorDevices, GetDeviceProfile, SetDeviceProfile };

// Adds a device after those registered before (a known class and id keeps its place and takes
// the new names). names is retained; with hasNamePointer false the device's info carries no
// pointer to a name dictionary at all.
void RegisterDevice(CMDeviceClass deviceClass, CMDeviceID deviceID, CFDictionaryRef namesOrNull,
                    bool hasNamePointer = true);
// Forgets every device and every stored profile.
void ClearDevices();

// What CMSetDeviceProfile last stored for the triple: true with the location and the scope (its
// strings borrowed, valid until the next change of the stand-in), false when nothing is stored.
bool StoredProfile(CMDeviceClass deviceClass, CMDeviceID deviceID, CMDeviceProfileID profileID,
                   CMProfileLocation* location, CMDeviceProfileScope* scope);

// Calls of CMSetDeviceProfile, and of any entry point, since the last reset (failed ones too).
long SetDeviceProfileCallCount();
long ColorSyncCallCount(ColorSyncCall call);

// The next call of `call` answers `error` and changes nothing (an iteration calls no device).
void FailNext(ColorSyncCall call, CMError error);

// No devices, profiles, failures, counts.
void ResetColorSync();

}  // namespace qwplatform::testing
#pragma GCC visibility pop

#endif
