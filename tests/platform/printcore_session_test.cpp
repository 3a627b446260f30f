// Printing Manager sessions, printers, page formats, papers and print settings made by the test
// hooks; PMRetain failures; fresh description copies in a private folder.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/CFTestSupport.h"
#include "platform/PrintCoreTestSupport.h"
#include "platform/TempFolder.h"

namespace testing_pc = qwplatform::testing;

namespace {

// A file that cannot be opened gives an empty string, so a match with a non-empty expected text
// also proves that the file exists.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets the ID, the name and the size only. Margins, PPD name and localized names keep the defaults
// of PaperSpec, so a test that needs them fills a spec itself.
testing_pc::PaperSpec Paper(const std::string& id, const std::string& name, double width,
                            double height) {
    testing_pc::PaperSpec spec;
    spec.id = id;
    spec.name = name;
    spec.width = width;
    spec.height = height;
    return spec;
}

// Resolves the URL against its base before writing the path. An empty result means the conversion
// failed, which includes a path too long for the 4096 bytes with its terminator.
std::string PathOf(CFURLRef url) {
    char buffer[4096];
    if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer),
                                          sizeof buffer)) {
        return "";
    }
    return buffer;
}

// Walks one session through the data it hands out, then its current printer, its page format lists
// and its references. Outputs are preset before the calls that should fail, so that a stray write
// would show.
TEST(PrintCoreSession, DataPrinterAndPageFormatLists) {
    APMOwned<PMPrintSession> session(testing_pc::CreateSession());
    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    testing_pc::SetSessionTicket(session.get(), CFSTR("com.apple.print.PrintSettingsTicket"),
                                 ticket.get());
    // The session hands the ticket back as a 64-bit number that holds its address, not as an
    // object. The number carries no reference, so the ticket must outlive any use of that address.
    CFTypeRef data = nullptr;
    ASSERT_EQ(noErr, PMSessionGetDataFromSession(session.get(),
                                                 CFSTR("com.apple.print.PrintSettingsTicket"),
                                                 &data));
    ASSERT_EQ(CFNumberGetTypeID(), CFGetTypeID(data));
    EXPECT_EQ(kCFNumberSInt64Type, CFNumberGetType(static_cast<CFNumberRef>(data)));
    SInt64 address = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(data), kCFNumberSInt64Type, &address);
    EXPECT_EQ(reinterpret_cast<intptr_t>(ticket.get()), address);
    EXPECT_EQ(1, testing_pc::RetainCount(ticket.get()));  // the session owns none of it

    // Only the address of this integer matters. The session wraps the pointer itself in a CFData
    // of 8 bytes, and copying those bytes into a pointer variable gives the same address back.
    int ppd = 0;
    testing_pc::SetSessionPPD(session.get(), &ppd);
    ASSERT_EQ(noErr, PMSessionGetDataFromSession(session.get(), CFSTR("kPMPPDReference"), &data));
    ASSERT_EQ(8, CFDataGetLength(static_cast<CFDataRef>(data)));
    const void* back = nullptr;
    memcpy(&back, CFDataGetBytePtr(static_cast<CFDataRef>(data)), 8);
    EXPECT_EQ(&ppd, back);
    // Setting null data removes the entry, so the next read answers kPMItemNotFound and leaves its
    // output as it was.
    testing_pc::SetSessionData(session.get(), CFSTR("kPMPPDReference"), nullptr);
    data = CFSTR("untouched");
    EXPECT_EQ(kPMItemNotFound,
              PMSessionGetDataFromSession(session.get(), CFSTR("kPMPPDReference"), &data));
    EXPECT_EQ("untouched", Text(static_cast<CFStringRef>(data)));

    PMPrinter current = nullptr;
    EXPECT_EQ(kPMItemNotFound, PMSessionGetCurrentPrinter(session.get(), &current));
    // The four strings are the printer's ID, its make and model, its device URI and the path of
    // its PPD file. An empty URI or path means that the printer has none.
    APMOwned<PMPrinter> printer(testing_pc::CreatePrinter({"P1", "QW Model 1", "", ""}));
    APMOwned<PMPrinter> other(testing_pc::CreatePrinter({"P2", "QW Model 2", "", ""}));
    testing_pc::SetCurrentPrinter(session.get(), printer.get());
    ASSERT_EQ(noErr, PMSessionGetCurrentPrinter(session.get(), &current));
    EXPECT_EQ(printer.get(), current);
    EXPECT_EQ("P1", Text(PMPrinterGetID(current)));
    CFStringRef model = nullptr;
    ASSERT_EQ(noErr, PMPrinterGetMakeAndModelName(current, &model));
    EXPECT_EQ("QW Model 1", Text(model));

    APMOwned<PMPaper> paper(testing_pc::CreatePaper(Paper("na-letter", "Letter", 612, 792)));
    APMOwned<PMPageFormat> forPrinter(testing_pc::CreatePageFormat(paper.get(), kPMLandscape, 50));
    APMOwned<PMPageFormat> forNone(testing_pc::CreatePageFormat(paper.get(), kPMPortrait, 100));
    // Lists are kept per printer, and a null printer has a list of its own. The two lists differ
    // in length, 1 against 2, so a mix-up between them would show. The printer `other` gets none
    // and must answer kPMItemNotFound.
    testing_pc::SetPageFormatList(session.get(), printer.get(), {forPrinter.get()});
    testing_pc::SetPageFormatList(session.get(), nullptr, {forNone.get(), forPrinter.get()});
    CFArrayRef list = nullptr;
    ASSERT_EQ(noErr, PMSessionCreatePageFormatList(session.get(), printer.get(), &list));
    // The call creates the array for its caller. `list` is used again below, so each array goes to
    // an owner before the next call overwrites the pointer.
    CFOwned<CFArrayRef> printerList(list);
    ASSERT_EQ(1, CFArrayGetCount(list));
    EXPECT_EQ(static_cast<const void*>(forPrinter.get()), CFArrayGetValueAtIndex(list, 0));
    ASSERT_EQ(noErr, PMSessionCreatePageFormatList(session.get(), nullptr, &list));
    CFOwned<CFArrayRef> noneList(list);
    ASSERT_EQ(2, CFArrayGetCount(list));
    EXPECT_EQ(static_cast<const void*>(forNone.get()), CFArrayGetValueAtIndex(list, 0));
    list = nullptr;
    EXPECT_EQ(kPMItemNotFound, PMSessionCreatePageFormatList(session.get(), other.get(), &list));
    EXPECT_EQ(nullptr, list);

    PMPaper got = nullptr;
    PMOrientation orientation = 0;
    double scale = 0;
    ASSERT_EQ(noErr, PMGetPageFormatPaper(forPrinter.get(), &got));
    ASSERT_EQ(noErr, PMGetOrientation(forPrinter.get(), &orientation));
    ASSERT_EQ(noErr, PMGetScale(forPrinter.get(), &scale));
    EXPECT_EQ(paper.get(), got);
    EXPECT_EQ(kPMLandscape, orientation);
    EXPECT_EQ(50, scale);

    // The session's own references go with it.
    const long printerCount = testing_pc::RetainCount(printer.get());
    // The printer's count is compared with its earlier value, because the printer registry holds a
    // reference as well. Both arrays are still owned by `printerList` and `noneList`, so they and
    // the page formats in them outlive the session.
    session.reset();
    EXPECT_EQ(printerCount - 2, testing_pc::RetainCount(printer.get()));  // current + list
    EXPECT_EQ(3, testing_pc::RetainCount(forPrinter.get()));  // the test's and the two arrays'
}

TEST(PrintCoreSession, PrintersByIDAndLocalizedPaperNames) {
    APMOwned<PMPrinter> printer(testing_pc::CreatePrinter({"P1", "M", "usb://qw/1", ""}));
    EXPECT_EQ(2, testing_pc::RetainCount(printer.get()));  // the test's and the registry's
    // Finding a printer by its ID adds a reference, which takes the count from 2 to 3, so the
    // caller has to release what it gets. An unknown ID answers null.
    APMOwned<PMPrinter> found(PMPrinterCreateFromPrinterID(CFSTR("P1")));
    EXPECT_EQ(printer.get(), found.get());
    EXPECT_EQ(3, testing_pc::RetainCount(printer.get()));
    EXPECT_EQ(nullptr, PMPrinterCreateFromPrinterID(CFSTR("P9")));
    CFURLRef uri = nullptr;
    ASSERT_EQ(noErr, PMPrinterCopyDeviceURI(printer.get(), &uri));
    EXPECT_EQ("usb://qw/1", URLText(uri));
    CFRelease(uri);
    APMOwned<PMPrinter> plain(testing_pc::CreatePrinter({"P2", "M2", "", ""}));
    // The released URI is cleared first, so the null check after the failing call shows that
    // nothing was written.
    uri = nullptr;
    EXPECT_EQ(kPMItemNotFound, PMPrinterCopyDeviceURI(plain.get(), &uri));
    EXPECT_EQ(nullptr, uri);

    // Localized names are keyed by printer ID. P1 has an entry and gets "A4 (QW)"; P2 has none and
    // falls back to the paper's plain name, "A4".
    testing_pc::PaperSpec spec;
    spec.id = "iso-a4";
    spec.name = "A4";
    spec.width = 595;
    spec.height = 842;
    spec.margins = {10, 11, 12, 13};
    spec.ppdName = "A4";
    spec.localizedNames = {{"P1", "A4 (QW)"}};
    APMOwned<PMPaper> paper(testing_pc::CreatePaper(spec));
    CFStringRef name = nullptr;
    ASSERT_EQ(noErr, PMPaperCreateLocalizedName(paper.get(), printer.get(), &name));
    EXPECT_EQ("A4 (QW)", TakeText(name));
    ASSERT_EQ(noErr, PMPaperCreateLocalizedName(paper.get(), plain.get(), &name));
    EXPECT_EQ("A4", TakeText(name));
    // The output is preset to a marker before each of the two reads. The PPD name is set in the
    // spec and replaces the marker; the printer ID is not, so that call fails and the marker
    // stays.
    CFStringRef text = CFSTR("untouched");
    ASSERT_EQ(noErr, PMPaperGetPPDPaperName(paper.get(), &text));
    EXPECT_EQ("A4", Text(text));
    text = CFSTR("untouched");
    EXPECT_EQ(kPMItemNotFound, PMPaperGetPrinterID(paper.get(), &text));
    EXPECT_EQ("untouched", Text(text));
    ASSERT_EQ(noErr, PMPaperGetID(paper.get(), &text));
    EXPECT_EQ("iso-a4", Text(text));
    double width = 0, height = 0;
    PMPaperMargins margins{};
    ASSERT_EQ(noErr, PMPaperGetWidth(paper.get(), &width));
    ASSERT_EQ(noErr, PMPaperGetHeight(paper.get(), &height));
    ASSERT_EQ(noErr, PMPaperGetMargins(paper.get(), &margins));
    EXPECT_EQ(595, width);
    EXPECT_EQ(842, height);
    // The spec lists its margins as 10, 11, 12, 13, and the right margin is the last of them.
    EXPECT_EQ(13, margins.right);

    // The reset empties the registry and gives back its reference: the count goes from 3 to 2.
    // Printers that the test still owns stay alive, but can no longer be found by ID.
    testing_pc::ResetPrintCore();
    EXPECT_EQ(nullptr, PMPrinterCreateFromPrinterID(CFSTR("P1")));
    EXPECT_EQ(2, testing_pc::RetainCount(printer.get()));  // the test's and `found`
}

// Each successful set replaces both the value and its lock flag, so a locked value can be
// overwritten and comes out unlocked.
TEST(PrintCoreSession, PrintSettingsValuesKeepTheirLockFlags) {
    APMOwned<PMPrintSettings> settings(testing_pc::CreatePrintSettings());
    const CFStringRef key = CFSTR("com.qw.test.Value");
    ASSERT_EQ(noErr, PMPrintSettingsSetValue(settings.get(), key, CFSTR("a"), true));
    EXPECT_TRUE(testing_pc::IsValueLocked(settings.get(), key));
    CFTypeRef value = nullptr;
    ASSERT_EQ(noErr, PMPrintSettingsGetValue(settings.get(), key, &value));
    EXPECT_EQ("a", Text(static_cast<CFStringRef>(value)));
    ASSERT_EQ(noErr, PMPrintSettingsSetValue(settings.get(), key, kCFNumberNaN, false));
    EXPECT_FALSE(testing_pc::IsValueLocked(settings.get(), key));
    // Without a count the injected failure applies to a single call. That call would have removed
    // the value; NaN is still there afterwards, and the same removal then succeeds.
    testing_pc::InjectFailure(testing_pc::ACall::kPrintSettingsSetValue, -77);
    EXPECT_EQ(-77, PMPrintSettingsSetValue(settings.get(), key, nullptr, false));
    ASSERT_EQ(noErr, PMPrintSettingsGetValue(settings.get(), key, &value));
    EXPECT_TRUE(CFEqual(value, kCFNumberNaN));
    // A null value removes the key, and removing an absent key still answers noErr. Deleting an
    // absent ticket item answers kPMItemNotFound instead.
    ASSERT_EQ(noErr, PMPrintSettingsSetValue(settings.get(), key, nullptr, false));
    EXPECT_EQ(noErr, PMPrintSettingsSetValue(settings.get(), key, nullptr, false));  // absent
    value = nullptr;
    EXPECT_EQ(kPMItemNotFound, PMPrintSettingsGetValue(settings.get(), key, &value));
    EXPECT_EQ(nullptr, value);
    CFOwned<CFURLRef> url = StringURL("file:///tmp/");
    // A URL is not a property-list type, so it is refused as a value.
    EXPECT_EQ(paramErr, PMPrintSettingsSetValue(settings.get(), key, url.get(), false));
}

TEST(PrintCoreSession, RetainFailsOnBadObjectsAndThroughItsHook) {
    APMOwned<PMPaper> paper(testing_pc::CreatePaper(Paper("p", "P", 1, 1)));
    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    EXPECT_EQ(paramErr, PMRetain(nullptr));
    EXPECT_EQ(paramErr, PMRelease(nullptr));
    EXPECT_EQ(paramErr, PMRetain(ticket.get()));  // tickets count with PMTicketRetain
    EXPECT_EQ(paramErr, PMRetain(CFSTR("a string")));
    EXPECT_EQ(1, testing_pc::RetainCount(ticket.get()));
    // The failure is tied to this one object and lasts until it is cleared. A failed retain must
    // leave the count at 1, or the matching release would never come.
    testing_pc::FailRetain(paper.get(), -108);
    EXPECT_EQ(-108, PMRetain(paper.get()));
    EXPECT_EQ(1, testing_pc::RetainCount(paper.get()));
    testing_pc::ClearRetainFailure(paper.get());
    EXPECT_EQ(noErr, PMRetain(paper.get()));
    EXPECT_EQ(2, testing_pc::RetainCount(paper.get()));
    EXPECT_EQ(noErr, PMRelease(paper.get()));
    EXPECT_EQ(1, testing_pc::RetainCount(paper.get()));

    // Other objects' calls answer paramErr for a wrong kind.
    CFTypeRef data = nullptr;
    PMOrientation orientation = 0;
    EXPECT_EQ(paramErr, PMSessionGetDataFromSession(reinterpret_cast<PMPrintSession>(paper.get()),
                                                    CFSTR("k"), &data));
    EXPECT_EQ(paramErr, PMGetOrientation(reinterpret_cast<PMPageFormat>(paper.get()), &orientation));
    // PMPrinterGetID returns the string itself and has no status, so null is its answer for an
    // object of the wrong kind.
    EXPECT_EQ(nullptr, PMPrinterGetID(reinterpret_cast<PMPrinter>(paper.get())));
    EXPECT_EQ(paramErr, PMPrintSettingsGetValue(reinterpret_cast<PMPrintSettings>(paper.get()),
                                                CFSTR("k"), &data));
}

TEST(PrintCoreSession, EveryDescriptionCallAnswersAFreshPrivateCopy) {
    const ATempFolder folder;
    const std::string ppdPath = folder / "printer.ppd";
    const std::string ppdText = "*PPD-Adobe: \"4.3\"\n*ModelName: \"QW\"\n";
    // The temporary stream closes at the end of this statement, so the whole text is on disk
    // before a printer copies the file.
    std::ofstream(ppdPath) << ppdText;
    APMOwned<PMPrinter> printer(testing_pc::CreatePrinter({"P1", "M", "", ppdPath}));
    APMOwned<PMPrinter> none(testing_pc::CreatePrinter({"P2", "M", "", ""}));

    CFURLRef first = nullptr, second = nullptr;
    // The description type is checked as well as the file: an unknown type answers paramErr, while
    // a printer without a PPD path answers kPMItemNotFound.
    EXPECT_EQ(paramErr, PMPrinterCopyDescriptionURL(printer.get(), CFSTR("Other"), &first));
    EXPECT_EQ(kPMItemNotFound,
              PMPrinterCopyDescriptionURL(none.get(), kPMPPDDescriptionType, &first));
    EXPECT_EQ(nullptr, first);
    ASSERT_EQ(noErr, PMPrinterCopyDescriptionURL(printer.get(), kPMPPDDescriptionType, &first));
    ASSERT_EQ(noErr, PMPrinterCopyDescriptionURL(printer.get(), kPMPPDDescriptionType, &second));
    CFOwned<CFURLRef> firstOwner(first), secondOwner(second);
    const std::string a = PathOf(first), b = PathOf(second);
    const std::string copies = testing_pc::DescriptionCopyFolder();
    ASSERT_FALSE(copies.empty());
    // Two calls for the same printer must give two different files, and neither may be the
    // printer's own, since a caller is free to delete what it received.
    EXPECT_NE(a, b);
    EXPECT_NE(ppdPath, a);
    EXPECT_NE(ppdPath, b);
    EXPECT_EQ(copies, std::filesystem::path(a).parent_path().string());
    EXPECT_EQ(copies, std::filesystem::path(b).parent_path().string());
    EXPECT_EQ(ppdText, ReadAll(a));
    EXPECT_EQ(ppdText, ReadAll(b));
    struct stat info {};
    ASSERT_EQ(0, stat(copies.c_str(), &info));
    // The mask drops the file type and keeps all the permission bits. 0700 therefore means that
    // only the owner can enter the folder, with no set-ID or sticky bit.
    EXPECT_EQ(0700u, info.st_mode & 07777);
    // Removing one copy leaves the printer's file and the other copy.
    ASSERT_EQ(0, unlink(a.c_str()));
    EXPECT_EQ(ppdText, ReadAll(ppdPath));
    EXPECT_EQ(ppdText, ReadAll(b));

    testing_pc::ResetPrintCore();
    // The reset deletes the copy that is left and then the folder, but never the PPD file that the
    // printer was made from.
    EXPECT_FALSE(std::filesystem::exists(b));
    EXPECT_FALSE(std::filesystem::exists(copies));
    EXPECT_TRUE(std::filesystem::exists(ppdPath));
}

}  // namespace
