// ColorSync stand-in: colour devices and the profiles each device keeps under a profile id.
#ifndef QW_PLATFORM_COLORSYNC_H
#define QW_PLATFORM_COLORSYNC_H

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFPreferences.h>
#include <MacTypes.h>

#ifdef __cplusplus
#define QW_COLORSYNC_NOEXCEPT noexcept
#else
#define QW_COLORSYNC_NOEXCEPT
#endif

typedef OSStatus CMError;
typedef OSType CMDeviceClass;
typedef UInt32 CMDeviceID;
typedef UInt32 CMDeviceProfileID;

enum {
    kCMPrinterDeviceClass = 0x70727472, /* 'prtr' */
};

/* Profile location kinds: only the path-based one is known. */
enum {
    cmPathBasedProfile = 5,
};

/* One device as the iteration hands it out. deviceName points to a dictionary from locale to
   localized name; the pointer, or the dictionary it points to, may be null. Both stay valid
   only during the callback. */
typedef struct CMDeviceInfo {
    UInt32 dataVersion;
    CMDeviceClass deviceClass;
    CMDeviceID deviceID;
    CFDictionaryRef* deviceName;
} CMDeviceInfo;

typedef struct CMPathLocation {
    char path[1024];
} CMPathLocation;

typedef struct CMProfileLocation {
    SInt16 locType;
    union {
        CMPathLocation pathLoc;
    } u;
} CMProfileLocation;

/* Whom a device profile applies to (kCFPreferencesAnyUser, kCFPreferencesCurrentHost, …). */
typedef struct CMDeviceProfileScope {
    CFStringRef userName;
    CFStringRef hostName;
} CMDeviceProfileScope;

/* Answers noErr to go on with the next device, anything else to stop the iteration. */
typedef OSErr (*CMIterateDeviceInfoProcPtr)(const CMDeviceInfo* deviceInfo, void* refCon);

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* Calls proc once per device, in registration order, until it answers non-zero; noErr (also
   when proc stopped early). count and seed, when given, receive the number of devices and the
   change counter of the device list. No lock is held while proc runs: it may call back in. */
CMError CMIterateColorDevices(CMIterateDeviceInfoProcPtr proc, UInt32* seed, UInt32* count,
                              void* refCon) QW_COLORSYNC_NOEXCEPT;

/* The location last set for (class, device, profile id), whatever its scope; fnfErr for an
   unknown device or when none was set, paramErr for a null location. */
CMError CMGetDeviceProfile(CMDeviceClass deviceClass, CMDeviceID deviceID,
                           CMDeviceProfileID profileID,
                           CMProfileLocation* profileLoc) QW_COLORSYNC_NOEXCEPT;

/* Stores the location with its scope for (class, device, profile id); fnfErr for an unknown
   device, paramErr for a null scope or location or a location that is not path-based. */
CMError CMSetDeviceProfile(CMDeviceClass deviceClass, CMDeviceID deviceID,
                           const CMDeviceProfileScope* profileScope, CMDeviceProfileID profileID,
                           const CMProfileLocation* profileLoc) QW_COLORSYNC_NOEXCEPT;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
