// Test hooks of the Printing Manager stand-in. Never included by library code.
#ifndef QW_PLATFORM_PRINTCORE_TESTING_H
#define QW_PLATFORM_PRINTCORE_TESTING_H

#include <PrintCore/PrintCore.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#pragma GCC visibility push(default)
namespace qwplatform::testing {

struct PaperSpec {
    std::string id;
    std::string name;
    double width = 0;   // points
    double height = 0;  // points
    PMPaperMargins margins{0, 0, 0, 0};
    std::string ppdName;    // empty: none
    std::string printerID;  // empty: none
    std::map<std::string, std::string> localizedNames;  // printer ID -> name
};

struct PrinterSpec {
    std::string id;
    std::string makeAndModel;
    std::string deviceURI;  // empty: none
    std::string ppdPath;    // empty: none
};

// Each answers a new object holding one reference for the test (PMRelease it). A printer is
// also registered by its ID (the registry keeps a reference of its own, replacing a printer of
// the same ID); PMPrinterCreateFromPrinterID finds it.
PMPrintSession CreateSession();
PMPrintSettings CreatePrintSettings();
PMPaper CreatePaper(const PaperSpec& spec);
PMPageFormat CreatePageFormat(PMPaper paper, PMOrientation orientation, double scalePercent);
PMPrinter CreatePrinter(const PrinterSpec& spec);

// Session data. Tickets and the template are stored as SInt64 numbers of their address and
// the PPD as 8 bytes of its address ("kPMPPDReference"): the session owns none of them, the
// test keeps them alive. A null value removes the key.
void SetSessionData(PMPrintSession session, CFStringRef key, CFTypeRef value);
void SetSessionTicket(PMPrintSession session, CFStringRef key, PMTicketRef ticket);
void SetSessionTemplate(PMPrintSession session, PMTemplateRef pmTemplate);  // "PMJobTemplateTicket"
void SetSessionPPD(PMPrintSession session, const void* ppdFile);
// The session keeps a reference to the printer and to each page format; null printer: none.
void SetCurrentPrinter(PMPrintSession session, PMPrinter printer);
void SetPageFormatList(PMPrintSession session, PMPrinter printerOrNull,
                       const std::vector<PMPageFormat>& pageFormats);

// PMRetain(object) answers status and takes nothing, until cleared.
void FailRetain(PMObject object, OSStatus status);
void ClearRetainFailure(PMObject object);

// Calls that can be made to fail: the next `times` calls answer the status and change nothing.
enum class ACall {
    kTicketCreate,
    kTicketCopy,
    kTicketRetain,
    kTicketSetItem,  // PMTicketSetItem and every typed setter
    kTicketGetItem,  // PMTicketGetItem and every typed getter
    kTicketDeleteItem,
    kTicketReleaseItem,
    kTicketCopyItem,
    kTicketSetTicket,
    kTicketGetTicket,
    kTicketRemoveTicket,
    kTicketToXML,
    kXMLToTicket,
    kTemplateCreate,
    kTemplateDelete,
    kTemplateMakeEntry,
    kTemplateRemoveEntry,
    kTemplateSetCFDefaultValue,
    kTemplateGetCFDefaultValue,
    kTemplateSetConstraint,  // both constraint setters
    kTemplateGetConstraint,  // both constraint getters
    kTemplateCreateXML,
    kTemplateLoadFromXML,
    kPrintSettingsSetValue,
    kPrintSettingsGetValue,
};
void InjectFailure(ACall call, OSStatus status, int times = 1);

// The writer and lock flag recorded with an item ("" and false for an absent item or ticket).
std::string ItemWriter(PMTicketRef ticket, CFStringRef key);
bool IsItemLocked(PMTicketRef ticket, CFStringRef key);
bool IsValueLocked(PMPrintSettings settings, CFStringRef key);

// The count of a live ticket or other Printing Manager object; 0 when the address names none.
long RetainCount(PMObject object);
// Live tickets, templates and other Printing Manager objects (for leak checks).
long LivePrintCoreObjectCount();
// The folder that holds description copies ("" until the first copy).
std::string DescriptionCopyFolder();
// Forgets printers, injected and retain failures, and removes the description copies.
void ResetPrintCore();

}  // namespace qwplatform::testing
#pragma GCC visibility pop

#endif
