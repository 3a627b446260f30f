/*
 * Holds the Printing Manager objects of one print session and answers from them. Initialize()
 * retains the session, print settings and page format, the destructor releases them, and the
 * caller's PPD is only borrowed. Tickets and the job template travel through the session data as
 * numbers holding addresses: GetSessionAddress() checks such a number and the callers wrap it
 * without taking ownership. Papers are found by searching page format lists, and the dialog
 * extension bundle through a PPD handle made on first need.
 */
#include "session/APrintSessionImplBase.h"

#include <cxxabi.h>

#include <algorithm>
#include <functional>

#include "foundation/AQWException.h"
#include "foundation/CF_auto_ptr.h"
#include "ppd/APPDHandle.h"
#include "session/ComparePaperID.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// The first is raised when the session has nothing under a key, the second when what it has gives
// no usable address.
const OstrelError kNoSessionDataError = -30891;
const OstrelError kNoSessionAddressError = -30889;

const char* const kPrintSettingsTicketKey = "PMPrintSettingsTicket";
const char* const kPageFormatTicketKey = "PMPageFormatTicket";
const char* const kPrinterInfoTicketKey = "PMPrinterInfoTicket";
const char* const kJobTemplateKey = "PMJobTemplateTicket";

AQWString Text(CFStringRef text) {
    return text != nullptr ? AQWString(text) : AQWString();
}

}  // namespace

APrintSessionImplBase::APrintSessionImplBase() noexcept
    : fSession(nullptr),
      fPrintSettings(nullptr),
      fPageFormat(nullptr),
      fCallerPPD(nullptr),
      fComplete(true) {}

APrintSessionImplBase::APrintSessionImplBase(APrintSessionImplBase const& other) noexcept
    : IPrintSessionImpl(),
      fSession(nullptr),
      fPrintSettings(nullptr),
      fPageFormat(nullptr),
      fCallerPPD(other.fCallerPPD),
      fComplete(true) {
    fComplete =
        Initialize(other.fSession, other.fPrintSettings, other.fPageFormat, other.fCallerPPD);
}

APrintSessionImplBase::~APrintSessionImplBase() {
    if (fSession != nullptr) PMRelease(fSession);
    if (fPrintSettings != nullptr) PMRelease(fPrintSettings);
    if (fPageFormat != nullptr) PMRelease(fPageFormat);
}

// Meant for an object that holds nothing yet: a second call would overwrite retained pointers
// without releasing them. The session is required, while null print settings or a null page format
// are skipped. If the page format's retain fails, the session and settings stay held until
// destruction and the answer is false.
bool APrintSessionImplBase::Initialize(PMPrintSession session, PMPrintSettings printSettings,
                                       PMPageFormat pageFormat, ppd_file_s* ppd) {
    // An object is stored only after its retain succeeded, so the destructor releases only
    // references that were taken.
    if (PMRetain(session) != noErr) return false;
    fSession = session;
    if (printSettings != nullptr) {
        if (PMRetain(printSettings) != noErr) return false;
        fPrintSettings = printSettings;
    }
    if (pageFormat != nullptr) {
        if (PMRetain(pageFormat) != noErr) return false;
        fPageFormat = pageFormat;
    }
    // Stored without any count, so its owner has to keep it open as long as this object may answer
    // with it.
    fCallerPPD = ppd;
    return true;
}

// The printer is lent by the session: callers must not release it, and null covers both no session
// and a failed query.
PMPrinter APrintSessionImplBase::GetCurrentPrinter() const {
    if (fSession == nullptr) return nullptr;
    PMPrinter printer = nullptr;
    if (PMSessionGetCurrentPrinter(fSession, &printer) != noErr) return nullptr;
    return printer;
}

AQWString APrintSessionImplBase::GetCurrentPrinterName() const {
    PMPrinter printer = GetCurrentPrinter();
    // This is the printer's identifier from PMPrinterGetID, not the name shown to users.
    return printer != nullptr ? Text(PMPrinterGetID(printer)) : AQWString();
}

AQWString APrintSessionImplBase::GetCurrentPrinterMakeAndModelName() const {
    PMPrinter printer = GetCurrentPrinter();
    if (printer == nullptr) return AQWString();
    CFStringRef name = nullptr;
    // The status is not needed: name stays null when nothing was set, and Text() turns that into
    // an empty string. The string is borrowed, so it is not released.
    PMPrinterGetMakeAndModelName(printer, &name);
    return Text(name);
}

AQWString APrintSessionImplBase::GetCurrentPrinterURI() const {
    PMPrinter printer = GetCurrentPrinter();
    if (printer == nullptr) return AQWString();
    CFURLRef uri = nullptr;
    PMPrinterCopyDeviceURI(printer, &uri);
    // Unlike the make and model, the URI is a copy this call owns. The string from CFURLGetString
    // belongs to it, and owned releases the URI only after the result has been built.
    CF_auto_ptr<CFURLRef> owned(uri);
    return uri != nullptr ? Text(CFURLGetString(uri)) : AQWString();
}

// Tells only that something is stored under the key; whether it is a usable address is checked
// later by GetSessionAddress().
bool APrintSessionImplBase::IsTicketPresent(AQWString const& key) const {
    if (fSession == nullptr) return false;
    CFTypeRef data = nullptr;
    return PMSessionGetDataFromSession(fSession, key.GetCFString(), &data) == noErr &&
           data != nullptr;
}

bool APrintSessionImplBase::IsPrintSettingsTicketPresent() const {
    return IsTicketPresent(AQWString(kPrintSettingsTicketKey));
}

bool APrintSessionImplBase::IsTemplatePresent() const {
    return IsTicketPresent(AQWString(kJobTemplateKey));
}

bool APrintSessionImplBase::TicketsPresent() const {
    // The print-settings ticket stands for the whole set; the page-format ticket is not looked up
    // here.
    return IsPrintSettingsTicketPresent();
}

int64_t APrintSessionImplBase::GetSessionAddress(AQWString const& key) const {
    CFTypeRef data = nullptr;
    if (fSession == nullptr ||
        PMSessionGetDataFromSession(fSession, key.GetCFString(), &data) != noErr || data == nullptr)
        throw AQWException(kNoSessionDataError, nullptr, 0, nullptr);
    int64_t address = 0;
    if (CFGetTypeID(data) == CFNumberGetTypeID()) {
        CFNumberRef number = static_cast<CFNumberRef>(data);
        const CFNumberType type = CFNumberGetType(number);
        // Only number types that can carry a full 64-bit address are read. A 32-bit number, or
        // data that is no number at all, leaves address at 0 and ends in the second error, as does
        // a stored zero.
        if (type == kCFNumberSInt64Type || type == kCFNumberLongType ||
            type == kCFNumberCFIndexType)
            CFNumberGetValue(number, kCFNumberSInt64Type, &address);
    }
    if (address == 0) throw AQWException(kNoSessionAddressError, nullptr, 0, nullptr);
    return address;
}

void APrintSessionImplBase::GetTicket(AQWString const& key, AOstrelTicket& ticket) const {
    const int64_t address = GetSessionAddress(key);
    // The false leaves the ticket with the session: the wrapper must not release it, and it is of
    // use only while the session keeps the ticket alive.
    ticket = AOstrelTicket(reinterpret_cast<PMTicketRef>(address), false, nullptr);
}

AOstrelTicket APrintSessionImplBase::GetPageFormatTicket() const {
    // The cast picks the constructor that takes a string pointer. The ticket made here is just
    // something for GetTicket() to assign over; if the lookup raises, it is dropped.
    AOstrelTicket ticket(static_cast<AQWString const*>(nullptr));
    GetTicket(AQWString(kPageFormatTicketKey), ticket);
    return ticket;
}

AOstrelTicket APrintSessionImplBase::GetPrintSettingsTicket() const {
    AOstrelTicket ticket(static_cast<AQWString const*>(nullptr));
    GetTicket(AQWString(kPrintSettingsTicketKey), ticket);
    return ticket;
}

AOstrelTicket APrintSessionImplBase::GetPrinterInfoTicket() const {
    AOstrelTicket ticket(static_cast<AQWString const*>(nullptr));
    GetTicket(AQWString(kPrinterInfoTicketKey), ticket);
    return ticket;
}

AOstrelTemplate APrintSessionImplBase::GetJobTemplate() const {
    const int64_t address = GetSessionAddress(AQWString(kJobTemplateKey));
    // Borrowed from the session in the same way as the tickets.
    return AOstrelTemplate(reinterpret_cast<PMTemplateRef>(address), false);
}

bool APrintSessionImplBase::GetPageFormatList(std::vector<APageFormat>& list,
                                              PMPrinter printer) const {
    if (fSession == nullptr) return false;
    CFArrayRef array = nullptr;
    const OSStatus status = PMSessionCreatePageFormatList(fSession, printer, &array);
    CF_auto_ptr<CFArrayRef> owned(array);
    if (status != noErr || array == nullptr) return false;
    // Filled aside and swapped in at the end, so a failure or an exception leaves the caller's
    // list as it was.
    std::vector<APageFormat> formats;
    const CFIndex count = CFArrayGetCount(array);
    for (CFIndex i = 0; i < count; ++i)
        formats.emplace_back(
            static_cast<PMPageFormat>(const_cast<void*>(CFArrayGetValueAtIndex(array, i))));
    list.swap(formats);
    return true;
}

bool APrintSessionImplBase::FindPaperByID(AQWString const& id, PMPrinter printer,
                                          APaper& paper) const {
    std::vector<APageFormat> list;
    if (!GetPageFormatList(list, printer)) return false;
    using namespace std::placeholders;
    auto found =
        std::find_if(list.begin(), list.end(), std::bind(ComparePaperID(), _1, std::cref(id)));
    if (found == list.end()) return false;
    // Asked while the list is still alive, since found points into it.
    return found->GetPaper(paper);
}

bool APrintSessionImplBase::GetPaperByID(AQWString const& id, APaper& paper) const {
    // The current printer's own formats are searched first; only if they give no paper is the
    // search repeated without a printer.
    if (FindPaperByID(id, GetCurrentPrinter(), paper)) return true;
    return FindPaperByID(id, nullptr, paper);
}

APPDHandle* APrintSessionImplBase::GetPPDHandle() const {
    // A handle made earlier is answered again without asking for the printer.
    if (fPPDHandle) return fPPDHandle.get();
    PMPrinter printer = GetCurrentPrinter();
    if (printer == nullptr) return nullptr;
    try {
        fPPDHandle.reset(new APPDHandle());
        fPPDHandle->InitializeForPrinter(printer);
    } catch (abi::__forced_unwind&) {
        fPPDHandle.reset();
        throw;
    } catch (...) {
        // A handle whose setup failed is thrown away, so the caller gets null and the next call
        // starts afresh instead of finding a half-initialized one.
        fPPDHandle.reset();
    }
    return fPPDHandle.get();
}

CFBundleRef APrintSessionImplBase::CopyPDEBundle() const {
    APPDHandle* handle = GetPPDHandle();
    if (handle == nullptr) return nullptr;
    CF_auto_ptr<CFURLRef> url(handle->CopyPDEBundleURL());
    if (url.get() == nullptr) return nullptr;
    // The caller releases the bundle. The URL is released here, and null is returned if no bundle
    // can be made from it.
    return CFBundleCreate(kCFAllocatorDefault, url.get());
}

}  // namespace com_qw_dropwell_util_2_3_3
