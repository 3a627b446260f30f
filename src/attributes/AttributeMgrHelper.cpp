// AttributeMgrHelper: managers made and loaded from a bundle, and the process-wide system
// version code.
#include "attributes/AttributeMgrHelper.h"

#include <CoreServices/CoreServices.h>
#include <cxxabi.h>

#include <atomic>
#include <new>

#include "attributes/AAttributeLoadError.h"
#include "attributes/AAttributeMgrFactory.h"
#include "foundation/AQWExceptions.h"
#include "foundation/CF_auto_ptr.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Two threads asking at once both ask Gestalt and store the same answer.
std::atomic<uint32_t> sSystemPlatform{0};

// The bundle's string value for the key, or `fallback`.
CFStringRef InfoString(CFBundleRef bundle, CFStringRef key, CFStringRef fallback) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID()) {
        return static_cast<CFStringRef>(value);
    }
    return fallback;
}

// Whether the folder path is relative and, read component by component, never leaves the
// folder it is relative to.
bool StaysInside(CFStringRef path) {
    const CFIndex length = CFStringGetLength(path);
    if (length == 0 || CFStringGetCharacterAtIndex(path, 0) == '/') return false;
    int depth = 0;
    CFIndex start = 0;
    for (CFIndex i = 0; i <= length; ++i) {
        if (i < length && CFStringGetCharacterAtIndex(path, i) != '/') continue;
        const CFIndex size = i - start;
        const bool up = size == 2 && CFStringGetCharacterAtIndex(path, start) == '.' &&
                        CFStringGetCharacterAtIndex(path, start + 1) == '.';
        const bool same =
            size == 0 || (size == 1 && CFStringGetCharacterAtIndex(path, start) == '.');
        if (up && --depth < 0) return false;
        if (!up && !same) ++depth;
        start = i + 1;
    }
    return true;
}

}  // namespace

const CFStringRef kXMLDataDirectoryKey = CFSTR("XMLData");
const CFStringRef kPrintersDirectoryKey = CFSTR("Printers");
const CFStringRef kPrinterRootKeyword = CFSTR("printer-root");
const CFStringRef kRegionKeyword = CFSTR("region");
const CFStringRef kPMResourcesSpecialLocationKeyword = CFSTR("$pm-res$");
const CFStringRef kEmptyRootFileName = CFSTR("");

AAttributeLoadError const& AttributeMgrHelper::GetLastLoadError() {
    return AAttributeLoadError::Last();
}

AQWString AttributeMgrHelper::GetRootXMLData(CFBundleRef bundle) {
    if (bundle == nullptr) throw AQWBadParameterException();
    CFStringRef folder = InfoString(bundle, kXMLDataDirectoryKey, kXMLDataDirectoryKey);
    // The value comes from the bundle's Info.plist: it may not lead out of Resources.
    if (!StaysInside(folder)) folder = kXMLDataDirectoryKey;
    CF_auto_ptr<CFURLRef> resources(CFBundleCopyResourcesDirectoryURL(bundle));
    if (!resources) throw AQWBadParameterException();
    CF_auto_ptr<CFURLRef> absolute(CFURLCopyAbsoluteURL(resources.get()));
    if (!absolute) throw std::bad_alloc();
    CF_auto_ptr<CFURLRef> xmlData(
        CFURLCreateCopyAppendingPathComponent(kCFAllocatorDefault, absolute.get(), folder, true));
    if (!xmlData) throw AQWBadParameterException();
    CF_auto_ptr<CFStringRef> path(CFURLCopyFileSystemPath(xmlData.get(), kCFURLPOSIXPathStyle));
    if (!path) throw AQWBadParameterException();
    return AQWString(path.get());
}

AQWString AttributeMgrHelper::GetLoadXMLEntry(CFBundleRef bundle) {
    if (bundle == nullptr) throw AQWBadParameterException();
    return AQWString(InfoString(bundle, kPrintersDirectoryKey, kPrintersDirectoryKey));
}

AttributeMgrHelper::AttributeMgrOwner AttributeMgrHelper::CreateAttributeMgr(
    CFBundleRef bundle, LoadType loadType, AAttribLoadPolicy const& policy,
    AQWString const& entry) {
    AttributeMgrOwner answer;
    AAttributeLoadError::Clear();
    AQWString const root = GetRootXMLData(bundle);
    AttributeMgrOwner manager(AAttributeMgrFactory::Create());
    try {
        AQWString const load = entry.IsEmpty() ? GetLoadXMLEntry(bundle) : entry;
        manager.get()->Load(root, static_cast<unsigned int>(loadType), policy, load);
        answer.reset(manager.get(), true);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (AQWException const& failure) {
        // The owner releases (and so destroys) the manager; the answer stays empty, and the
        // reason stays with the thread's load record.
        AAttributeLoadError::NoteStatus(failure.GetCode());
    } catch (std::bad_alloc const&) {
        AAttributeLoadError::NoteParserMessage("out of memory");
        AAttributeLoadError::NoteStatus(AQWInternalException::kCode);
    } catch (...) {
        AAttributeLoadError::NoteStatus(AQWInternalException::kCode);
    }
    return answer;
}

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
