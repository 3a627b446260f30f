// AColorSyncProfile::ACustomProfileRegisterer: the printer's ColorSync device and its profile
// under a colour profile's ColorSync id.
#include <ColorSync/ColorSync.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/ATrustedPath.h"
#include "foundation/CF_auto_ptr.h"
#include "foundation/FilePathUtil.h"
#include "media/AColorSyncProfile.h"
#include "media/CSRegisterHelpers.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

constexpr std::size_t kMaxProfilePathBytes = sizeof(CMPathLocation::path) - 1;

struct AFreeDeleter {
    void operator()(char* p) const { std::free(p); }
};

// The POSIX path of a profile URL that may be handed to ColorSync, which keeps it for every
// user of the host: only a file URL whose path is absolute, canonical (no links, dots or
// doubled slashes) and names a trusted regular file (ATrustedPath: it and every folder above
// it owned by root or the current user and writable by no one else, sticky folders crossed),
// which no other user can change or put in its place. Empty otherwise.
std::unique_ptr<char[]> TrustedProfilePath(AQWString const& urlText) {
    if (urlText.IsEmpty()) return nullptr;
    CF_auto_ptr<CFURLRef> url(CFURLCreateWithString(nullptr, urlText.GetCFString(), nullptr));
    if (!url) return nullptr;
    CF_auto_ptr<CFStringRef> scheme(CFURLCopyScheme(url.get()));
    if (!scheme || CFStringCompare(scheme.get(), CFSTR("file"), kCFCompareCaseInsensitive) !=
                       kCFCompareEqualTo) {
        return nullptr;
    }
    std::unique_ptr<char[]> path = FilePathUtil::GetUTF8FileSystemPathForURL(url.get(), 0);
    if (!path || path[0] != '/') return nullptr;
    std::unique_ptr<char, AFreeDeleter> canonical(realpath(path.get(), nullptr));
    if (!canonical || std::strcmp(canonical.get(), path.get()) != 0) return nullptr;
    if (!ATrustedPath::IsTrustedFile(path.get())) return nullptr;
    return path;
}

}  // namespace

AColorSyncProfile::ACustomProfileRegisterer::ACustomProfileRegisterer(AQWString const& printerName)
    : fDeviceID(0) {
    CSRegisterHelpers::ADeviceSearch search{0, printerName};
    CMIterateColorDevices(CSRegisterHelpers::IterateDeviceInfo, nullptr, nullptr, &search);
    fDeviceID = search.fFound;
}

AColorSyncProfile::ACustomProfileRegisterer::~ACustomProfileRegisterer() = default;

bool AColorSyncProfile::ACustomProfileRegisterer::IsProfileCurrentProfile(
    AColorSyncProfile const* profile) const {
    if (profile == nullptr) return false;
    std::unique_ptr<char[]> path = TrustedProfilePath(profile->GetURL());
    if (!path) return false;
    CMProfileLocation location;
    std::memset(&location, 0, sizeof location);
    if (CMGetDeviceProfile(kCMPrinterDeviceClass, fDeviceID, profile->GetCMProfileID(),
                           &location) != noErr) {
        return false;
    }
    if (location.locType != cmPathBasedProfile) return false;
    location.u.pathLoc.path[kMaxProfilePathBytes] = '\0';
    return std::strcmp(location.u.pathLoc.path, path.get()) == 0;
}

bool AColorSyncProfile::ACustomProfileRegisterer::SetCurrentProfile(
    AColorSyncProfile const* profile) {
    if (profile == nullptr) return false;
    if (IsProfileCurrentProfile(profile)) return true;
    if (fDeviceID == 0) return false;
    const AQWString url = profile->GetURL();
    if (url.IsEmpty() && profile->IsCustom()) return false;
    std::unique_ptr<char[]> path = TrustedProfilePath(url);
    if (!path) return false;
    const std::size_t length = std::strlen(path.get());
    if (length > kMaxProfilePathBytes) return false;
    CMProfileLocation location;
    std::memset(&location, 0, sizeof location);
    location.locType = cmPathBasedProfile;
    std::memcpy(location.u.pathLoc.path, path.get(), length + 1);
    const CMDeviceProfileScope scope = {kCFPreferencesAnyUser, kCFPreferencesCurrentHost};
    return CMSetDeviceProfile(kCMPrinterDeviceClass, fDeviceID, &scope, profile->GetCMProfileID(),
                              &location) == noErr;
}

}  // namespace com_qw_dropwell_util_2_3_3
