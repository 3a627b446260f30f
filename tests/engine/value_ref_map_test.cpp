// Value-reference maps: levels, matching, walking, copying and both stored forms.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "EngineTestSupport.h"
#include "engine/ValueRefMap.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/FileTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace engine_test;

namespace {

// A job whose "QWDuplex" depends on "QWPrintQuality" and "QWPaperType", added in that
// order; both dependencies have values with references 1 to 7.
class ValueRefMapTest : public ::testing::Test {
protected:
    // Quality is registered before paper, the reverse of code-name order ("QWPaperType" sorts
    // first), so a map that followed the order of registration would get its levels swapped and
    // fail the tests that name keys or compare stored forms.
    void SetUp() override {
        quality = AddSetting(job, "QWPrintQuality", {"q1", "q2", "q3", "q4", "q5", "q6", "q7"});
        paper = AddSetting(job, "QWPaperType", {"p1", "p2", "p3", "p4", "p5", "p6", "p7"});
        duplex = AddSetting(job, "QWDuplex", {"off", "on"});
        job.AddDependency(quality, duplex);
        job.AddDependency(paper, duplex);
    }

    // The example of the stored form: (paper 3, any quality) and (paper 5, quality 2).
    ValueRefMap Example() {
        ValueRefMap map(duplex);
        // Quality is left out, so its level gets the wildcard key 0. The tree is then 3 over 0 and
        // 5 over 2, and the stored forms expected further down all come from these two branches.
        map.AddValueRefSet({{paper, 3}});
        map.AddValueRefSet({{paper, 5}, {quality, 2}});
        return map;
    }

    // The object made by ToCFType lives until the end of the full expression, so Dump still reads
    // a live object and only the string leaves the function.
    std::string Form(ValueRefMap const& map) { return Dump(ToCFType(map).get()); }

    // As a fixture member the job outlives the maps local to a test body, which refer to its
    // settings by pointer.
    AJobSettings job{false};
    ASetting* quality = nullptr;
    ASetting* paper = nullptr;
    ASetting* duplex = nullptr;
};

}  // namespace

// Registration order is quality, paper; level order must be paper, quality. The names first differ
// at the fourth character, where "a" comes before "r".
TEST_F(ValueRefMapTest, LevelsFollowCodeNamesWhateverTheDependencyOrder) {
    ValueRefMap map(duplex);
    EXPECT_EQ(map.GetParent(), duplex);
    EXPECT_EQ(map.GetDependentSettings(), (std::vector<ASetting*>{paper, quality}));
    // A setting without dependencies has no conditions.
    EXPECT_THROW(ValueRefMap{paper}, AQWBadParameterException);
}

TEST_F(ValueRefMapTest, MatchTriesTheExactKeyThenTheWildcard) {
    const ValueRefMap map = Example();
    // The tree holds 3 over 0 and 5 over 2. Paper 5 with quality 7 fails, because below 5 there is
    // only key 2 and no wildcard; paper 4 fails at the top, which has neither 4 nor 0. A setting
    // that is missing from the set, or given as 0, leaves its level open, so the empty set matches
    // too. The pair for duplex names no level and is ignored.
    const struct {
        ValueRefSet set;
        bool match;
    } cases[] = {
        {{{paper, 3}, {quality, 7}}, true},
        {{{paper, 5}, {quality, 7}}, false},
        {{{paper, 5}}, true},
        {{{quality, 2}}, true},
        {{}, true},
        {{{paper, 4}}, false},
        {{{paper, 0}, {quality, 2}}, true},
        {{{paper, 5}, {quality, 2}, {duplex, 9}}, true},
    };
    for (auto const& c : cases) EXPECT_EQ(map.Match(c.set), c.match) << Dump(nullptr);

    // The exact branch 3 fails below; the wildcard branch 0 then succeeds.
    ValueRefMap backtrack(duplex);
    // The second combination leaves paper out, so the top level holds 0 and 3: key 0 leads to
    // quality 2, key 3 to quality 1. A search that stopped at the exact key would miss (3, 2).
    backtrack.AddValueRefSet({{paper, 3}, {quality, 1}});
    backtrack.AddValueRefSet({{quality, 2}});
    EXPECT_TRUE(backtrack.Match({{paper, 3}, {quality, 2}}));
    // Key 3 leads only to quality 1 and key 0 only to quality 2, so both ways fail for quality 3.
    EXPECT_FALSE(backtrack.Match({{paper, 3}, {quality, 3}}));
    // There is no key 4, so the wildcard branch is the only one to try.
    EXPECT_TRUE(backtrack.Match({{paper, 4}, {quality, 2}}));

    // Without combinations, and without a tree, nothing matches.
    EXPECT_FALSE(ValueRefMap(duplex).Match({}));
    // The example map accepts the same empty set, so the refusal comes from the map having nothing
    // to offer, not from the set.
    EXPECT_FALSE(ValueRefMap().Match({}));
}

TEST_F(ValueRefMapTest, WalksCombinationsInKeyOrderAndAnEmptyTreeOnce) {
    ValueRefMap map = Example();
    map.AddValueRefSet({{paper, 3}});  // already there: nothing changes
    std::vector<ValueRefSet> walked;
    for (ValueRefMap::const_iterator i = map.begin(); i != map.end(); ++i) walked.push_back(*i);
    // The walk gives one pair for each level, so the quality that was left out on adding comes
    // back as an explicit reference 0.
    EXPECT_EQ(walked,
              (std::vector<ValueRefSet>{{{paper, 3}, {quality, 0}}, {{paper, 5}, {quality, 2}}}));

    // A bound map without combinations still has a tree, and its walk stops once at an empty set.
    // A loop that counts its steps would therefore count one, although the map matches nothing.
    ValueRefMap empty(duplex);
    ValueRefMap::iterator i = empty.begin();
    ASSERT_NE(i, empty.end());
    EXPECT_TRUE((*i).empty());
    EXPECT_EQ(++i, empty.end());

    // Without a parent there is no tree at all, so unlike the empty bound map this one gives no
    // stop.
    ValueRefMap unbound;
    EXPECT_EQ(unbound.begin(), unbound.end());
}

// The iterator stands on (3, 0) while one combination goes in before it and one directly after it
// under the same top key. A position kept as a plain index would point elsewhere after the first
// insertion.
TEST_F(ValueRefMapTest, IteratorsStayValidWhileCombinationsAreAdded) {
    ValueRefMap map = Example();
    ValueRefMap::iterator i = map.begin();
    map.AddValueRefSet({{paper, 1}, {quality, 1}});
    map.AddValueRefSet({{paper, 3}, {quality, 4}});
    EXPECT_EQ(*i, (ValueRefSet{{paper, 3}, {quality, 0}}));
    ++i;
    // The new sibling (3, 4) comes before the old neighbour (5, 2). The added (1, 1) lies behind
    // the iterator and is not visited.
    EXPECT_EQ(*i, (ValueRefSet{{paper, 3}, {quality, 4}}));
}

TEST_F(ValueRefMapTest, IteratorMisuseRaises) {
    // A default-constructed iterator belongs to no map; it must raise in the same way as one that
    // stands at the end.
    ValueRefMap::iterator unbound;
    EXPECT_THROW(*unbound, AQWNotReadyException);
    EXPECT_THROW(++unbound, AQWNotReadyException);
    ValueRefMap map = Example();
    ValueRefMap::const_iterator end = map.end();
    EXPECT_THROW(*end, AQWNotReadyException);
    // The postfix form has to raise as well, rather than hand back a copy of the end position.
    EXPECT_THROW(end++, AQWNotReadyException);
    // The map is not const, so begin() gives a plain iterator here: this line needs the conversion
    // to const_iterator, and the next one compares the two kinds.
    ValueRefMap::const_iterator converted = map.begin();
    EXPECT_EQ(converted, map.begin());
}

TEST_F(ValueRefMapTest, WritesTheExactTreeForm) {
    // A node is written as its keys followed by the child forms in the same order. Keys 3 and 5
    // have the children [[0],[[]]] and [[2],[[]]]; the inner [] stands below a key of the last
    // level, where nothing follows.
    EXPECT_EQ(Form(Example()), "[[3,5],[[[0],[[]]],[[2],[[]]]]]");
    // An empty tree still writes its root, with no keys and no children, while a map without a
    // tree writes a bare empty array. The two states stay distinct in storage.
    EXPECT_EQ(Form(ValueRefMap(duplex)), "[[],[]]");
    EXPECT_EQ(Form(ValueRefMap()), "[]");
    // GetArray replaces what the output held.
    AArray out;
    // The element put in first would show up in the dump if GetArray appended to its output.
    out.Append(kCFBooleanTrue);
    Example().GetArray(out);
    EXPECT_EQ(Dump(out.Get()), "[[3,5],[[[0],[[]]],[[2],[[]]]]]");
}

TEST_F(ValueRefMapTest, BothStoredFormsRebuildTheSameTree) {
    const ValueRefMap expected = Example();
    // The first form is the nested tree, the others list each combination as pairs of code name
    // and reference. In the last one the first pair for a setting wins (paper 3, not 4), the
    // duplex pair is dropped because duplex is no level here, and the repeated combination adds
    // nothing.
    char const* forms[] = {
        "[[3,5],[[[0],[[]]],[[2],[[]]]]]",
        "[[[QWPaperType,3]],[[QWPaperType,5],[QWPrintQuality,2]]]",
        // A combination given twice, a second pair for one setting, a pair of another setting.
        "[[[QWPaperType,3],[QWPaperType,4]],[[QWPaperType,5],[QWPrintQuality,2],[QWDuplex,1]],"
        "[[QWPaperType,3]]]",
    };
    for (char const* form : forms) {
        ValueRefMap map(duplex);
        FromCFType(Parse(form).get(), &map);
        EXPECT_TRUE(map == expected) << form << " read as " << Form(map);
        // The same from a copy of the stored array's elements.
        ValueRefMap held(duplex);
        held.ReadArray(AArray(static_cast<CFArrayRef>(Parse(form).get())));
        EXPECT_TRUE(held == expected) << form << " read as " << Form(held);
    }
    // Reading starts from an empty tree.
    ValueRefMap map = Example();
    // Paper is absent from the only combination, so the top level must hold just key 0, over
    // quality 1. A 3 or 5 in the result would be left over from the example.
    FromCFType(Parse("[[[QWPrintQuality,1]]]").get(), &map);
    EXPECT_EQ(Form(map), "[[0],[[[1],[[]]]]]");
}

TEST_F(ValueRefMapTest, TreeFormsWithKeysOutOfOrderOrRepeatedReadInKeyOrder) {
    // Child form i belongs to key i, so putting keys in order must move the children with them:
    // [5,3] over 2 and 0 means (5, 2) and (3, 0). Sorting the keys alone would pair 3 with 2.
    const struct {
        char const* form;
        char const* written;
    } cases[] = {
        {"[[5,3],[[[2],[[]]],[[0],[[]]]]]", "[[3,5],[[[0],[[]]],[[2],[[]]]]]"},
        {"[[5,3,4],[[[2],[[]]],[[0],[[]]],[[1],[[]]]]]",
         "[[3,4,5],[[[0],[[]]],[[1],[[]]],[[2],[[]]]]]"},
        // A key given twice: the second form adds under the same node.
        {"[[3,5,3],[[[0],[[]]],[[2],[[]]],[[7,1],[[],[]]]]]",
         "[[3,5],[[[0,1,7],[[],[],[]]],[[2],[[]]]]]"},
        {"[[6,1,6,0],[[[1],[[]]],[[1],[[]]],[[1],[[]]],[[1],[[]]]]]",
         "[[0,1,6],[[[1],[[]]],[[1],[[]]],[[1],[[]]]]]"},
    };
    for (auto const& c : cases) {
        ValueRefMap map(duplex);
        FromCFType(Parse(c.form).get(), &map);
        // Comparing the written text shows both order and merging: the keys 6, 1, 6, 0, each over
        // 1, come back as three keys 0, 1, 6, and the second 6 adds no second child.
        EXPECT_EQ(Form(map), c.written) << c.form;
        EXPECT_TRUE(map.IsConsistent(&job)) << c.form;
    }
}

TEST_F(ValueRefMapTest, ManyCombinationsSurviveCopiesMovesAndSwaps) {
    // 7 x 7 combinations, added in descending order: far more nodes than a few.
    ValueRefMap map(duplex);
    std::vector<ValueRefSet> all;
    // The unsigned counters may run down to 0 and stop there, since the test is >= 1; a test for
    // >= 0 would never end. Going downwards makes each new key land in front of those already
    // present.
    for (unsigned int p = 7; p >= 1; --p) {
        for (unsigned int q = 7; q >= 1; --q) map.AddValueRefSet({{paper, p}, {quality, q}});
    }
    // Paper is the top level and so varies slowest in the walk, which makes this the expected
    // order whatever the order of adding.
    for (unsigned int p = 1; p <= 7; ++p) {
        for (unsigned int q = 1; q <= 7; ++q) all.push_back({{paper, p}, {quality, q}});
    }
    auto walk = [](ValueRefMap const& m) {
        std::vector<ValueRefSet> walked;
        for (ValueRefMap::const_iterator i = m.begin(); i != m.end(); ++i) walked.push_back(*i);
        return walked;
    };
    EXPECT_EQ(walk(map), all);
    const ValueRefMap copy(map);
    EXPECT_TRUE(copy == map);
    ValueRefMap moved(std::move(map));
    EXPECT_EQ(walk(moved), all);
    // Reading the moved-from map is intended: a move must leave it without a tree, not with a
    // second hold on the nodes.
    EXPECT_FALSE(map.HasTree());
    ValueRefMap other = Example();
    other.swap(moved);
    EXPECT_EQ(walk(other), all);
    EXPECT_TRUE(moved == Example());
    // Paper 6 is found only among the 49 combinations, not in the example, so the swap must have
    // exchanged the contents. Paper 8 then fails because no wildcard was added.
    EXPECT_TRUE(other.Match({{paper, 6}, {quality, 2}}));
    EXPECT_FALSE(other.Match({{paper, 8}}));
    // Read back from its own stored form, the same tree.
    ValueRefMap read(duplex);
    // The copy was taken before its source was moved away, so this also shows that it is still
    // whole without that source.
    FromCFType(ToCFType(copy).get(), &read);
    EXPECT_TRUE(read == copy);
    EXPECT_TRUE(read.IsConsistent(&job));
}

TEST_F(ValueRefMapTest, ReadsTheFormOfAnEmptyTreeBack) {
    // Starting from a filled map makes sure that each empty form really clears it.
    ValueRefMap map = Example();
    FromCFType(Parse("[[],[]]").get(), &map);
    EXPECT_TRUE(map == ValueRefMap(duplex));
    EXPECT_FALSE(map.Match({}));
    // This is what a map without a tree writes. Read into a bound map, it gives the same empty
    // tree as [[],[]].
    FromCFType(Parse("[]").get(), &map);
    EXPECT_TRUE(map == ValueRefMap(duplex));
}

TEST_F(ValueRefMapTest, RefusesMalformedStoredForms) {
    char const* bad[] = {
        "[[3,5],[[[0],[[]]]]]",        // fewer child forms than keys
        "[[3],[[[0],[[[1],[[]]]]]]]",  // more levels than dependencies
        "[[3],[[[0]]]]",               // a node form of one element
        "[[3],[[[x],[[]]]]]",          // a key that is no number
        "[[3],[5]]",                   // a child form that is no array
        "[[[QWPaperType]]]",           // a short pair
        "[[[3,QWPaperType]]]",         // a pair without a name
        "[[[QWPaperType,x]]]",         // a reference that is no number
        "[7]",                         // a combination that is no array
        "[[QWPaperType]]",             // a pair that is no array
    };
    for (char const* form : bad) {
        ValueRefMap map(duplex);
        EXPECT_THROW(FromCFType(Parse(form).get(), &map), AQWBadParameterException) << form;
        // After a refusal the map may still be used, so a form that fails partway must not leave a
        // broken tree behind.
        EXPECT_TRUE(map.IsConsistent(&job)) << form;
    }
    ValueRefMap map(duplex);
    // This form is well shaped but names a setting the map does not depend on, so it raises a
    // different exception from the malformed ones.
    EXPECT_THROW(FromCFType(Parse("[[[QWNoSuchSetting,3]]]").get(), &map), AQWNotFoundException);
    EXPECT_THROW(FromCFType(nullptr, &map), AQWBadParameterException);
    ValueRefMap unbound;
    // Without a parent there are no dependencies to give the keys a level, so a form with a key
    // cannot be placed.
    EXPECT_THROW(FromCFType(Parse("[[3],[[]]]").get(), &unbound), AQWBadParameterException);
}

TEST_F(ValueRefMapTest, CopiesKeepTheParentAndCopiesIntoAnotherJobRemapByCodeName) {
    const ValueRefMap source = Example();
    const ValueRefMap copy(source);
    EXPECT_TRUE(copy == source);
    EXPECT_EQ(copy.GetParent(), duplex);

    ValueRefMap assigned = Example();
    // Assignment takes over the parent too: the empty right-hand side removes both the tree and
    // the tie to duplex.
    assigned = ValueRefMap();
    EXPECT_EQ(assigned.GetParent(), nullptr);
    EXPECT_FALSE(assigned.HasTree());
    EXPECT_EQ(assigned.begin(), assigned.end());

    // Another job, its settings added in another order.
    AJobSettings other(false);
    // These settings have one value each, yet the references 3, 5 and 2 are carried over as they
    // are. Only the settings are looked up again; the numbers are not checked against the values.
    ASetting* otherDuplex = AddSetting(other, "QWDuplex", {"off", "on"});
    ASetting* otherPaper = AddSetting(other, "QWPaperType", {"p1"});
    ASetting* otherQuality = AddSetting(other, "QWPrintQuality", {"q1"});
    other.AddDependency(otherPaper, otherDuplex);
    other.AddDependency(otherQuality, otherDuplex);
    ValueRefMap imported;
    imported.InitAndCopyData(otherDuplex, source);
    EXPECT_EQ(imported.GetParent(), otherDuplex);
    EXPECT_EQ(imported.GetDependentSettings(), (std::vector<ASetting*>{otherPaper, otherQuality}));
    EXPECT_TRUE(imported.IsConsistent(&other));
    // The imported map must point at the settings of the other job. One pointer left from the
    // source would make the check above fail.
    EXPECT_FALSE(imported.IsConsistent(&job));
    EXPECT_EQ(Form(imported), Form(source));
    EXPECT_TRUE(imported.Match({{otherPaper, 5}, {otherQuality, 2}}));
    // This constructor gets only the job, not the parent setting, and must arrive at the same map.
    const ValueRefMap byJob(source, &other);
    EXPECT_TRUE(byJob == imported);

    AJobSettings lacking(false);
    // This duplex has no dependencies, so the paper and quality levels of the source find no
    // counterpart.
    ASetting* lonelyDuplex = AddSetting(lacking, "QWDuplex", {"off"});
    ValueRefMap failed;
    EXPECT_THROW(failed.InitAndCopyData(lonelyDuplex, source), AQWNotFoundException);
}

TEST_F(ValueRefMapTest, EntriesRoundTripThroughPropertyListsOfBothFormats) {
    ValueRefMapPick entry(Example(), ValuePick<unsigned int>({1, 2}, 2));
    AArray entries;
    entries.Append(ToCFType(entry).get());
    // An entry is a pair: the tree form of the map, then the pick as its tag, its default and its
    // values.
    EXPECT_EQ(Dump(entries.Get()), "[[[[3,5],[[[0],[[]]],[[2],[[]]]]],[ValuePick,2,[1,2]]]]");
    ADictionary holder;
    holder.SetData(AQWString("entries"), entries);
    const filetest::TempFolder folder;
    for (CFPropertyListFormat format :
         {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        AutoResource<CFDataRef> bytes = holder.GetPropertyList(format);
        ADictionary read = ADictionary::FromPropertyList(bytes.get());
        AArray readEntries;
        read.GetData(AQWString("entries"), &readEntries);
        ASetting::ConditionalPicks list;
        duplex->ValidValuesMapFromCFType(readEntries.Get(), &list);
        // A fatal check, because the next lines read the first element.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_TRUE(list[0].first == entry.first);
        EXPECT_EQ(list[0].second, entry.second);

        // python3's plistlib reads the same structure.
        const std::string path =
            folder / (format == kCFPropertyListXMLFormat_v1_0 ? "x.plist" : "b.plist");
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before python3 opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<char const*>(CFDataGetBytePtr(bytes.get())),
                   CFDataGetLength(bytes.get()));
        // The separators drop the spaces json.dumps would put in, so the output can be compared as
        // plain text.
        const std::string command =
            "python3 -c \"import plistlib,json;print(json.dumps(plistlib.load(open('" + path +
            "','rb'))['entries'],separators=(',',':')))\"";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[512] = {};
        // One byte less than the buffer is asked for. fread goes on until that count or the end of
        // the output, so one call gets the whole line.
        const size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
        pclose(pipe);
        EXPECT_EQ(std::string(buffer, n),
                  "[[[[3,5],[[[0],[[]]],[[2],[[]]]]],[\"ValuePick\",2,[1,2]]]]\n");
    }
}

TEST_F(ValueRefMapTest, ReadsConditionalEntriesAndRefusesBadPicks) {
    ValueRefMapPick entry;
    // The parent has to be set before reading: an unbound map has no levels and would refuse the
    // form.
    entry.first.SetParent(duplex);
    // The default 2 is not among the values, which are empty. Both are kept as stored.
    FromCFType(Parse("[[[[QWPaperType,3]]],[ValuePick,2,[]]]").get(), &entry);
    EXPECT_TRUE(entry.first.Match({{paper, 3}}));
    EXPECT_TRUE(entry.second.empty());
    EXPECT_EQ(entry.second.defaultVal(), 2u);
    // In turn: another tag, no values, no pick at all, a default that is no number, a value that
    // is no number, and a pick that is no array. The map half is valid each time, so the pick must
    // cause the refusal.
    char const* bad[] = {"[[[[QWPaperType,3]]],[Pick,2,[1]]]",
                         "[[[[QWPaperType,3]]],[ValuePick,2]]",
                         "[[[[QWPaperType,3]]]]",
                         "[[[[QWPaperType,3]]],[ValuePick,x,[1]]]",
                         "[[[[QWPaperType,3]]],[ValuePick,2,[x]]]",
                         "[[[[QWPaperType,3]]],7]"};
    for (char const* form : bad) {
        ValueRefMapPick e;
        e.first.SetParent(duplex);
        EXPECT_THROW(FromCFType(Parse(form).get(), &e), AQWBadParameterException) << form;
    }
}
