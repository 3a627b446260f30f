/*
 * Adds to the base session whatever depends on an opened PPD or on settings containers. GetPPD()
 * is the centre: version, job cache and PPD-file container all go through it, and its first use
 * may open the printer's description file and keep it in fOwnPPD. The print-settings container
 * joins a dictionary with that PPD, from 10.5 on only. Clone() at the end copies the session and
 * rejects a copy whose objects could not all be retained.
 */
#include "session/APrintSessionImpl.h"

#include <CoreServices/CoreServices.h>
#include <cups/ppd.h>
#include <cxxabi.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "containers/ACompoundSettingsContainer.h"
#include "containers/AJobSettingsDictionaryStorage.h"
#include "foundation/AQWInternalException.h"
#include "foundation/CF_auto_ptr.h"
#include "ppd/APPDDictionarySettingsContainer.h"
#include "ppd/APPDFileSettingsContainer.h"
#include "session/DescriptionCopies.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

const CFStringRef kPPDReferenceKey = CFSTR("kPMPPDReference");
const CFStringRef kPPDDescriptionType = CFSTR("PMPPDDescriptionType");

// The version the system reports, 0x1040 when it can't say.
SInt32 SystemVersion() {
    SInt32 version = 0x1040;
    Gestalt(gestaltSystemVersion, &version);
    return version;
}

// The POSIX path of a file URL, empty when it has none.
std::string PathOf(CFURLRef url) {
    if (url == nullptr) return std::string();
    CF_auto_ptr<CFStringRef> path(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle));
    if (path.get() == nullptr) return std::string();
    // Room for the longest possible UTF-8 form plus the closing zero byte. A path of 8 ASCII
    // characters reserves 25 bytes at three per character, and the resize below trims the string
    // back to 8.
    const CFIndex size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(path.get()), kCFStringEncodingUTF8) + 1;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (!CFStringGetCString(path.get(), &bytes[0], size, kCFStringEncodingUTF8))
        return std::string();
    bytes.resize(std::strlen(bytes.c_str()));
    return bytes;
}

}  // namespace

APrintSessionImpl::~APrintSessionImpl() = default;

CFURLRef APrintSessionImpl::CopyPPDUrl() const {
    // The printer is borrowed from the session, so it is not released here; only the URL is the
    // caller's.
    PMPrinter printer = GetCurrentPrinter();
    if (printer == nullptr) return nullptr;
    CFURLRef url = nullptr;
    if (PMPrinterCopyDescriptionURL(printer, kPPDDescriptionType, &url) != noErr) {
        // A call that fails may still have set the URL, and nobody else would release it.
        if (url != nullptr) CFRelease(url);
        return nullptr;
    }
    return url;
}

ppd_file_s* APrintSessionImpl::GetSharedPPD() const {
    PMPrintSession session = GetPMPrintSession();
    if (session == nullptr) return nullptr;
    CFTypeRef data = nullptr;
    if (PMSessionGetDataFromSession(session, kPPDReferenceKey, &data) != noErr || data == nullptr)
        return nullptr;
    // The session data hold a CFData whose bytes are the pointer itself, not the PPD's text. Type
    // and exact length, 8 bytes in a 64-bit process, are checked before the bytes are taken as an
    // address; anything else counts as no shared PPD.
    if (CFGetTypeID(data) != CFDataGetTypeID()) return nullptr;
    CFDataRef bytes = static_cast<CFDataRef>(data);
    ppd_file_s* ppd = nullptr;
    if (CFDataGetLength(bytes) != static_cast<CFIndex>(sizeof ppd)) return nullptr;
    std::memcpy(&ppd, CFDataGetBytePtr(bytes), sizeof ppd);
    return ppd;
}

ppd_file_s* APrintSessionImpl::OpenDescriptionFile() const {
    CF_auto_ptr<CFURLRef> url(CopyPPDUrl());
    if (url.get() == nullptr) return nullptr;
    const std::string path = PathOf(url.get());
    if (path.empty()) return nullptr;
    // A copy made for this call is a new file each time: a second answer tells a copy from the
    // printer's installed file, which must never be removed.
    CF_auto_ptr<CFURLRef> secondURL(CopyPPDUrl());
    const std::string second = PathOf(secondURL.get());

    // The file has to be opened before the loop removes copies, since path may itself be one of
    // them. If opening fails the holder stays empty, null is returned, and the next GetPPD() tries
    // again.
    fOwnPPD = OpenPPDFileHolder(path.c_str());
    for (std::string const& copy : DescriptionCopiesToRemove(path, second)) unlink(copy.c_str());
    return fOwnPPD.get();
}

ppd_file_s* APrintSessionImpl::GetPPD() const {
    if (ppd_file_s* callers = APrintSessionImplBase::GetPPD()) return callers;
    // Tested before the shared PPD, so once the session has opened its own file it keeps answering
    // with that one, even if the session data gain a PPD later.
    if (fOwnPPD) return fOwnPPD.get();
    if (ppd_file_s* shared = GetSharedPPD()) return shared;
    return OpenDescriptionFile();
}

AQWString APrintSessionImpl::GetPrinterVersion() const {
    AQWString version;
    try {
        // With no PPD at hand ppdFindAttr() is given null and finds nothing, which leaves the
        // version empty.
        ppd_attr_t* attribute = ppdFindAttr(GetPPD(), "FileVersion", nullptr);
        if (attribute != nullptr && attribute->value != nullptr)
            version = AQWString(attribute->value);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
    return version;
}

APageFormat APrintSessionImpl::GetPageFormat() const {
    // The held page format wins; the ticket is consulted only when there is none.
    if (GetPMPageFormat() != nullptr) return APageFormat(GetPMPageFormat());
    if (TicketsPresent()) return APageFormat(GetPageFormatTicket().GetPMTicketRef());
    throw AQWInternalException();
}

ISettingsContainer* APrintSessionImpl::QueryDictionaryContainer() {
    // Values up to 0x104F are 10.4.x or earlier. SystemVersion() starts from 0x1040, so a system
    // that can't report its version also gets no container.
    if (SystemVersion() <= 0x104F) return nullptr;
    if (GetPMPrintSettings() != nullptr)
        return APPDDictionarySettingsContainer::Create(GetPMPrintSettings());
    if (IsPrintSettingsTicketPresent())
        return APPDDictionarySettingsContainer::Create(GetPrintSettingsTicket().GetPMTicketRef());
    return nullptr;
}

ISettingsContainer* APrintSessionImpl::QueryPPDFileContainer() {
    // GetPPD() must run before the comparison because it may be the call that fills fOwnPPD. The
    // session's own PPD is passed as the counted holder, so the container keeps it open; a bare
    // pointer would dangle once the session closed it. The null test keeps a missing PPD from
    // matching an empty holder.
    ppd_file_s* const ppd = GetPPD();
    if (ppd != nullptr && ppd == fOwnPPD.get()) return APPDFileSettingsContainer::Create(fOwnPPD);
    return APPDFileSettingsContainer::Create(ppd);
}

ISettingsContainer* APrintSessionImpl::QueryPrintSettingsContainer() {
    if (SystemVersion() <= 0x104F) return nullptr;
    SettingsContainerList readers;
    SettingsContainerList writers;
    ASharedObjectPtr<ISettingsContainer> dictionary;
    dictionary.Reset(QueryDictionaryContainer());
    if (!dictionary) return nullptr;
    readers.push_back(dictionary);
    // Only the dictionary is a writer: the PPD file is there to be read, so changes go to the
    // print settings. In the readers the dictionary stands ahead of the PPD.
    writers.push_back(dictionary);
    ASharedObjectPtr<ISettingsContainer> ppdFile;
    ppdFile.Reset(QueryPPDFileContainer());
    // Both parts are required; on this return the dictionary container is let go by its smart
    // pointer.
    if (!ppdFile) return nullptr;
    readers.push_back(ppdFile);
    return ACompoundSettingsContainer::Create(readers, writers, true);
}

AJobSettings* APrintSessionImpl::CreateJobSettingsFromCache() const {
    AQWString key(kJobSettingsCacheKey);
    ppd_attr_t* attribute = ppdFindAttr(GetPPD(), key.GetCString(), nullptr);
    if (attribute == nullptr || attribute->value == nullptr) return nullptr;
    // The name comes from the PPD as it stands; the cache reader refuses anything but a plain
    // file name, and with no bundle it reads from the printer module's bundle.
    // A value that is not text in the default encoding names no cache.
    CF_auto_ptr<CFStringRef> name(
        CFStringCreateWithCString(kCFAllocatorDefault, attribute->value, kCFStringEncodingUTF8));
    if (name.get() == nullptr) return nullptr;
    // release() passes ownership to the caller, who gets a plain pointer and must dispose of it.
    return JobSettingsCacheUtility::CreateJobSettings(AQWString(name.get()), nullptr).release();
}

}  // namespace com_qw_dropwell_util_2_3_3

template <>
ASharedObject<com_qw_dropwell_util_2_3_3::APrintSessionImpl>*
ASharedObject<com_qw_dropwell_util_2_3_3::APrintSessionImpl>::Clone() const {
    ASharedObject* copy = nullptr;
    try {
        // The cast selects construction from the session part rather than a copy of the whole
        // counted object. Allocation failure gives null instead of an exception.
        copy = new (std::nothrow)
            ASharedObject(static_cast<com_qw_dropwell_util_2_3_3::APrintSessionImpl const&>(*this));
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return nullptr;
    }
    // The session's copy constructor is noexcept and can only record a failed retain, so the check
    // is made here. Release() then destroys the partial copy, which gives back just the references
    // it took.
    if (copy != nullptr && !copy->IsComplete()) {
        copy->Release();
        return nullptr;
    }
    return copy;
}
