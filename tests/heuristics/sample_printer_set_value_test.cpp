// The sample printer's set-value and read-from-ticket heuristics: after the build, changes
// of the paper type and one container read give the values worked out from the description.
#include <gtest/gtest.h>

#include "ReadFromTicketTestSupport.h"
#include "SetValueTestSupport.h"
#include "description/SamplePrinterTestSupport.h"
#include "values/APaperType.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

std::string Values(AJobSettings& job) {
    std::string text;
    for (char const* name :
         {"QWPaperType", "QWPrintQuality", "QWColorMode", "QWPaperInfo", "QWPaperSource"}) {
        if (!text.empty()) text += " ";
        text += Code(job.GetSettingValue(AQWString(name)));
    }
    return text;
}

}  // namespace

TEST(SamplePrinterSetValueHeuristics, TheDescriptionCarriesTheHeuristics) {
    qwtest::SamplePrinter printer;
    AJobSettings& job = printer.Build();
    std::vector<std::string> setValue;
    for (auto const& h : job.GetSetValueHeuristics()) {
        setValue.push_back(std::string(h.get()->GetName().GetCString()) + " " +
                           h.get()->GetSourceCodeName().GetCString() + ">" +
                           h.get()->GetTargetCodeName().GetCString());
    }
    for (char const* expected :
         {"AJSSetValuePaperSourceAutomaticHeuristic QWPaperSource>QWPaperType",
          "AJSSetValueSetDefaultHeuristic QWPaperType>QWPrintQuality",
          "AJSSetValueSetDefaultHeuristic QWPaperType>QWColorMode",
          "AJSSetValueSetDefaultHeuristic QWPaperType>QWPaperInfo",
          "AJSSetValueSetDefaultIfNotCustomHeuristic QWPaperInfo>QWPaperSource",
          "AJSSetValuePaperTypeHagakiHeuristic QWPaperType>QWPaperSource"}) {
        EXPECT_NE(std::find(setValue.begin(), setValue.end(), expected), setValue.end())
            << expected;
    }
    auto name = [&job](char const* setting) {
        auto const& list =
            job.SettingFromCodeName(AQWString(setting))->GetReadFromJobTicketHeuristics();
        return list.empty() ? std::string() : std::string(list[0].get()->GetName().GetCString());
    };
    EXPECT_EQ(name("QWPaperInfo"), "AJSReadFromJobTicketCustomBorderlessHeuristic");
    EXPECT_EQ(name("QWPaperType"), "AJSReadFromJobTicketPaperTypeHeuristic");
    EXPECT_EQ(name("QWDuplex"), "AJSReadFromJobTicketNASkipHeuristic");
}

TEST(SamplePrinterSetValueHeuristics, ChangesAndAReadGiveTheValuesWorkedOutByHand) {
    qwtest::SamplePrinter printer;
    AJobSettings& job = printer.Build();
    EXPECT_EQ(Values(job), "plain i1 color na-letter main-tray");

    // Glossy photo paper: its quality (i2) and size (borderless 4x6); the new standard size
    // resets the source to the photo tray. The colour mode's default stays colour.
    Change(job.SettingFromCodeName(AQWString("QWPaperType")), "photo-glossy");
    EXPECT_EQ(Values(job), "photo-glossy i2 color photo-4x6-borderless photo-tray");

    // Back to plain paper: every reset follows again.
    Change(job.SettingFromCodeName(AQWString("QWPaperType")), "plain");
    EXPECT_EQ(Values(job), "plain i1 color na-letter main-tray");

    // A custom size keeps the source.
    ASetting* paper = job.SettingFromCodeName(AQWString("QWPaperInfo"));
    Change(paper, "iso-a4");
    EXPECT_EQ(Values(job), "plain i1 color iso-a4 main-tray");
    TestJob::Select(job.SettingFromCodeName(AQWString("QWPaperSource")), "rear-tray");
    Change(paper, "custom");
    EXPECT_EQ(Values(job), "plain i1 color custom rear-tray");

    // One read: a paper type by code name becomes the printer's own; "Letter" is na-letter's
    // PPD name, and the size read (within the tolerance) is kept. Reads run no set-value
    // heuristics.
    engine_test::AMapContainer container;
    container.entries["QWPaperType"] = Value("photo-matte");
    container.entries["QWPaperInfo"] = Size({"Letter", 612.4, 792.3});
    job.ReadFromContainer(container, true);
    EXPECT_EQ(Values(job), "photo-matte i1 color na-letter rear-tray");
    EXPECT_EQ(job.GetSettingValue(AQWString("QWPaperType")).type(), AQWString("APaperType"));
    APaperSize const& size = AsSize(paper->GetValue());
    EXPECT_DOUBLE_EQ(size.GetPaperRectWidth(), 612.4);
    EXPECT_EQ(std::string(size.GetUserName().GetCString()), "US Letter");
    EXPECT_EQ(std::string(size.GetPPDName().GetCString()), "Letter");
    EXPECT_TRUE(size.GetAutoDuplex());
    EXPECT_EQ(job.SettingFromCodeName(AQWString("QWPaperType"))->GetWeight(), 30u);

    // A size without margins that matches none becomes the printer's custom-borderless.
    engine_test::AMapContainer poster;
    poster.entries["QWPaperInfo"] = PaperSize("poster", 300, 300);
    job.ReadFromContainer(poster, false);
    EXPECT_EQ(Code(paper->GetValue()), "custom-borderless");
    EXPECT_DOUBLE_EQ(AsSize(paper->GetValue()).GetPaperRectHeight(), 300);
}
