// ADefaults: a small dictionary kept between runs and users in a property-list file in the
// machine-wide caches folder, named after its bundle and stamped with the bundle's version.
#ifndef QW_FOUNDATION_ADEFAULTS_H
#define QW_FOUNDATION_ADEFAULTS_H

#include <CoreFoundation/CoreFoundation.h>

#include <string>

#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"
#include "foundation/CF_auto_ptr.h"

namespace com_qw_dropwell_util_2_3_3 {

class ADefaults {
public:
    // The largest defaults file read; a larger one is unreadable.
    static constexpr std::size_t kMaxFileSize = 4u << 20;

    // The key of the version stamp: "com.qw.print.defaults.QWDefaultsVer".
    static CFStringRef VersionKey();

    ADefaults();
    // Writes dirty values.
    virtual ~ADefaults();
    ADefaults(ADefaults const&) = delete;
    ADefaults& operator=(ADefaults const&) = delete;

    // Writes the values when they changed since the last successful write. The file is never
    // written through a link: a new file replaces it, or, where the folder forbids replacing
    // another user's file, that regular file is rewritten in place.
    virtual void Sync();
    // Reads the file (under a shared lock, see ASafeFile); true when the values were started afresh
    // and stamped (no file, an unreadable one, one that is no dictionary, or one of another
    // version).
    virtual bool Load();
    // The caches folder's file "<bundle identifier>.<name>"; null without caches folder or
    // bundle identifier, or when the name would not stay a single file name.
    virtual CF_auto_ptr<CFURLRef> MakeURLToDefaults(CFStringRef name);
    // 0666: every user reads and writes the file.
    virtual int GetPermissionsToDefaultsFile() const;

    // The process-wide instance, made on first use and destroyed at exit.
    static ADefaults& Instance();

    // Takes the bundle's identifier and version number; answers the version.
    UInt32 Init(CFBundleRef bundle);
    // Whether the entry at the file URL is absent, or a regular file with the permissions.
    bool IsConsistent() const;
    // Whether the values carry this version's stamp.
    bool IsCompatible() const;
    // "<bundle identifier>.<model>"; AQWInternalException when it cannot be made.
    CF_auto_ptr<CFStringRef> GetDefaultsFileNameForPrinterModel(AQWString const& model) const;

    // The values: users change them and then mark them dirty.
    ADictionary& GetValues() { return fValues; }
    ADictionary const& GetValues() const { return fValues; }
    void SetDirty(bool dirty = true) { fDirty = dirty; }
    bool IsDirty() const { return fDirty; }
    bool IsLoaded() const { return fLoaded; }
    CFURLRef GetFileURL() const { return fFileURL.get(); }
    UInt32 GetVersion() const { return fVersion; }

protected:
    // Sets the version key; does not mark the values dirty.
    void Stamp();
    // The bytes Load reads from the file at `path`: the whole regular file, not through a
    // link at its name (ASafeFile::Read); null when there is none or it cannot be read.
    virtual CF_auto_ptr<CFDataRef> ReadDefaultsFile(std::string const& path) const;

    ADictionary fValues;
    CF_auto_ptr<CFURLRef> fFileURL;
    CF_auto_ptr<CFStringRef> fBundleIdentifier;
    UInt32 fVersion;
    bool fDirty;
    bool fLoaded;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
