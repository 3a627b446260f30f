// The valid-value heuristics in the registry: each class is made by name, from its dictionary
// and as a clone through its own kind, and refused through the other four kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HeuristicTestSupport.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "heuristics/AJSGAVVColorModesLeopardHeuristic.h"
#include "heuristics/AJSGAVVPaperTypeHeuristic.h"
#include "heuristics/AJSGVVPaperTypeHeuristic.h"
#include "heuristics/AJSGetValidValuesDuplexESHeuristic.h"
#include "heuristics/AJSGetValidValuesDuplexFeedESHeuristic.h"
#include "heuristics/AJSGetValidValuesDuplexFeedHeuristic.h"
#include "heuristics/AJSGetValidValuesDuplexHeuristic.h"
#include "heuristics/AJSGetValidValuesPaperSourceHeuristic.h"
#include "heuristics/AJSGetValidValuesPaperSourceNoCoverHeuristic.h"
#include "runtime/ACRJSHeuristicBase.h"
#include "runtime/RegisteredClassKeys.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

template <class I>
bool Refused(char const* name, AJobSettings* job) {
    try {
        CreateByName<I>(name, "QWDuplex", job);
    } catch (AQWNotFoundException const&) {
        try {
            CreateFrom<I>(HeuristicDictionary(name), "QWDuplex", job);
        } catch (AQWNotFoundException const&) {
            return true;
        }
    }
    // Reached when either attempt succeeded, which means the class can be made through this kind
    // after all.
    return false;
}

// Made by name, from the dictionary the first writes, and as a clone: the right class each
// time, with the names and job given.
template <class I, class X>
void ExpectCreations(char const* name) {
    // The body is shared by several classes, so the trace tells which one a failure belongs to.
    SCOPED_TRACE(name);
    TestJob job;
    Owned<I> byName = CreateByName<I>(name, "QWDuplex", &job.Job());
    // The casts are asserted because the lines after them use the object. An ASSERT leaves only
    // this helper; the calling test carries on with its next class.
    ASSERT_NE(dynamic_cast<X*>(byName.get()), nullptr);
    EXPECT_EQ(std::string(byName->GetName().GetCString()), name);
    EXPECT_EQ(byName->GetSettingCodeName(), AQWString("QWDuplex"));
    EXPECT_EQ(byName->GetJobSettings(), &job.Job());

    // The dictionary written by the first object is the input for the second, but with another
    // setting name. Finding "QWPaperType" afterwards shows that the name comes from the argument
    // and not from the dictionary.
    Owned<I> fromDictionary = CreateFrom<I>(byName->GetDictionary(), "QWPaperType", &job.Job());
    ASSERT_NE(dynamic_cast<X*>(fromDictionary.get()), nullptr);
    EXPECT_EQ(fromDictionary->GetSettingCodeName(), AQWString("QWPaperType"));
    // Writing, reading and writing again must give an equal dictionary, even though the two
    // objects serve different settings.
    EXPECT_TRUE(Equal(fromDictionary->GetDictionary(), byName->GetDictionary()));

    // Cloned from the second object, so the clone is expected to carry "QWPaperType" and not the
    // "QWDuplex" of the first.
    Owned<I> clone = CloneOf<I>(fromDictionary.get());
    ASSERT_NE(dynamic_cast<X*>(clone.get()), nullptr);
    EXPECT_NE(clone.get(), fromDictionary.get());
    EXPECT_EQ(clone->GetSettingCodeName(), AQWString("QWPaperType"));
    EXPECT_EQ(clone->GetJobSettings(), &job.Job());
    EXPECT_TRUE(Equal(clone->GetDictionary(), byName->GetDictionary()));
    // The handle must hold the sole reference; a higher count would keep the clone alive after the
    // handle is gone.
    EXPECT_EQ(clone->GetRetainCount(), 1u);

    EXPECT_TRUE(Refused<IJSGVHeuristic>(name, &job.Job()));
    EXPECT_TRUE(Refused<IJSRFJTHeuristic>(name, &job.Job()));
    EXPECT_TRUE(Refused<IJSSVHeuristic>(name, &job.Job()));
}

// The seven GetValidValues classes.
char const* const kGetValidValuesClasses[] = {"AJSGetValidValuesDuplexHeuristic",
                                              "AJSGetValidValuesDuplexFeedHeuristic",
                                              "AJSGetValidValuesDuplexESHeuristic",
                                              "AJSGetValidValuesDuplexFeedESHeuristic",
                                              "AJSGetValidValuesPaperSourceHeuristic",
                                              "AJSGetValidValuesPaperSourceNoCoverHeuristic",
                                              "AJSGVVPaperTypeHeuristic"};

}  // namespace

TEST(ValidValuesRegistrationTest, GetValidValuesClassesAreMadeOnlyThroughTheirKind) {
    // The index and the class in the template arguments have to agree, so reordering the name list
    // means changing these calls too.
    ExpectCreations<IJSGVVHeuristic, AJSGetValidValuesDuplexHeuristic>(kGetValidValuesClasses[0]);
    ExpectCreations<IJSGVVHeuristic, AJSGetValidValuesDuplexFeedHeuristic>(
        kGetValidValuesClasses[1]);
    ExpectCreations<IJSGVVHeuristic, AJSGetValidValuesDuplexESHeuristic>(kGetValidValuesClasses[2]);
    ExpectCreations<IJSGVVHeuristic, AJSGetValidValuesDuplexFeedESHeuristic>(
        kGetValidValuesClasses[3]);
    ExpectCreations<IJSGVVHeuristic, AJSGetValidValuesPaperSourceHeuristic>(
        kGetValidValuesClasses[4]);
    ExpectCreations<IJSGVVHeuristic, AJSGetValidValuesPaperSourceNoCoverHeuristic>(
        kGetValidValuesClasses[5]);
    ExpectCreations<IJSGVVHeuristic, AJSGVVPaperTypeHeuristic>(kGetValidValuesClasses[6]);
    TestJob job;
    // Adds the refusal that ExpectCreations leaves out: a GetValidValues class asked for through
    // the GetAllValidValues kind.
    for (char const* name : kGetValidValuesClasses) {
        EXPECT_TRUE(Refused<IJSGAVVHeuristic>(name, &job.Job())) << name;
    }
}

TEST(ValidValuesRegistrationTest, GetAllValidValuesClassesAreMadeOnlyThroughTheirKind) {
    ExpectCreations<IJSGAVVHeuristic, AJSGAVVPaperTypeHeuristic>("AJSGAVVPaperTypeHeuristic");
    ExpectCreations<IJSGAVVHeuristic, AJSGAVVColorModesLeopardHeuristic>(
        "AJSGAVVColorModesLeopardHeuristic");
    TestJob job;
    // The mirror case of the test above: these two classes must not be available through the
    // GetValidValues kind.
    for (char const* name : {"AJSGAVVPaperTypeHeuristic", "AJSGAVVColorModesLeopardHeuristic"}) {
        EXPECT_TRUE(Refused<IJSGVVHeuristic>(name, &job.Job())) << name;
    }
}

// Checks state that a clone could lose without any change in its class: the four size bounds of a
// duplex heuristic and the tolerance of a paper-source heuristic.
TEST(ValidValuesRegistrationTest, ClonesKeepBoundsAndTolerance) {
    TestJob job;
    Owned<IJSGVVHeuristic> duplex =
        CreateFrom<IJSGVVHeuristic>(HeuristicDictionary("AJSGetValidValuesDuplexFeedESHeuristic",
                                                        {{"SizeConstraintMinHeight", 1.5},
                                                         {"SizeConstraintMinWidth", 2.5},
                                                         {"SizeConstraintMaxWidth", 20400.0},
                                                         {"SizeConstraintMaxHeight", 33600.0}}),
                                    "QWDuplexEnabledState", &job.Job());
    Owned<IJSGVVHeuristic> clone = CloneOf<IJSGVVHeuristic>(duplex.get());
    const PMRect bounds =
        dynamic_cast<AJSGetValidValuesDuplexHeuristicBase*>(clone.get())->GetSizeConstraint();
    // The minimum height becomes top and the minimum width left; the maximum width becomes right
    // and the maximum height bottom. All four numbers differ, so swapped edges would show, and 1.5
    // and 2.5 would expose a bound cut to an integer.
    EXPECT_EQ(bounds.top, 1.5);
    EXPECT_EQ(bounds.left, 2.5);
    EXPECT_EQ(bounds.right, 20400.0);
    EXPECT_EQ(bounds.bottom, 33600.0);

    // Both classes are made by name, without a dictionary, so 1.0 and 0.0 are the tolerances they
    // start with on their own.
    for (auto const& entry :
         {std::make_pair("AJSGetValidValuesPaperSourceHeuristic", 1.0),
          std::make_pair("AJSGetValidValuesPaperSourceNoCoverHeuristic", 0.0)}) {
        Owned<IJSGVVHeuristic> source =
            CreateByName<IJSGVVHeuristic>(entry.first, "QWPaperSource", &job.Job());
        Owned<IJSGVVHeuristic> copy = CloneOf<IJSGVVHeuristic>(source.get());
        // The same cast serves both entries, so the NoCover class has to derive from
        // AJSGetValidValuesPaperSourceHeuristic for its tolerance to be read here.
        EXPECT_EQ(dynamic_cast<AJSGetValidValuesPaperSourceHeuristic*>(copy.get())->GetTolerance(),
                  entry.second)
            << entry.first;
    }
}

// Loading the library registers the nine classes under their keys, before anything is made.
TEST(ValidValuesRegistrationTest, TheNineClassesAreRegisteredAtLoad) {
    auto& database = ACRJSHeuristicBase<ALightLockThreadsModel>::__CRGetClassFactoryDB1();
    // These are positions in kHeuristicClassKeys, so the list is tied to the order of that array
    // and must follow when keys are inserted or moved.
    for (std::size_t index : {0, 1, 2, 3, 4, 5, 6, 32, 33}) {
        EXPECT_NE(database.Find(kHeuristicClassKeys[index]), nullptr) << kHeuristicClassKeys[index];
    }
}

// Without a job (one whose job was taken away, or its clone) every GetValidValues
// class raises AQWNotReadyException from Execute and leaves the pick as it was.
TEST(ValidValuesRegistrationTest, ExecuteWithoutAJobRaisesNotReady) {
    TestJob job;
    for (char const* name : kGetValidValuesClasses) {
        SCOPED_TRACE(name);
        Owned<IJSGVVHeuristic> taken = CreateByName<IJSGVVHeuristic>(name, "QWDuplex", &job.Job());
        // The heuristic is made with a job and then loses it. Its clone, taken afterwards, must
        // have none either, which gives two jobless objects to run.
        taken->SetJobSettings(nullptr);
        Owned<IJSGVVHeuristic> clone = CloneOf<IJSGVVHeuristic>(taken.get());
        ASSERT_EQ(nullptr, clone->GetJobSettings());
        for (IJSGVVHeuristic* heuristic : {taken.get(), clone.get()}) {
            // A fresh pick for each heuristic, so that a change made by the first could not pass
            // over to the second. The default is the last value, 2, and not the first, so a
            // default reset to the front of the list would be noticed.
            ValuePick<unsigned int> pick(std::vector<unsigned int>{1, 2}, 2);
            EXPECT_THROW(heuristic->Execute(pick), AQWNotReadyException);
            // Checked after the exception: neither the values nor the default may be altered by a
            // run that failed.
            EXPECT_EQ((std::vector<unsigned int>{1, 2}), pick.values());
            EXPECT_EQ(2u, pick.defaultVal());
        }
    }
}
