// AttributeMgrHelper: static services around the attribute manager: creating and loading one
// from a driver bundle, and the running system's version code, learned once per process.
#ifndef QW_ATTRIBUTES_ATTRIBUTEMGRHELPER_H
#define QW_ATTRIBUTES_ATTRIBUTEMGRHELPER_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>

#include "attributes/AAttributeLoadError.h"
#include "attributes/IAttributeMgr.h"
#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"

namespace com_qw_dropwell_util_2_3_3 {

// Info.plist keys naming the attribute XML folder in the bundle's resources and the entry
// below it; each is also its own default value.
extern const CFStringRef kXMLDataDirectoryKey;   // "XMLData"
extern const CFStringRef kPrintersDirectoryKey;  // "Printers"
// Keyword names for the driver's modules to register after a load.
extern const CFStringRef kPrinterRootKeyword;                 // "printer-root"
extern const CFStringRef kRegionKeyword;                      // "region"
extern const CFStringRef kPMResourcesSpecialLocationKeyword;  // "$pm-res$"
extern const CFStringRef kEmptyRootFileName;                  // ""

class AttributeMgrHelper {
public:
    typedef AutoResource<IAttributeMgr*, AcquireableTraits<IAttributeMgr*>> AttributeMgrOwner;

    // A manager loaded from the bundle's attribute XML (entry: the bundle's own when empty),
    // or an empty owner when the load fails; then GetLastLoadError says why. Raises only when
    // the XML folder cannot be found (a null bundle or a bundle without resources:
    // AQWBadParameterException, -50) or no manager can be made.
    static AttributeMgrOwner CreateAttributeMgr(CFBundleRef bundle, LoadType loadType,
                                                AAttribLoadPolicy const& policy,
                                                AQWString const& entry);
    // Why the calling thread's last CreateAttributeMgr answered an empty owner: the file
    // being read, the XML parser's line and message, the status. Empty after a load that
    // succeeded; valid until the thread's next load.
    static AAttributeLoadError const& GetLastLoadError();
    // The POSIX path of Resources/<XMLData> of the bundle.
    static AQWString GetRootXMLData(CFBundleRef bundle);
    // The bundle's "Printers" value, or "Printers".
    static AQWString GetLoadXMLEntry(CFBundleRef bundle);
    // Gestalt's system version (10.4.9 is 0x1049); asked again while it is unknown (0).
    static uint32_t GetSystemPlatform();
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
