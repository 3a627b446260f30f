// Path keywords expanded for one combination, and the settings that rules and matrix axes make
// dependencies of a setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "RuleTestSupport.h"
#include "description/AJSRule.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::AQWNotReadyException;

// Checks how attribute paths are turned into components for one combination of setting values, and
// which settings a rule or a matrix makes another setting depend on. Expansion needs the printer
// tree and the values, and it asks the attribute manager what kind of keyword it has. Extracting
// dependencies needs only the names written in the parsed rule. The last tests store rules in the
// parser's setting records, call AddDependencies and read back what was entered on the setting.
typedef std::vector<std::string> Strings;

// Starts from plain and normal. QWDuplex is left without a value on purpose, so that a path naming
// it shows what happens when the combination is incomplete.
struct PathFixture : ::testing::Test {
    PathFixture() {
        values[printer.Setting("QWPaperType")] = "plain";
        values[printer.Setting("QWPrintQuality")] = "normal";
    }
    // Expansion starts at the printer root and uses the fixture's current values, so a test
    // changes the outcome by writing to values first.
    Strings Expand(std::string const& path) {
        return AJSRule::ExpandPathKeywords(path, *printer.root, values, printer.parser);
    }
    // The names are collected in a set, so they come out sorted and without repeats, whatever
    // their order in the rule.
    Strings Dependencies(std::string const& text) {
        AJSRule rule(text, 1, &printer.parser);
        rule.Parse("v");
        std::set<AQWString> names;
        rule.ExtractDependencies(names);
        Strings out;
        for (AQWString const& name : names) out.push_back(RecordingPrinterInformation::Bytes(name));
        return out;
    }
    // Sorts for a stable comparison but does not remove repeats, so a setting entered twice would
    // appear twice and fail the test.
    Strings DependenciesOf(char const* codeName) {
        std::vector<ASetting*> dependencies;
        printer.Setting(codeName)->GetDependencies(dependencies);
        Strings out;
        for (ASetting* setting : dependencies) {
            out.push_back(RecordingPrinterInformation::Bytes(setting->GetCodeName()));
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // The rule refers to the fixture's parser and may be stored in its records, because both last
    // as long as the fixture.
    AJSRule Rule(std::string const& text) {
        AJSRule rule(text, 1, &printer.parser);
        rule.Parse("v");
        return rule;
    }

    // Declared before the values, which are keyed by this printer's settings, so it is built first
    // and destroyed last.
    PrinterFixture printer;
    AJSRule::DependencyValues values;
};

// Only a word with a dollar sign at both ends is a keyword. Setting and matrix keywords are
// replaced by their result, while those of the attribute manager stay as written and are resolved
// when the path is followed. Words are cut before keywords are read, so a space after the comma in
// a matrix keyword splits it into two ordinary words.
TEST_F(PathFixture, WordsBecomeComponentsWithTheirKeywordsExpanded) {
    const std::pair<std::string, Strings> cases[] = {
        {"a  b", {"a", "b"}},
        {"a\tb", {"a", "b"}},
        {" \t\n\v\f\ra\r\n", {"a"}},
        {"  \t ", {}},
        {"", {}},
        {"$QWPaperType$ name", {"plain", "name"}},
        {"$printer-root$ x", {"$printer-root$", "x"}},
        {"$abc abc$ $", {"$abc", "abc$"}},
        {"sizes $matrix-cell(QWPaperType,QWPrintQuality)$ v", {"sizes", "plain.normal", "v"}},
        {"$sizes-key$ $matrix-cell(QWPaperType,QWPrintQuality)$", {"$sizes-key$", "plain.normal"}},
        {"sizes $matrix-cell(QWPaperType, QWPrintQuality)$",
         {"sizes", "$matrix-cell(QWPaperType,", "QWPrintQuality)$"}},
    };
    for (auto const& c : cases) {
        // This row needs two checks, because its last word raises and so hides the result for the
        // words before it.
        if (c.first == "$abc abc$ $") {
            // A lone "$" begins and ends with a dollar sign: it names the setting "".
            EXPECT_THROW(Expand(c.first), AQWNotFoundException);
            EXPECT_EQ(c.second, Expand("$abc abc$"));
            continue;
        }
        try {
            EXPECT_EQ(c.second, Expand(c.first)) << c.first;
        } catch (std::exception const& e) {
            ADD_FAILURE() << c.first << ": " << e.what();
        }
    }
}

// The components before the keyword lead to the matrix, and the setting values in the order given
// pick the cell. Photo and draft match the cell _ANY_.draft, and the component is that cell's own
// name, not "photo.draft".
TEST_F(PathFixture, MatrixCellsNeedAMatrixAndAMatchingCell) {
    values[printer.Setting("QWPaperType")] = "photo";
    values[printer.Setting("QWPrintQuality")] = "draft";
    EXPECT_EQ((Strings{"sizes", "_ANY_.draft"}),
              Expand("sizes $matrix-cell(QWPaperType,QWPrintQuality)$"));
    values[printer.Setting("QWPrintQuality")] = "best";
    // No cell fits: the only one for best is plain.best, and the wildcard cell is for draft.
    EXPECT_THROW(Expand("sizes $matrix-cell(QWPaperType,QWPrintQuality)$"), AQWNotFoundException);
    EXPECT_THROW(Expand("sizes $matrix-cell(QWPaperType)$"), AQWBadParameterException);
    // Empty parentheses and no parentheses at all are treated alike, as a wrong number of
    // coordinates for a matrix with two axes.
    EXPECT_THROW(Expand("sizes $matrix-cell()$"), AQWBadParameterException);
    EXPECT_THROW(Expand("sizes $matrix-cell$"), AQWBadParameterException);
    EXPECT_THROW(Expand("name $matrix-cell(QWPaperType)$"), AQWNotReadyException);
    EXPECT_THROW(Expand("nothing $matrix-cell(QWPaperType)$"), AQWNotFoundException);
    // The count is right here, so the failure comes from the name, which no setting has.
    EXPECT_THROW(Expand("sizes $matrix-cell(QWNothing,QWPrintQuality)$"), AQWNotFoundException);
    // With no component before it, the start node is the matrix.
    EXPECT_EQ((Strings{"plain.best"}),
              AJSRule::ExpandPathKeywords("$matrix-cell(QWPaperType,QWPrintQuality)$",
                                          *printer.At("sizes"),
                                          {{printer.Setting("QWPaperType"), "plain"},
                                           {printer.Setting("QWPrintQuality"), "best"}},
                                          printer.parser));
}

TEST_F(PathFixture, SettingKeywordsNeedTheSettingAndItsValue) {
    EXPECT_THROW(Expand("$QWNothing$"), AQWNotFoundException);
    // QWDuplex exists but has no value in this combination, which is the caller's fault and not a
    // bad name.
    EXPECT_THROW(Expand("$QWDuplex$"), AQWInternalException);
    // Bytes that cannot be decoded are handled as a name that no setting has.
    EXPECT_THROW(Expand("$QW\xff$"), AQWNotFoundException);
}

// The kinds are tried in a fixed order: matrix cell, attribute manager, and setting as what
// remains. The setting kind is given without checking that such a setting exists.
TEST_F(PathFixture, KeywordKindsAskTheManagerEachTime) {
    // Makes the name of a real setting a manager key as well, so that the two kinds compete. It
    // comes before the clearing so that its own calls are not counted.
    printer.mgr.get()->AddPathKey(AQWString("QWDuplex"), AQWString("name"));
    printer.info.calls.clear();
    EXPECT_EQ(AJSRule::kMatrixCellKeyword,
              AJSRule::GetPathKeywordType("matrix-cell", printer.parser));
    // Only the beginning is compared, since arguments normally follow the keyword, so
    // "matrix-cellar" counts as a matrix cell while "matrix-cel" is one letter short.
    EXPECT_EQ(AJSRule::kMatrixCellKeyword,
              AJSRule::GetPathKeywordType("matrix-cellar", printer.parser));
    EXPECT_EQ(AJSRule::kSettingKeyword, AJSRule::GetPathKeywordType("matrix-cel", printer.parser));
    EXPECT_EQ(AJSRule::kAttributeMgrKeyword,
              AJSRule::GetPathKeywordType("sizes-key", printer.parser));
    // A keyword the manager knows wins over a setting of the same name.
    EXPECT_EQ(AJSRule::kAttributeMgrKeyword,
              AJSRule::GetPathKeywordType("QWDuplex", printer.parser));
    EXPECT_EQ(AJSRule::kSettingKeyword, AJSRule::GetPathKeywordType("QWPaperType", printer.parser));
    // Six keywords are classified but only four calls are recorded: the two matrix ones are
    // settled before the manager is asked.
    EXPECT_EQ((Strings{"GetAttributeMgr", "GetAttributeMgr", "GetAttributeMgr", "GetAttributeMgr"}),
              printer.info.calls);
}

// Settings are found as operands and inside path keywords. The string after "with value" is not a
// path, so "$QWDuplex$" there is plain text and adds nothing. An empty rule has no tree and gives
// no names.
TEST_F(PathFixture, RulesNameTheirSettingsOnce) {
    const std::pair<std::string, Strings> cases[] = {
        {"QWPaperType in {a, b} and QWPrintQuality in {c} or QWPaperType in {d}",
         {"QWPaperType", "QWPrintQuality"}},
        {"* in {a} and Region in {US} and Printer has attribute \"x y\"", {}},
        {"Printer has attribute \"$QWPaperType$ x\"", {"QWPaperType"}},
        {"Printer has attribute \"m $matrix-cell(QWPaperType,QWPrintQuality)$\"",
         {"QWPaperType", "QWPrintQuality"}},
        {"Printer has attribute \"$printer-root$ x\" with value \"$QWDuplex$\"", {}},
        // Cut like evaluation: a keyword after a tab or a line feed is a dependency too.
        {"Printer has attribute \"x\t$QWDuplex$\"", {"QWDuplex"}},
        {"Printer has attribute \"x\n\n$QWDuplex$  $QWPaperType$\"", {"QWDuplex", "QWPaperType"}},
        {"QWDuplex has attribute \"$QWDuplex$\"", {"QWDuplex"}},
        {"", {}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.second, Dependencies(c.first)) << c.first;
    }
    // The matrix keyword must name its coordinates, even though no matrix is read here.
    EXPECT_THROW(Dependencies("Printer has attribute \"$matrix-cell$\""), AQWBadParameterException);
}

// Four rules are read, the valid and the default rule of both values. QWPaperType appears in three
// of them and is entered once, and QWDuplex is entered as a dependency of itself.
TEST_F(PathFixture, EveryDependencyIsEnteredOnce) {
    AJobSettingsParser::SettingData& data = printer.Record("QWDuplex", {"on", "off"});
    data.values["on"].validRule = Rule("QWPaperType in {a, b} and QWPrintQuality in {c}");
    data.values["off"].validRule = Rule("Printer has attribute \"x $QWPaperType$\"");
    data.values["on"].defaultRule = Rule("QWPaperType in {a}");
    data.values["off"].defaultRule = Rule("QWDuplex in {on}");
    printer.parser.AddDependencies(printer.parser.GetJob(), printer.Setting("QWDuplex"));
    EXPECT_EQ((Strings{"QWDuplex", "QWPaperType", "QWPrintQuality"}), DependenciesOf("QWDuplex"));
}

// The first rule names a good setting and the second an unknown one. Nothing may remain from the
// first, so the names have to be resolved before any is entered.
TEST_F(PathFixture, NothingIsEnteredWhenOneNameFails) {
    AJobSettingsParser::SettingData& data = printer.Record("QWDuplex", {"on", "off"});
    data.values["on"].validRule = Rule("QWPaperType in {a}");
    data.values["off"].defaultRule = Rule("Printer has attribute \"$QWNothing$\"");
    EXPECT_THROW(
        printer.parser.AddDependencies(printer.parser.GetJob(), printer.Setting("QWDuplex")),
        AQWNotFoundException);
    EXPECT_EQ(Strings{}, DependenciesOf("QWDuplex"));
}

// Covers a record whose value has no rules, a record without values, and a setting with no record;
// in each case the call returns without raising.
TEST_F(PathFixture, SettingsWithoutRulesOrRecordsGetNoDependency) {
    printer.Record("QWPrintQuality", {"normal"});
    printer.parser.AddDependencies(printer.parser.GetJob(), printer.Setting("QWPrintQuality"));
    printer.Record("QWNoMatrix", {});
    printer.parser.AddDependencies(printer.parser.GetJob(), printer.Setting("QWNoMatrix"));
    printer.parser.AddDependencies(printer.parser.GetJob(), printer.Setting("QWPaperType"));
    EXPECT_EQ(Strings{}, DependenciesOf("QWPrintQuality"));
    EXPECT_EQ(Strings{}, DependenciesOf("QWNoMatrix"));
    EXPECT_EQ(Strings{}, DependenciesOf("QWPaperType"));
}

TEST_F(PathFixture, MatrixSettingsDependOnTheirAxes) {
    // Marks the record as a matrix, points it at its element and runs AddDependencies. Exceptions
    // pass through to the caller, which the checks below rely on.
    auto matrix = [&](char const* codeName) {
        AJobSettingsParser::SettingData& data = printer.Record(codeName, {"a"});
        data.isMatrix = true;
        data.element = printer.At((std::string("job-settings ") + codeName).c_str());
        // The rules of a matrix setting's values are not read.
        data.values["a"].validRule = Rule("QWDuplex in {on}");
        printer.parser.AddDependencies(printer.parser.GetJob(), printer.Setting(codeName));
    };
    matrix("QWMediaSize");
    // Only the two axes are entered. QWDuplex, named by the value's rule, is absent.
    EXPECT_EQ((Strings{"QWPaperType", "QWPrintQuality"}), DependenciesOf("QWMediaSize"));
    EXPECT_THROW(matrix("QWNoAxes"), AQWBadParameterException);
    EXPECT_THROW(matrix("QWNotMatrix"), AQWNotReadyException);
    EXPECT_THROW(matrix("QWNoMatrix"), AQWNotFoundException);
    // A matrix that raised has left no dependency behind, as with a failing rule.
    EXPECT_EQ(Strings{}, DependenciesOf("QWNoAxes"));
}

}  // namespace
