// The sample printer's description attaches the valid-value heuristics: a custom size the
// duplexer cannot turn disables two-sided printing and sends the feed back by hand, trays
// that cannot take it drop out, the placeholder medium is never offered and ColorSync takes
// the place of the application's matching.
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <string>

#include "HeuristicTestSupport.h"
#include "description/SamplePrinterTestSupport.h"
#include "engine/EnabledState.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

std::string ClassNames(ASetting const* setting) {
    std::string text;
    for (auto const& heuristic : setting->GetGetValidValuesHeuristics()) {
        text += std::string(heuristic.get()->GetName().GetCString()) + " ";
    }
    for (auto const& heuristic : setting->GetGetAllValidValuesHeuristics()) {
        text += std::string(heuristic.get()->GetName().GetCString()) + " ";
    }
    return text;
}

ASetting* In(AJobSettings& job, char const* codeName) {
    return job.SettingFromCodeName(AQWString(codeName));
}

}  // namespace

TEST(SamplePrinterHeuristicsTest, TheDescriptionAttachesTheHeuristics) {
    qwtest::SamplePrinter printer;
    AJobSettings& job = printer.Build();
    EXPECT_EQ(ClassNames(In(job, "QWDuplex")), "AJSGetValidValuesDuplexHeuristic ");
    EXPECT_EQ(ClassNames(In(job, "QWDuplexEnabledState")), "AJSGetValidValuesDuplexESHeuristic ");
    EXPECT_EQ(ClassNames(In(job, "QWDuplexFeed")), "AJSGetValidValuesDuplexFeedHeuristic ");
    EXPECT_EQ(ClassNames(In(job, "QWPaperSource")), "AJSGetValidValuesPaperSourceHeuristic ");
    EXPECT_EQ(ClassNames(In(job, "QWPaperType")),
              "AJSGVVPaperTypeHeuristic AJSGAVVPaperTypeHeuristic ");
    EXPECT_EQ(ClassNames(In(job, "QWColorMode")), "AJSGAVVColorModesLeopardHeuristic ");
    // The duplexer's bounds came from the description, as integers.
    const ADictionary written =
        In(job, "QWDuplexFeed")->GetGetValidValuesHeuristics()[0].get()->GetDictionary();
    EXPECT_TRUE(Equal(written, SizeConstraintDictionary("AJSGetValidValuesDuplexFeedHeuristic",
                                                        12000, 7200, 20400, 28800)));
    EXPECT_TRUE(Equal(
        In(job, "QWDuplex")->GetGetValidValuesHeuristics()[0].get()->GetDictionary(),
        SizeConstraintDictionary("AJSGetValidValuesDuplexHeuristic", 12000, 7200, 20400, 28800)));
    EXPECT_TRUE(job.IsValid());
}

TEST(SamplePrinterHeuristicsTest, ACustomSizeTheDuplexerCannotTurnDisablesTwoSidedPrinting) {
    qwtest::SamplePrinter printer;
    AJobSettings& job = printer.Build();
    ASetting* physical = In(job, "QWPhysicalPaperSize");
    ASetting* companion = In(job, "QWDuplexEnabledState");
    ASetting* feed = In(job, "QWDuplexFeed");
    ASetting* source = In(job, "QWPaperSource");

    // 8.5 × 11 inches: the duplexer and the main tray take it.
    TestJob::Select(physical, PaperSize("custom", 612, 792));
    EXPECT_TRUE(job.IsValid());
    EXPECT_EQ(ValidNames(companion), "mutable-enabled:mutable-enabled");
    EXPECT_EQ(ValidNames(feed), "automatic:automatic,manual");
    EXPECT_EQ(ValidNames(source), "main-tray:main-tray");

    // 8.5 × 13.9 inches: longer than the duplexer turns, still within the main tray; the
    // user's choice, which weighs more than two-sided printing.
    TestJob::Select(physical, PaperSize("custom", 612, 1000));
    physical->SetWeight(20);
    EXPECT_FALSE(companion->IsValid());
    EXPECT_FALSE(feed->IsValid());
    EXPECT_FALSE(job.IsValid());
    EXPECT_EQ(ValidNames(companion), "mutable-disabled:mutable-disabled");
    EXPECT_EQ(ValidNames(feed), "manual:manual");
    EXPECT_EQ(ValidNames(source), "main-tray:main-tray");
    // The solver's enumeration, without heuristics, still sees both feeds.
    EXPECT_EQ(Names(feed, feed->GetValidValueRefs(feed->GetCurrentValueRefSet(), false)),
              "automatic:automatic,manual");

    job.MakeValid(true, false);
    EXPECT_EQ(Code(companion->GetValue()), "mutable-disabled");
    EXPECT_EQ(job.GetSettingEnabledState(AQWString("QWDuplex")),
              static_cast<unsigned int>(kMutableDisabledState));
    EXPECT_EQ(Code(feed->GetValue()), "manual");
    EXPECT_EQ(Code(In(job, "QWDuplex")->GetValue()), "false");
    EXPECT_EQ(Code(physical->GetValue()), "custom");
    EXPECT_TRUE(job.IsValid());

    // Wider than any tray takes: no source is left.
    TestJob::Select(physical, PaperSize("custom", 700, 800));
    EXPECT_EQ(ValidNames(source), ":");
}

// Custom sizes on a grid around the trays' and the duplexer's bounds (the main tray takes
// 216 to 612 by 360 to 1008 points, within 1 point; the duplexer turns 216 to 612 by 360 to
// 864): every job is repaired, without an exception, either keeping the size with a tray that
// takes it or going back to the default size.
TEST(SamplePrinterHeuristicsTest, EveryCustomSizeLeavesARepairableJob) {
    const double widths[] = {100, 214.5, 216, 400, 612, 612.5, 614, 700, 2000};
    const double heights[] = {200, 358.5, 360, 600, 864, 864.5, 1008, 1009.5, 1500};
    for (double width : widths) {
        for (double height : heights) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            qwtest::SamplePrinter printer;
            AJobSettings& job = printer.Build();
            ASetting* physical = In(job, "QWPhysicalPaperSize");
            TestJob::Select(physical, PaperSize("custom", width, height));
            physical->SetWeight(20);
            const bool trayTakesIt =
                width >= 215 && width <= 613 && height >= 359 && height <= 1009;
            const bool duplexerTurnsIt =
                width >= 216 && width <= 612 && height >= 360 && height <= 864;
            // Repaired after each change, as a dialog does; a second repair has nothing to do.
            for (int round = 0; round < 2; ++round) {
                EXPECT_NO_THROW(job.MakeValid(round == 0, false)) << round;
            }
            EXPECT_TRUE(job.IsValid());
            for (ASetting* setting : job) {
                EXPECT_TRUE(setting->IsValid()) << Text(setting->GetCodeName().GetCFString());
            }
            ASetting* source = In(job, "QWPaperSource");
            if (trayTakesIt) {
                EXPECT_EQ(Code(physical->GetValue()), "custom");
                EXPECT_EQ(Code(source->GetValue()), "main-tray");
                EXPECT_EQ(Code(In(job, "QWDuplex")->GetValue()),
                          duplexerTurnsIt ? "true" : "false");
                EXPECT_EQ(Code(In(job, "QWDuplexFeed")->GetValue()),
                          duplexerTurnsIt ? "automatic" : "manual");
            } else {
                // The user's size cannot be fed: the default size, and the job as built.
                EXPECT_EQ(Code(physical->GetValue()), "na-letter");
                EXPECT_EQ(Code(source->GetValue()), "main-tray");
                EXPECT_EQ(Code(In(job, "QWDuplex")->GetValue()), "true");
                EXPECT_EQ(Code(In(job, "QWTumbleMode")->GetValue()), "duplex");
            }
        }
    }
}

TEST(SamplePrinterHeuristicsTest, ThePlaceholderMediumIsOfferedNowhere) {
    for (char const* region : {"US", "EU"}) {
        qwtest::SamplePrinter printer;
        printer.info->SetRegion(AQWString(region));
        AJobSettings& job = printer.Build();
        ASetting* type = In(job, "QWPaperType");
        EXPECT_EQ(ValidNames(type).find("dummy-"), std::string::npos) << ValidNames(type);
        EXPECT_EQ(MapNames(type->GetAllValidValues(true)).find("dummy-"), std::string::npos);
        EXPECT_NE(MapNames(type->GetAllValidValues(false)).find("dummy-custom-media"),
                  std::string::npos);
        EXPECT_FALSE(type->IsValueValid(TestJob::Find(type, "dummy-custom-media")));
    }
}

TEST(SamplePrinterHeuristicsTest, ColorSyncReplacesTheApplicationsMatchingFromLeopardOn) {
    qwplatform::testing::ResetCoreServices();
    {
        qwtest::SamplePrinter printer;
        AJobSettings& job = printer.Build();
        EXPECT_EQ(MapNames(In(job, "QWColorMode")->GetAllValidValues(true)),
                  "color,colorsync,grayscale");
    }
    qwplatform::testing::SetSystemVersion(0x1049);
    {
        qwtest::SamplePrinter printer;
        AJobSettings& job = printer.Build();
        EXPECT_EQ(MapNames(In(job, "QWColorMode")->GetAllValidValues(true)),
                  "application-managed,color,colorsync,grayscale");
    }
}
