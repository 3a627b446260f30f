// AAttributePath: splitting at single spaces, joining, and editing components.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "attributes/AAttributePath.h"
#include "attributes/PrinterInfoDefs.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;

// An empty path gives an empty vector. The bound is strict because an index equal to the count
// throws.
std::vector<std::string> Components(AAttributePath const& path) {
    std::vector<std::string> out;
    for (unsigned int i = 0; i < path.ComponentCount(); ++i)
        out.push_back(Text(path.GetPathComponent(i)));
    return out;
}

// A text with n spaces has n + 1 components, some of them empty: "a  b" gives "a", "" and "b". The
// empty text is the exception, with no components at all. Joining must give back the same text,
// outer spaces included.
TEST(AAttributePath, SplitsAtEverySingleSpace) {
    struct Case {
        const char* text;
        std::vector<std::string> components;
    } const cases[] = {
        {"", {}},          {"a", {"a"}},      {"a b", {"a", "b"}}, {"a  b", {"a", "", "b"}},
        {" a", {"", "a"}}, {"a ", {"a", ""}}, {" ", {"", ""}},
    };
    for (auto const& c : cases) {
        AAttributePath const path(c.text);
        EXPECT_EQ(c.components, Components(path)) << '"' << c.text << '"';
        EXPECT_EQ(c.text, Text(path.GetPath())) << '"' << c.text << '"';
        EXPECT_EQ(c.components, Components(AAttributePath(Str(c.text))));
    }
    AAttributePath const cf(CFSTR("x y"));
    EXPECT_EQ(2u, cf.ComponentCount());
    EXPECT_THROW(cf.GetPathComponent(cf.ComponentCount()), AQWBadParameterException);
}

TEST(AAttributePath, EditingKeepsTheJoinedTextCurrent) {
    AAttributePath path("a b c");
    EXPECT_EQ("a b c", Text(path.GetPath()));  // fills the cache
    // The largest unsigned long stands for the last component, so "c" goes.
    path.RemovePathComponent(static_cast<unsigned long>(-1));
    EXPECT_EQ("a b", Text(path.GetPath()));
    path.RemovePathComponent(0);
    EXPECT_EQ("b", Text(path.GetPath()));
    EXPECT_THROW(path.RemovePathComponent(1), AQWBadParameterException);

    AAttributePath abc("a b c");
    // Joins the text once before the edits, so that a joined text not renewed by them would show
    // up below.
    abc.GetPath();
    // One component may be replaced by several, and the later ones move up: "c" goes from index 2
    // to 3.
    abc.ReplacePathComponent(1, AAttributePath("x y"));
    EXPECT_EQ("a x y c", Text(abc.GetPath()));
    // An empty path has no components, so replacing with it removes the component.
    abc.ReplacePathComponent(0, AAttributePath(""));
    EXPECT_EQ("x y c", Text(abc.GetPath()));
    EXPECT_THROW(abc.ReplacePathComponent(3, AAttributePath("q")), AQWBadParameterException);

    AAttributePath out("old");
    // The last argument is an end index, not a count, and an end past the path is cut back to its
    // length.
    EXPECT_EQ(&out, &AAttributePath("a b").SubPath(out, 0, 10));
    EXPECT_EQ("a b", Text(out.GetPath()));
    AAttributePath("a b c").SubPath(out, 0, 1);
    EXPECT_EQ("a", Text(out.GetPath()));
    // Start 1 and end 1 enclose nothing, which is refused; a count of 1 would have given "b".
    EXPECT_THROW(AAttributePath("a b").SubPath(out, 1, 1), AQWBadParameterException);

    AAttributePath copy(out);
    copy.AppendPathComponent(Str("z"));
    EXPECT_EQ("a z", Text(copy.GetPath()));
    // The copy was extended on its own, so the source keeps its text.
    EXPECT_EQ("a", Text(out.GetPath()));
    EXPECT_TRUE(CFEqual(CFSTR(" "), AAttributePath::kDelimiter));
}

TEST(PrinterInfoDefs, PathsAndSharedTexts) {
    AAttributePath const printers(PrinterInfoDefs::kPrinterInfoAttr);
    EXPECT_EQ((std::vector<std::string>{"ostrel", "printers"}), Components(printers));
    for (CFStringRef value :
         {PrinterInfoDefs::kPPDAttributeValueAttr, PrinterInfoDefs::kPenCfgEnumAttr,
          PrinterInfoDefs::kColorOptionsAttr, PrinterInfoDefs::kPrintQualityModeAttr}) {
        EXPECT_TRUE(CFEqual(CFSTR("value"), value));
    }
    // Two differently named constants share one text, so the text alone cannot tell them apart.
    EXPECT_TRUE(CFEqual(PrinterInfoDefs::kPrintQualitiesAttr, PrinterInfoDefs::kPrintQualityAttr));
    EXPECT_TRUE(CFEqual(CFSTR("other-printer-settings overspray-scale-mulipliers"),
                        PrinterInfoDefs::kOversprayMultipliersAttr));
    EXPECT_TRUE(CFEqual(CFSTR("pen-inksupply-events"), PrinterInfoDefs::kPenInkSuplyEvents));
    EXPECT_TRUE(CFEqual(CFSTR("least"), PrinterInfoDefs::kOversprayMultipliersScaleAttr[0]));
    EXPECT_TRUE(
        CFEqual(CFSTR("slightly-less"), PrinterInfoDefs::kOversprayMultipliersScaleAttr[2]));
    EXPECT_EQ(3u, AAttributePath(PrinterInfoDefs::kZNRProductTypeAttr).ComponentCount());
}

}  // namespace
