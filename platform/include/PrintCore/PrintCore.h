// Printing Manager stand-in: tickets, templates, sessions, printers, page formats, papers and
// print settings, all in memory.
#ifndef QW_PLATFORM_PRINTCORE_H
#define QW_PLATFORM_PRINTCORE_H

#include <CoreFoundation/CoreFoundation.h>
#include <MacTypes.h>

/* Rectangles in points. */
typedef struct {
    // The order is top, left, bottom, right, not x, y, width, height. A positional initializer {0,
    // 0, 792, 612} is therefore a sheet 612 points wide and 792 high.
    double top;
    double left;
    double bottom;
    double right;
} PMRect;

typedef struct {
    // One value per axis, since the two may differ.
    double hRes;
    double vRes;
} PMResolution;

// An alias, not a type of its own: the compiler accepts a rectangle where margins are meant, so
// the caller must keep them apart.
typedef PMRect PMPaperMargins;

// Declared but never defined here, so callers can hold only pointers. The separate tags let a C++
// compiler reject a ticket passed as a printer.
struct QWPMPrintSession;
struct QWPMPrintSettings;
struct QWPMPageFormat;
struct QWPMPaper;
struct QWPMPrinter;
struct QWPMTicket;
struct QWPMTemplate;

typedef struct QWPMPrintSession* PMPrintSession;
typedef struct QWPMPrintSettings* PMPrintSettings;
typedef struct QWPMPageFormat* PMPageFormat;
typedef struct QWPMPaper* PMPaper;
typedef struct QWPMPrinter* PMPrinter;
typedef struct QWPMTicket* PMTicketRef;
typedef struct QWPMTemplate* PMTemplateRef;
// An untyped pointer, so that PMRetain and PMRelease take several kinds of object. The price is
// that the compiler also accepts a pointer of the wrong kind.
typedef const void* PMObject;

typedef UInt16 PMOrientation;
enum {
    // Numbering starts at 1, so a zeroed PMOrientation matches none of these.
    kPMPortrait = 1,
    kPMLandscape = 2,
    kPMReversePortrait = 3,
    kPMReverseLandscape = 4,
};

// The numeric form of a ticket's type; the calls that create tickets or look up sub-tickets take
// the string form instead.
typedef SInt16 PMTicketType;
typedef SInt32 PMValueType;
typedef SInt32 PMConstraintType;

/* Statuses besides noErr and paramErr. */
enum {
    // Also the answer for node indices other than (0, 0), so it does not by itself prove that the
    // key is absent.
    kPMItemNotFound = -9589,
    // The item is there but is of another kind than the typed read asked for; PMTicketGetItem
    // reads it without naming a kind.
    kPMItemTypeMismatch = -9583,
};

/* Enumerated ticket types (PMTicketGetEnumType); 0 for any other type. */
enum {
    // Not a failure: a ticket created with a type string of its own also gives 0, so check the
    // returned status for errors.
    kPMTicketTypeUnknown = 0,
    kPMPrintSettingsTicketType = 1,
    kPMPageFormatTicketType = 2,
    kPMPaperInfoTicketType = 3,
};

// The string types that go with the enumerated values above. Compare them by content with CFEqual,
// not by pointer, because a type read back from XML may be another string object.
#define kPMPrintSettingsTicket CFSTR("com.apple.print.PrintSettingsTicket")
#define kPMPageFormatTicket CFSTR("com.apple.print.PageFormatTicket")
#define kPMPaperInfoTicket CFSTR("com.apple.print.PaperInfoTicket")
// A kind of printer description, not a ticket type: it belongs to PMPrinterCopyDescriptionURL.
#define kPMPPDDescriptionType CFSTR("PMPPDDescriptionType")

#pragma GCC visibility push(default)
#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tickets. Node indices (0, 0) name the top level; any other pair: kPMItemNotFound. ---- */

CFTypeID PMTicketGetTypeID(void) QWCF_NOTHROW;
/* A new ticket of that type, one reference. */
OSStatus PMTicketCreate(CFAllocatorRef alloc, CFStringRef ticketType,
                        PMTicketRef* ticket) QWCF_NOTHROW;
/* A deep copy: items shared (they are immutable), sub-tickets copied. */
OSStatus PMTicketCopy(CFAllocatorRef alloc, PMTicketRef source, PMTicketRef* copy) QWCF_NOTHROW;
// Each retain needs its own release, on top of the one that balances PMTicketCreate or
// PMTicketCopy.
OSStatus PMTicketRetain(PMTicketRef ticket) QWCF_NOTHROW;
// Takes the pointer by value, so the caller's variable keeps its old value;
// PMTicketReleaseAndClear is the form that also nulls it.
OSStatus PMTicketRelease(PMTicketRef ticket) QWCF_NOTHROW;
/* Releases one reference and nulls *ticket. */
OSStatus PMTicketReleaseAndClear(PMTicketRef* ticket) QWCF_NOTHROW;
/* Borrowed. */
OSStatus PMTicketGetType(PMTicketRef ticket, CFStringRef* ticketType) QWCF_NOTHROW;
OSStatus PMTicketGetEnumType(PMTicketRef ticket, PMTicketType* ticketType) QWCF_NOTHROW;
/* No status: false for an invalid ticket. */
Boolean PMTicketContainsItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                             CFStringRef key) QWCF_NOTHROW;

/* Any property-list value (stored as an immutable deep copy), borrowed on reading. */
OSStatus PMTicketSetItem(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                         CFTypeRef item, Boolean locked) QWCF_NOTHROW;
// Because the item is borrowed, retain it before changing or releasing the ticket if it is needed
// afterwards.
OSStatus PMTicketGetItem(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                         CFStringRef key, CFTypeRef* item) QWCF_NOTHROW;

// The setters take no node indices, so what they store is read back with the pair (0, 0).
OSStatus PMTicketSetCFString(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                             CFStringRef value, Boolean locked) QWCF_NOTHROW;
OSStatus PMTicketSetSInt32(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           SInt32 value, Boolean locked) QWCF_NOTHROW;
OSStatus PMTicketSetDouble(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           double value, Boolean locked) QWCF_NOTHROW;
OSStatus PMTicketSetBoolean(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                            Boolean value, Boolean locked) QWCF_NOTHROW;
// The struct goes by pointer but is stored as a property-list value, so the caller's rectangle may
// be a local variable.
OSStatus PMTicketSetPMRect(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                           const PMRect* value, Boolean locked) QWCF_NOTHROW;
OSStatus PMTicketSetPMResolution(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                 const PMResolution* value, Boolean locked) QWCF_NOTHROW;
// Here count is a number of bytes, unlike the array setters below, where it is a number of
// elements.
OSStatus PMTicketSetBytes(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                          const UInt8* bytes, UInt32 count, Boolean locked) QWCF_NOTHROW;
// Three SInt32 values mean count 3, not the 12 bytes they occupy.
OSStatus PMTicketSetSInt32Array(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                const SInt32* values, UInt32 count, Boolean locked) QWCF_NOTHROW;
OSStatus PMTicketSetDoubleArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                                const double* values, UInt32 count, Boolean locked) QWCF_NOTHROW;
OSStatus PMTicketSetCFArray(PMTicketRef ticket, CFStringRef clientID, CFStringRef key,
                            CFArrayRef values, Boolean locked) QWCF_NOTHROW;

/* Typed reads; an item of another kind answers kPMItemTypeMismatch. */
OSStatus PMTicketGetCFString(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                             CFStringRef key, CFStringRef* value) QWCF_NOTHROW;
OSStatus PMTicketGetSInt32(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                           CFStringRef key, SInt32* value) QWCF_NOTHROW;
// No setter takes a UInt32. A number above 2147483647 does not fit PMTicketSetSInt32 and has to be
// stored as a CFNumber through PMTicketSetItem.
OSStatus PMTicketGetUInt32(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                           CFStringRef key, UInt32* value) QWCF_NOTHROW;
OSStatus PMTicketGetDouble(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                           CFStringRef key, double* value) QWCF_NOTHROW;
// The status and the value are separate answers: look at *value only after noErr, or a missing key
// may pass for a stored false.
OSStatus PMTicketGetBoolean(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                            CFStringRef key, Boolean* value) QWCF_NOTHROW;
OSStatus PMTicketGetPMRect(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                           CFStringRef key, PMRect* value) QWCF_NOTHROW;
OSStatus PMTicketGetPMResolution(PMTicketRef ticket, UInt32 nodeIndex1, UInt32 nodeIndex2,
                                 CFStringRef key, PMResolution* value) QWCF_NOTHROW;

// A value borrowed earlier for this key may not survive the deletion, so retain it first if it is
// still in use.
OSStatus PMTicketDeleteItem(PMTicketRef ticket, CFStringRef clientID,
                            CFStringRef key) QWCF_NOTHROW;
OSStatus PMTicketReleaseItem(PMTicketRef ticket, CFStringRef key) QWCF_NOTHROW;
// The source comes first and the destination second; both have the same type, so swapped arguments
// compile.
OSStatus PMTicketCopyItem(PMTicketRef source, PMTicketRef destination, CFStringRef clientID,
                          CFStringRef key, Boolean locked) QWCF_NOTHROW;

/* Sub-tickets, one list per type: index == count appends, < count replaces. */
OSStatus PMTicketSetTicket(PMTicketRef ticket, PMTicketRef subTicket, UInt32 index) QWCF_NOTHROW;
// The index counts within the list of ticketType alone. After two page-format tickets, the first
// paper-info ticket is still index 0 of its own list.
OSStatus PMTicketGetTicket(PMTicketRef ticket, CFStringRef ticketType, UInt32 index,
                           PMTicketRef* subTicket) QWCF_NOTHROW;
OSStatus PMTicketRemoveTicket(PMTicketRef ticket, CFStringRef ticketType,
                              UInt32 index) QWCF_NOTHROW;

/* The ticket's property-list form, new data / a new ticket from XML or binary bytes of it. */
OSStatus PMTicketToXML(PMTicketRef ticket, CFDataRef* xml) QWCF_NOTHROW;
OSStatus PMXMLToTicket(CFAllocatorRef alloc, CFDataRef xml, PMTicketRef* ticket,
                       CFStringRef* errorString) QWCF_NOTHROW;

/* ---- Templates: plain objects owned by their creator. ---- */

OSStatus PMTemplateCreate(PMTemplateRef* pmTemplate) QWCF_NOTHROW;
/* Frees the template and nulls *pmTemplate. */
OSStatus PMTemplateDelete(PMTemplateRef* pmTemplate) QWCF_NOTHROW;
// Ties the key to a value type and a constraint type only; the default and the constraint values
// are set by separate calls with the same key.
OSStatus PMTemplateMakeEntry(PMTemplateRef pmTemplate, CFStringRef key, PMValueType valueType,
                             PMConstraintType constraintType) QWCF_NOTHROW;
OSStatus PMTemplateRemoveEntry(PMTemplateRef pmTemplate, CFStringRef key) QWCF_NOTHROW;
OSStatus PMTemplateSetCFDefaultValue(PMTemplateRef pmTemplate, CFStringRef key,
                                     CFTypeRef value) QWCF_NOTHROW;
OSStatus PMTemplateGetCFDefaultValue(PMTemplateRef pmTemplate, CFStringRef key,
                                     CFTypeRef* value) QWCF_NOTHROW;
OSStatus PMTemplateSetCFArrayConstraintValue(PMTemplateRef pmTemplate, CFStringRef key,
                                             CFArrayRef values) QWCF_NOTHROW;
OSStatus PMTemplateGetCFArrayConstraintValue(PMTemplateRef pmTemplate, CFStringRef key,
                                             CFArrayRef* values) QWCF_NOTHROW;
// Its reading counterpart is PMTemplateGetListTicketConstraintValue, despite the different word
// order.
OSStatus PMTemplateSetPMTicketListConstraint(PMTemplateRef pmTemplate, CFStringRef key,
                                             PMTicketRef listTicket) QWCF_NOTHROW;
OSStatus PMTemplateGetListTicketConstraintValue(PMTemplateRef pmTemplate, CFStringRef key,
                                                PMTicketRef* listTicket) QWCF_NOTHROW;
OSStatus PMTemplateCreateXML(PMTemplateRef pmTemplate, CFDataRef* xml) QWCF_NOTHROW;
// The new template belongs to the caller and ends with PMTemplateDelete; templates have no
// reference count to release.
OSStatus PMTemplateLoadFromXML(CFDataRef xml, PMTemplateRef* pmTemplate) QWCF_NOTHROW;

/* ---- Sessions, printers, page formats, papers and print settings (made by test hooks). ---- */

OSStatus PMRetain(PMObject object) QWCF_NOTHROW;
// For the objects of this section; tickets have PMTicketRelease, and templates PMTemplateDelete.
// The caller's pointer is not nulled.
OSStatus PMRelease(PMObject object) QWCF_NOTHROW;

OSStatus PMSessionGetDataFromSession(PMPrintSession session, CFStringRef key,
                                     CFTypeRef* data) QWCF_NOTHROW;
// A Get call by name, so by the framework's convention no reference is handed over; PMRetain the
// printer to keep it beyond the session.
OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer) QWCF_NOTHROW;
/* A new array of the page formats listed for that printer (null: for no printer). */
OSStatus PMSessionCreatePageFormatList(PMPrintSession session, PMPrinter printer,
                                       CFArrayRef* pageFormatList) QWCF_NOTHROW;

/* Borrowed; null for an invalid printer. */
CFStringRef PMPrinterGetID(PMPrinter printer) QWCF_NOTHROW;
OSStatus PMPrinterGetMakeAndModelName(PMPrinter printer, CFStringRef* makeAndModel) QWCF_NOTHROW;
// A Copy call, so the caller releases the URL, unlike the results of the Get calls beside it.
OSStatus PMPrinterCopyDeviceURI(PMPrinter printer, CFURLRef* deviceURI) QWCF_NOTHROW;
/* A new copy of the printer's PPD for every call, in a folder of its own. */
OSStatus PMPrinterCopyDescriptionURL(PMPrinter printer, CFStringRef descriptionType,
                                     CFURLRef* fileURL) QWCF_NOTHROW;
/* The registered printer with one more reference (PMRelease), or null. */
PMPrinter PMPrinterCreateFromPrinterID(CFStringRef printerID) QWCF_NOTHROW;

// The middle step from a session to a sheet size: PMSessionCreatePageFormatList gives page
// formats, this gives the paper of one, and the PMPaper calls read its measures.
OSStatus PMGetPageFormatPaper(PMPageFormat pageFormat, PMPaper* paper) QWCF_NOTHROW;
// Orientation and scale are read from the page format, while the PMPaper calls take only the
// paper. Code that lays out a landscape page must combine the two itself.
OSStatus PMGetOrientation(PMPageFormat pageFormat, PMOrientation* orientation) QWCF_NOTHROW;
/* In percent: 100 is unscaled. */
OSStatus PMGetScale(PMPageFormat pageFormat, double* scale) QWCF_NOTHROW;

OSStatus PMPaperGetID(PMPaper paper, CFStringRef* paperID) QWCF_NOTHROW;
OSStatus PMPaperGetName(PMPaper paper, CFStringRef* name) QWCF_NOTHROW;
OSStatus PMPaperGetPPDPaperName(PMPaper paper, CFStringRef* name) QWCF_NOTHROW;
// The text form of the printer's identity, the kind that PMPrinterCreateFromPrinterID looks up.
OSStatus PMPaperGetPrinterID(PMPaper paper, CFStringRef* printerID) QWCF_NOTHROW;
// In points, 72 to the inch: 612 is 8.5 inches.
OSStatus PMPaperGetWidth(PMPaper paper, double* width) QWCF_NOTHROW;
OSStatus PMPaperGetHeight(PMPaper paper, double* height) QWCF_NOTHROW;
// The margins are distances in from the paper's edges, not a rectangle. With width 612 and left
// and right margins of 18, the printable width is 612 - 18 - 18 = 576.
OSStatus PMPaperGetMargins(PMPaper paper, PMPaperMargins* margins) QWCF_NOTHROW;
// Follows the Create rule: the caller releases the name, unlike the one from PMPaperGetName.
OSStatus PMPaperCreateLocalizedName(PMPaper paper, PMPrinter printer,
                                    CFStringRef* name) QWCF_NOTHROW;

// Print settings have no typed reads as tickets do, so check the value's CFGetTypeID before
// casting it.
OSStatus PMPrintSettingsGetValue(PMPrintSettings settings, CFStringRef key,
                                 CFTypeRef* value) QWCF_NOTHROW;
/* A null value removes the key. */
OSStatus PMPrintSettingsSetValue(PMPrintSettings settings, CFStringRef key, CFTypeRef value,
                                 Boolean locked) QWCF_NOTHROW;

#ifdef __cplusplus
}
#endif
#pragma GCC visibility pop

#endif
