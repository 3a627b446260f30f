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

    // 8.5 × 13.9 inches: longer than the duplexer turns, still within the main tray.
    TestJob::Select(physical, PaperSize("custom", 612, 1000));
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
    EXPECT_TRUE(job.IsValid());

    // Wider than any tray takes: no source is left.
    TestJob::Select(physical, PaperSize("custom", 700, 800));
    EXPECT_EQ(ValidNames(source), ":");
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
