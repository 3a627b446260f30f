// Heuristics declared in a description, attached with the test executable's heuristic classes.
#include <gtest/gtest.h>

#include <string>

#include "DescriptionTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "foundation/AQWExceptions.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::DescribedPrinter;
using qwtest::StringSetting;
using qwtest::Text;

namespace {

// Wraps a HeuristicName element in one named after the kind. The extra text follows the name
// inside the same element, and all of it is inserted unescaped, so callers pass well-formed XML.
std::string Declaration(std::string const& kind, std::string const& className,
                        std::string const& extra = "") {
    return "<" + kind + "><HeuristicName Type=\"STRING\">" + className + "</HeuristicName>" +
           extra + "</" + kind + ">";
}

// The tag ends up in the heuristic's fTag, which is how a test tells apart two heuristics made
// from the same class.
std::string Tag(std::string const& tag) {
    return "<Tag Type=\"STRING\">" + tag + "</Tag>";
}

}  // namespace

// Setting B declares eight heuristics of mixed kinds. The two GetValidValues entries are separated
// by another kind, so the check covers their order within the list and not just their number.
TEST(DescriptionHeuristics, EachKindGoesToItsListInDocumentOrder) {
    engine_test::RegisterTestHeuristics();
    DescribedPrinter printer(
        "<job-settings>" + StringSetting("A", "a0,a1") +
        StringSetting(
            "B", "b0,b1",
            "<heuristics>" + Declaration("GetValidValues", "ATestGVVHeuristic", Tag("first")) +
                Declaration("GetValue", "ATestGVHeuristic") +
                Declaration("GetValidValues", "ATestGVVHeuristic", Tag("second")) +
                Declaration("GetAllValidValues", "ATestGAVVHeuristic") +
                Declaration("ReadFromJobTicket", "ATestRFJTHeuristic") +
                "<GetValue Platform=\"OSX LT 10.5\"><HeuristicName Type=\"STRING\">ANone"
                "</HeuristicName></GetValue>" +
                Declaration("getValue", "ATestSVHeuristic",
                            "<SourceSettingName Type=\"STRING\">A</SourceSettingName>") +
                Declaration("WhenAChanges", "ATestSVHeuristic",
                            "<SourceSettingName Type=\"STRING\">A</SourceSettingName>") +
                "</heuristics>") +
        StringSetting("C", "c0", "<heuristics></heuristics>") + "</job-settings>");
    AJobSettings& job = printer.Build();
    ASetting* b = printer.Setting("B");
    // An assertion that stops the test, because the lines below index both elements.
    ASSERT_EQ(2u, b->GetGetValidValuesHeuristics().size());
    auto tag = [](IJSHeuristic* h) {
        // The tag belongs to the test base class, so the interface pointer must be cast, which
        // works only for heuristics of the GetValidValues kind made from the test classes.
        return Text(dynamic_cast<engine_test::ATestHeuristicBase<IJSGVVHeuristic>*>(h)->fTag);
    };
    EXPECT_EQ("first", tag(b->GetGetValidValuesHeuristics()[0].get()));
    EXPECT_EQ("second", tag(b->GetGetValidValuesHeuristics()[1].get()));
    // B has two GetValue elements, but the one limited by its Platform attribute, naming ANone, is
    // not attached.
    EXPECT_EQ(1u, b->GetGetValueHeuristics().size());
    EXPECT_EQ(1u, b->GetGetAllValidValuesHeuristics().size());
    EXPECT_EQ(1u, b->GetReadFromJobTicketHeuristics().size());
    // A name differing from a kind in letter case makes a set-value heuristic.
    ASSERT_EQ(2u, job.GetSetValueHeuristics().size());
    // The source comes from SourceSettingName. The target is written nowhere in the declaration:
    // it is the setting whose element encloses it. These heuristics are kept by the job, not by B.
    for (auto const& heuristic : job.GetSetValueHeuristics()) {
        EXPECT_EQ("A", Text(heuristic.get()->GetSourceCodeName()));
        EXPECT_EQ("B", Text(heuristic.get()->GetTargetCodeName()));
    }
    ASetting* c = printer.Setting("C");
    // An empty heuristics element is accepted and attaches nothing.
    EXPECT_TRUE(c->GetGetValueHeuristics().empty() && c->GetGetValidValuesHeuristics().empty());
}

TEST(DescriptionHeuristics, AnEnabledStateElementAndAnInitFunctionElementHaveThemToo) {
    engine_test::RegisterTestHeuristics();
    DescribedPrinter printer(
        "<job-settings>" + StringSetting("A", "a0") +
        "<AEnabledState><is-enabled-state-setting-of Type=\"STRING\">A"
        "</is-enabled-state-setting-of><heuristics>" +
        Declaration("GetValue", "ATestGVHeuristic") +
        "</heuristics></AEnabledState>"
        "<QWAppVersionNumber><user-name Type=\"STRING\">Version</user-name>"
        "<initialization-function Type=\"STRING\">AJSAppVersionInitFunction"
        "</initialization-function><heuristics>" +
        Declaration("GetValue", "ATestGVHeuristic") +
        "</heuristics><setting-type Type=\"STRING\">public</setting-type>"
        "<value-type Type=\"STRING\">AStringValue</value-type></QWAppVersionNumber>"
        "</job-settings>");
    // Must be set before Build, since the initialization function reads the number while the job
    // is built.
    printer.info.appVersionNumber = 7;
    printer.Build();
    EXPECT_EQ(1u, printer.Setting("AEnabledState")->GetGetValueHeuristics().size());
    ASetting* version = printer.Setting("QWAppVersionNumber");
    EXPECT_EQ(1u, version->GetGetValueHeuristics().size());
    // Its user name is the element's; its type and tags are the function's.
    EXPECT_EQ("Version", Text(version->GetUserName()));
    // The element asks for public and AStringValue, yet the function's private and AIntegerValue
    // win.
    EXPECT_EQ(kPrivateSettingType, version->GetSettingType());
    EXPECT_EQ("AIntegerValue", Text(version->GetTypeTag()));
    // An integer's code is the letter i followed by the number, so 7 reads as i7.
    EXPECT_EQ("i7", qwtest::Code(version->GetValue()));
}
