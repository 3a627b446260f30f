// APMCacheDefaults: the printer-model cache, a defaults file named "pm_info.plist" that lives
// in the driver bundle's Resources folder, or in the caches folder when the bundle has none.
#ifndef QW_DESCRIPTION_APMCACHEDEFAULTS_H
#define QW_DESCRIPTION_APMCACHEDEFAULTS_H

#include "foundation/ADefaults.h"

namespace com_qw_dropwell_util_2_3_3 {

class APMCacheDefaults : public ADefaults {
public:
    // The process-wide cache, made by the first call.
    static APMCacheDefaults& Instance();

    APMCacheDefaults();
    // Saves pending changes as the cache's own Sync does (at the cache's place and mode, and
    // nothing for a read-only cache), so that the base finds nothing left to save.
    ~APMCacheDefaults() override;

    // Nothing for a read-only cache; otherwise the defaults file's write.
    void Sync() override;
    // The bundle's Resources/"pm_info.plist" in generation mode or when that file exists
    // (then the cache is read-only), else the caches folder's "<identifier>.pm_info.plist"
    // with mode 0666. When another user holds that entry of the shared folder (or the folder
    // fails the trust rule, ATrustedPath), the file of that name in the current user's own
    // caches folder with mode 0644. The name is not used. Null before Init or without the
    // bundle.
    CF_auto_ptr<CFURLRef> MakeURLToDefaults(CFStringRef name) override;
    // 0644, or 0666 once the shared caches folder's file was chosen.
    int GetPermissionsToDefaultsFile() const override;

    // Generation mode: QW_GENERATE_PRINTER_MODEL_CACHE is exactly "ON", read at every call.
    bool ShouldCreate() const;
    // Set when the bundle's own file was chosen outside generation mode; never cleared.
    bool IsReadOnly() const { return fReadOnly; }

protected:
    // Only an entry no other user controls is read: every folder on the way trusted
    // (ATrustedPath), the file a regular one of one link owned by root or the current user.
    CF_auto_ptr<CFDataRef> ReadDefaultsFile(std::string const& path) const override;

private:
    bool fReadOnly;
    UInt32 fMode;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
