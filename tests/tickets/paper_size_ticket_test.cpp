// APaperSize::CreateFromParameters over small paper-info tickets.
#include <PrintCore/PrintCore.h>
#include <PrintCore/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ADictionary.h"
#include "tickets/AOstrelTicket.h"
#include "tickets/TicketTestSupport.h"
#include "values/APaperSize.h"
#include "values/ASettingValueResource.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// Held as an AQWString because the ticket constructor takes its type that way; the entry keys
// below stay CFStringRef for the PMTicket calls.
const AQWString kPaperInfo(kPMPaperInfoTicket);
// The two name keys differ only in the ".ppd." part. This one supplies the code name when present,
// and kName supplies the alternate code name, so they must not be swapped.
const CFStringRef kPPDName = CFSTR("com.apple.print.PaperInfo.ppd.PMPaperName");
const CFStringRef kName = CFSTR("com.apple.print.PaperInfo.PMPaperName");
const CFStringRef kPageRect = CFSTR("com.apple.print.PaperInfo.PMUnadjustedPageRect");
const CFStringRef kPaperRect = CFSTR("com.apple.print.PaperInfo.PMUnadjustedPaperRect");
const CFStringRef kUserName = CFSTR("com.apple.print.PaperInfo.PMUserName");
// The order is relied on below: read[] lists the getters in the same order, and kFlags[2] is used
// as the banner flag.
const CFStringRef kFlags[] = {CFSTR("com.apple.print.PaperInfo.PMAutoDuplex"),
                              CFSTR("com.apple.print.PaperInfo.PMManualDuplex"),
                              CFSTR("com.apple.print.PaperInfo.PMPaperBanner"),
                              CFSTR("com.apple.print.PaperInfo.PMPaperFullBleed")};
// A PMRect is top, left, bottom, right. The paper reaches 18 points beyond the page on each side:
// 774 + 18 = 792 high and 594 + 18 = 612 wide, which is US Letter.
const PMRect kPage{0, 0, 756, 576};
const PMRect kPaper{-18, -18, 774, 594};

// A paper-info ticket with names and rectangles, each flag true.
AOstrelTicket PaperInfo(bool withPPDName = true) {
    AOstrelTicket ticket(kPaperInfo);
    // This reference belongs to the ticket, so it is not released here; what is written through it
    // travels with the returned ticket.
    const PMTicketRef t = ticket.GetPMTicketRef();
    // Skipping this entry leaves kName as the sole name. The final false leaves the item unlocked,
    // as with the items below, because the tests later replace or delete them.
    if (withPPDName) PMTicketSetCFString(t, CFSTR("w"), kPPDName, CFSTR("Letter"), false);
    PMTicketSetCFString(t, CFSTR("w"), kName, CFSTR("na-letter"), false);
    PMTicketSetPMRect(t, CFSTR("w"), kPageRect, &kPage, false);
    PMTicketSetPMRect(t, CFSTR("w"), kPaperRect, &kPaper, false);
    PMTicketSetCFString(t, CFSTR("w"), kUserName, CFSTR("US Letter"), false);
    for (CFStringRef flag : kFlags) PMTicketSetBoolean(t, CFSTR("w"), flag, true, false);
    return ticket;
}

// Hands the raw pointer from CreateFromParameters straight to a resource, which takes over its one
// reference; ReadsEveryField checks that the retain count is 1.
ASettingValueResource Read(AOstrelTicket const& ticket) {
    return ASettingValueResource(APaperSize::CreateFromParameters(ticket));
}

// The value must hold an APaperSize: for anything else the cast gives null, which is dereferenced
// here. The reference lives only as long as the value, so a temporary from Read may be used within
// one expression but not kept through it.
APaperSize const& Size(ASettingValueResource const& value) {
    return *dynamic_cast<APaperSize const*>(value.get());
}

bool SameRect(PMRect a, PMRect b) {
    return APaperSize::EqualPMRect(a, b, 1e-9);
}

TEST(PaperSizeFromTicket, ReadsEveryField) {
    const ASettingValueResource value = Read(PaperInfo());
    // Stops the test here on an empty value, since Size would dereference null.
    ASSERT_TRUE(value.get() != nullptr);
    const APaperSize& size = Size(value);
    EXPECT_EQ(AQWString("Letter"), size.GetCodeName());  // the PPD name is preferred
    EXPECT_EQ(AQWString("na-letter"), size.GetAltCodeName());
    EXPECT_EQ(AQWString("US Letter"), size.GetUserName());
    EXPECT_TRUE(SameRect(kPage, size.GetPageRect()));
    EXPECT_TRUE(SameRect(kPaper, size.GetPaperRect()));
    EXPECT_TRUE(size.GetAutoDuplex());
    EXPECT_TRUE(size.GetManualDuplex());
    EXPECT_TRUE(size.GetBanner());
    EXPECT_TRUE(size.GetFullBleed());
    // A user name taken from the ticket does not count as a runtime one.
    EXPECT_FALSE(size.IsRuntimeUserName());
    EXPECT_EQ(1u, value.get()->GetRetainCount());

    // Without the PPD name, the print system's name; an empty name is the custom size.
    const ASettingValueResource plain = Read(PaperInfo(false));
    EXPECT_EQ(AQWString("na-letter"), Size(plain).GetCodeName());
    AOstrelTicket empty = PaperInfo();
    // Replaces "Letter" with an empty string. An empty PPD name is still present, so there is no
    // fallback to "na-letter" as in the plain case: the code name becomes "custom" and the
    // alternate name is kept.
    PMTicketSetCFString(empty.GetPMTicketRef(), CFSTR("w"), kPPDName, CFSTR(""), false);
    const ASettingValueResource custom = Read(empty);
    EXPECT_EQ(AQWString("custom"), Size(custom).GetCodeName());
    EXPECT_TRUE(Size(custom).IsCustom());
    EXPECT_EQ(AQWString("na-letter"), Size(custom).GetAltCodeName());
}

TEST(PaperSizeFromTicket, TheUserNameAndEachFlagAreOptionalAlone) {
    AOstrelTicket noUser = PaperInfo();
    // The item was written under the client "w" but is deleted with a null client; the key is what
    // finds it.
    PMTicketDeleteItem(noUser.GetPMTicketRef(), nullptr, kUserName);
    EXPECT_TRUE(Size(Read(noUser)).GetUserName().IsEmpty());
    AOstrelTicket wrongUser = PaperInfo();
    // A number in place of the user name reads as an empty name and raises nothing, unlike a
    // number in place of the PPD name in the next test.
    PMTicketSetSInt32(wrongUser.GetPMTicketRef(), nullptr, kUserName, 5, false);
    EXPECT_TRUE(Size(Read(wrongUser)).GetUserName().IsEmpty());

    // Removes one flag per pass and expects the other three to stay true. With missing = 1 the
    // manual duplex entry is gone and read[] must be true, false, true, true, so a getter wired to
    // the wrong key shows up.
    for (size_t missing = 0; missing < 4; ++missing) {
        SCOPED_TRACE(missing);
        AOstrelTicket ticket = PaperInfo();
        PMTicketDeleteItem(ticket.GetPMTicketRef(), nullptr, kFlags[missing]);
        const ASettingValueResource value = Read(ticket);
        const APaperSize& size = Size(value);
        const bool read[] = {size.GetAutoDuplex(), size.GetManualDuplex(), size.GetBanner(),
                             size.GetFullBleed()};
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(i != missing, read[i]) << i;
    }
    // A flag of another kind is false too.
    AOstrelTicket strange = PaperInfo();
    // Overwrites the true that PaperInfo stored, so the banner flag can only turn false because a
    // string is not taken as a flag.
    PMTicketSetCFString(strange.GetPMTicketRef(), nullptr, kFlags[2], CFSTR("yes"), false);
    EXPECT_FALSE(Size(Read(strange)).GetBanner());
}

// The alternate name and both rectangles are required. Removing kName raises even though the PPD
// name is still there to serve as the code name. An absent entry gives -9589 and one of another
// type gives -9583.
TEST(PaperSizeFromTicket, MissingNamesOrRectanglesRaiseTheirStatus) {
    struct ACase {
        const char* name;
        CFStringRef removed;
        std::string expected;
    };
    for (const ACase& c : {ACase{"name", kName, "Exception -9589"},
                           ACase{"page rectangle", kPageRect, "Exception -9589"},
                           ACase{"paper rectangle", kPaperRect, "Exception -9589"}}) {
        AOstrelTicket ticket = PaperInfo();
        PMTicketDeleteItem(ticket.GetPMTicketRef(), nullptr, c.removed);
        // When the call raises, the assignment in the lambda does not run, so the pointer must
        // still be null afterwards.
        APaperSize* answered = nullptr;
        EXPECT_EQ(c.expected, Raised([&] { answered = APaperSize::CreateFromParameters(ticket); }))
            << c.name;
        EXPECT_EQ(nullptr, answered);
    }
    AOstrelTicket mistyped = PaperInfo();
    PMTicketSetCFString(mistyped.GetPMTicketRef(), nullptr, kPaperRect, CFSTR("x"), false);
    EXPECT_EQ("Exception -9583", Raised([&] { APaperSize::CreateFromParameters(mistyped); }));
    AOstrelTicket numberName = PaperInfo();
    // The PPD name may be absent, but one of the wrong type is an error and does not fall back to
    // kName.
    PMTicketSetSInt32(numberName.GetPMTicketRef(), nullptr, kPPDName, 1, false);
    EXPECT_EQ("Exception -9583", Raised([&] { APaperSize::CreateFromParameters(numberName); }));
    // The cast selects the constructor that takes a pointer to the type name; a null type gives a
    // ticket that holds no PMTicketRef, hence NotReady and not a PrintCore status.
    AOstrelTicket none(static_cast<AQWString const*>(nullptr));
    EXPECT_EQ("NotReady -30896", Raised([&] { APaperSize::CreateFromParameters(none); }));
}

TEST(PaperSizeFromTicket, ASizeReadEqualsTheSameSizeMadeByHand) {
    AOstrelTicket parent(AQWString(kPMPageFormatTicket));
    AOstrelTicket paperInfo = PaperInfo();
    // The size is read back through the parent's GetPaperInfoTicket, so the nested lookup is
    // tested along with the reading itself.
    parent.AddTicket(paperInfo.GetPMTicketRef(), 0);
    const ASettingValueResource read = Read(parent.GetPaperInfoTicket());

    ASettingValueResource byHand(ACRSettingValue::CreateAs<APaperSize>());
    // byHand owns the object and made is just a typed way to fill it in. The values set below
    // repeat those in PaperInfo, so a change there must be made here too.
    APaperSize& made = *dynamic_cast<APaperSize*>(byHand.get());
    made.SetCodeName(AQWString("Letter"));
    made.SetUserName(AQWString("US Letter"));
    made.SetAltCodeName(AQWString("na-letter"));
    made.SetPageRect(kPage);
    made.SetPaperRect(kPaper);
    made.SetAutoDuplex(true);
    made.SetManualDuplex(true);
    made.SetBanner(true);
    made.SetFullBleed(true);

    EXPECT_TRUE(read.get()->isEqual(byHand.get()));
    ADictionary a, b;
    Size(read).GetAttributes(a);
    made.GetAttributes(b);
    // CFEqual compares the contents of the two dictionaries, not their addresses.
    EXPECT_TRUE(CFEqual(a.GetCFDictionary(), b.GetCFDictionary()));
    // The alternate name and manual duplex are compared on their own, so a difference in them
    // shows whatever isEqual and the attributes cover.
    EXPECT_EQ(made.GetAltCodeName(), Size(read).GetAltCodeName());
    EXPECT_EQ(made.GetManualDuplex(), Size(read).GetManualDuplex());
}

}  // namespace

namespace {

// Reads a whole file into CFData owned by the result. A file that cannot be opened gives empty
// data instead of a failure here, so the error appears where the caller parses it.
CF_auto_ptr<CFDataRef> Fixture(const char* name) {
    const std::string path = std::string(QW_FIXTURES_DIR) + "/tickets/" + name;
    FILE* file = fopen(path.c_str(), "rb");
    std::string bytes;
    if (file != nullptr) {
        char buffer[4096];
        // fread returns 0 at the end of the file or on an error, which ends the loop. A file of
        // 10000 bytes is appended as 4096, 4096 and 1808.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
        fclose(file);
    }
    // CFDataCreate copies the bytes, so the local string may go away on return.
    return CF_auto_ptr<CFDataRef>(CFDataCreate(
        nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size())));
}

TEST(PaperSizeFromTicket, FixtureTicketsInBothFormats) {
    for (const char* name : {"page-format.xml.plist", "page-format.bin.plist"}) {
        SCOPED_TRACE(name);
        // The temporary data is released at the end of this statement, after the ticket has been
        // built from it.
        AOstrelTicket ticket(Fixture(name).get());
        EXPECT_EQ(AQWString(kPMPageFormatTicket), ticket.GetType());
        PMTicketRef t = ticket.GetPMTicketRef();
        // Starts at 0 so that the 100 checked below must have come from the ticket.
        double scale = 0;
        ASSERT_EQ(noErr, PMTicketGetDouble(t, 0, 0, CFSTR("com.apple.print.PageFormat.PMScaling"),
                                           &scale));
        EXPECT_EQ(100, scale);
        // The lock on an item is part of the stored ticket and must survive loading.
        EXPECT_TRUE(qwplatform::testing::IsItemLocked(
            t, CFSTR("com.apple.print.PageFormat.PMOrientation")));
        const ASettingValueResource size = Read(ticket.GetPaperInfoTicket());
        EXPECT_EQ(AQWString("Letter"), Size(size).GetCodeName());
        EXPECT_EQ(AQWString("US Letter"), Size(size).GetUserName());
        EXPECT_TRUE(Size(size).GetBanner());  // a number read as a flag
        EXPECT_FALSE(Size(size).GetFullBleed());
    }
    for (const char* name : {"template.xml.plist", "template.bin.plist"}) {
        PMTemplateRef loaded = nullptr;
        ASSERT_EQ(noErr, PMTemplateLoadFromXML(Fixture(name).get(), &loaded)) << name;
        CFTypeRef value = nullptr;
        EXPECT_EQ(noErr, PMTemplateGetCFDefaultValue(loaded, CFSTR("k"), &value));
        // Compared as CF objects because two NaN doubles never compare equal. The value was not
        // created or copied for the test, so it is checked before the template is deleted and is
        // not released.
        EXPECT_TRUE(CFEqual(value, kCFNumberNaN));
        PMTemplateDelete(&loaded);
    }
}

}  // namespace
