// Dependencies of a setting, its current dependency values, the variant forms of its
// conditions, the stored form of its conditional picks and copying constraints to a new value.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "values/AIntegerValue.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace engine_test;

namespace {

// "QWPrintQuality" depends on "QWPaperType" (plain 1, photo 2, glossy 3) and "QWDuplex" (off
// 1, on 2); "QWInkDensity" depends on "QWPrintQuality".
class ConstraintFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestHeuristics();
        paper = AddSetting(job, "QWPaperType", {"plain", "photo", "glossy"});
        duplex = AddSetting(job, "QWDuplex", {"off", "on"});
        quality = AddSetting(job, "QWPrintQuality", {"draft", "normal", "best"});
        ink = AddSetting(job, "QWInkDensity", {"light", "dark"});
        // The first argument is the setting depended on, the second the one that depends on it. So
        // quality gets paper and duplex as its dependencies, and ink gets quality; with the
        // arguments swapped, the conditions set in the tests would name settings that are no
        // dependencies.
        job.AddDependency(paper, quality);
        job.AddDependency(duplex, quality);
        job.AddDependency(quality, ink);
    }

    // Writes each combination as "(name=reference ... )", with a space after every entry, also the
    // last. The expected strings list QWDuplex before QWPaperType although paper was made a
    // dependency first, so they hold only as long as the entries iterate in that order.
    std::string Combinations(ValueRefMap const& map) {
        std::string text;
        for (ValueRefMap::const_iterator i = map.begin(); i != map.end(); ++i) {
            text += "(";
            for (auto const& entry : *i) {
                text += std::string(entry.first->GetCodeName().GetCString()) + "=" +
                        std::to_string(entry.second) + " ";
            }
            text += ")";
        }
        return text;
    }

    AJobSettings job{false};
    // SetUp fills these pointers and the fixture never deletes them.
    ASetting* paper = nullptr;
    ASetting* duplex = nullptr;
    ASetting* quality = nullptr;
    ASetting* ink = nullptr;
};

}  // namespace

TEST_F(ConstraintFormsTest, CurrentValuesLeaveNotApplicableDependenciesOut) {
    // Paper depends on nothing, so it has no current dependency values to report.
    EXPECT_TRUE(paper->GetCurrentValueRefSet().empty());
    paper->SetValue(Value("photo"), false, false);
    // "photo" is the second value of paper, hence reference 2. Duplex was not set here and answers
    // with 1, its first value "off".
    EXPECT_EQ(quality->GetCurrentValueRefSet(), (ValueRefSet{{paper, 2}, {duplex, 1}}));
    // The enabled state is itself a value of a companion setting. The companion's table gets the
    // not-applicable state first, so that SetEnabledState below has a value to select.
    ASetting* companion = duplex->GetEnabledStateSetting(true);
    companion->MakeValueReferenceAdd(ASettingValueResource(AIntegerValue::CreateFromParameters(
        AQWString("notapplicable-disabled"), AQWString(), kNotApplicableDisabledState)));
    duplex->SetEnabledState(kNotApplicableDisabledState, false);
    // The key of duplex is gone altogether; it does not stay behind with reference 0.
    EXPECT_EQ(quality->GetCurrentValueRefSet(), (ValueRefSet{{paper, 2}}));
    // A dependency whose value its table lacks stands under a reference that names no value
    // of it, and the setting answers as when no conditional pick matches.
    ValuePick<unsigned int> const underPhoto({3}, 3);
    // The condition names paper alone, so it still matches now that duplex has dropped out. "best"
    // is the third value of quality, which gives the expected pick of reference 3 with default 3.
    quality->SetValidValues(ValueRefSet{{paper, 2}},
                            ValuePick<ASettingValueResource>({Value("best")}, Value("best")));
    EXPECT_EQ(quality->GetValidValueRefs(quality->GetCurrentValueRefSet(), false), underPhoto);
    // The temporary value is taken although "canvas" is not in paper's table. The key for paper
    // stays in the set, but its reference is no longer 2, so the photo condition fails and the
    // default valid values answer.
    paper->SetTempValue(Value("canvas"));
    ValueRefSet const missing = quality->GetCurrentValueRefSet();
    ASSERT_EQ(1u, missing.count(paper));
    EXPECT_TRUE(paper->ResolveValueReference(missing.at(paper)).empty());
    EXPECT_EQ(quality->GetValidValueRefs(missing, false), quality->GetDefaultValidValues());
    EXPECT_FALSE(paper->IsValid());
}

TEST_F(ConstraintFormsTest, DependencyListsAreAskedAgainOnceTheSettingJoinsAJob) {
    std::unique_ptr<ASetting> owned(
        new ASetting(AQWString("QWLayout"), AQWString("Layout"), false));
    ASetting* layout = owned.get();
    // The vector starts with an entry in it to show that GetDependencies replaces the contents and
    // does not append to them.
    std::vector<ASetting*> out{paper};
    layout->GetDependencies(out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(layout->GetOutDependencies()->empty());
    // The job takes ownership here, while layout stays usable as a plain pointer. The lists were
    // already asked for above and came back empty; that answer must not stick once the setting has
    // a job and a dependency.
    job.AddSetting(owned.release());
    job.AddDependency(paper, layout);
    layout->GetDependencies(out);
    EXPECT_EQ(out, std::vector<ASetting*>{paper});
    EXPECT_EQ(*layout->GetDependencies(), std::vector<ASetting*>{paper});

    // An immutable job caches the lists; a new dependency of a synthetic setting resets them.
    job.SetImmutable();
    std::unique_ptr<ASetting> extra(
        new ASetting(AQWString("QWCropLines"), AQWString("Crop"), true));
    ASetting* crop = extra.get();
    job.AddSyntheticSetting(extra.release());
    // This call matters for more than its count: it fills the cache with quality and layout, the
    // two dependents of paper. Without it the last check would pass even if AddDependency did not
    // reset a cached list.
    paper->GetOutDependencies(out);
    EXPECT_EQ(out.size(), 2u);
    job.AddDependency(paper, crop);
    paper->GetOutDependencies(out);
    EXPECT_EQ(out.size(), 3u);
}

TEST_F(ConstraintFormsTest, VariantFormsRoundTrip) {
    // The first two conditions have equal picks and end up in one entry with two combinations; the
    // third has its own. That is why three calls give two conditional picks below, the first with
    // a condition of size 2.
    quality->SetValidValues({{paper, 2}, {duplex, 1}}, Pick({"best", "normal"}, "best"));
    quality->SetValidValues({{paper, 3}}, Pick({"best", "normal"}, "best"));
    quality->SetValidValues({{duplex, 2}}, Pick({"draft"}));

    // A reference 0 leaves its dependency out; converting back gives it key 0 again.
    const ASetting::VariantValueSet values =
        quality->ToVariantType(ValueRefSet{{paper, 3}, {duplex, 0}});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(Code(values.at(AQWString("QWPaperType"))), "glossy");
    ValueRefMap condition(quality);
    quality->FromVariantType(ASetting::VariantCondition{values}, &condition, false);
    EXPECT_EQ(Combinations(condition), "(QWDuplex=0 QWPaperType=3 )");

    const ASetting::VariantConditionalPicks variant =
        quality->ToVariantType(quality->GetConditionalValidValues());
    ASSERT_EQ(variant.size(), 2u);
    EXPECT_EQ(variant[0].first.size(), 2u);
    EXPECT_EQ(Code(variant[0].second.defaultVal()), "best");
    ASetting::ConditionalPicks back;
    quality->FromVariantType(variant, &back, false, false);
    ASSERT_EQ(back.size(), 2u);
    // Conditions are compared as text and picks by reference, so the trip through code names and
    // values has to come back to the same numbers in the same order.
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(Combinations(back[i].first),
                  Combinations(quality->GetConditionalValidValues()[i].first));
        EXPECT_EQ(back[i].second, quality->GetConditionalValidValues()[i].second);
    }
    // Without add, an unknown value raises, and entries converted before stay.
    ASetting::VariantConditionalPicks unknown = variant;
    // Only the second entry is spoilt. The first one converts before the exception, so partial
    // holds one entry, and a caller that catches the exception must not take its output for
    // untouched.
    unknown[1].second.values().push_back(Value("superb"));
    ASetting::ConditionalPicks partial;
    EXPECT_THROW(quality->FromVariantType(unknown, &partial, false, false), AQWNotFoundException);
    EXPECT_EQ(partial.size(), 1u);
    // Without a job there is nothing to look code names up in.
    ASetting alone(AQWString("QWLayout"), AQWString("Layout"), false);
    ValueRefSet set;
    EXPECT_THROW(alone.FromVariantType(values, &set, false), AQWBadParameterException);
}

TEST_F(ConstraintFormsTest, KeyVariantPicksCarryReferencesWithValues) {
    const ASetting::KeyVariantPick keyed =
        quality->ValueRefPickToKeyVariantPick(ValuePick<unsigned int>({1, 3}, 3));
    ASSERT_EQ(keyed.values().size(), 2u);
    EXPECT_EQ(keyed.values()[0].first, 1u);
    EXPECT_EQ(Code(keyed.values()[0].second), "draft");
    EXPECT_EQ(keyed.values()[1].first, 3u);
    EXPECT_EQ(Code(keyed.values()[1].second), "best");
    EXPECT_EQ(keyed.defaultVal().first, 3u);
    EXPECT_EQ(Code(keyed.defaultVal().second), "best");
    // An empty pick has no default to resolve, so its default comes back as reference 0 with an
    // empty value.
    const ASetting::KeyVariantPick empty =
        quality->ValueRefPickToKeyVariantPick(ValuePick<unsigned int>());
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.defaultVal().first, 0u);
    EXPECT_TRUE(empty.defaultVal().second.empty());
}

TEST_F(ConstraintFormsTest, ReadsStoredConditionalPicksInTreeAndListForm) {
    ASetting::ConditionalPicks list;
    // The first entry is a tree: a list of references, then a list with one subtree for each. It
    // holds no names, the level decides: 1 on the outer level goes to QWDuplex, 2 below it to
    // QWPaperType. The second entry is a list of combinations made of name and reference pairs;
    // its first combination omits QWDuplex, which then gets 0. A stored pick is its tag, the
    // default and the values, so [ValuePick,3,[3,2]] has default 3.
    quality->ValidValuesMapFromCFType(
        Parse("[[[[1],[[[2],[[]]]]],[ValuePick,3,[3,2]]],"
              "[[[[QWPaperType,2]],[[QWDuplex,2],[QWPaperType,3]]],[ValuePick,1,[1]]],"
              "[[[],[]],[ValuePick,0,[]]]]")
            .get(),
        &list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(Combinations(list[0].first), "(QWDuplex=1 QWPaperType=2 )");
    EXPECT_EQ(list[0].second, ValuePick<unsigned int>({3, 2}, 3));
    EXPECT_EQ(Combinations(list[1].first),
              "(QWDuplex=0 QWPaperType=2 )(QWDuplex=2 QWPaperType=3 )");
    // The empty tree still makes an entry, tied to quality, but one without combinations. It
    // matches nothing, not even an empty set of values.
    EXPECT_EQ(list[2].first.GetParent(), quality);
    EXPECT_FALSE(list[2].first.Match({}));

    // Failures: entries read before stay appended.
    char const* bad[] = {
        "[[[[1],[[[2],[[]]]]],[ValuePick,3,[3]]],[[[1],[[[2],[[]]]]],[Pick,3,[3]]]]",
        "[[[[1],[[[2],[[]]]]]]]", "[7]", "[[[[1],[[[2],[[]]]]],[ValuePick,3]]]"};
    // In order, the forms have a second entry with the wrong pick tag, an entry without a pick, a
    // number in place of an entry, and a pick without its list of values.
    for (char const* form : bad) {
        ASetting::ConditionalPicks entries;
        EXPECT_THROW(quality->ValidValuesMapFromCFType(Parse(form).get(), &entries),
                     AQWBadParameterException)
            << form;
    }
    ASetting::ConditionalPicks entries;
    EXPECT_THROW(quality->ValidValuesMapFromCFType(Parse(bad[0]).get(), &entries),
                 AQWBadParameterException);
    EXPECT_EQ(entries.size(), 1u);
    // No object at all and an object that is not a list end in the same exception as a malformed
    // entry.
    EXPECT_THROW(quality->ValidValuesMapFromCFType(nullptr, &entries), AQWBadParameterException);
    EXPECT_THROW(quality->ValidValuesMapFromCFType(kCFBooleanTrue, &entries),
                 AQWBadParameterException);
    // A setting without dependencies has no conditions to read.
    EXPECT_THROW(
        paper->ValidValuesMapFromCFType(Parse("[[[[1],[[]]],[ValuePick,1,[1]]]]").get(), &entries),
        AQWBadParameterException);
}

TEST_F(ConstraintFormsTest, AddValueAndCopyConstraintsCarriesEveryConstraintOver) {
    // quality: "normal" valid on photo paper, "draft" under any paper with duplex on.
    quality->SetValidValues({{paper, 2}}, Pick({"normal", "best"}));
    quality->SetValidValues({{duplex, 2}}, Pick({"draft"}));
    quality->SetDefaultValidValues(Pick({"draft", "normal", "best"}));
    // ink: "dark" for quality "normal", "light" for quality "draft", and for any quality.
    ink->SetValidValues({{quality, 2}}, Pick({"dark"}));
    ink->SetValidValues({{quality, 1}}, Pick({"light"}));
    // Reference 0 in a condition stands for any value of the dependency. For quality 1 and 2 the
    // more specific entries above answer; this one is left for other references.
    ink->SetValidValues({{quality, 0}}, Pick({"light", "dark"}));

    // In the first pass ink is named and takes for "custom" what it had for the like value
    // "normal", which is "dark". In the second the list is empty, so ink takes what it had for the
    // fallback "draft", which is "light". Each pass restores at its end, so both start from the
    // same constraints.
    for (bool named : {true, false}) {
        SCOPED_TRACE(named);
        std::vector<AQWString> codeNames;
        if (named) codeNames.push_back(AQWString("QWInkDensity"));
        quality->AddValueAndCopyConstraints(Value("custom"), Value("normal"), Value("draft"),
                                            codeNames);
        EXPECT_EQ(quality->GetMaxValueRef(), 4u);
        // "custom" joins the picks that hold the like value "normal" and leaves their defaults
        // alone. The pick for duplex on holds only "draft", so it stays as it was.
        EXPECT_EQ(Names(*quality, quality->GetValidValueRefs({{paper, 2}}, false)),
                  "normal:normal,best,custom");
        EXPECT_EQ(Names(*quality, quality->GetValidValueRefs({{duplex, 2}, {paper, 1}}, false)),
                  "draft:draft");
        EXPECT_EQ(Names(*quality, quality->GetDefaultValidValues()),
                  "draft:draft,normal,best,custom");
        // The dependent takes, for "custom", what it had for the like or the fallback value.
        EXPECT_EQ(Names(*ink, ink->GetValidValueRefs({{quality, 4}}, false)),
                  named ? "dark:dark" : "light:light");
        // The condition for any quality already covers reference 4 and gains no combination.
        EXPECT_EQ(Combinations(ink->GetConditionalValidValues()[2].first), "(QWPrintQuality=0 )");

        // Restoring quality also takes back what the call changed in ink. Reference 4 then has no
        // entry of its own there and falls to the one for any quality, "light,dark".
        quality->RestoreValidValues(true);
        EXPECT_EQ(quality->GetMaxValueRef(), 3u);
        EXPECT_TRUE(quality->FindValue(AQWString("custom")).empty());
        EXPECT_EQ(Names(*quality, quality->GetValidValueRefs({{paper, 2}}, false)),
                  "normal:normal,best");
        EXPECT_EQ(Names(*ink, ink->GetValidValueRefs({{quality, 4}}, false)), "light:light,dark");
    }

    // An empty new value stops at once; an unknown like value raises after the value joined.
    std::vector<AQWString> none;
    quality->AddValueAndCopyConstraints(ASettingValueResource(), Value("normal"), Value("draft"),
                                        none);
    EXPECT_EQ(quality->GetMaxValueRef(), 3u);
    EXPECT_THROW(quality->AddValueAndCopyConstraints(Value("custom"), Value("unknown"),
                                                     Value("draft"), none),
                 AQWNotFoundException);
    EXPECT_EQ(quality->GetMaxValueRef(), 4u);
    // The failed call does not undo its own first step, so the caller has to: only this restore
    // brings the table from four references back to three.
    quality->RestoreValidValues(true);
    EXPECT_EQ(quality->GetMaxValueRef(), 3u);
}
