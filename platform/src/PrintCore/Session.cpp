// Printing Manager sessions, printers, page formats, papers and print settings, made by the
// test hooks and read by the library; description copies of printers' PPD files.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <cxxabi.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "PrintCore/PrintCore-private.h"

using namespace qwplatform::detail;
using qwplatform::testing::ACall;

namespace {

// Implements sessions, printers, page formats, papers and print settings as counted CF objects
// that the test hooks build and the PM calls read. A call resolves its object with LiveAs first,
// so a dead or wrong-kind argument is refused before any output is written. Get calls lend what
// the object holds; Create and Copy calls hand over a reference. Printers also sit in a registry
// by ID, whose mutex guards the printer table, retain failures and description copies. The live
// set's mutex may be taken while that one is held, never the reverse.
CFStringRef NewString(const std::string& text) noexcept {
    return CreateStringFromUTF8(text);
}

// A CF object for each kind; the struct names match the public references' types.
}  // namespace

// A null string field means the paper has no such property, which PaperString reports as
// kPMItemNotFound. The sizes have no absent state and read as 0 until set.
struct QWPMPaper final : APMObject {
    static constexpr APMKind kKind = APMKind::kPaper;
    static CFTypeID KindTypeID() noexcept {
        // The type is registered on the first call only; later objects of the kind share the ID.
        // The other kinds below do the same.
        static const CFTypeID sID = RegisterKind("PMPaper");
        return sID;
    }
    QWPMPaper() noexcept : APMObject(KindTypeID(), kKind) {}

    AOwnedString id, name, ppdName, printerID;
    double width = 0, height = 0;
    PMPaperMargins margins{0, 0, 0, 0};
    // Printer ID text to the paper's name on that printer; read by PMPaperCreateLocalizedName.
    std::map<std::string, std::string> localizedNames;
};

// Holds a reference to its paper, so a paper lent by PMGetPageFormatPaper lives at least as long
// as the format does. The scale is a percentage.
struct QWPMPageFormat final : APMObject {
    static constexpr APMKind kKind = APMKind::kPageFormat;
    static CFTypeID KindTypeID() noexcept {
        static const CFTypeID sID = RegisterKind("PMPageFormat");
        return sID;
    }
    QWPMPageFormat() noexcept : APMObject(KindTypeID(), kKind) {}

    Owned<PMPaper> paper;
    PMOrientation orientation = kPMPortrait;
    double scale = 100;
};

// The ID is kept twice: idText serves as the lookup key for localized paper names, while `id` is
// the CF string that PMPrinterGetID can lend without creating one per call.
struct QWPMPrinter final : APMObject {
    static constexpr APMKind kKind = APMKind::kPrinter;
    static CFTypeID KindTypeID() noexcept {
        static const CFTypeID sID = RegisterKind("PMPrinter");
        return sID;
    }
    QWPMPrinter() noexcept : APMObject(KindTypeID(), kKind) {}

    std::string idText;
    AOwnedString id, makeAndModel;
    // Empty means the printer has none, and the matching Copy call answers kPMItemNotFound.
    std::string deviceURI, ppdPath;
};

struct QWPMPrintSettings final : APMObject {
    static constexpr APMKind kKind = APMKind::kPrintSettings;
    static CFTypeID KindTypeID() noexcept {
        static const CFTypeID sID = RegisterKind("PMPrintSettings");
        return sID;
    }
    QWPMPrintSettings() noexcept : APMObject(KindTypeID(), kKind) {}

    struct AValue {
        AOwnedType value;
        // Recorded for IsValueLocked; PMPrintSettingsSetValue overwrites it along with the value.
        bool locked = false;
    };
    // Keyed by the key's UTF-16 units, so two different string objects with the same text reach
    // the same entry.
    std::map<std::u16string, AValue> values;
};

// The session owns a reference to everything it holds: data values, the current printer, and the
// printers and page formats in its lists. Getters can therefore lend pointers that stay good until
// the entry is replaced or the session dies.
struct QWPMPrintSession final : APMObject {
    static constexpr APMKind kKind = APMKind::kSession;
    static CFTypeID KindTypeID() noexcept {
        static const CFTypeID sID = RegisterKind("PMPrintSession");
        return sID;
    }
    QWPMPrintSession() noexcept : APMObject(KindTypeID(), kKind) {}

    std::map<std::u16string, AOwnedType> data;
    Owned<PMPrinter> currentPrinter;
    // Keyed by printer identity; null: the list for no printer. The printers are retained.
    std::map<const void*, std::pair<Owned<PMPrinter>, std::vector<Owned<PMPageFormat>>>> lists;
};

namespace {

// The mutex covers all the fields. Functions whose names end in Locked expect their caller to hold
// it already.
struct APrinterRegistry {
    std::mutex mutex;
    std::map<std::string, Owned<PMPrinter>> printers;
    // Keyed by bare address without a reference, so an entry neither keeps its object alive nor
    // goes away with it.
    std::unordered_map<const void*, OSStatus> retainFailures;
    // Empty until the first description copy is made, and again after a cleanup.
    std::string copyFolder;
    std::vector<std::string> copies;
    // Stays set through ResetPrintCore, so the exit handler is registered only once even when the
    // folder is made anew.
    bool removalRegistered = false;
};

APrinterRegistry& Printers() {
    static APrinterRegistry* sRegistry = new APrinterRegistry;  // lives to the end of the process
    return *sRegistry;
}

// Which counted kind an address is, if any.
const ACFObject* CountedObject(const void* address) noexcept {
    // Tickets and templates are not in this list, so PMRetain and PMRelease answer paramErr for
    // them. The cast from a void pointer is right because APMObject registers the address of its
    // ACFObject part.
    for (APMKind kind : {APMKind::kSession, APMKind::kPrintSettings, APMKind::kPageFormat,
                         APMKind::kPaper, APMKind::kPrinter}) {
        if (IsLiveObject(address, kind)) return static_cast<const ACFObject*>(address);
    }
    return nullptr;
}

// Clearing copyFolder makes the next copy create a new folder. Errors are ignored, since this also
// runs at exit, where nobody could act on them.
void RemoveCopiesLocked(APrinterRegistry& registry) noexcept {
    for (const std::string& path : registry.copies) unlink(path.c_str());
    registry.copies.clear();
    if (!registry.copyFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(registry.copyFolder, ignored);
        registry.copyFolder.clear();
    }
}

void RemoveCopiesAtExit() {
    APrinterRegistry& registry = Printers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    RemoveCopiesLocked(registry);
}

// The private folder, made on first use (mkdtemp: mode 0700, a name no one else holds).
bool CopyFolderLocked(APrinterRegistry& registry, std::string& folder) {
    if (registry.copyFolder.empty()) {
        const char* tmp = getenv("TMPDIR");
        // TMPDIR is used only when absolute. With /var/tmp the pattern is
        // /var/tmp/qwprintcore-XXXXXX, and mkdtemp replaces the six X's in place, so `pattern`
        // then holds the real name.
        std::string pattern = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
        pattern += "/qwprintcore-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) return false;
        registry.copyFolder = pattern;
        if (!registry.removalRegistered) {
            registry.removalRegistered = true;
            atexit(RemoveCopiesAtExit);
        }
    }
    folder = registry.copyFolder;
    return true;
}

// Copies a regular file into the open descriptor `to`, which stays the caller's to close. On
// failure part of the data may already be written, so the caller has to discard the target.
bool CopyFile(const std::string& from, int to) noexcept {
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    struct stat info {};
    bool ok = fstat(in, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[8192];
    while (ok) {
        const ssize_t got = read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        // A read of 0 is the end of the file and the only good way out; a negative count other
        // than an interrupted call is a failure.
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // write may take less than it was given. If 8192 bytes were read and 5000 are accepted,
        // the next round writes the remaining 3192 from offset 5000.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(to, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                // The break leaves only the inner loop; the cleared flag is what ends the outer
                // one.
                ok = false;
                break;
            }
            done += put;
        }
    }
    close(in);
    return ok;
}

// The address itself as a signed 64-bit number. It takes no reference to the object, and the
// number is the caller's to release.
CFTypeRef NewAddressNumber(const void* address) noexcept {
    const SInt64 value = static_cast<SInt64>(reinterpret_cast<intptr_t>(address));
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
}

}  // namespace

extern "C" {

OSStatus PMRetain(PMObject object) noexcept {
    const ACFObject* counted = CountedObject(object);
    if (counted == nullptr) return paramErr;
    {
        APrinterRegistry& registry = Printers();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // A failure set by FailRetain is returned with the count unchanged, so the caller must not
        // balance it with a PMRelease. The inner block drops the lock before the real retain.
        const auto failure = registry.retainFailures.find(object);
        if (failure != registry.retainFailures.end()) return failure->second;
    }
    counted->Retain();
    return noErr;
}

// When the last reference goes, the destructor takes the address out of the live set, so one
// release too many answers paramErr as long as the address has not been reused. Failures set by
// FailRetain do not apply here.
OSStatus PMRelease(PMObject object) noexcept {
    const ACFObject* counted = CountedObject(object);
    if (counted == nullptr) return paramErr;
    counted->Release();
    return noErr;
}

// The value is lent without a retain; a caller that needs it beyond the session or a later
// SetSessionData must retain it.
OSStatus PMSessionGetDataFromSession(PMPrintSession session, CFStringRef key,
                                     CFTypeRef* data) noexcept {
    const QWPMPrintSession* s = LiveAs<QWPMPrintSession>(session);
    std::u16string units;
    if (s == nullptr || !KeyUnits(key, units) || data == nullptr) return paramErr;
    const auto found = s->data.find(units);
    if (found == s->data.end()) return kPMItemNotFound;
    *data = found->second.get();
    return noErr;
}

OSStatus PMSessionGetCurrentPrinter(PMPrintSession session, PMPrinter* printer) noexcept {
    const QWPMPrintSession* s = LiveAs<QWPMPrintSession>(session);
    if (s == nullptr || printer == nullptr) return paramErr;
    // A session without a printer is a normal state with its own status, apart from the paramErr
    // of bad arguments.
    if (!s->currentPrinter) return kPMItemNotFound;
    *printer = s->currentPrinter.get();
    return noErr;
}

OSStatus PMSessionCreatePageFormatList(PMPrintSession session, PMPrinter printer,
                                       CFArrayRef* pageFormatList) noexcept {
    const QWPMPrintSession* s = LiveAs<QWPMPrintSession>(session);
    if (s == nullptr || pageFormatList == nullptr) return paramErr;
    if (printer != nullptr && LiveAs<QWPMPrinter>(printer) == nullptr) return paramErr;
    // A null printer selects the list stored for no printer. There is no fallback: a printer
    // without a list of its own gets kPMItemNotFound even when the null entry exists.
    const auto found = s->lists.find(printer);
    if (found == s->lists.end()) return kPMItemNotFound;
    try {
        std::vector<const void*> formats;
        for (const auto& format : found->second.second) formats.push_back(format.get());
        // The array's callbacks retain the formats, so it outlives changes to the session's list.
        // An empty list gives an empty array and noErr. The caller releases the array.
        CFArrayRef array = CFArrayCreate(kCFAllocatorDefault, formats.data(),
                                         static_cast<CFIndex>(formats.size()),
                                         &kCFTypeArrayCallBacks);
        if (array == nullptr) return paramErr;
        *pageFormatList = array;
        return noErr;
    } catch (const std::bad_alloc&) {
        return paramErr;
    }
}

// Lends the string; null when the printer is not live, as there is no status to return.
CFStringRef PMPrinterGetID(PMPrinter printer) noexcept {
    const QWPMPrinter* p = LiveAs<QWPMPrinter>(printer);
    return p != nullptr ? p->id.get() : nullptr;
}

OSStatus PMPrinterGetMakeAndModelName(PMPrinter printer, CFStringRef* makeAndModel) noexcept {
    const QWPMPrinter* p = LiveAs<QWPMPrinter>(printer);
    if (p == nullptr || makeAndModel == nullptr) return paramErr;
    *makeAndModel = p->makeAndModel.get();
    return noErr;
}

OSStatus PMPrinterCopyDeviceURI(PMPrinter printer, CFURLRef* deviceURI) noexcept {
    const QWPMPrinter* p = LiveAs<QWPMPrinter>(printer);
    if (p == nullptr || deviceURI == nullptr) return paramErr;
    // No URI gives kPMItemNotFound, whereas text that does not make a URL ends in paramErr below.
    if (p->deviceURI.empty()) return kPMItemNotFound;
    Owned<CFStringRef> text(NewString(p->deviceURI));
    if (!text) return paramErr;
    CFURLRef url = CFURLCreateWithString(kCFAllocatorDefault, text.get(), nullptr);
    if (url == nullptr) return paramErr;
    *deviceURI = url;
    return noErr;
}

OSStatus PMPrinterCopyDescriptionURL(PMPrinter printer, CFStringRef descriptionType,
                                     CFURLRef* fileURL) noexcept {
    const QWPMPrinter* p = LiveAs<QWPMPrinter>(printer);
    if (p == nullptr || fileURL == nullptr || descriptionType == nullptr ||
        CFGetTypeID(descriptionType) != CFStringGetTypeID() ||
        !CFEqual(descriptionType, kPMPPDDescriptionType)) {
        return paramErr;
    }
    if (p->ppdPath.empty()) return kPMItemNotFound;
    try {
        APrinterRegistry& registry = Printers();
        // Held through the whole copy, so a cleanup cannot remove the folder between its creation
        // and the recording of the new file.
        std::lock_guard<std::mutex> lock(registry.mutex);
        std::string folder;
        if (!CopyFolderLocked(registry, folder)) return paramErr;
        std::string path = folder + "/description-XXXXXX.ppd";
        // The 4 is the length of ".ppd", which mkostemps must leave alone while it fills in the
        // X's before it.
        const int out = mkostemps(path.data(), 4, O_CLOEXEC);
        if (out < 0) return paramErr;
        const bool copied = CopyFile(p->ppdPath, out);
        // close comes first in the condition so that it runs whatever the copy gave, and its
        // result counts because a write error may only show there. The partial file is then
        // deleted.
        if (close(out) != 0 || !copied) {
            unlink(path.c_str());
            return kPMItemNotFound;
        }
        // Recorded before the URL is made, so the file is cleaned up later even if that step
        // fails.
        registry.copies.push_back(path);
        Owned<CFStringRef> text(NewString(path));
        CFURLRef url = text ? CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text.get(),
                                                            kCFURLPOSIXPathStyle, false)
                            : nullptr;
        if (url == nullptr) return paramErr;
        *fileURL = url;
        return noErr;
    } catch (const std::bad_alloc&) {
        return paramErr;
    }
}

// Finds a printer that CreatePrinter registered and returns it with a new reference for the
// caller; null for an unknown ID or a non-string.
PMPrinter PMPrinterCreateFromPrinterID(CFStringRef printerID) noexcept {
    std::string id;
    if (printerID == nullptr || CFGetTypeID(printerID) != CFStringGetTypeID() ||
        !StringToUTF8(printerID, id, "PMPrinterCreateFromPrinterID")) {
        return nullptr;
    }
    APrinterRegistry& registry = Printers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    const auto found = registry.printers.find(id);
    if (found == registry.printers.end()) return nullptr;
    // Retained while the registry is locked, so ResetPrintCore or a replacement cannot drop the
    // last reference between the lookup and here. It bypasses PMRetain, which would lock the same
    // mutex again, and so ignores FailRetain.
    LiveAs<QWPMPrinter>(found->second.get())->Retain();
    return found->second.get();
}

OSStatus PMGetPageFormatPaper(PMPageFormat pageFormat, PMPaper* paper) noexcept {
    const QWPMPageFormat* format = LiveAs<QWPMPageFormat>(pageFormat);
    // The paper stored below is lent, and is null when the format was created without a live one.
    if (format == nullptr || paper == nullptr) return paramErr;
    *paper = format->paper.get();
    return noErr;
}

OSStatus PMGetOrientation(PMPageFormat pageFormat, PMOrientation* orientation) noexcept {
    const QWPMPageFormat* format = LiveAs<QWPMPageFormat>(pageFormat);
    if (format == nullptr || orientation == nullptr) return paramErr;
    *orientation = format->orientation;
    return noErr;
}

OSStatus PMGetScale(PMPageFormat pageFormat, double* scale) noexcept {
    const QWPMPageFormat* format = LiveAs<QWPMPageFormat>(pageFormat);
    if (format == nullptr || scale == nullptr) return paramErr;
    *scale = format->scale;
    return noErr;
}

namespace {

// Shared body of the string getters, with the field chosen by a pointer to member. The string is
// lent, and `out` is untouched unless noErr is returned.
OSStatus PaperString(PMPaper paper, CFStringRef* out, AOwnedString QWPMPaper::*field) noexcept {
    const QWPMPaper* p = LiveAs<QWPMPaper>(paper);
    if (p == nullptr || out == nullptr) return paramErr;
    if (!(p->*field)) return kPMItemNotFound;
    *out = (p->*field).get();
    return noErr;
}

// The number counterpart of PaperString, without a kPMItemNotFound case.
OSStatus PaperDouble(PMPaper paper, double* out, double QWPMPaper::*field) noexcept {
    const QWPMPaper* p = LiveAs<QWPMPaper>(paper);
    if (p == nullptr || out == nullptr) return paramErr;
    *out = p->*field;
    return noErr;
}

}  // namespace

OSStatus PMPaperGetID(PMPaper paper, CFStringRef* paperID) noexcept {
    return PaperString(paper, paperID, &QWPMPaper::id);
}

OSStatus PMPaperGetName(PMPaper paper, CFStringRef* name) noexcept {
    return PaperString(paper, name, &QWPMPaper::name);
}

OSStatus PMPaperGetPPDPaperName(PMPaper paper, CFStringRef* name) noexcept {
    return PaperString(paper, name, &QWPMPaper::ppdName);
}

OSStatus PMPaperGetPrinterID(PMPaper paper, CFStringRef* printerID) noexcept {
    return PaperString(paper, printerID, &QWPMPaper::printerID);
}

OSStatus PMPaperGetWidth(PMPaper paper, double* width) noexcept {
    return PaperDouble(paper, width, &QWPMPaper::width);
}

OSStatus PMPaperGetHeight(PMPaper paper, double* height) noexcept {
    return PaperDouble(paper, height, &QWPMPaper::height);
}

OSStatus PMPaperGetMargins(PMPaper paper, PMPaperMargins* margins) noexcept {
    const QWPMPaper* p = LiveAs<QWPMPaper>(paper);
    if (p == nullptr || margins == nullptr) return paramErr;
    *margins = p->margins;
    return noErr;
}

// Needs a live printer, since the name is looked up by its idText. A paper named "A4" with an
// entry only for printer "p1" gives that entry for p1 and "A4" for any other printer. In both
// cases the string is new and belongs to the caller.
OSStatus PMPaperCreateLocalizedName(PMPaper paper, PMPrinter printer, CFStringRef* name) noexcept {
    const QWPMPaper* p = LiveAs<QWPMPaper>(paper);
    const QWPMPrinter* printerObject = LiveAs<QWPMPrinter>(printer);
    if (p == nullptr || printerObject == nullptr || name == nullptr) return paramErr;
    CFStringRef made = nullptr;
    const auto found = p->localizedNames.find(printerObject->idText);
    if (found != p->localizedNames.end()) {
        made = NewString(found->second);
    } else if (p->name) {
        made = CFStringCreateCopy(kCFAllocatorDefault, p->name.get());
    }
    if (made == nullptr) return paramErr;
    *name = made;
    return noErr;
}

OSStatus PMPrintSettingsGetValue(PMPrintSettings settings, CFStringRef key,
                                 CFTypeRef* value) noexcept {
    const QWPMPrintSettings* ps = LiveAs<QWPMPrintSettings>(settings);
    std::u16string units;
    if (ps == nullptr || !KeyUnits(key, units) || value == nullptr) return paramErr;
    // Taken only after the arguments pass, so a call with bad arguments does not use up an
    // injected failure. It comes before the lookup, so it also hides kPMItemNotFound.
    if (const OSStatus injected = TakeInjectedFailure(ACall::kPrintSettingsGetValue)) {
        return injected;
    }
    const auto found = ps->values.find(units);
    if (found == ps->values.end()) return kPMItemNotFound;
    *value = found->second.value.get();
    return noErr;
}

OSStatus PMPrintSettingsSetValue(PMPrintSettings settings, CFStringRef key, CFTypeRef value,
                                 Boolean locked) noexcept {
    QWPMPrintSettings* ps = LiveAs<QWPMPrintSettings>(settings);
    std::u16string units;
    if (ps == nullptr || !KeyUnits(key, units)) return paramErr;
    // Stores a deep immutable copy, so later changes to the caller's value do not reach the
    // settings.
    AOwnedType copy(CopyPropertyListValue(value));
    // Tells the two null copies apart: a null value asks for removal, while a value that could not
    // be copied as a property list is an error.
    if (value != nullptr && !copy) return paramErr;
    // Checked before the map is touched, so an injected failure leaves the old value and lock in
    // place.
    if (const OSStatus injected = TakeInjectedFailure(ACall::kPrintSettingsSetValue)) {
        return injected;
    }
    try {
        if (!copy) {
            // Removing a key that is not there also succeeds.
            ps->values.erase(units);
            return noErr;
        }
        // Creates the entry or reuses the old one, whose value is released by the assignment that
        // follows.
        QWPMPrintSettings::AValue& stored = ps->values[units];
        stored.value = std::move(copy);
        stored.locked = locked != 0;
        return noErr;
    } catch (const std::bad_alloc&) {
        return paramErr;
    }
}

}  // extern "C"

// ---- test hooks ----

namespace qwplatform::testing {

namespace {

// Empty text becomes a null string, which the getters report as not found rather than as "".
Owned<CFStringRef> OptionalString(const std::string& text) {
    return Owned<CFStringRef>(text.empty() ? nullptr : NewString(text));
}

}  // namespace

PMPrintSession CreateSession() {
    return Make<QWPMPrintSession>();
}

PMPrintSettings CreatePrintSettings() {
    return Make<QWPMPrintSettings>();
}

// An empty id or name stays an empty string, while an empty ppdName or printerID is treated as
// absent.
PMPaper CreatePaper(const PaperSpec& spec) {
    QWPMPaper* paper = Make<QWPMPaper>();
    if (paper == nullptr) return nullptr;
    paper->id.reset(NewString(spec.id));
    paper->name.reset(NewString(spec.name));
    paper->ppdName = OptionalString(spec.ppdName);
    paper->printerID = OptionalString(spec.printerID);
    paper->width = spec.width;
    paper->height = spec.height;
    paper->margins = spec.margins;
    paper->localizedNames = spec.localizedNames;
    return paper;
}

PMPageFormat CreatePageFormat(PMPaper paper, PMOrientation orientation, double scalePercent) {
    QWPMPageFormat* format = Make<QWPMPageFormat>();
    if (format == nullptr) return nullptr;
    if (const QWPMPaper* p = LiveAs<QWPMPaper>(paper)) {
        // reset takes over a reference without adding one, so the format's own must be added
        // first. A paper that is not live is left out and the format is still created.
        p->Retain();
        format->paper.reset(paper);
    }
    format->orientation = orientation;
    format->scale = scalePercent;
    return format;
}

// Creates the printer and registers it under its ID. A second printer with ID "p1" takes the slot,
// and PMPrinterCreateFromPrinterID finds the new one from then on; the first lives on while others
// hold it.
PMPrinter CreatePrinter(const PrinterSpec& spec) {
    QWPMPrinter* printer = Make<QWPMPrinter>();
    if (printer == nullptr) return nullptr;
    printer->idText = spec.id;
    printer->id.reset(NewString(spec.id));
    printer->makeAndModel.reset(NewString(spec.makeAndModel));
    printer->deviceURI = spec.deviceURI;
    printer->ppdPath = spec.ppdPath;
    APrinterRegistry& registry = Printers();
    // Declared outside the locked block so that the old printer is released, and perhaps
    // destroyed, after the registry is unlocked.
    Owned<PMPrinter> replaced;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        // This reference is the registry's; the one from creation goes to the caller.
        printer->Retain();
        Owned<PMPrinter>& slot = registry.printers[spec.id];
        replaced = std::move(slot);
        slot.reset(printer);
    }
    return printer;
}

// Retains the value as it is, unlike PMPrintSettingsSetValue, so later changes to a mutable value
// show through the session. Null removes the entry, and a session that is not live or a bad key is
// ignored.
void SetSessionData(PMPrintSession session, CFStringRef key, CFTypeRef value) {
    QWPMPrintSession* s = LiveAs<QWPMPrintSession>(session);
    std::u16string units;
    if (s == nullptr || !KeyUnits(key, units)) return;
    if (value == nullptr) {
        s->data.erase(units);
        return;
    }
    s->data[units].reset(CFRetain(value));
}

// The session gets the ticket's address as a number, not a reference, so the test must keep the
// ticket alive while the session is in use. A null ticket removes the entry.
void SetSessionTicket(PMPrintSession session, CFStringRef key, PMTicketRef ticket) {
    AOwnedType number(NewAddressNumber(ticket));
    SetSessionData(session, key, ticket != nullptr ? number.get() : nullptr);
}

// Same form as SetSessionTicket under a fixed key: an address without a reference.
void SetSessionTemplate(PMPrintSession session, PMTemplateRef pmTemplate) {
    AOwnedType number(NewAddressNumber(pmTemplate));
    SetSessionData(session, CFSTR("PMJobTemplateTicket"),
                   pmTemplate != nullptr ? number.get() : nullptr);
}

void SetSessionPPD(PMPrintSession session, const void* ppdFile) {
    if (ppdFile == nullptr) {
        SetSessionData(session, CFSTR("kPMPPDReference"), nullptr);
        return;
    }
    // The data holds the bytes of the pointer itself, 8 on a 64-bit platform, and not what it
    // points to. The file object must therefore outlive the entry.
    AOwnedType bytes(CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(&ppdFile),
                                  sizeof ppdFile));
    SetSessionData(session, CFSTR("kPMPPDReference"), bytes.get());
}

void SetCurrentPrinter(PMPrintSession session, PMPrinter printer) {
    QWPMPrintSession* s = LiveAs<QWPMPrintSession>(session);
    if (s == nullptr) return;
    const QWPMPrinter* p = LiveAs<QWPMPrinter>(printer);
    // Retained before the reset releases the old printer, so setting the current one again cannot
    // destroy it. Null or a printer that is not live clears the setting.
    if (p != nullptr) p->Retain();
    s->currentPrinter.reset(p != nullptr ? printer : nullptr);
}

void SetPageFormatList(PMPrintSession session, PMPrinter printerOrNull,
                       const std::vector<PMPageFormat>& pageFormats) {
    QWPMPrintSession* s = LiveAs<QWPMPrintSession>(session);
    if (s == nullptr) return;
    const QWPMPrinter* p = LiveAs<QWPMPrinter>(printerOrNull);
    // Null is a valid key here, but a non-null printer that is not live leaves the session's lists
    // as they were.
    if (printerOrNull != nullptr && p == nullptr) return;
    std::pair<Owned<PMPrinter>, std::vector<Owned<PMPageFormat>>> list;
    if (p != nullptr) {
        // The list holds its printer, so the address used as key cannot pass to another object
        // while the entry exists.
        p->Retain();
        list.first.reset(printerOrNull);
    }
    for (PMPageFormat format : pageFormats) {
        const QWPMPageFormat* f = LiveAs<QWPMPageFormat>(format);
        // Formats that are not live are skipped: three given with one dead make a list of two, in
        // the given order.
        if (f == nullptr) continue;
        f->Retain();
        list.second.emplace_back(format);
    }
    // Replaces the whole list for this key; the references of the old one are released.
    s->lists[printerOrNull] = std::move(list);
}

// Applies to each PMRetain of this address until ClearRetainFailure or ResetPrintCore, unlike
// InjectFailure, which runs out after `times` calls.
void FailRetain(PMObject object, OSStatus status) {
    APrinterRegistry& registry = Printers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.retainFailures[object] = status;
}

void ClearRetainFailure(PMObject object) {
    APrinterRegistry& registry = Printers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.retainFailures.erase(object);
}

void InjectFailure(ACall call, OSStatus status, int times) {
    InjectFailureFor(call, status, times);
}

// An unknown ticket, a bad key and an absent item all give the empty string, so a test cannot tell
// them apart by this call.
std::string ItemWriter(PMTicketRef ticket, CFStringRef key) {
    const APMTicket* t = LiveAs<APMTicket>(ticket);
    std::u16string units;
    if (t == nullptr || !KeyUnits(key, units)) return "";
    const auto found = t->mItems.find(units);
    std::string writer;
    if (found == t->mItems.end() ||
        !StringToUTF8(found->second.writer.get(), writer, "ItemWriter")) {
        return "";
    }
    return writer;
}

// False also when the ticket or the item does not exist.
bool IsItemLocked(PMTicketRef ticket, CFStringRef key) {
    const APMTicket* t = LiveAs<APMTicket>(ticket);
    std::u16string units;
    if (t == nullptr || !KeyUnits(key, units)) return false;
    const auto found = t->mItems.find(units);
    return found != t->mItems.end() && found->second.locked;
}

bool IsValueLocked(PMPrintSettings settings, CFStringRef key) {
    const QWPMPrintSettings* ps = LiveAs<QWPMPrintSettings>(settings);
    std::u16string units;
    if (ps == nullptr || !KeyUnits(key, units)) return false;
    const auto found = ps->values.find(units);
    return found != ps->values.end() && found->second.locked;
}

long RetainCount(PMObject object) {
    // Tickets are asked for separately because CountedObject leaves them out. Anything else it
    // does not know, templates included, gives 0.
    if (const APMTicket* ticket = LiveAs<APMTicket>(object)) return ticket->RetainCount();
    const ACFObject* counted = CountedObject(object);
    return counted != nullptr ? counted->RetainCount() : 0;
}

long LivePrintCoreObjectCount() {
    return LivePrintCoreObjects();
}

// Empty while no folder exists, that is before the first description copy and after
// ResetPrintCore.
std::string DescriptionCopyFolder() {
    APrinterRegistry& registry = Printers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return registry.copyFolder;
}

// Empties the registry, the retain failures, the injected failures and the description copies.
// Objects that a test or a session still holds stay alive, but description URLs handed out earlier
// now name deleted files.
void ResetPrintCore() {
    APrinterRegistry& registry = Printers();
    std::map<std::string, Owned<PMPrinter>> printers;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Swapped into the local map so that the printers are released when the function returns,
        // with the registry already unlocked.
        printers.swap(registry.printers);
        registry.retainFailures.clear();
        RemoveCopiesLocked(registry);
    }
    ClearInjectedFailures();
}

}  // namespace qwplatform::testing
