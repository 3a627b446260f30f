// Building a job's settings from small descriptions: the failures of each step, enabled-state
// elements, tags, rule blocks with errors, and the solver's two-constraint case.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DescriptionTestSupport.h"
#include "description/ParseException.h"
#include "engine/EnabledState.h"
#include "foundation/AQWExceptions.h"
#include "values/AIntegerValue.h"
#include "values/AStringValue.h"

using namespace com_qw_dropwell_util_2_3_3;
using qwtest::Block;
using qwtest::DescribedPrinter;
using qwtest::JobSettings;
using qwtest::StringSetting;

namespace {

std::string Companion(std::string const& name, std::string const& parent,
                         std::string const& extra = "") {
    return "<" + name + "><is-enabled-state-setting-of Type=\"STRING\">" + parent +
           "</is-enabled-state-setting-of>" + extra + "</" + name + ">";
}

enum Failure { kNotFound, kBadParameter, kNotReady };

void ExpectFailure(std::string const& body, Failure failure) {
    DescribedPrinter printer(body);
    switch (failure) {
        case kNotFound:
            EXPECT_THROW(printer.Build(), AQWNotFoundException) << body;
            break;
        case kBadParameter:
            EXPECT_THROW(printer.Build(), AQWBadParameterException) << body;
            break;
        case kNotReady:
            EXPECT_THROW(printer.Build(), AQWNotReadyException) << body;
            break;
    }
}

}  // namespace

TEST(BuildFailures, EachMalformedDescriptionFailsWithItsException) {
    std::string const a = StringSetting("A", "a0,a1");
    struct Case {
        std::string body;
        Failure failure;
    };
    const Case cases[] = {
        // step 1: no "job-settings"
        {"<other></other>", kNotFound},
        // step 3: no "user-name"; a "user-name" that is no STRING
        {JobSettings("<A><value-type Type=\"STRING\">AStringValue</value-type></A>"), kNotFound},
        {JobSettings("<A><user-name Type=\"INTEGER\">1</user-name></A>"), kNotReady},
        // step 4: a parent that does not exist; a parent text that is no STRING
        {JobSettings(a + Companion("BEnabledState", "B")), kNotFound},
        {JobSettings(a + "<AEnabledState><is-enabled-state-setting-of Type=\"INTEGER\">1"
                         "</is-enabled-state-setting-of></AEnabledState>"),
         kNotReady},
        // step 5: an empty and an unregistered initialisation function
        {JobSettings("<A><user-name Type=\"STRING\">A</user-name><initialization-function "
                     "Type=\"STRING\"></initialization-function></A>"),
         kBadParameter},
        {JobSettings("<A><user-name Type=\"STRING\">A</user-name><initialization-function "
                     "Type=\"STRING\">ANoSuchFunction</initialization-function></A>"),
         kNotFound},
        // step 8: no "value-type"; values elements that yield nothing
        {JobSettings("<A><user-name Type=\"STRING\">A</user-name></A>"), kNotFound},
        {JobSettings("<A><user-name Type=\"STRING\">A</user-name><value-type Type=\"STRING\">"
                     "AStringValue</value-type><possible-values><Default Type=\"STRING\">x"
                     "</Default></possible-values></A>"),
         kBadParameter},
        {JobSettings(a + "<M><user-name Type=\"STRING\">M</user-name><value-type "
                         "Type=\"STRING\">AStringValue</value-type><matrix-values Type=\"MATRIX\" "
                         "Axes=\"A\"><a0></a0></matrix-values></M>"),
         kBadParameter},
        // step 10: an enabled-state element not named after its companion
        {JobSettings(a + Companion("AState", "A")), kNotFound},
        // step 10: tags of the wrong type; "used-by-application" true under a companion
        {JobSettings(StringSetting("A", "a0", "<used-by-application Type=\"STRING\">Y"
                                              "</used-by-application>")),
         kNotReady},
        {JobSettings(StringSetting("A", "a0", "<installable-option Type=\"INTEGER\">1"
                                              "</installable-option>")),
         kNotReady},
        {JobSettings(StringSetting("A", "a0", "<ticket-weight Type=\"STRING\">1"
                                              "</ticket-weight>")),
         kNotReady},
        {JobSettings(StringSetting("A", "a0", "<setting-type Type=\"INTEGER\">1"
                                              "</setting-type>")),
         kNotReady},
        {JobSettings(StringSetting("A", "a0", "<valid-values Type=\"INTEGER\">1"
                                              "</valid-values>")),
         kNotReady},
        {JobSettings(a + Companion("AEnabledState", "A",
                                      "<used-by-application Type=\"BOOLEAN\">Y"
                                      "</used-by-application>")),
         kNotReady},
        // A companion whose name an ordinary element already uses.
        {JobSettings(a + StringSetting("AEnabledState", "x") + Companion("Z", "A")),
         kBadParameter},
        // A heuristic class that is not registered; a declaration without "HeuristicName".
        {JobSettings(StringSetting("A", "a0", "<heuristics><GetValue><HeuristicName "
                                              "Type=\"STRING\">ANoSuchHeuristic</HeuristicName>"
                                              "</GetValue></heuristics>")),
         kNotFound},
        {JobSettings(StringSetting("A", "a0", "<heuristics><GetValue><HeuristicName>x"
                                              "</HeuristicName></GetValue></heuristics>")),
         kNotFound},
        // A rule that names a setting without values of its own.
        {JobSettings(StringSetting("A", "a0,a1", Block("valid-values", "a1: B in {b}.")) +
                     "<B><user-name Type=\"STRING\">B</user-name><value-type "
                     "Type=\"STRING\">AStringValue</value-type></B>"),
         kBadParameter},
        // A matrix over a setting without values of the description: filled by an
        // initialisation function, or the companion made for a setting used by the
        // application. The build stops at the matrix, not later in the repair.
        {JobSettings("<V><user-name Type=\"STRING\">V</user-name><initialization-function "
                     "Type=\"STRING\">AJSAppVersionInitFunction</initialization-function></V>"
                     "<M><user-name Type=\"STRING\">M</user-name><value-type "
                     "Type=\"STRING\">AStringValue</value-type><matrix-values Type=\"MATRIX\" "
                     "Axes=\"V\"><_ANY_><m0 Type=\"STRING\">m0</m0></_ANY_><i20303><m1 "
                     "Type=\"STRING\">m1</m1></i20303></matrix-values></M>"),
         kBadParameter},
        {JobSettings(StringSetting("U", "u0,u1", "<used-by-application Type=\"BOOLEAN\">Y"
                                                 "</used-by-application>") +
                     "<M><user-name Type=\"STRING\">M</user-name><value-type "
                     "Type=\"STRING\">AStringValue</value-type><matrix-values Type=\"MATRIX\" "
                     "Axes=\"A, UEnabledState\"><_ANY_._ANY_><m0 Type=\"STRING\">m0</m0>"
                     "</_ANY_._ANY_><a0.mutable-enabled><m1 Type=\"STRING\">m1</m1>"
                     "</a0.mutable-enabled></matrix-values></M>" + a),
         kBadParameter},
    };
    for (Case const& c : cases) ExpectFailure(c.body, c.failure);
}

TEST(Build, AnEmptyDescriptionGivesAnEmptyJob) {
    DescribedPrinter printer("<job-settings></job-settings>");
    AJobSettings& job = printer.Build();
    EXPECT_TRUE(job.begin() == job.end());
    EXPECT_EQ(nullptr, printer.parser.GetJob());
}

TEST(Build, ARuleBlockWithASyntaxErrorGivesNoRuleAndTheBuildGoesOn) {
    DescribedPrinter printer(JobSettings(
        StringSetting("A", "a0,a1") +
        StringSetting("B", "b2,b0,b1", Block("valid-values", "b0: A in {a1}. b1 A in {a0}.")) +
        StringSetting("C", "c1,c0", Block("single-valid-value", "c0 if A in {a0}. c1 if")) +
        StringSetting("D", "d0,d1", Block("default-value", "d1 if (A in {a0}."))));
    printer.Build();
    // No rule at all, also none for the entries before the error: all values, first by name.
    EXPECT_EQ("b0 b1 b2 / b0", printer.Picks("B"));
    EXPECT_EQ("c0 / c0", printer.Picks("C"));
    EXPECT_EQ("d0 d1 / d0", printer.Picks("D"));
    EXPECT_TRUE(printer.Setting("B")->GetDependencies()->empty());
}

TEST(Build, RulesGiveValidValuesAndDefaultsPerCombination) {
    DescribedPrinter printer(JobSettings(
        StringSetting("A", "a0,a1,a2") +
        StringSetting("B", "b0,b1,b2",
                      Block("valid-values", "b0: A in {a0, a1}. b2: not (A in {a2}).") +
                          Block("default-value", "b2 if A in {a1}. b1 otherwise."))));
    printer.Build();
    // a0: b0 b2 b1 / b1; a1: b0 b2 b1 / b2; a2: b1 / b1. Three results once each: the one
    // with the smallest default, then the smallest list, is unconditional.
    EXPECT_EQ("b0 b2 b1 / b1 | b0 b2 b1 / b2 | b1 / b1", printer.Picks("B"));
    EXPECT_EQ("b1", printer.Value("B"));
}

TEST(Build, EnabledStateElements) {
    // The first of two elements for one parent (in display order) counts; the second is not
    // read at all, its name, rules and heuristics included.
    DescribedPrinter printer(JobSettings(
        StringSetting("A", "a0,a1") +
        Companion("AEnabledState", "A",
                     Block("single-valid-value", "mutable-hidden if not false.")) +
        Companion("ASecondState", "A",
                     Block("single-valid-value", "locked-enabled if not false.") +
                         "<heuristics><GetValue><HeuristicName Type=\"STRING\">ANone"
                         "</HeuristicName></GetValue></heuristics>") +
        StringSetting("B", "b0") + Companion("BEnabledState", "B") +
        StringSetting("C", "c0") +
        Companion("CEnabledState", "C",
                     Block("valid-values", "mutable-enabled,locked-enabled: not true.")) +
        StringSetting("D", "d0") +
        Companion("DEnabledState", "D",
                     "<setting-type Type=\"STRING\">public</setting-type>"
                     "<ticket-access Type=\"STRING\">read-only</ticket-access>"
                     "<ticket-weight Type=\"INTEGER\">7</ticket-weight>")));
    AJobSettings& job = printer.Build();
    EXPECT_EQ("mutable-hidden / mutable-hidden", printer.Picks("AEnabledState"));
    EXPECT_EQ(kMutableHiddenState, job.GetSettingEnabledState(AQWString("A")));
    // Without rules the single valid value is the first of the eight names in byte order.
    EXPECT_EQ("locked-disabled / locked-disabled", printer.Picks("BEnabledState"));
    EXPECT_EQ(kLockedDisabledState, job.GetSettingEnabledState(AQWString("B")));
    // A "valid-values" block: every state its rules allow, in name order.
    EXPECT_EQ("locked-disabled locked-hidden mutable-disabled mutable-hidden "
              "notapplicable-disabled notapplicable-hidden / locked-disabled",
              printer.Picks("CEnabledState"));
    ASetting* d = printer.Setting("DEnabledState");
    EXPECT_EQ(kPublicSettingType, d->GetSettingType());
    EXPECT_EQ(kTicketReadOnly, d->GetTicketAccess());
    EXPECT_EQ(7u, d->GetTicketWeight());
    EXPECT_EQ("A Enabled State", qwtest::Text(printer.Setting("AEnabledState")->GetUserName()));
}

TEST(Build, TagsCompareExactly) {
    DescribedPrinter printer(JobSettings(
        StringSetting("A", "a0",
                      "<setting-type Type=\"STRING\">Private</setting-type>"
                      "<UI-type Type=\"STRING\">List</UI-type>"
                      "<ticket-access Type=\"STRING\">Read-only</ticket-access>"
                      "<ticket-weight Type=\"INTEGER\">-1</ticket-weight>"
                      "<installable-option Type=\"BOOLEAN\">N</installable-option>"
                      "<used-by-application Type=\"BOOLEAN\">N</used-by-application>") +
        StringSetting("B", "b0",
                      "<setting-type Type=\"STRING\">private</setting-type>"
                      "<UI-type Type=\"STRING\">range</UI-type>"
                      "<ticket-access Type=\"STRING\">write-only</ticket-access>"
                      "<installable-option Type=\"BOOLEAN\">Y</installable-option>"
                      "<used-by-application Type=\"BOOLEAN\">Y</used-by-application>")));
    printer.Build();
    ASetting* a = printer.Setting("A");
    EXPECT_EQ(kPublicSettingType, a->GetSettingType());
    EXPECT_EQ(kNoSettingUIType, a->GetSettingUIType());
    EXPECT_EQ(kTicketReadWrite, a->GetTicketAccess());
    EXPECT_EQ(4294967295u, a->GetTicketWeight());
    EXPECT_FALSE(a->IsInstallableOption());
    EXPECT_FALSE(a->GetUsedByApplication());
    EXPECT_EQ(nullptr, a->GetEnabledStateSetting(false));
    ASetting* b = printer.Setting("B");
    EXPECT_EQ(kPrivateSettingType, b->GetSettingType());
    EXPECT_EQ(kRangeSettingUIType, b->GetSettingUIType());
    EXPECT_EQ(kTicketWriteOnly, b->GetTicketAccess());
    EXPECT_TRUE(b->IsInstallableOption());
    EXPECT_TRUE(b->GetUsedByApplication());
    ASSERT_NE(nullptr, b->GetEnabledStateSetting(false));
    EXPECT_EQ("mutable-enabled", printer.Value("BEnabledState"));
}

TEST(Build, ValuesComeFromPossibleValuesBeforeAMatrixAndElseFromTheType) {
    DescribedPrinter printer(JobSettings(
        StringSetting("A", "a0,a1",
                      "<matrix-values Type=\"MATRIX\" Axes=\"Nothing\"><x></x></matrix-values>") +
        "<F><user-name Type=\"STRING\">F</user-name><value-type Type=\"STRING\">AStringValue"
        "</value-type><initial-value Type=\"STRING\">start</initial-value></F>"
        "<G><user-name Type=\"STRING\">G</user-name><value-type Type=\"STRING\">AIntegerValue"
        "</value-type></G>"));
    printer.Build();
    // Neither values nor an initial value: a new value of the class, before the repair.
    ASetting* g = printer.Setting("G");
    ASSERT_FALSE(g->GetValue().empty());
    EXPECT_EQ("AIntegerValue", qwtest::Text(g->GetValue().type()));
    EXPECT_EQ(0, value_cast<AIntegerValue>(g->GetValue())->GetValue());
    EXPECT_TRUE(g->IsValid());
    EXPECT_TRUE(printer.job->IsValid());
    EXPECT_EQ("a0 a1 / a0", printer.Picks("A"));
    EXPECT_FALSE(printer.parser.GetSettingData(printer.Setting("A")).isMatrix);
    // An initial value and no valid-value list: it stays.
    EXPECT_EQ("AStringValue", qwtest::Text(printer.Setting("F")->GetValue().type()));
    EXPECT_EQ("start", qwtest::Text(value_cast<AStringValue>(printer.Setting("F")->GetValue())->GetValue()));
}

TEST(Build, TheTwoConstraintCaseChangesBAlone) {
    // A=a1 with B=b0 and C=c0 is forbidden, and A=a1 with B=b0 and D=d0.
    DescribedPrinter printer(JobSettings(
        StringSetting("A", "a0,a1") +
        StringSetting("B", "b0,b1",
                      Block("valid-values",
                            "b0: not (A in {a1} and C in {c0}) and not (A in {a1} and D in {d0}).")) +
        StringSetting("C", "c0,c1", Block("valid-values", "c0: not (A in {a1} and B in {b0}).")) +
        StringSetting("D", "d0,d1", Block("valid-values", "d0: not (A in {a1} and B in {b0})."))));
    AJobSettings& job = printer.Build();
    EXPECT_EQ("a0 b0 c0 d0", printer.Value("A") + " " + printer.Value("B") + " " +
                                 printer.Value("C") + " " + printer.Value("D"));
    ASetting* a = printer.Setting("A");
    a->SetValue(a->FindValueMatchingCodeName(AQWString("a1")), false, true);
    a->SetWeight(20);
    job.MakeValid(false, false);
    EXPECT_EQ("a1 b1 c0 d0", printer.Value("A") + " " + printer.Value("B") + " " +
                                 printer.Value("C") + " " + printer.Value("D"));
}

TEST(Build, AMisnamedEnabledStateElementFailsAfterItsCompanionWasMade) {
    DescribedPrinter printer(JobSettings(StringSetting("A", "a0") + Companion("AState", "A")));
    EXPECT_THROW(printer.Build(), AQWNotFoundException);
    // The failed build's job stays with the parser, the companion and its values made.
    ASSERT_NE(nullptr, printer.parser.GetJob());
    ASetting* companion = printer.parser.GetJob()->SettingFromCodeName(AQWString("AEnabledState"));
    EXPECT_EQ(8u, printer.parser.GetSettingData(companion).values.size());
}

TEST(Build, DependenciesComeInCodeNameOrderWhateverTheDescriptionsOrder) {
    // The order is stored with the job, so it must not follow where the settings happen to lie
    // in memory.
    DescribedPrinter printer(JobSettings(
        StringSetting("Zeta", "z0,z1") + StringSetting("Mid", "m0,m1") +
        StringSetting("Alpha", "a0,a1") +
        StringSetting("D", "d0,d1",
                      Block("valid-values", "d0: Zeta in {z0} and Alpha in {a0} and Mid in {m1}."))));
    printer.Build();
    std::string names;
    ASetting::SettingList const dependencies = printer.Setting("D")->GetDependencies();
    for (ASetting* dependency : *dependencies) {
        if (!names.empty()) names += ' ';
        names += qwtest::Text(dependency->GetCodeName());
    }
    EXPECT_EQ("Alpha Mid Zeta", names);
}

namespace {

std::string CodeNames(AJobSettings& job) {
    std::string names;
    for (ASetting* setting : job) {
        if (!names.empty()) names += ' ';
        names += qwtest::Text(setting->GetCodeName());
    }
    return names;
}

}  // namespace

// One parser builds for one printer after another: each build reads its own printer's tree,
// also when the printer of the previous build is back again, or its tree is gone.
TEST(Build, OneParserBuildsForOnePrinterAfterAnother) {
    AJobSettingsParser parser;
    DescribedPrinter first(JobSettings(StringSetting("A", "a0,a1")));
    DescribedPrinter second(
        JobSettings(StringSetting("B", "b0,b1") +
                    StringSetting("C", "c0,c1", Block("valid-values", "c1: B in {b1}."))));
    EXPECT_EQ("A", CodeNames(*parser.CreateJobSettings(first.info)));
    std::unique_ptr<AJobSettings> job = parser.CreateJobSettings(second.info);
    EXPECT_EQ("B C", CodeNames(*job));
    EXPECT_EQ("c0 / c0 | c1 c0 / c0", qwtest::PicksText(*job->SettingFromCodeName(AQWString("C"))));
    EXPECT_EQ("A", CodeNames(*parser.CreateJobSettings(first.info)));

    auto gone = std::make_unique<DescribedPrinter>(JobSettings(StringSetting("D", "d0")));
    EXPECT_EQ("D", CodeNames(*parser.CreateJobSettings(gone->info)));
    gone.reset();
    DescribedPrinter last(JobSettings(StringSetting("E", "e0,e1") + StringSetting("F", "f0")));
    EXPECT_EQ("E F", CodeNames(*parser.CreateJobSettings(last.info)));
}

// Outside a build, the element look-ups follow the printer information the parser is given.
TEST(Build, LookUpsFollowThePrinterInformation) {
    DescribedPrinter first(JobSettings(StringSetting("A", "a0")));
    DescribedPrinter second(JobSettings(StringSetting("A", "a0")));
    AJobSettingsParser parser;
    parser.SetPrinterInformation(&first.info);
    AAttribute* const firstValues = parser.GetSettingValuesTag(AQWString("A"));
    EXPECT_EQ(first.root->GetNamedChild(AQWString("job-settings"), true),
              parser.GetJobSettingsRootTag());
    parser.SetPrinterInformation(&second.info);
    EXPECT_EQ(second.root->GetNamedChild(AQWString("job-settings"), true),
              parser.GetJobSettingsRootTag());
    AAttribute* const secondValues = parser.GetSettingValuesTag(AQWString("A"));
    EXPECT_NE(firstValues, secondValues);
    EXPECT_EQ(second.root->GetRelativeChild(AAttributePath("job-settings A possible-values"), true),
              secondValues);
    // The same information whose root changed: the caches follow the root.
    second.info.printerRoot = first.root;
    EXPECT_EQ(first.root->GetNamedChild(AQWString("job-settings"), true),
              parser.GetJobSettingsRootTag());
    EXPECT_EQ(firstValues, parser.GetSettingValuesTag(AQWString("A")));
}
