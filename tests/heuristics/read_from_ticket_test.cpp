// The read-from-ticket heuristics, run by reading a job from the engine's container double:
// the size-reading lock, paper sizes matched by code name, alternate name, PPD name and
// localized name within the size tolerance, the custom fallbacks, custom borderless, paper
// type, tumble mode and the not-applicable skip.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ReadFromTicketTestSupport.h"
#include "SetValueTestSupport.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotReadyException.h"
#include "values/APaperType.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

char const* const kPaper = "QWPaperInfo";

std::string Str(AQWString const& text) {
    return text.GetCString();
}

// QWPaperInfo with b5 (no PPD name), a4, letter, legal and, unless left out, custom; the
// paper-size rule (or another) attached.
struct PaperJob {
    explicit PaperJob(char const* className = "AJSReadFromJobTicketPaperSizeHeuristic",
                      bool withCustom = true, bool withBorderless = false) {
        std::vector<ASettingValueResource> sizes = {
            Size({"b5", 500, 700}),
            Size({"a4", 595, 842, "A4", "", nullptr, true, false}),
            Size({"letter", 612, 792, "Letter"}),
            Size({"legal", 612, 1008, "Legal", "", nullptr, false, true}),
        };
        if (withCustom) sizes.push_back(Size({"custom", 0, 0, "", "", "Custom", false, true}));
        if (withBorderless)
            sizes.push_back(Size({"custom-borderless", 0, 0, "", "", "Borderless"}));
        paper = job.Add(kPaper, sizes);
        TestJob::Select(paper, "letter");
        AttachReadFromJobTicket(paper, className);
    }
    // The paper size after reading value.
    APaperSize const& Read(ASettingValueResource const& value) {
        ReadOne(job.Job(), kPaper, value);
        return AsSize(paper->GetValue());
    }
    TestJob job;
    ASetting* paper;
};

}  // namespace

TEST(ReadPaperSizeTest, TheLockEmptiesTheValueReadAndAJobWithoutItReadsSizes) {
    PaperJob job;
    ASetting* lock = job.job.Add(SettingName(kQWSizeInfoReadingLocked), {"true", "false"});
    EXPECT_EQ(Str(job.Read(Size({"a4", 595, 842})).GetCodeName()), "letter");
    TestJob::Select(lock, "false");
    EXPECT_EQ(Str(job.Read(Size({"a4", 595, 842})).GetCodeName()), "a4");
    // "True" is not "true".
    ASetting* other = job.job.Add("Other", {"True"});
    (void)other;
    PaperJob unlocked;
    unlocked.job.Add(SettingName(kQWSizeInfoReadingLocked), {"True"});
    EXPECT_EQ(Str(unlocked.Read(Size({"a4", 595, 842})).GetCodeName()), "a4");
    PaperJob noLock;
    EXPECT_EQ(Str(noLock.Read(Size({"legal", 612, 1008})).GetCodeName()), "legal");
}

TEST(ReadPaperSizeTest, SizeInformationStoresTheCurrentValueAndTheTicketWeightWhileLocked) {
    TestJob job;
    ASetting* lock = job.Add(SettingName(kQWSizeInfoReadingLocked), {"true", "false"});
    ASetting* info = job.Add("QWPaperSizeInfo", {"i1", "i2"});
    AttachReadFromJobTicket(info, "AJSReadFromJobTicketSizeInfoHeuristic");
    info->SetTicketWeight(33);
    info->SetWeight(5);
    ReadOne(job.Job(), "QWPaperSizeInfo", Value("i2"));
    EXPECT_EQ(Current(info), "i1");
    EXPECT_EQ(info->GetWeight(), 33u);
    TestJob::Select(lock, "false");
    info->SetWeight(5);
    ReadOne(job.Job(), "QWPaperSizeInfo", Value("i2"));
    EXPECT_EQ(Current(info), "i2");
    EXPECT_EQ(info->GetWeight(), 5u);
    // Without the lock setting: unlocked.
    TestJob bare;
    ASetting* alone = bare.Add("QWPaperSizeInfo", {"i1", "i2"});
    AttachReadFromJobTicket(alone, "AJSReadFromJobTicketSizeInfoHeuristic");
    ReadOne(bare.Job(), "QWPaperSizeInfo", Value("i2"));
    EXPECT_EQ(Current(alone), "i2");
    // It never throws: a heuristic whose setting is missing leaves the value alone.
    Owned<IJSRFJTHeuristic> orphan = CreateByName<IJSRFJTHeuristic>(
        "AJSReadFromJobTicketSizeInfoHeuristic", "Missing", &job.Job());
    TestJob::Select(lock, "true");
    ASettingValueResource value = Value("kept");
    EXPECT_NO_THROW(orphan->Execute(value));
    EXPECT_EQ(Code(value), "kept");
}

namespace {

struct MatchRow {
    char const* what;
    SizeSpec read;
    char const* code;  // the code name stored
    double width;      // the width stored (the geometry read)
};

// Each row's size read into a fresh job stores the code name and keeps the width read.
template <std::size_t N>
void ExpectMatches(MatchRow const (&rows)[N]) {
    for (MatchRow const& row : rows) {
        SCOPED_TRACE(row.what);
        PaperJob job;
        ASSERT_NO_THROW(job.Read(Size(row.read)));
        APaperSize const& stored = AsSize(job.paper->GetValue());
        EXPECT_EQ(Str(stored.GetCodeName()), row.code);
        EXPECT_DOUBLE_EQ(stored.GetPaperRectWidth(), row.width);
    }
}

}  // namespace

TEST(ReadPaperSizeTest, MatchesByCodeAlternateAndPPDNameInOrderWithinTheTolerance) {
    const MatchRow rows[] = {
        {"code name within half a point", {"a4", 595.5, 842.4}, "a4", 595.5},
        {"width just inside", {"a4", 595.999, 842}, "a4", 595.999},
        {"width a point off", {"a4", 596, 842}, "custom", 596},
        {"width a point under", {"a4", 594, 842}, "custom", 594},
        {"height just inside", {"a4", 595, 842.999}, "a4", 595},
        {"height a point off", {"a4", 595, 843}, "custom", 595},
        {"alternate name", {"us-letter", 612, 792, "", "letter"}, "letter", 612},
        {"code name before alternate", {"a4", 595, 842, "", "letter"}, "a4", 595},
        {"PPD name", {"Legal", 612, 1008}, "legal", 612},
        {"PPD name is case-sensitive", {"LEGAL", 612, 1008}, "custom", 612},
        {"alternate before PPD name", {"Legal", 612, 792, "", "letter"}, "letter", 612},
        {"code name is case-sensitive", {"A4x", 595, 842}, "custom", 595},
        {"nothing", {"tabloid", 792, 1224}, "custom", 792},
    };
    ExpectMatches(rows);
}

TEST(ReadPaperSizeTest, AnEmptyCodeNameMatchesNoEmptyPPDNameAndBecomesCustom) {
    // b5 has no PPD name; without a custom value the value read itself becomes custom.
    PaperJob job("AJSReadFromJobTicketPaperSizeHeuristic", false);
    IJSRFJTHeuristic* h = job.paper->GetReadFromJobTicketHeuristics()[0].get();
    ASettingValueResource value = Size({"", 500, 700, "", "", "read"});
    h->Execute(value);
    EXPECT_EQ(Code(value), "custom");
    // With a custom value a nameless size matches nothing like any other: a copy with the
    // geometry read and the custom value's names and flags.
    for (char const* className : {"AJSReadFromJobTicketPaperSizeHeuristic",
                                  "AJSReadFromJobTicketCustomBorderlessHeuristic"}) {
        SCOPED_TRACE(className);
        PaperJob custom(className);
        ASettingValueResource nameless = Size({"", 500, 700, "", "", "read"});
        custom.paper->GetReadFromJobTicketHeuristics()[0].get()->Execute(nameless);
        EXPECT_EQ(Code(nameless), "custom");
        EXPECT_EQ(Str(AsSize(nameless).GetUserName()), "Custom");
        EXPECT_DOUBLE_EQ(AsSize(nameless).GetPaperRectWidth(), 500);
        APaperSize const& stored = custom.Read(Size({"", 510, 720}));
        EXPECT_EQ(Str(stored.GetCodeName()), "custom");
        EXPECT_DOUBLE_EQ(stored.GetPaperRectWidth(), 510);
        EXPECT_DOUBLE_EQ(stored.GetPaperRectHeight(), 720);
        EXPECT_TRUE(stored.GetBanner());  // the custom value's flag
    }
}

TEST(ReadPaperSizeTest, AMatchLendsItsNamesAndFlagsToACopyOfTheValueRead) {
    PaperJob job;
    ASettingValueResource read = Size({"a4", 595.2, 842, "", "", "Read name", false, true});
    APaperSize const& stored = job.Read(read);
    EXPECT_NE(&stored, &AsSize(read));
    EXPECT_EQ(Str(stored.GetUserName()), "a4");
    EXPECT_EQ(Str(stored.GetPPDName()), "A4");
    EXPECT_TRUE(stored.GetAutoDuplex());
    EXPECT_FALSE(stored.GetBanner());
    EXPECT_DOUBLE_EQ(stored.GetPaperRectWidth(), 595.2);
    // The value read itself is untouched.
    EXPECT_EQ(Str(AsSize(read).GetCodeName()), "a4");
    EXPECT_EQ(Str(AsSize(read).GetUserName()), "Read name");
}

TEST(ReadPaperSizeTest, TheCustomFallbackWithAndWithoutACustomValue) {
    {
        PaperJob job;
        ASettingValueResource read = Size({"tabloid", 792, 1224, "Tabloid"});
        APaperSize const& stored = job.Read(read);
        // A copy carrying the custom value's names, flags and PPD name.
        EXPECT_NE(&stored, &AsSize(read));
        EXPECT_EQ(Str(stored.GetCodeName()), "custom");
        EXPECT_EQ(Str(stored.GetUserName()), "Custom");
        EXPECT_TRUE(stored.GetBanner());
        EXPECT_EQ(Str(stored.GetPPDName()), "");
        EXPECT_DOUBLE_EQ(stored.GetPaperRectHeight(), 1224);
    }
    {
        PaperJob job("AJSReadFromJobTicketPaperSizeHeuristic", false);
        ASettingValueResource read = Size({"tabloid", 792, 1224, "Tabloid"});
        IJSRFJTHeuristic* h = job.paper->GetReadFromJobTicketHeuristics()[0].get();
        ASettingValueResource value = read;
        h->Execute(value);
        // The value read itself, renamed, everything else kept.
        EXPECT_EQ(value.get(), read.get());
        EXPECT_EQ(Str(AsSize(value).GetCodeName()), "custom");
        EXPECT_EQ(Str(AsSize(value).GetUserName()), "Custom");
        EXPECT_EQ(Str(AsSize(value).GetPPDName()), "Tabloid");
    }
}

TEST(ReadPaperSizeTest, BadValuesAreRefusedOrMadeCustomNeverACrash) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    PaperJob job;
    IJSRFJTHeuristic* h = job.paper->GetReadFromJobTicketHeuristics()[0].get();
    for (PMRect rect : {PMRect{0, 0, nan, 595}, PMRect{0, 0, 842, nan}, PMRect{0, 0, inf, 595},
                        PMRect{-inf, 0, 842, 595}, PMRect{nan, nan, nan, nan}}) {
        ASettingValueResource value = PaperSize("a4", rect);
        h->Execute(value);
        EXPECT_EQ(Code(value), "custom");
    }
    // Long and empty names.
    const std::string longName(10000, 'x');
    ASettingValueResource value = Size({longName.c_str(), 1, 1, "", longName.c_str(), ""});
    h->Execute(value);
    EXPECT_EQ(Code(value), "custom");
    // Not a paper size: unknown code name, or a known one.
    ASettingValueResource plain = Value("zz");
    EXPECT_THROW(h->Execute(plain), AQWBadParameterException);
    plain = Value("a4");
    EXPECT_THROW(h->Execute(plain), AQWBadParameterException);
    // Through the reader the failure leaves the setting as it was.
    engine_test::AMapContainer container;
    container.entries[kPaper] = Value("zz");
    EXPECT_THROW(job.paper->ReadFromContainer(container), AQWBadParameterException);
    EXPECT_EQ(Current(job.paper), "letter");
}

TEST(ReadPaperSizeTest, WithoutThePrintFrameworkNoLocalizedNameMatches) {
    // An empty user name read matched the first candidate of the same size when no localized
    // name could be made: b5 here.
    PaperJob job;
    EXPECT_EQ(Str(job.Read(Size({"zz", 500, 700, "", "", ""})).GetCodeName()), "custom");
    EXPECT_EQ(Str(job.Read(Size({"zz", 612, 1008, "", "", "US Legal"})).GetCodeName()), "custom");
    EXPECT_EQ(Str(job.Read(Size({"zz", 612, 1008, "", "", "legal"})).GetCodeName()), "custom");
}

TEST(ReadPaperSizeTest, WithThePrintFrameworkLocalizedNamesMatchLast) {
    LoadPrintFrameworkFixture();
    const MatchRow rows[] = {
        {"localized name", {"zz", 612, 1008, "", "", "US Legal"}, "legal", 612},
        {"localized name is case-sensitive", {"zz", 612, 1008, "", "", "us legal"}, "custom", 612},
        {"localized name outside the tolerance",
         {"zz", 612, 1009, "", "", "US Legal"},
         "custom",
         612},
        // A code name without an entry is its own localized name.
        {"code name as its own name", {"zz", 612, 792, "", "", "letter"}, "letter", 612},
        {"PPD name before localized name", {"Letter", 612, 792, "", "", "US Legal"}, "letter", 612},
        // b5's localized name is empty, and so is the user name read.
        {"empty names never match", {"zz", 500, 700, "", "", ""}, "custom", 500},
        {"an empty localized name", {"zz", 500, 700, "", "", "b5"}, "custom", 500},
        {"a4 by its localized name", {"zz", 595, 842, "", "", "A4 (ISO)"}, "a4", 595},
    };
    ExpectMatches(rows);
}

TEST(ReadCustomBorderlessTest, ACustomSizeWithoutMarginsBecomesCustomBorderless) {
    PaperJob job("AJSReadFromJobTicketCustomBorderlessHeuristic", true, true);
    // No margins: the borderless value with the rectangles read.
    ASettingValueResource read = PaperSize("tabloid", PMRect{-10, -5, 1214, 787});
    APaperSize const& stored = job.Read(read);
    EXPECT_EQ(Str(stored.GetCodeName()), "custom-borderless");
    EXPECT_EQ(Str(stored.GetUserName()), "Borderless");
    EXPECT_DOUBLE_EQ(stored.GetPaperRect().top, -10);
    EXPECT_DOUBLE_EQ(stored.GetPageRect().right, 787);
    // A margin anywhere: custom.
    ASettingValueResource margin = PaperSize("tabloid", PMRect{0, 0, 1224, 792});
    value_cast<APaperSize>(margin)->SetPageRect(PMRect{0, 0, 1224, 791.9});
    EXPECT_EQ(Str(job.Read(margin).GetCodeName()), "custom");
    // A standard size is never changed by the second step.
    EXPECT_EQ(Str(job.Read(PaperSize("a4", 595, 842)).GetCodeName()), "a4");
    // Without a borderless value: custom.
    PaperJob plain("AJSReadFromJobTicketCustomBorderlessHeuristic", true, false);
    EXPECT_EQ(Str(plain.Read(PaperSize("tabloid", 792, 1224)).GetCodeName()), "custom");
    // NaN rectangles are never equal.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(Str(job.Read(PaperSize("tabloid", PMRect{0, 0, nan, 792})).GetCodeName()), "custom");
}

TEST(ReadCustomBorderlessTest, TheLockEmptiesAndOnlyThePaperSizeStepsFailuresPass) {
    PaperJob job("AJSReadFromJobTicketCustomBorderlessHeuristic", true, true);
    job.job.Add(SettingName(kQWSizeInfoReadingLocked), {"true"});
    IJSRFJTHeuristic* h = job.paper->GetReadFromJobTicketHeuristics()[0].get();
    ASettingValueResource value = PaperSize("tabloid", 792, 1224);
    h->Execute(value);
    EXPECT_TRUE(value.empty());
    EXPECT_EQ(Str(job.Read(PaperSize("a4", 595, 842)).GetCodeName()), "letter");
    PaperJob open("AJSReadFromJobTicketCustomBorderlessHeuristic", true, true);
    IJSRFJTHeuristic* g = open.paper->GetReadFromJobTicketHeuristics()[0].get();
    ASettingValueResource plain = Value("zz");
    EXPECT_THROW(g->Execute(plain), AQWBadParameterException);
}

TEST(ReadPaperTypeTest, TheSettingsOwnValueOfTheCodeNameReplacesTheValueRead) {
    TestJob job;
    ASettingValueResource photo = PaperType("photo", 2);
    ASetting* type = job.Add(SettingName(kQWPaperType), {PaperType("plain"), photo});
    AttachReadFromJobTicket(type, "AJSReadFromJobTicketPaperTypeHeuristic");
    // A plain value read with the code name: the setting's own paper type is stored.
    ReadOne(job.Job(), SettingName(kQWPaperType), Value("photo"));
    EXPECT_EQ(type->GetValue().get(), photo.get());
    // An unknown code name stays as read; an empty value is refused.
    IJSRFJTHeuristic* h = type->GetReadFromJobTicketHeuristics()[0].get();
    ASettingValueResource value = Value("matte");
    h->Execute(value);
    EXPECT_EQ(value.type(), AQWString("ASettingValue"));
    ASettingValueResource none;
    EXPECT_THROW(h->Execute(none), AQWNotReadyException);
}

namespace {

struct StateRow {
    char const* state;
    int number;
    bool notApplicable;
};

const StateRow kStates[] = {
    {"mutable-enabled", 0x10001, false},     {"mutable-disabled", 0x10002, false},
    {"mutable-hidden", 0x10004, false},      {"locked-enabled", 0x20001, false},
    {"locked-disabled", 0x20002, false},     {"notapplicable-disabled", 0x40002, true},
    {"notapplicable-hidden", 0x40004, true},
};

}  // namespace

TEST(ReadTumbleModeTest, SimplexOnlyInTheNotApplicableStates) {
    for (StateRow const& row : kStates) {
        SCOPED_TRACE(row.state);
        TestJob job;
        ASetting* tumble = job.Add(SettingName(kQWTumbleMode),
                                   {"duplex-tumble", "duplex", "simplex", "simplex-tumble"});
        AttachReadFromJobTicket(tumble, "AJSReadFromJobTicketTumbleModeHeuristic");
        SetState(tumble, row.state, row.number);
        ReadOne(job.Job(), SettingName(kQWTumbleMode), Value("duplex"));
        EXPECT_EQ(Current(tumble), row.notApplicable ? "simplex" : "duplex");
        // Without a "simplex" value the value read stays.
        TestJob bare;
        ASetting* noSimplex = bare.Add(SettingName(kQWTumbleMode), {"duplex-tumble", "duplex"});
        AttachReadFromJobTicket(noSimplex, "AJSReadFromJobTicketTumbleModeHeuristic");
        SetState(noSimplex, row.state, row.number);
        ReadOne(bare.Job(), SettingName(kQWTumbleMode), Value("duplex"));
        EXPECT_EQ(Current(noSimplex), "duplex");
    }
    EXPECT_EQ(AQWString(kTumbleSimplexCodeName), AQWString("simplex"));
    EXPECT_EQ(AQWString(kTumbleDuplexCodeName), AQWString("duplex"));
    EXPECT_EQ(AQWString(kTumbleDuplexTumbleCodeName), AQWString("duplex-tumble"));
    EXPECT_EQ(AQWString(kTumbleSimplexTumbleCodeName), AQWString("simplex-tumble"));
}

TEST(ReadNotApplicableSkipTest, TheCurrentValueStaysOnlyInTheNotApplicableStates) {
    for (StateRow const& row : kStates) {
        SCOPED_TRACE(row.state);
        TestJob job;
        ASetting* dry = job.Add("QWDryTime", {"short", "long"});
        AttachReadFromJobTicket(dry, "AJSReadFromJobTicketNASkipHeuristic");
        SetState(dry, row.state, row.number);
        ReadOne(job.Job(), "QWDryTime", Value("long"));
        EXPECT_EQ(Current(dry), row.notApplicable ? "short" : "long");
        // A setting without a current value: the value read is emptied, nothing stored.
        ASetting* empty = job.Add("QWEmpty", {});
        AttachReadFromJobTicket(empty, "AJSReadFromJobTicketNASkipHeuristic");
        SetState(empty, row.state, row.number);
        ReadOne(job.Job(), "QWEmpty", Value("long"));
        EXPECT_EQ(Current(empty), row.notApplicable ? "" : "long");
    }
}
