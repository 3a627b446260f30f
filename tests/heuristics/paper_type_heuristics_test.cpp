// The paper-type heuristics of both kinds hide placeholder media ("dummy-" code names).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "HeuristicTestSupport.h"
#include "foundation/AQWExceptions.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

struct TypeCase {
    std::vector<char const*> values;
    char const* kept;  // the code names left, in order
    // The default after the valid-values heuristic when the last value was the default: a
    // placeholder hands it on to the first value left (none when nothing is left).
    char const* defaultAfter;
};

// Several in a row, the prefix alone and followed by text go; another letter case or the
// prefix further in stays.
const TypeCase kCases[] = {
    {{"plain", "dummy-", "photo"}, "plain,photo", "photo"},
    {{"dummy-matte", "dummy-1", "dummy-", "plain"}, "plain", "plain"},
    {{"plain", "Dummy-matte", "DUMMY-x", "my-dummy-x", "dummy", "dummy_x"},
     "plain,Dummy-matte,DUMMY-x,my-dummy-x,dummy,dummy_x",
     "dummy_x"},
    {{"photo", "dummy-a", "dummy-b"}, "photo", "photo"},
    {{"plain", "dummy-a", "photo"}, "plain,photo", "photo"},
    {{"dummy-only"}, "", ""},
};

}  // namespace

TEST(PaperTypeHeuristicTest, GetValidValuesRemovesPlaceholdersAndMovesTheirDefault) {
    for (TypeCase const& c : kCases) {
        TestJob job;
        ASetting* type = job.AddNames("QWPaperType", c.values);
        Owned<IJSGVVHeuristic> heuristic =
            CreateByName<IJSGVVHeuristic>("AJSGVVPaperTypeHeuristic", "QWPaperType", &job.Job());
        // The default is the last listed value, placeholder or not.
        ValuePick<unsigned int> pick = Refs(type, c.values, c.values.back());
        heuristic->Execute(pick);
        EXPECT_EQ(Names(type, pick), std::string(c.defaultAfter) + ":" + c.kept);
        if (*c.kept == '\0') {
            EXPECT_EQ(pick.defaultVal(), 0u);
        }
    }
    // A default that is no placeholder stays, even when it comes after one or is not listed.
    TestJob job;
    ASetting* type = job.AddNames("QWPaperType", {"dummy-a", "plain", "photo"});
    Owned<IJSGVVHeuristic> heuristic =
        CreateByName<IJSGVVHeuristic>("AJSGVVPaperTypeHeuristic", "QWPaperType", &job.Job());
    ValuePick<unsigned int> pick = Refs(type, {"dummy-a", "plain"}, "photo");
    heuristic->Execute(pick);
    EXPECT_EQ(Names(type, pick), "photo:plain");
}

TEST(PaperTypeHeuristicTest, GetAllValidValuesErasesPlaceholdersFromTheMap) {
    for (TypeCase const& c : kCases) {
        TestJob job;
        ASetting* type = job.AddNames("QWPaperType", c.values);
        AttachGetAllValidValues(type, "AJSGAVVPaperTypeHeuristic");
        EXPECT_EQ(MapNames(type->GetAllValidValues(true)), c.kept);
        EXPECT_EQ(type->GetAllValidValues(false).size(), c.values.size());
    }
    Owned<IJSGAVVHeuristic> heuristic = CreateByName<IJSGAVVHeuristic>(
        "AJSGAVVPaperTypeHeuristic", "QWPaperType", &TestJob().Job());
    std::map<unsigned int, ASettingValueResource> empty;
    heuristic->Execute(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(PaperTypeHeuristicTest, AReferenceOrAnEntryWithoutValueRaisesNotReady) {
    TestJob job;
    ASetting* type = job.Add("QWPaperType", {"plain"});
    Owned<IJSGVVHeuristic> valid =
        CreateByName<IJSGVVHeuristic>("AJSGVVPaperTypeHeuristic", "QWPaperType", &job.Job());
    ValuePick<unsigned int> pick({1, 77}, 1);
    EXPECT_THROW(valid->Execute(pick), AQWNotReadyException);
    Owned<IJSGAVVHeuristic> all =
        CreateByName<IJSGAVVHeuristic>("AJSGAVVPaperTypeHeuristic", "QWPaperType", &job.Job());
    std::map<unsigned int, ASettingValueResource> values = {{1, Value("plain")},
                                                            {2, ASettingValueResource()}};
    EXPECT_THROW(all->Execute(values), AQWNotReadyException);
    (void)type;
}

TEST(PaperTypeHeuristicTest, RepairingAJobNeverStoresAPlaceholderDefault) {
    TestJob job;
    ASetting* type = job.Add("QWPaperType", {"dummy-custom", "plain", "photo"});
    TestJob::SetPick(type, {"dummy-custom", "plain", "photo"}, "dummy-custom");
    AttachGetValidValues(type, "AJSGVVPaperTypeHeuristic");
    TestJob::Select(type, "dummy-custom");
    EXPECT_FALSE(type->IsValid());
    EXPECT_EQ(Code(type->GetDefaultValue()), "plain");
    job->MakeValid(false, false);
    EXPECT_EQ(Code(type->GetValue()), "plain");
    EXPECT_TRUE(job->IsValid());
}
