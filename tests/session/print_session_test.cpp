// The print session: factory and handle counts, tickets from the session data, page format and
// papers, the current printer, the PPD lookup with its description copies, the printer version,
// the dialog extension bundle and the print-settings container.
#include <CoreServices/Testing.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "containers/ASharedObject.h"
#include "containers/ContainersTestSupport.h"
#include "engine/AJobSettings.h"
#include "engine/ASetting.h"
#include "engine/ISettingsContainer.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotReadyException.h"
#include "session/APrintSession.h"
#include "session/APrintSessionImpl.h"
#include "session/APrintSessionImplFactory.h"
#include "session/DescriptionCopies.h"
#include "session/SessionTestSupport.h"
#include "values/ABooleanValue.h"
#include "values/ASettingValue.h"

using namespace com_qw_dropwell_util_2_3_3;
using filetest::String;
using filetest::TempFolder;
using filetest::WriteFile;
using namespace qwplatform::testing;
using namespace sessiontest;

namespace {

std::string Str(AQWString const& text) {
    return String(text.GetCFString());
}

using SessionImpl = ASharedObject<APrintSessionImpl>;

// The cast is not checked at run time: it holds only for objects made by APrintSessionImplFactory.
// It opens the methods that the handle does not offer. The reference stays valid as long as
// someone holds the implementation.
APrintSessionImpl& ImplOf(IPrintSessionImpl* impl) {
    return *static_cast<SessionImpl*>(impl);
}

// Returns the error code of the library exception that the call raises, or 0 when it raises none,
// so a check against a nonzero code also fails if nothing was thrown. An exception of another type
// passes through and fails the test.
OstrelError CodeOf(std::function<void()> const& call) {
    try {
        call();
    } catch (AQWException const& e) {
        return e.GetCode();
    }
    return 0;
}

size_t FilesIn(std::string const& folder) {
    // A folder that has no name yet or was not created counts as holding nothing, so the callers
    // can expect 0 whether or not copies were ever made.
    if (folder.empty() || !std::filesystem::exists(folder)) return 0;
    size_t count = 0;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++count;
    }
    return count;
}

}  // namespace

// The factory either returns an implementation that holds all its objects or returns null and
// holds none. The counts are taken before the failures are set up and compared after both of them.
TEST(PrintSessionFactory, RetainFailuresLeaveNothingBehind) {
    APMOwned<PMPrintSession> session(CreateSession());
    APMOwned<PMPrintSettings> settings(CreatePrintSettings());
    const long live = LivePrintCoreObjectCount();
    const long sessionCount = RetainCount(session.get());
    const long settingsCount = RetainCount(settings.get());

    // Makes the first retain fail, so there is nothing to give back. The failure stays set until
    // it is cleared, which has to happen before the next case.
    FailRetain(session.get(), -50);
    EXPECT_EQ(nullptr, APrintSessionImplFactory::Create(session.get()));
    ClearRetainFailure(session.get());
    // The session was retained, the print settings were not: only the session is given back.
    FailRetain(settings.get(), -50);
    EXPECT_EQ(nullptr,
              APrintSessionImplFactory::Create(session.get(), settings.get(), nullptr, nullptr));
    ClearRetainFailure(settings.get());
    EXPECT_EQ(sessionCount, RetainCount(session.get()));
    EXPECT_EQ(settingsCount, RetainCount(settings.get()));
    // Catches an object that was made on the way and left behind, which the two retain counts
    // alone would not show.
    EXPECT_EQ(live, LivePrintCoreObjectCount());
    EXPECT_EQ(nullptr, APrintSessionImplFactory::Create(nullptr));
}

// Follows two separate counts: the references on the implementation, one for each handle, and the
// single reference that the implementation holds on the print session.
TEST(PrintSessionHandle, CountsCopiesAndSelfAssignment) {
    APMOwned<PMPrintSession> pm(CreateSession());
    const long before = RetainCount(pm.get());
    IPrintSessionImpl* impl = APrintSessionImplFactory::Create(pm.get());
    ASSERT_NE(nullptr, impl);
    EXPECT_EQ(before + 1, RetainCount(pm.get()));
    EXPECT_EQ(nullptr, ImplOf(impl).GetPMPrintSettings());
    EXPECT_EQ(nullptr, ImplOf(impl).GetPMPageFormat());
    {
        APrintSession session(impl);
        // The factory's reference and the handle's make 2, so giving back the first leaves 1. From
        // here on the handles alone keep the implementation alive.
        EXPECT_EQ(1, impl->Release());
        APrintSession copy(session);
        copy = copy;
        APrintSession other;
        other = copy;
        // The three handles session, copy and other hold 3 references, the self-assignment adding
        // none, so one more makes 4. The Release that follows brings it back to 3.
        EXPECT_EQ(4, impl->AddRef());
        EXPECT_EQ(3, impl->Release());
        EXPECT_EQ(pm.get(), other.GetPMPrintSession());
    }
    // The implementation dies with its last handle and gives the print session back.
    EXPECT_EQ(before, RetainCount(pm.get()));

    APrintSession empty;
    APrintSession emptyCopy(empty);
    emptyCopy = empty;
    // Empty handles can be copied and assigned, but a call that needs an implementation raises
    // AQWNotReadyException instead of going through a null pointer.
    EXPECT_THROW(empty.GetPMPrintSession(), AQWNotReadyException);
    EXPECT_THROW(empty.GetPageFormat(), AQWNotReadyException);
    EXPECT_THROW(empty.GetPrinterVersion(), AQWNotReadyException);
    EXPECT_THROW(empty.TicketsPresent(), AQWNotReadyException);
    EXPECT_THROW(empty.GetPPD(), AQWNotReadyException);
}

TEST(PrintSessionHandle, CloneReleasedOnItsOwn) {
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrintSettings> settings(CreatePrintSettings());
    IPrintSessionImpl* impl =
        APrintSessionImplFactory::Create(pm.get(), settings.get(), nullptr, nullptr);
    ASSERT_NE(nullptr, impl);
    APrintSession session = Wrap(impl);
    const long sessionCount = RetainCount(pm.get());
    const long settingsCount = RetainCount(settings.get());
    // The clone is a second implementation and not a further reference to the first, so it retains
    // the session and the print settings for itself.
    SessionImpl* clone = static_cast<SessionImpl*>(impl)->Clone();
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(sessionCount + 1, RetainCount(pm.get()));
    EXPECT_EQ(settingsCount + 1, RetainCount(settings.get()));
    EXPECT_EQ(settings.get(), clone->GetPMPrintSettings());
    // Release returns the references that remain. 0 shows that the clone started with exactly one,
    // owned by the caller, and that its objects are now given back.
    EXPECT_EQ(0, clone->Release());
    EXPECT_EQ(sessionCount, RetainCount(pm.get()));
    EXPECT_EQ(settingsCount, RetainCount(settings.get()));
    EXPECT_EQ(pm.get(), session.GetPMPrintSession());

    // Cloning follows the factory's rule: when the second retain fails, the result is null and the
    // session retained just before is released again.
    FailRetain(settings.get(), -50);
    EXPECT_EQ(nullptr, static_cast<SessionImpl*>(impl)->Clone());
    ClearRetainFailure(settings.get());
    EXPECT_EQ(sessionCount, RetainCount(pm.get()));
    EXPECT_EQ(settingsCount, RetainCount(settings.get()));
}

// Tickets are stored in the session data as numbers that hold an address. The test goes through a
// missing item, items of the wrong kind, a valid one and an address with no ticket behind it.
TEST(PrintSessionTickets, SessionDataOfEveryKind) {
    APMOwned<PMPrintSession> pm(CreateSession());
    APrintSession session = Wrap(APrintSessionImplFactory::Create(pm.get()));
    EXPECT_FALSE(session.TicketsPresent());
    // This code stands for a missing item. An item that is there but cannot be a ticket address
    // gives -30889 further down.
    EXPECT_EQ(-30891, CodeOf([&] { session.GetPageFormatTicket(); }));
    EXPECT_EQ(-30891, CodeOf([&] { session.GetPrintSettingsTicket(); }));

    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    const int64_t address = reinterpret_cast<int64_t>(ticket.get());
    const int32_t small = 7;
    const int64_t zero = 0;
    CF_auto_ptr<CFNumberRef> sint32(CFNumberCreate(nullptr, kCFNumberSInt32Type, &small));
    CF_auto_ptr<CFNumberRef> zeroNumber(CFNumberCreate(nullptr, kCFNumberSInt64Type, &zero));
    // The eight bytes of the address are read as a double. The number has the right size but is a
    // floating-point one, so size alone must not be enough to accept it.
    CF_auto_ptr<CFNumberRef> asDouble(CFNumberCreate(nullptr, kCFNumberDoubleType, &address));
    for (CFTypeRef bad :
         {static_cast<CFTypeRef>(sint32.get()), static_cast<CFTypeRef>(zeroNumber.get()),
          static_cast<CFTypeRef>(asDouble.get()), static_cast<CFTypeRef>(CFSTR("text"))}) {
        SetSessionData(pm.get(), CFSTR("PMPrintSettingsTicket"), bad);
        // Presence is decided by the key alone. That is why TicketsPresent can be true while
        // fetching the ticket raises.
        EXPECT_TRUE(session.TicketsPresent());
        EXPECT_EQ(-30889, CodeOf([&] { session.GetPrintSettingsTicket(); }));
    }
    SetSessionTicket(pm.get(), CFSTR("PMPrintSettingsTicket"), ticket.get());
    AOstrelTicket found = session.GetPrintSettingsTicket();
    EXPECT_EQ(ticket.get(), found.GetPMTicketRef());
    const long count = RetainCount(ticket.get());
    {
        // Destroying the wrapper explicitly must not release the ticket, because the wrapper only
        // borrows it from the session. The count after the scope has to equal the one taken before
        // it.
        AOstrelTicket another = session.GetPrintSettingsTicket();
        another.Destroy();  // borrowed: the session's ticket stays
    }
    EXPECT_EQ(count, RetainCount(ticket.get()));

    // A number for an address that is no live ticket: using it raises, never crashes.
    const int64_t stale = 0x1234;
    CF_auto_ptr<CFNumberRef> staleNumber(CFNumberCreate(nullptr, kCFNumberSInt64Type, &stale));
    SetSessionData(pm.get(), CFSTR("PMPageFormatTicket"), staleNumber.get());
    // Fetching succeeds, since a nonzero 64-bit integer is all that can be checked at this point.
    // The bad address shows up only when the ticket is used: asking for the type raises, asking
    // for an item answers false.
    AOstrelTicket staleTicket = session.GetPageFormatTicket();
    EXPECT_THROW(staleTicket.GetType(), AQWException);
    EXPECT_FALSE(staleTicket.IsItemPresent(AQWString("x")));
}

TEST(PrintSessionPageFormat, PageFormatThenTicketThenRaise) {
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPaper> paper(CreatePaper(Letter()));
    APMOwned<PMPageFormat> format(CreatePageFormat(paper.get(), 2, 100.0));
    // A page format handed to the factory is used directly, and the session data is not needed:
    // there are no tickets in it yet.
    APrintSession held =
        Wrap(APrintSessionImplFactory::Create(pm.get(), nullptr, format.get(), nullptr));
    EXPECT_EQ(format.get(), held.GetPageFormat().GetPMPageFormat());

    APrintSession session = Wrap(APrintSessionImplFactory::Create(pm.get()));
    // With neither a page format nor any ticket there is no source at all, which is an internal
    // error and not a missing item.
    EXPECT_THROW(session.GetPageFormat(), AQWInternalException);
    ATicketOwner settings = NewTicket(kPMPrintSettingsTicket);
    // A print-settings ticket is enough for the session to count as having tickets. The lookup
    // then goes to the page-format ticket and raises the missing-item code, so the failure differs
    // from the one just above.
    SetSessionTicket(pm.get(), CFSTR("PMPrintSettingsTicket"), settings.get());
    EXPECT_EQ(-30891, CodeOf([&] { session.GetPageFormat(); }));
    ATicketOwner pageFormat = NewTicket(kPMPageFormatTicket);
    SetSessionTicket(pm.get(), CFSTR("PMPageFormatTicket"), pageFormat.get());
    EXPECT_EQ(pageFormat.get(), session.GetPageFormat().GetPageFormatTicket());
}

TEST(PrintSessionPapers, CurrentPrinterListThenTheListForNone) {
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrinter> printer(CreatePrinter(PrinterSpec{"P1", "QW P1", "usb://qw/p1", ""}));
    APMOwned<PMPaper> letter(CreatePaper(Letter("na-letter")));
    // Only the identifier differs; the size is still Letter's. The lookups below go by identifier,
    // so the dimensions play no part.
    APMOwned<PMPaper> a4(CreatePaper(Letter("iso-a4")));
    APMOwned<PMPageFormat> letterFormat(CreatePageFormat(letter.get(), 1, 100.0));
    APMOwned<PMPageFormat> a4Format(CreatePageFormat(a4.get(), 1, 100.0));
    SetCurrentPrinter(pm.get(), printer.get());
    // The printer's list holds the letter paper alone, and the list stored for no printer holds
    // both. A paper found only in the second list therefore proves the fallback.
    SetPageFormatList(pm.get(), printer.get(), {letterFormat.get()});
    SetPageFormatList(pm.get(), nullptr, {a4Format.get(), letterFormat.get()});
    APrintSession session = Wrap(APrintSessionImplFactory::Create(pm.get()));

    EXPECT_EQ("P1", Str(session.GetCurrentPrinterName()));
    EXPECT_EQ("QW P1", Str(session.GetCurrentPrinterMakeAndModelName()));
    EXPECT_EQ("usb://qw/p1", Str(session.GetCurrentPrinterURI()));

    APaper paper;
    ASSERT_TRUE(session.GetPaperByID(AQWString("na-letter"), paper));
    EXPECT_EQ("na-letter", Str(paper.GetID()));
    // The current printer's list has no such paper, so the search goes on to the list for no
    // printer.
    ASSERT_TRUE(session.GetPaperByID(AQWString("iso-a4"), paper));
    EXPECT_EQ("iso-a4", Str(paper.GetID()));
    // Identifiers are compared with regard to case. A failed search must also leave the caller's
    // paper alone, which the next check confirms by its identifier.
    EXPECT_FALSE(session.GetPaperByID(AQWString("ISO-A4"), paper));
    EXPECT_EQ("iso-a4", Str(paper.GetID()));
}

// A session without a current printer is a normal state: the bundle and the PPD are null, nothing
// is raised, and papers are still found.
TEST(PrintSessionPapers, WithoutACurrentPrinter) {
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPaper> a4(CreatePaper(Letter("iso-a4")));
    APMOwned<PMPageFormat> a4Format(CreatePageFormat(a4.get(), 1, 100.0));
    // The null printer is itself a key for a page-format list, the one used when there is no
    // current printer.
    SetPageFormatList(pm.get(), nullptr, {a4Format.get()});
    APrintSession session = Wrap(APrintSessionImplFactory::Create(pm.get()));
    EXPECT_EQ("", Str(session.GetCurrentPrinterName()));
    EXPECT_EQ("", Str(session.GetCurrentPrinterMakeAndModelName()));
    EXPECT_EQ("", Str(session.GetCurrentPrinterURI()));
    EXPECT_EQ(nullptr, session.CopyPDEBundle());
    EXPECT_EQ(nullptr, session.GetPPD());
    EXPECT_EQ("", Str(session.GetPrinterVersion()));
    APaper paper;
    EXPECT_TRUE(session.GetPaperByID(AQWString("iso-a4"), paper));
}

// DescriptionCopiesToRemove decides which files may be deleted, so in doubt it has to answer with
// none. Only two distinct regular files, each with a single name and both in the same folder, are
// accepted.
TEST(DescriptionCopies, OnlyTwoDifferentLoneFilesOfOneFolder) {
    TempFolder folder;
    TempFolder installed;
    WriteFile(folder / "a.ppd", "a");
    WriteFile(folder / "b.ppd", "b");
    WriteFile(folder / "target.ppd", "t");
    // A symbolic link to a file that no other case uses, so that the link is the only reason for
    // refusal.
    symlink((folder / "target.ppd").c_str(), (folder / "link.ppd").c_str());
    WriteFile(folder / "shared.ppd", "s");
    // Gives one file two names, so its link count is 2. It is refused even when paired with an
    // unrelated file such as b.ppd.
    link((folder / "shared.ppd").c_str(), (folder / "second-name.ppd").c_str());
    mkdir((folder / "sub").c_str(), 0755);
    // A link that leads back to the folder itself: linked/a.ppd and a.ppd are then the same file
    // though the paths differ.
    symlink(folder.path().c_str(), (folder / "linked").c_str());
    WriteFile(installed / "printer.ppd", "p");
    using V = std::vector<std::string>;
    // The one pair that passes comes back in the order in which it was given.
    EXPECT_EQ(V({folder / "a.ppd", folder / "b.ppd"}),
              DescriptionCopiesToRemove(folder / "a.ppd", folder / "b.ppd"));
    struct ACase {
        char const* why;
        std::string first, second;
    } const cases[] = {
        {"the same path", folder / "a.ppd", folder / "a.ppd"},
        {"no second answer", folder / "a.ppd", ""},
        // One file under two spellings is one file, not two copies.
        {"a dot", folder / "a.ppd", folder / "./a.ppd"},
        {"a doubled slash", folder / "a.ppd", folder / "/a.ppd"},
        {"a linked folder", folder / "a.ppd", folder / "linked/a.ppd"},
        {"a link", folder / "a.ppd", folder / "link.ppd"},
        {"a second hard link", folder / "shared.ppd", folder / "b.ppd"},
        {"both names of one file", folder / "shared.ppd", folder / "second-name.ppd"},
        {"missing and a folder", folder / "missing.ppd", folder / "sub"},
        // A copy step that fell back to the installed file on one call.
        {"the installed file beside a copy", folder / "a.ppd", installed / "printer.ppd"},
        {"a copy beside the installed file", installed / "printer.ppd", folder / "b.ppd"},
    };
    for (ACase const& c : cases) {
        // One unsuitable path rejects the pair as a whole: the good copy beside it is not returned
        // either.
        EXPECT_EQ(V(), DescriptionCopiesToRemove(c.first, c.second)) << c.why;
    }
}

TEST(DescriptionCopies, CopiesOfAnotherUserOrInAnOpenFolderStay) {
    TempFolder folder;
    mkdir((folder / "open").c_str(), 0700);
    // The mode given to mkdir is reduced by the process's umask, so the write permission for
    // everyone has to be set with chmod. Otherwise the folder might not be open and the case would
    // test nothing.
    chmod((folder / "open").c_str(), 0777);
    WriteFile(folder / "open/a.ppd", "a");
    WriteFile(folder / "open/b.ppd", "b");
    using V = std::vector<std::string>;
    EXPECT_EQ(V(), DescriptionCopiesToRemove(folder / "open/a.ppd", folder / "open/b.ppd"));
    // The skip leaves the test here, so the open-folder check above still runs for every user and
    // only the part about another owner needs root.
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    WriteFile(folder / "a.ppd", "a");
    WriteFile(folder / "theirs.ppd", "t");
    ASSERT_TRUE(filetest::GiveToOtherUser(folder / "theirs.ppd"));
    EXPECT_EQ(V(), DescriptionCopiesToRemove(folder / "a.ppd", folder / "theirs.ppd"));
}

// A PPD passed to the factory belongs to the caller: the session uses it as it is, makes no copies
// of it and leaves its file in place.
TEST(PrintSessionPPD, CallersPPDIsNeverOpenedNorRemoved) {
    TempFolder folder;
    WriteFile(folder / "own.ppd", kPPDHead + kPageSizes);
    APPDOwner callers = OpenPPD(folder / "own.ppd");
    ASSERT_TRUE(callers);
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrinter> printer(CreatePrinter(PrinterSpec{"P1", "QW", "", folder / "own.ppd"}));
    // The current printer names the same description file, so the session could open it by itself.
    // Comparing pointers below shows that it does not.
    SetCurrentPrinter(pm.get(), printer.get());
    APrintSession session =
        Wrap(APrintSessionImplFactory::Create(pm.get(), nullptr, nullptr, callers.get()));
    EXPECT_EQ(callers.get(), session.GetPPD());
    EXPECT_EQ("7.1.2", Str(session.GetPrinterVersion()));
    EXPECT_EQ(0u, FilesIn(DescriptionCopyFolder()));
    EXPECT_TRUE(std::filesystem::exists(folder / "own.ppd"));
}

TEST(PrintSessionPPD, SessionDataOfEightBytesOnly) {
    TempFolder folder;
    WriteFile(folder / "shared.ppd", kPPDHead + "*FileVersion: \"9.9\"\n");
    WriteFile(folder / "printer.ppd", kPPDHead + kPageSizes);
    APPDOwner shared = OpenPPD(folder / "shared.ppd");
    ASSERT_TRUE(shared);
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrinter> printer(CreatePrinter(PrinterSpec{"P1", "QW", "", folder / "printer.ppd"}));
    SetCurrentPrinter(pm.get(), printer.get());
    APrintSession session = Wrap(APrintSessionImplFactory::Create(pm.get()));
    // The session data carries the PPD as the raw bytes of its address. When that item is valid it
    // wins over the printer's description file, and no copies are made.
    SetSessionPPD(pm.get(), shared.get());
    EXPECT_EQ(shared.get(), session.GetPPD());
    EXPECT_EQ(0u, FilesIn(DescriptionCopyFolder()));

    const ppd_file_t* address = shared.get();
    // Lengths on both sides of the eight bytes of an address. All must be refused, after which the
    // printer's own description is opened instead.
    for (CFIndex length : {CFIndex(4), CFIndex(7), CFIndex(9)}) {
        std::vector<UInt8> bytes(static_cast<size_t>(length), 0);
        // Copies as much of the address as fits. With length 9 the full address is followed by a
        // zero byte, so reading the first eight without checking the length would return the
        // shared PPD, which the pointer check below rules out.
        std::memcpy(bytes.data(), &address, std::min<size_t>(bytes.size(), sizeof address));
        CF_auto_ptr<CFDataRef> data(CFDataCreate(nullptr, bytes.data(), length));
        SetSessionData(pm.get(), CFSTR("kPMPPDReference"), data.get());
        // A new session for each item, because a session keeps the PPD it has found and would not
        // look at the changed data.
        APrintSession fresh = Wrap(APrintSessionImplFactory::Create(pm.get()));
        ppd_file_t* opened = fresh.GetPPD();
        ASSERT_NE(nullptr, opened);
        EXPECT_NE(shared.get(), opened);
        EXPECT_EQ("7.1.2", Str(fresh.GetPrinterVersion()));
    }
    // Items that are not data at all are passed over in the same way, without raising.
    for (CFTypeRef other :
         {static_cast<CFTypeRef>(CFSTR("text")), static_cast<CFTypeRef>(kCFBooleanTrue)}) {
        SetSessionData(pm.get(), CFSTR("kPMPPDReference"), other);
        APrintSession fresh = Wrap(APrintSessionImplFactory::Create(pm.get()));
        EXPECT_EQ("7.1.2", Str(fresh.GetPrinterVersion()));
    }
    // A stored null address has the right form but leads nowhere, so this also falls back to the
    // printer's description.
    SetSessionPPD(pm.get(), nullptr);
    APrintSession fresh = Wrap(APrintSessionImplFactory::Create(pm.get()));
    EXPECT_EQ("7.1.2", Str(fresh.GetPrinterVersion()));
}

// The description is opened through temporary copies of the installed file. The copies have to go,
// while the installed file must remain with its content unchanged.
TEST(PrintSessionPPD, DescriptionFileOpenedAndItsCopiesRemoved) {
    TempFolder folder;
    const std::string installed = folder / "printer.ppd";
    WriteFile(installed, kPPDHead + kPageSizes);
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrinter> printer(CreatePrinter(PrinterSpec{"P1", "QW", "", installed}));
    SetCurrentPrinter(pm.get(), printer.get());
    {
        APrintSession session = Wrap(APrintSessionImplFactory::Create(pm.get()));
        ppd_file_t* ppd = session.GetPPD();
        ASSERT_NE(nullptr, ppd);
        EXPECT_EQ(ppd, session.GetPPD());  // kept, not opened again
        // The copies are gone while the PPD is still open: it was read into memory, so the checks
        // that follow do not need the file.
        EXPECT_EQ(0u, FilesIn(DescriptionCopyFolder()));
        // A folder name shows that copies were made at some point. Without this the zero just
        // above would also hold if no copy had ever existed.
        EXPECT_FALSE(DescriptionCopyFolder().empty());
        EXPECT_EQ("7.1.2", Str(session.GetPrinterVersion()));
        APaper letter(AQWString("Letter"), ppd);
        EXPECT_EQ("US Letter", Str(letter.GetName()));
    }
    // Checked after the session has closed its PPD, so that a deletion during the cleanup would be
    // seen as well.
    EXPECT_TRUE(std::filesystem::exists(installed));
    EXPECT_EQ(kPPDHead + kPageSizes, filetest::ReadFile(installed));
}

// When the description does not parse, the copies have to be removed on this path too, and what
// depends on the PPD answers with nothing instead of raising.
TEST(PrintSessionPPD, DescriptionThatCannotBeOpened) {
    TempFolder folder;
    WriteFile(folder / "broken.ppd", "not a PPD\n");
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrinter> printer(CreatePrinter(PrinterSpec{"P1", "QW", "", folder / "broken.ppd"}));
    SetCurrentPrinter(pm.get(), printer.get());
    APrintSession session = Wrap(APrintSessionImplFactory::Create(pm.get()));
    EXPECT_EQ(nullptr, session.GetPPD());
    EXPECT_EQ(0u, FilesIn(DescriptionCopyFolder()));
    EXPECT_EQ(nullptr, session.GetPPD());  // asked again
    // The second attempt makes copies again, so the cleanup is checked after each attempt and not
    // just once.
    EXPECT_EQ(0u, FilesIn(DescriptionCopyFolder()));
    EXPECT_EQ("", Str(session.GetPrinterVersion()));
    EXPECT_EQ(nullptr, session.CreateJobSettingsFromCache());
    EXPECT_TRUE(std::filesystem::exists(folder / "broken.ppd"));

    APMOwned<PMPrinter> none(CreatePrinter(PrinterSpec{"P2", "QW", "", ""}));
    SetCurrentPrinter(pm.get(), none.get());
    // The same session is used with another current printer. The failed attempts kept no PPD, so
    // the printer is asked for anew.
    EXPECT_EQ(nullptr, session.GetPPD());
}

TEST(PrintSessionPPD, DialogExtensionBundle) {
    TempFolder folder;
    const std::string bundle = folder / "QWPDE.plugin";
    // Builds the smallest folder tree that Core Foundation can open as a bundle, one level at a
    // time, since mkdir does not create missing parents.
    mkdir(bundle.c_str(), 0755);
    mkdir((bundle + "/Contents").c_str(), 0755);
    mkdir((bundle + "/Contents/MacOS").c_str(), 0755);
    WriteFile(bundle + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleIdentifier</key><string>com.qw.test.pde</string></dict></plist>\n");
    // The PPD names the bundle by its full path, which is how the session finds it.
    WriteFile(folder / "p.ppd", kPPDHead + "*APDialogExtension: \"" + bundle + "\"\n");
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrinter> printer(CreatePrinter(PrinterSpec{"P1", "QW", "", folder / "p.ppd"}));
    SetCurrentPrinter(pm.get(), printer.get());
    APrintSession session = Wrap(APrintSessionImplFactory::Create(pm.get()));
    // Following the Copy naming rule of Core Foundation, the caller owns the result, and
    // CF_auto_ptr releases it.
    CF_auto_ptr<CFBundleRef> pde(session.CopyPDEBundle());
    ASSERT_TRUE(pde.get() != nullptr);
    CF_auto_ptr<CFURLRef> url(CFBundleCopyBundleURL(pde.get()));
    CF_auto_ptr<CFStringRef> path(CFURLCopyFileSystemPath(url.get(), kCFURLPOSIXPathStyle));
    // The path is read back from the bundle itself, so this shows that the folder named in the PPD
    // was opened and not some other bundle.
    EXPECT_EQ(bundle, String(path.get()));
}

// Four things are needed for a container: a system version that is high enough, a version query
// that succeeds, print settings or a ticket for them, and a PPD. The test takes them away one at a
// time and expects null each time.
TEST(PrintSessionContainer, VersionAndParts) {
    TempFolder folder;
    WriteFile(folder / "p.ppd", kPPDHead + kPageSizes);
    APPDOwner ppd = OpenPPD(folder / "p.ppd");
    ASSERT_TRUE(ppd);
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrintSettings> settings(CreatePrintSettings());

    SetSystemVersion(0x1049);
    APrintSession whole =
        Wrap(APrintSessionImplFactory::Create(pm.get(), settings.get(), nullptr, ppd.get()));
    EXPECT_EQ(nullptr, whole.QueryPrintSettingsContainer());
    SetSystemVersion(0x1058);
    // The version set just before would be high enough, so null here comes from the failed query
    // alone. An unknown version is treated like one that is too old.
    SetGestaltFailure(-5550);
    EXPECT_EQ(nullptr, whole.QueryPrintSettingsContainer());
    ClearGestaltFailure();

    ISettingsContainer* container = whole.QueryPrintSettingsContainer();
    ASSERT_NE(nullptr, container);
    // The caller receives the only reference, so a single Release ends the container.
    EXPECT_EQ(0, container->Release());

    // No print settings nor a print-settings ticket; then no PPD.
    APrintSession noSettings =
        Wrap(APrintSessionImplFactory::Create(pm.get(), nullptr, nullptr, ppd.get()));
    EXPECT_EQ(nullptr, noSettings.QueryPrintSettingsContainer());
    APrintSession noPPD =
        Wrap(APrintSessionImplFactory::Create(pm.get(), settings.get(), nullptr, nullptr));
    EXPECT_EQ(nullptr, noPPD.QueryPrintSettingsContainer());

    ATicketOwner ticket = NewTicket(kPMPrintSettingsTicket);
    SetSessionTicket(pm.get(), CFSTR("PMPrintSettingsTicket"), ticket.get());
    // The session made without print settings now finds the ticket in its data, so the source is
    // looked up at each query and not fixed when the session is made.
    container = noSettings.QueryPrintSettingsContainer();
    ASSERT_NE(nullptr, container);
    container->Release();
}

// The container joins two sources: the print settings come first and the PPD's defaults fill in
// what they lack. Writes go to the print settings only.
TEST(PrintSessionContainer, ReadsOptionsThenPPDDefaultsAndWritesOptionsOnly) {
    using containertest::Code;
    using containertest::Named;
    APPDOwner ppd = OpenPPD(std::string(QW_FIXTURES_DIR) + "/ppd/qw-sample.ppd");
    ASSERT_TRUE(ppd);
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrintSettings> settings(CreatePrintSettings());
    APrintSession session =
        Wrap(APrintSessionImplFactory::Create(pm.get(), settings.get(), nullptr, ppd.get()));
    ASharedObjectPtr<ISettingsContainer> container;
    container.Reset(session.QueryPrintSettingsContainer());
    ASSERT_TRUE(container);

    AJobSettings job(false);
    // Builds a setting whose first value is its default and hands it over to the job. The returned
    // pointer is borrowed and valid only as long as the job lives.
    auto add = [&](char const* code, char const* type, std::vector<ASettingValueResource> v) {
        auto setting = std::make_unique<ASetting>(AQWString(code), AQWString(code), false);
        setting->SetTypeTag(AQWString(type));
        setting->SetDefaultValidValues(ValuePick<ASettingValueResource>(v, v[0]));
        ASetting* raw = setting.get();
        job.AddSetting(setting.release());
        return raw;
    };
    ASetting* plain = add("Plain", ASettingValue::kTypeName,
                          {Named<ASettingValue>("A", 1), Named<ASettingValue>("B", 2)});
    ASetting* tray = add("QWLowerTrayInstalled", ABooleanValue::kTypeName,
                         {ASettingValueResource(ABooleanValue::CreateFromParameters(false)),
                          ASettingValueResource(ABooleanValue::CreateFromParameters(true))});
    // B is not the setting's default, so reading it back shows that the value came from the print
    // settings.
    ASSERT_EQ(noErr, PMPrintSettingsSetValue(settings.get(), CFSTR("Plain"), CFSTR("B"), false));

    ASettingValueResource value;
    ASSERT_TRUE(container->ReadSettingValue(*plain, value));
    EXPECT_EQ("B", Code(value));
    ASSERT_TRUE(container->ReadSettingValue(*tray, value));
    // The print settings have no entry for the tray, so the PPD's default answers. It is true,
    // whereas the setting's own default is false, which tells the two apart.
    EXPECT_EQ(Code(ASettingValueResource(ABooleanValue::CreateFromParameters(true))), Code(value));

    EXPECT_TRUE(container->WriteSettingValue(*plain, Named<ASettingValue>("A", 1)));
    CFTypeRef stored = nullptr;
    ASSERT_EQ(noErr, PMPrintSettingsGetValue(settings.get(), CFSTR("Plain"), &stored));
    EXPECT_EQ("A", String(static_cast<CFStringRef>(stored)));
    // The PPD's default is read, never written.
    EXPECT_TRUE(container->WriteSettingValue(
        *tray, ASettingValueResource(ABooleanValue::CreateFromParameters(false))));
    ASSERT_TRUE(container->ReadSettingValue(*plain, value));
    EXPECT_EQ("A", Code(value));
    ppd_option_t* option = ppdFindOption(ppd.get(), "QWLowerTrayInstalled");
    ASSERT_NE(nullptr, option);
    // The PPD is shared with the caller. Writing false for the tray must leave the default choice
    // in it as it was.
    EXPECT_STREQ("True", option->defchoice);
}

// The container over the PPD the session opened itself keeps that PPD open: a dialog extension
// keeps the container while the session handle goes, and still reads the PPD's defaults.
TEST(PrintSessionContainer, OutlivesTheSessionOverItsOwnPPD) {
    APMOwned<PMPrintSession> pm(CreateSession());
    APMOwned<PMPrintSettings> settings(CreatePrintSettings());
    APMOwned<PMPrinter> printer(CreatePrinter(
        PrinterSpec{"P1", "QW", "", std::string(QW_FIXTURES_DIR) + "/ppd/qw-sample.ppd"}));
    // The session gets no PPD from the caller and opens the one its current printer names. That
    // PPD belongs to the session, which makes its lifetime the point in question.
    SetCurrentPrinter(pm.get(), printer.get());

    AJobSettings job(false);
    auto tray = std::make_unique<ASetting>(AQWString("QWLowerTrayInstalled"),
                                           AQWString("QWLowerTrayInstalled"), false);
    tray->SetTypeTag(AQWString(ABooleanValue::kTypeName));
    std::vector<ASettingValueResource> const values = {
        ASettingValueResource(ABooleanValue::CreateFromParameters(false)),
        ASettingValueResource(ABooleanValue::CreateFromParameters(true))};
    // The default is false while the PPD says true. A container that had lost the PPD could not
    // give the expected answer by falling back to the setting.
    tray->SetDefaultValidValues(ValuePick<ASettingValueResource>(values, values[0]));
    ASetting* const setting = tray.get();
    job.AddSetting(tray.release());

    ASharedObjectPtr<ISettingsContainer> container;
    ASharedObjectPtr<ISettingsContainer> ppdFile;
    std::string whileOpen;
    {
        // The raw pointer is kept so that the PPD container can be queried below. It is valid only
        // inside this scope, while the session handle holds the implementation.
        IPrintSessionImpl* const impl =
            APrintSessionImplFactory::Create(pm.get(), settings.get(), nullptr, nullptr);
        APrintSession session = Wrap(impl);
        container.Reset(session.QueryPrintSettingsContainer());
        ASSERT_TRUE(container);
        // A second container, over the PPD file alone, with its own claim on the open PPD.
        ppdFile.Reset(ImplOf(impl).QueryPPDFileContainer());
        ASettingValueResource value;
        ASSERT_TRUE(container->ReadSettingValue(*setting, value));
        // Kept as text, because the check after the scope must compare with what was read while
        // the session existed.
        whileOpen = containertest::Code(value);
    }
    ASettingValueResource value;
    ASSERT_TRUE(container->ReadSettingValue(*setting, value));
    EXPECT_EQ(whileOpen, containertest::Code(value));
    EXPECT_EQ(containertest::Code(values[1]), containertest::Code(value));
    // The print settings hold nothing for this setting, so a default in the PPD is enough for it
    // to count as present.
    EXPECT_TRUE(container->IsSettingPresent(*setting));
    // Drops the first container before the other is read, so that the PPD container is the last
    // one left to keep the PPD open.
    container.Reset(nullptr);
    ASSERT_TRUE(ppdFile);
    ASSERT_TRUE(ppdFile->ReadSettingValue(*setting, value));
    EXPECT_EQ(containertest::Code(values[1]), containertest::Code(value));
}

TEST(PrintSessionTickets, TemplateAndPrinterInfoUnderTheirKeys) {
    APMOwned<PMPrintSession> pm(CreateSession());
    IPrintSessionImpl* impl = APrintSessionImplFactory::Create(pm.get());
    APrintSession session = Wrap(impl);
    // These tickets are fetched through the implementation, which stays valid because the handle
    // above holds it.
    APrintSessionImpl& base = ImplOf(impl);
    EXPECT_FALSE(base.IsTemplatePresent());
    EXPECT_EQ(-30891, CodeOf([&] { base.GetJobTemplate(); }));
    EXPECT_EQ(-30891, CodeOf([&] { base.GetPrinterInfoTicket(); }));

    // A 16-bit number cannot hold an address. The item is present and of a numeric type, yet has
    // to be refused when the ticket is fetched.
    const int16_t small = 3;
    CF_auto_ptr<CFNumberRef> sint16(CFNumberCreate(nullptr, kCFNumberSInt16Type, &small));
    SetSessionData(pm.get(), CFSTR("PMJobTemplateTicket"), sint16.get());
    SetSessionData(pm.get(), CFSTR("PMPrinterInfoTicket"), sint16.get());
    // As with the other tickets, presence means that the key exists and says nothing about whether
    // the item can be used.
    EXPECT_TRUE(base.IsTemplatePresent());
    EXPECT_EQ(-30889, CodeOf([&] { base.GetJobTemplate(); }));
    EXPECT_EQ(-30889, CodeOf([&] { base.GetPrinterInfoTicket(); }));

    ATemplateOwner pmTemplate = NewTemplate();
    SetSessionTemplate(pm.get(), pmTemplate.get());
    // This is a print-settings ticket stored under the printer-info key. It is returned all the
    // same, so the key decides and the ticket's type is not checked.
    ATicketOwner info = NewTicket(kPMPrintSettingsTicket);
    SetSessionTicket(pm.get(), CFSTR("PMPrinterInfoTicket"), info.get());
    EXPECT_EQ(info.get(), base.GetPrinterInfoTicket().GetPMTicketRef());
    EXPECT_NO_THROW(base.GetJobTemplate());
}
