// Papers over a Printing Manager paper, a PaperInfo ticket and a PPD page size; page formats
// over a Printing Manager page format and a page-format ticket.
#include <CoreServices/Testing.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include "containers/ASharedObject.h"
#include "foundation/AQWInternalException.h"
#include "session/APageFormat.h"
#include "session/APaper.h"
#include "session/APaperImplPPD.h"
#include "session/SessionTestSupport.h"

using com_qw_dropwell_util_2_3_3::APageFormat;
using com_qw_dropwell_util_2_3_3::APaper;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::AQWString;
using filetest::String;
using filetest::TempFolder;
using filetest::WriteFile;
using qwplatform::testing::CreatePageFormat;
using qwplatform::testing::CreatePaper;
using qwplatform::testing::CreatePrinter;
using qwplatform::testing::PaperSpec;
using qwplatform::testing::PrinterSpec;
using qwplatform::testing::RetainCount;
using qwplatform::testing::SetSystemVersion;
using namespace sessiontest;

namespace {

// Goes through CFString to std::string, so that EXPECT_EQ compares the text and prints both sides
// on a mismatch.
std::string Str(AQWString const& text) {
    return String(text.GetCFString());
}

// A ticket can hold the paper's name under two keys. GetID takes the item under the PPD key when
// there is one, while GetName keeps to the plain key.
const CFStringRef kNameKey = CFSTR("com.apple.print.PaperInfo.PMPaperName");
const CFStringRef kPPDNameKey = CFSTR("com.apple.print.PaperInfo.ppd.PMPaperName");
const CFStringRef kPageRectKey = CFSTR("com.apple.print.PaperInfo.PMUnadjustedPageRect");
const CFStringRef kPaperRectKey = CFSTR("com.apple.print.PaperInfo.PMUnadjustedPaperRect");
const CFStringRef kWriter = CFSTR("test");

}  // namespace

// The page rectangle starts at (0, 0), the corner of the imageable area, and the paper rectangle
// is placed around it. That is why the paper's top and left are negative.
TEST(Paper, RectanglesFromMarginsAndSize) {
    PaperSpec spec = Letter();
    // Four different margins, so that mixing up two of them changes an expected edge. Letter's own
    // margins are 18 at the top, left and right and would hide a swap among those three.
    spec.margins = PMPaperMargins{11, 7, 23, 5};  // top, left, bottom, right
    APMOwned<PMPaper> pm(CreatePaper(spec));
    APaper paper(pm.get());
    // page: (0, 0, 792 - 11 - 23, 612 - 7 - 5); paper: (-11, -7, 792 - 11, 612 - 7)
    ExpectRect(paper.GetPageRect(), 0, 0, 758, 600);
    ExpectRect(paper.GetPaperRect(), -11, -7, 781, 605);

    // The owner is a temporary that ends with this statement, so the checks below also need the
    // handle to hold its own reference on the paper. Height: 792 - 18 - 36 = 738; width: 612 - 18
    // - 18 = 576.
    APaper letter(APMOwned<PMPaper>(CreatePaper(Letter())).get());
    ExpectRect(letter.GetPageRect(), 0, 0, 738, 576);
    ExpectRect(letter.GetPaperRect(), -18, -18, 774, 594);
}

TEST(Paper, IdentifierPrefersThePPDName) {
    PaperSpec spec = Letter();
    EXPECT_EQ("na-letter", Str(APaper(APMOwned<PMPaper>(CreatePaper(spec)).get()).GetID()));
    spec.ppdName = "Letter";
    EXPECT_EQ("Letter", Str(APaper(APMOwned<PMPaper>(CreatePaper(spec)).get()).GetID()));
}

// The source of a paper's name depends on the system version: below 0x1050 it is the paper's own
// name, from 0x1050 on it is the localized name for the paper's printer.
TEST(Paper, NameBeforeAndFrom105) {
    APMOwned<PMPrinter> printer(CreatePrinter(PrinterSpec{"P1", "QW P1", "", ""}));
    PaperSpec spec = Letter();
    APMOwned<PMPaper> bare(CreatePaper(spec));
    // The spec is changed and used again. Each paper is made from the spec as it stands at that
    // call, so the three papers differ in their printer alone.
    spec.printerID = "P1";
    spec.localizedNames["P1"] = "Lettre US";
    APMOwned<PMPaper> withPrinter(CreatePaper(spec));
    spec.printerID = "Nobody";
    APMOwned<PMPaper> unknownPrinter(CreatePaper(spec));

    SetSystemVersion(0x1049);
    EXPECT_EQ("US Letter", Str(APaper(bare.get()).GetName()));
    EXPECT_EQ("US Letter", Str(APaper(withPrinter.get()).GetName()));
    SetSystemVersion(0x1050);
    EXPECT_EQ("", Str(APaper(bare.get()).GetName()));
    EXPECT_EQ("Lettre US", Str(APaper(withPrinter.get()).GetName()));
    EXPECT_EQ("", Str(APaper(unknownPrinter.get()).GetName()));
    // The printer made for the name is given back.
    const long before = RetainCount(printer.get());
    // The name itself is dropped here. The call is made for its effect on the printer's count,
    // which has to be the same afterwards.
    APaper(withPrinter.get()).GetName();
    EXPECT_EQ(before, RetainCount(printer.get()));
}

// A ticket with no items is a valid source: the constructor accepts it and the rectangles come
// back as zeros instead of an exception.
TEST(Paper, OverAPaperInfoTicket) {
    ATicketOwner info = NewTicket(kPMPaperInfoTicket);
    APaper empty(info.get());
    EXPECT_EQ("", Str(empty.GetID()));
    EXPECT_EQ("", Str(empty.GetName()));
    ExpectRect(empty.GetPageRect(), 0, 0, 0, 0);
    ExpectRect(empty.GetPaperRect(), 0, 0, 0, 0);

    PMTicketSetCFString(info.get(), kWriter, kNameKey, CFSTR("na-letter"), false);
    const PMRect page{0, 0, 738, 576};
    const PMRect sheet{-18, -18, 774, 594};
    // The rectangles are stored ready made, so unlike a Printing Manager paper no margins enter
    // into the result.
    PMTicketSetPMRect(info.get(), kWriter, kPageRectKey, &page, false);
    PMTicketSetPMRect(info.get(), kWriter, kPaperRectKey, &sheet, false);
    APaper paper(info.get());
    EXPECT_EQ("na-letter", Str(paper.GetID()));
    EXPECT_EQ("na-letter", Str(paper.GetName()));
    ExpectRect(paper.GetPageRect(), 0, 0, 738, 576);
    ExpectRect(paper.GetPaperRect(), -18, -18, 774, 594);

    // The handle was made before this item was set and still answers with it, so the ticket is
    // read at each call and nothing may be cached at construction.
    PMTicketSetCFString(info.get(), kWriter, kPPDNameKey, CFSTR("Letter"), false);
    EXPECT_EQ("Letter", Str(paper.GetID()));
    EXPECT_EQ("na-letter", Str(paper.GetName()));
    // An item of another kind under the PPD key: no fallback to the paper name.
    PMTicketSetSInt32(info.get(), kWriter, kPPDNameKey, 5, false);
    EXPECT_EQ("", Str(paper.GetID()));
}

// A null object given to a constructor raises at once, whereas a handle made without arguments is
// a legal empty one. The casts pick the overload, since a bare nullptr would fit both the Printing
// Manager type and the ticket type.
TEST(Paper, NullObjectsRaiseInternal) {
    EXPECT_THROW(APaper(static_cast<PMPaper>(nullptr)), AQWInternalException);
    EXPECT_THROW(APaper(static_cast<PMTicketRef>(nullptr)), AQWInternalException);
    EXPECT_THROW(APaper(AQWString("Letter"), nullptr), AQWInternalException);
    EXPECT_THROW(APageFormat(static_cast<PMPageFormat>(nullptr)), AQWInternalException);
    EXPECT_THROW(APageFormat(static_cast<PMTicketRef>(nullptr)), AQWInternalException);
    // The count is taken before the empty handle is made and compared after its getters ran: an
    // empty handle must not create any PrintCore object to answer.
    const long live = qwplatform::testing::LivePrintCoreObjectCount();
    APaper empty;
    EXPECT_EQ("", Str(empty.GetID()));
    EXPECT_EQ("", Str(empty.GetName()));
    ExpectRect(empty.GetPaperRect(), 0, 0, 0, 0);
    EXPECT_EQ(live, qwplatform::testing::LivePrintCoreObjectCount());
}

TEST(PaperPPD, PageSizesInSinglePrecision) {
    TempFolder folder;
    WriteFile(folder / "t.ppd", kPPDHead + kPageSizes);
    APPDOwner ppd = OpenPPD(folder / "t.ppd");
    ASSERT_TRUE(ppd);

    // ImageableArea lists left, bottom, right, top measured from the lower left: 18 36 594 783.
    // The page is 783 - 36 = 747 high and 594 - 18 = 576 wide. The paper's top is 783 - 792 = -9,
    // its bottom -9 + 792 = 783.
    APaper letter(AQWString("Letter"), ppd.get());
    EXPECT_EQ("Letter", Str(letter.GetID()));
    EXPECT_EQ("US Letter", Str(letter.GetName()));
    ExpectRect(letter.GetPageRect(), 0, 0, 747, 576);
    ExpectRect(letter.GetPaperRect(), -9, -18, 783, 594);

    APaper a4(AQWString("A4"), ppd.get());
    EXPECT_EQ("A4 Sheet", Str(a4.GetName()));
    // The expected values are subtracted as float and only then widened, in step with the
    // single-precision numbers of a PPD size. Top: 806.25 - 842 = -35.75, so the bottom is -35.75
    // + 842 = 806.25.
    const float height = 806.25f - 36.0f;
    const float width = 577.0f - 18.5f;
    const float top = 806.25f - 842.0f;
    ExpectRect(a4.GetPageRect(), 0, 0, static_cast<double>(height), static_cast<double>(width));
    ExpectRect(a4.GetPaperRect(), static_cast<double>(top), -18.5, static_cast<double>(top) + 842.0,
               -18.5 + 595.0);

    // A size without a choice; then neither; then a keyword outside ASCII.
    APaper odd(AQWString("Odd"), ppd.get());
    // The identifier is the keyword given to the constructor, the name comes from the PageSize
    // choice and the rectangles from the size entry, so a missing choice leaves the others intact.
    EXPECT_EQ("Odd", Str(odd.GetID()));
    EXPECT_EQ("", Str(odd.GetName()));
    ExpectRect(odd.GetPageRect(), 0, 0, 370, 280);
    ExpectRect(odd.GetPaperRect(), -10, -10, 390, 290);
    // A keyword the PPD does not know is no error: the paper keeps it as its identifier and has
    // zero rectangles. The second one shows that bytes outside ASCII survive the round trip.
    for (char const* keyword : {"Nothing", "L\xC3\xA9tter"}) {
        APaper none(AQWString(keyword), ppd.get());
        EXPECT_EQ(keyword, Str(none.GetID()));
        EXPECT_EQ("", Str(none.GetName())) << keyword;
        ExpectRect(none.GetPageRect(), 0, 0, 0, 0);
        ExpectRect(none.GetPaperRect(), 0, 0, 0, 0);
    }
    EXPECT_THROW(APaper(AQWString(""), ppd.get()), AQWInternalException);
}

// The clone must own copies of what it read from the PPD, because it is asked after the PPD has
// been closed.
TEST(PaperPPD, CloneAnswersWithoutThePPD) {
    TempFolder folder;
    WriteFile(folder / "t.ppd", kPPDHead + kPageSizes);
    APPDOwner ppd = OpenPPD(folder / "t.ppd");
    ASSERT_TRUE(ppd);
    APaperImplPPD* impl = CreateSharedObject<APaperImplPPD>(AQWString("Letter"), ppd.get());
    ASSERT_NE(nullptr, impl);
    EXPECT_EQ("Letter", Str(impl->GetID(ppd.get())));
    // Clone belongs to the shared-object wrapper and not to the implementation class, hence the
    // cast. It is valid because CreateSharedObject made the object.
    auto* clone = static_cast<ASharedObject<APaperImplPPD>*>(impl)->Clone();
    impl->Release();
    ppd.reset();
    APaper paper(clone);
    // The handle has taken its own reference by now, so the creator's can go. Releasing before the
    // handle exists would destroy the clone.
    clone->Release();
    EXPECT_EQ("US Letter", Str(paper.GetName()));
    ExpectRect(paper.GetPaperRect(), -9, -18, 783, 594);
}

TEST(PageFormat, OverAPrintingManagerPageFormat) {
    APMOwned<PMPaper> pm(CreatePaper(Letter()));
    // The scale is given in percent and read back as a factor, 50.0 becoming 0.5.
    APMOwned<PMPageFormat> format(CreatePageFormat(pm.get(), 2, 50.0));
    APageFormat pageFormat(format.get());
    EXPECT_EQ(format.get(), pageFormat.GetPMPageFormat());
    EXPECT_EQ(nullptr, pageFormat.GetPageFormatTicket());
    EXPECT_EQ(2, pageFormat.GetOrientation());
    EXPECT_DOUBLE_EQ(0.5, pageFormat.GetScale());
    APaper paper;
    ASSERT_TRUE(pageFormat.GetPaper(paper));
    EXPECT_EQ("na-letter", Str(paper.GetID()));
    APMOwned<PMPageFormat> unscaled(CreatePageFormat(pm.get(), 1, 100.0));
    EXPECT_DOUBLE_EQ(1.0, APageFormat(unscaled.get()).GetScale());
}

// Handles share one implementation, and that implementation holds a single reference on the paper.
// The counts below follow when this reference goes.
TEST(PageFormat, GetPaperReleasesTheOldPaperOnce) {
    APMOwned<PMPaper> first(CreatePaper(Letter("first")));
    APMOwned<PMPaper> second(CreatePaper(Letter("second")));
    APMOwned<PMPageFormat> format(CreatePageFormat(second.get(), 1, 100.0));
    const long firstBefore = RetainCount(first.get());
    APaper paper(first.get());
    APaper copy(paper);  // one implementation, one reference on the paper
    EXPECT_EQ(firstBefore + 1, RetainCount(first.get()));
    // Only one of the two sharers lets go here, so the paper's count must not move yet.
    copy = APaper();
    EXPECT_EQ(firstBefore + 1, RetainCount(first.get()));
    // GetPaper replaces what the handle held. It was the last sharer of the first paper, so the
    // count falls back by exactly one.
    ASSERT_TRUE(APageFormat(format.get()).GetPaper(paper));
    EXPECT_EQ("second", Str(paper.GetID()));
    EXPECT_EQ(firstBefore, RetainCount(first.get()));
    // Assignment that released the old implementation before retaining the new one would destroy
    // the object it is about to keep.
    paper = paper;  // self-assignment
    EXPECT_EQ("second", Str(paper.GetID()));
}

TEST(PageFormat, OverAPageFormatTicket) {
    ATicketOwner ticket = NewTicket(kPMPageFormatTicket);
    APageFormat pageFormat(ticket.get());
    EXPECT_EQ(nullptr, pageFormat.GetPMPageFormat());
    EXPECT_EQ(ticket.get(), pageFormat.GetPageFormatTicket());
    // An empty ticket answers with orientation 1 and scale 1.0 as defaults, unlike an empty
    // handle, whose orientation is 0.
    EXPECT_EQ(1, pageFormat.GetOrientation());
    EXPECT_DOUBLE_EQ(1.0, pageFormat.GetScale());
    // Without a PaperInfo sub-ticket the caller's paper stays.
    APaper paper(APMOwned<PMPaper>(CreatePaper(Letter())).get());
    EXPECT_FALSE(pageFormat.GetPaper(paper));
    EXPECT_EQ("na-letter", Str(paper.GetID()));

    // 65538 is 65536 + 2, and the expected answer 2 is what its low 16 bits hold.
    PMTicketSetSInt32(ticket.get(), kWriter, CFSTR("com.apple.print.PageFormat.PMOrientation"),
                      65538, false);
    PMTicketSetDouble(ticket.get(), kWriter, CFSTR("com.apple.print.PageFormat.PMScaling"), 75.0,
                      false);
    EXPECT_EQ(2, pageFormat.GetOrientation());
    EXPECT_DOUBLE_EQ(0.75, pageFormat.GetScale());

    ATicketOwner info = NewTicket(kPMPaperInfoTicket);
    PMTicketSetCFString(info.get(), kWriter, kNameKey, CFSTR("iso-a4"), false);
    // The paper information is a ticket nested in the page-format ticket. Once it is there, the
    // same handle that returned false above finds it and replaces the caller's paper.
    ASSERT_EQ(noErr, PMTicketSetTicket(ticket.get(), info.get(), 0));
    ASSERT_TRUE(pageFormat.GetPaper(paper));
    EXPECT_EQ("iso-a4", Str(paper.GetID()));
}

TEST(PageFormat, EmptyHandleAndSharedImplementation) {
    APageFormat empty;
    APaper paper(APMOwned<PMPaper>(CreatePaper(Letter())).get());
    EXPECT_EQ(nullptr, empty.GetPMPageFormat());
    EXPECT_EQ(nullptr, empty.GetPageFormatTicket());
    // False means that the out parameter was not touched, so the caller still has its earlier
    // paper.
    EXPECT_FALSE(empty.GetPaper(paper));
    EXPECT_EQ("na-letter", Str(paper.GetID()));
    EXPECT_EQ(0, empty.GetOrientation());
    EXPECT_DOUBLE_EQ(1.0, empty.GetScale());

    APMOwned<PMPaper> pm(CreatePaper(Letter()));
    APMOwned<PMPageFormat> format(CreatePageFormat(pm.get(), 1, 100.0));
    const long before = RetainCount(format.get());
    {
        APageFormat one(format.get());
        APageFormat two(one);
        APageFormat three;
        three = two;
        three = three;
        // Three handles, a copy, an assignment and a self-assignment still amount to one reference
        // on the page format, because they share the implementation. It is given back when the
        // last of them leaves the scope.
        EXPECT_EQ(before + 1, RetainCount(format.get()));
    }
    EXPECT_EQ(before, RetainCount(format.get()));
}
