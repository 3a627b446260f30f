// The heuristic framework: creation by name, from a dictionary and as a clone, for each kind.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWNotFoundException.h"
#include "runtime/ACRJSHeuristic.h"

using namespace com_qw_dropwell_util_2_3_3;
using namespace engine_test;

namespace {

// Never dereferenced: the framework only carries the job.
AJobSettings* FakeJob(int n) {
    // Each number gives its own address, 0x1000 for 1 and 0x2000 for 2, so the tests can tell
    // which job a heuristic carries. The number must not be 0: that would give a null pointer,
    // which Create refuses.
    return reinterpret_cast<AJobSettings*>(0x1000 * n);
}

// A typed test takes a single type parameter, so this pairs the concrete class with the interface
// it is created through.
template <class X, class I>
struct Kind {
    typedef X Class;
    typedef I Interface;
};

template <class K>
class HeuristicKindTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestHeuristics(); }
};

typedef ::testing::Types<
    Kind<ATestGVHeuristic, IJSGVHeuristic>, Kind<ATestGVVHeuristic, IJSGVVHeuristic>,
    Kind<ATestGAVVHeuristic, IJSGAVVHeuristic>, Kind<ATestRFJTHeuristic, IJSRFJTHeuristic>,
    Kind<ATestSVHeuristic, IJSSVHeuristic> >
    Kinds;
TYPED_TEST_SUITE(HeuristicKindTest, Kinds);

// The overload is chosen by the static type of the pointer, and the tests pass null, so the
// argument must never be read. A class added to Kinds needs its own overload here, or the typed
// tests do not compile.
char const* NameOf(ATestGVHeuristic*) {
    return "ATestGVHeuristic";
}
char const* NameOf(ATestGVVHeuristic*) {
    return "ATestGVVHeuristic";
}
char const* NameOf(ATestGAVVHeuristic*) {
    return "ATestGAVVHeuristic";
}
char const* NameOf(ATestRFJTHeuristic*) {
    return "ATestRFJTHeuristic";
}
char const* NameOf(ATestSVHeuristic*) {
    return "ATestSVHeuristic";
}

}  // namespace

TYPED_TEST(HeuristicKindTest, CreatesByNameFromADictionaryAndAsAClone) {
    typedef typename TypeParam::Class X;
    typedef typename TypeParam::Interface I;
    const AQWString name(NameOf(static_cast<X*>(nullptr)));

    // The new heuristic comes with a retain count of 1 that belongs to the caller, who has to
    // release it.
    I* byName = ACRJSHeuristic<I>::Create(name, AQWString("QWPaperType"), FakeJob(1));
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->GetRetainCount(), 1u);
    EXPECT_EQ(byName->GetName(), name);
    EXPECT_EQ(byName->GetSettingCodeName(), AQWString("QWPaperType"));
    EXPECT_EQ(byName->GetJobSettings(), FakeJob(1));
    // The tag is set after creation, so finding "blue" again later proves that it travelled
    // through the dictionary or the clone and was not a starting value.
    dynamic_cast<X*>(byName)->fTag = AQWString("blue");

    // The dictionary names the class and carries the class's own entries.
    ADictionary dictionary = byName->GetDictionary();
    AQWString stored;
    dictionary.GetData(AQWString(kHeuristicNameKey), &stored);
    EXPECT_EQ(stored, name);
    // Code name and job differ from those of byName on purpose: both must come from the arguments,
    // and only the name and the class's own entries from the dictionary.
    I* fromDictionary = ACRJSHeuristic<I>::Create(dictionary, AQWString("QWDuplex"), FakeJob(2));
    EXPECT_EQ(fromDictionary->GetRetainCount(), 1u);
    EXPECT_EQ(fromDictionary->GetName(), name);
    EXPECT_EQ(fromDictionary->GetSettingCodeName(), AQWString("QWDuplex"));
    EXPECT_EQ(fromDictionary->GetJobSettings(), FakeJob(2));
    EXPECT_EQ(dynamic_cast<X*>(fromDictionary)->fTag, AQWString("blue"));
    // The two heuristics have different code names and jobs and yet give equal dictionaries, so
    // neither of these is stored in them.
    EXPECT_TRUE(
        CFEqual(fromDictionary->GetDictionary().GetCFDictionary(), dictionary.GetCFDictionary()));

    // The source is handed over through the common base. The clone takes code name and job from
    // it, as there are no arguments for them.
    IJSHeuristic const* source = byName;
    I* clone = ACRJSHeuristic<I>::Clone(source);
    ASSERT_NE(clone, byName);
    EXPECT_EQ(clone->GetRetainCount(), 1u);
    EXPECT_EQ(clone->GetName(), name);
    EXPECT_EQ(clone->GetSettingCodeName(), AQWString("QWPaperType"));
    EXPECT_EQ(clone->GetJobSettings(), FakeJob(1));
    EXPECT_EQ(dynamic_cast<X*>(clone)->fTag, AQWString("blue"));
    // The three are byName, fromDictionary and clone.
    EXPECT_EQ(Hooks().live, 3);

    // Retain and Release return the count after the call. The Release that returns 0 frees the
    // object, so byName must not be used after it.
    EXPECT_EQ(byName->Retain(), 2u);
    EXPECT_EQ(byName->Release(), 1u);
    EXPECT_EQ(byName->Release(), 0u);
    fromDictionary->Release();
    clone->Release();
    EXPECT_EQ(Hooks().live, 0);
}

TYPED_TEST(HeuristicKindTest, RefusesBadJobsNamesAndDictionaries) {
    typedef typename TypeParam::Class X;
    typedef typename TypeParam::Interface I;
    const AQWString name(NameOf(static_cast<X*>(nullptr)));
    const AQWString code("QWPaperType");

    // The job is checked before the name: the unknown name gives a bad parameter while the job is
    // null, and not found once there is a job. An empty name is a bad parameter even with a job.
    EXPECT_THROW(ACRJSHeuristic<I>::Create(name, code, nullptr), AQWBadParameterException);
    EXPECT_THROW(ACRJSHeuristic<I>::Create(AQWString("Unknown"), code, nullptr),
                 AQWBadParameterException);
    EXPECT_THROW(ACRJSHeuristic<I>::Create(AQWString(""), code, FakeJob(1)),
                 AQWBadParameterException);
    EXPECT_THROW(ACRJSHeuristic<I>::Create(AQWString("Unknown"), code, FakeJob(1)),
                 AQWNotFoundException);

    ADictionary withoutName;
    withoutName.SetData(AQWString("Tag"), AQWString("x"));
    // The same order holds for dictionaries: a missing name counts as not found, but with a null
    // job the bad parameter comes first.
    EXPECT_THROW(ACRJSHeuristic<I>::Create(withoutName, code, FakeJob(1)), AQWNotFoundException);
    EXPECT_THROW(ACRJSHeuristic<I>::Create(withoutName, code, nullptr), AQWBadParameterException);
    ADictionary unknownName;
    unknownName.SetData(AQWString(kHeuristicNameKey), AQWString("Unknown"));
    EXPECT_THROW(ACRJSHeuristic<I>::Create(unknownName, code, FakeJob(1)), AQWNotFoundException);
    // A name entry of the wrong type is a bad parameter, unlike a missing entry or an unknown
    // name.
    ADictionary numberName;
    numberName.SetData(AQWString(kHeuristicNameKey), 7);
    EXPECT_THROW(ACRJSHeuristic<I>::Create(numberName, code, FakeJob(1)), AQWBadParameterException);
    // A ReadDictionary that fails frees the new heuristic.
    ADictionary failing;
    failing.SetData(AQWString(kHeuristicNameKey), name);
    failing.SetData(AQWString("Tag"), AQWString("fail"));
    // This entry is for the set-value kind, which takes its source from it.
    failing.SetData(AQWString("SourceSettingName"), AQWString("QWDuplex"));
    EXPECT_THROW(ACRJSHeuristic<I>::Create(failing, code, FakeJob(1)), AQWBadParameterException);
    EXPECT_EQ(Hooks().live, 0);

    // A clone follows the source's current name.
    I* heuristic = ACRJSHeuristic<I>::Create(name, code, FakeJob(1));
    // Clone looks the class up by the name the source has now, not by its C++ type. After the
    // renaming the object still works, but no class is found for it.
    heuristic->SetName(AQWString("Unknown"));
    EXPECT_THROW(ACRJSHeuristic<I>::Clone(heuristic), AQWNotFoundException);
    heuristic->SetName(AQWString(""));
    EXPECT_THROW(ACRJSHeuristic<I>::Clone(heuristic), AQWBadParameterException);
    EXPECT_THROW(ACRJSHeuristic<I>::Clone(static_cast<IJSHeuristic const*>(nullptr)),
                 AQWBadParameterException);
    heuristic->Release();
    EXPECT_EQ(Hooks().live, 0);
}

// Classes are looked up separately for each kind, so a name registered for one is unknown to
// another, even though all share the same base.
TEST(HeuristicFrameworkTest, EachKindCreatesOnlyItsOwnClasses) {
    RegisterTestHeuristics();
    const AQWString code("QWPaperType");
    EXPECT_THROW(
        ACRJSHeuristic<IJSGVVHeuristic>::Create(AQWString("ATestGVHeuristic"), code, FakeJob(1)),
        AQWNotFoundException);
    EXPECT_THROW(
        ACRJSHeuristic<IJSSVHeuristic>::Create(AQWString("ATestRFJTHeuristic"), code, FakeJob(1)),
        AQWNotFoundException);
    IJSGVHeuristic* getValue =
        ACRJSHeuristic<IJSGVHeuristic>::Create(AQWString("ATestGVHeuristic"), code, FakeJob(1));
    // Clone accepts a source of another kind, since it takes the base type, and then fails to find
    // "ATestGVHeuristic" among the classes of its own kind.
    EXPECT_THROW(ACRJSHeuristic<IJSGAVVHeuristic>::Clone(getValue), AQWNotFoundException);
    getValue->Release();
    EXPECT_EQ(Hooks().live, 0);
}

TEST(HeuristicFrameworkTest, ASetValueHeuristicCarriesItsSourceThroughDictionaryAndClone) {
    RegisterTestHeuristics();
    ADictionary dictionary;
    dictionary.SetData(AQWString(kHeuristicNameKey), AQWString("ATestSVHeuristic"));
    dictionary.SetData(AQWString("SourceSettingName"), AQWString("QWPaperType"));
    // The source comes from the dictionary, while the target is the code name given to Create.
    IJSSVHeuristic* heuristic =
        ACRJSHeuristic<IJSSVHeuristic>::Create(dictionary, AQWString("QWPrintQuality"), FakeJob(3));
    EXPECT_EQ(heuristic->GetSourceCodeName(), AQWString("QWPaperType"));
    EXPECT_EQ(heuristic->GetTargetCodeName(), AQWString("QWPrintQuality"));
    // The clone has to carry both ends over, the source as the class's own data and the target as
    // the setting's code name.
    IJSSVHeuristic* clone = ACRJSHeuristic<IJSSVHeuristic>::Clone(heuristic);
    EXPECT_EQ(clone->GetSourceCodeName(), AQWString("QWPaperType"));
    EXPECT_EQ(clone->GetTargetCodeName(), AQWString("QWPrintQuality"));
    EXPECT_EQ(clone->GetJobSettings(), FakeJob(3));
    clone->Release();
    heuristic->Release();
}
