// Every heuristic class the library registers at load: made through its own kind, refused
// through the other four.
#include <gtest/gtest.h>

#include <string>

#include "HeuristicTestSupport.h"
#include "foundation/AQWNotFoundException.h"
#include "runtime/RegisteredClassKeys.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace heuristic_test;

namespace {

// Tries each registered class name through the five creation interfaces, so a class registered
// under the wrong kind, or under two, fails an expectation. A class's kind is known only from its
// position in the table, which KindOf turns into a Kind, so the table's order and KindOf's limits
// have to change together. The second test takes positions 7 to 24 and checks that dictionaries
// and concrete classes survive creation and cloning.
enum Kind { kGetValidValues, kReadFromJobTicket, kSetValue, kGetValue, kGetAllValidValues };

// The kind of the i-th key: the table lists 7 GetValidValues, 6 ReadFromJobTicket, 12
// SetValue, 7 GetValue and 2 GetAllValidValues classes, in that order.
Kind KindOf(std::size_t i) {
    // Each limit is a running total of the group sizes: 7, 7 + 6 = 13, 13 + 12 = 25, 25 + 7 = 32.
    // Position 12 is the last ReadFromJobTicket class. Anything from 32 up gets the last kind,
    // even past the table's end.
    if (i < 7) return kGetValidValues;
    if (i < 13) return kReadFromJobTicket;
    if (i < 25) return kSetValue;
    if (i < 32) return kGetValue;
    return kGetAllValidValues;
}

// Whether creation by name through kind I makes a heuristic carrying that name; refusal
// must be AQWNotFoundException.
template <class I>
bool Made(char const* name, AJobSettings* job) {
    try {
        Owned<I> heuristic = CreateByName<I>(name, "QWPaperType", job);
        // The null test comes first because && stops there, before the pointer is used.
        return heuristic != nullptr && std::string(heuristic->GetName().GetCString()) == name &&
               heuristic->GetSettingCodeName() == AQWString("QWPaperType") &&
               heuristic->GetJobSettings() == job && heuristic->GetRetainCount() == 1u;
    } catch (AQWNotFoundException const&) {
        return false;
    }
}

}  // namespace

TEST(HeuristicRegistrationTest, EveryRegisteredClassIsMadeOnlyThroughItsOwnKind) {
    TestJob job;
    job.Add("QWPaperType", {"plain"});
    // Stops before the loop if the table has changed size, since KindOf would still answer for
    // shifted positions.
    ASSERT_EQ(kHeuristicClassKeyCount, 34u);
    for (std::size_t i = 0; i < kHeuristicClassKeyCount; ++i) {
        char const* name = kHeuristicClassKeys[i];
        SCOPED_TRACE(name);
        const Kind kind = KindOf(i);
        // Comparing booleans checks both directions: for position 0 this line needs a heuristic
        // and the next four need none.
        EXPECT_EQ(Made<IJSGVVHeuristic>(name, &job.Job()), kind == kGetValidValues);
        EXPECT_EQ(Made<IJSRFJTHeuristic>(name, &job.Job()), kind == kReadFromJobTicket);
        EXPECT_EQ(Made<IJSSVHeuristic>(name, &job.Job()), kind == kSetValue);
        EXPECT_EQ(Made<IJSGVHeuristic>(name, &job.Job()), kind == kGetValue);
        EXPECT_EQ(Made<IJSGAVVHeuristic>(name, &job.Job()), kind == kGetAllValidValues);
    }
}

TEST(HeuristicRegistrationTest, TheSetValueAndReadFromTicketClassesKeepTheirDictionaryForm) {
    TestJob job;
    job.Add("QWPaperType", {"plain"});
    for (std::size_t i = 7; i < 25; ++i) {
        char const* name = kHeuristicClassKeys[i];
        SCOPED_TRACE(name);
        ADictionary dictionary = HeuristicDictionary(name);
        if (KindOf(i) == kSetValue) {
            dictionary.SetData(AQWString("SourceSettingName"), AQWString("QWPrintQuality"));
            Owned<IJSSVHeuristic> made = CreateFrom<IJSSVHeuristic>(dictionary, "T", &job.Job());
            EXPECT_EQ(made->GetSourceCodeName(), AQWString("QWPrintQuality"));
            EXPECT_TRUE(Equal(made->GetDictionary(), dictionary));
            Owned<IJSSVHeuristic> clone = CloneOf<IJSSVHeuristic>(made.get());
            EXPECT_EQ(typeid(*clone), typeid(*made));
            EXPECT_TRUE(Equal(clone->GetDictionary(), dictionary));
        } else {
            Owned<IJSRFJTHeuristic> made =
                CreateFrom<IJSRFJTHeuristic>(dictionary, "T", &job.Job());
            EXPECT_TRUE(Equal(made->GetDictionary(), dictionary));
            Owned<IJSRFJTHeuristic> clone = CloneOf<IJSRFJTHeuristic>(made.get());
            EXPECT_EQ(typeid(*clone), typeid(*made));
        }
    }
}
