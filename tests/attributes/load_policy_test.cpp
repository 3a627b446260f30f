// The load policy: "Platform" lists with operators, ranges and code bases, malformed tags,
// "CodeBase" case sensitivity, models splitting, the system version, and merging of trees.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "attributes/AAttribPlatforms.h"
#include "attributes/ATravineAttribLoadPolicy.h"
#include "attributes/AttributeMgrHelper.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AAttribPlatforms;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy;
using com_qw_dropwell_util_2_3_3::AttributeMgrHelper;

// Folds the answer and the exception into one value, so that a table row can state either.
enum Outcome { kMatches, kNoMatch, kRaises };

// A list matches as soon as one of its comma-separated tags does, and tags after that are not
// read. Words are split at single spaces. Versions are compared as codes: "OSX LE 10.4" fails
// because 10.4 becomes 0x1040, which is below the running 0x1049.
TEST(AAttribPlatforms, TagsOnATigerSystemUnderKestova) {
    struct Case {
        const char* platforms;
        Outcome outcome;
    } const cases[] = {
        {"OSX", kMatches},
        {"osx", kMatches},
        {"OS9", kNoMatch},
        {"OSX GE 10.4", kMatches},
        {"OSX GT 10.4.9", kNoMatch},
        {"OSX EQ 10.4.9", kMatches},
        {"OSX LT 10.5", kMatches},
        {"OSX LE 10.4", kNoMatch},
        {"OSX le 10.4.9", kMatches},
        {"OSX IN 10.4-10.5", kMatches},
        {"OSX IN 10.3-10.4", kNoMatch},  // the upper end is excluded
        {"OSX IN 10.4", kRaises},
        {"OSX IN 10.3-10.4-10.5", kRaises},
        {"OSX ge 10.4 kestova", kMatches},
        {"OSX GE 10.4 Ostrel", kNoMatch},
        {"OSX Kestova", kMatches},
        {"OSX Ostrel", kNoMatch},
        {"OSX XX 10.4", kRaises},
        {"OS9 XX 10.4", kNoMatch},  // another system's tag is not examined
        {"OS9, OSX", kNoMatch},     // the second tag's first word is empty
        {"OS9,OSX", kMatches},
        {" OSX", kNoMatch},
        {"\tOSX", kMatches},  // the system word is trimmed
        {"OSX,,", kMatches},  // later empty tags are never examined
        {",OSX", kRaises},
        {"", kNoMatch},
        {"OSX GE 10.4 Kestova extra", kRaises},
        {"OSX GE 10.4.11", kNoMatch},            // 0x10411 is above every four-digit code
        {"OSX GE", kNoMatch},                    // two words: "GE" is a code base
        {"OSX GE ", kRaises},                    // an empty version word
        {"OS9 GE 10.4 Kestova extra", kRaises},  // too many words, whatever the system
        {"OSX LT 10.4.9,OSX EQ 10.4.9", kMatches},
    };
    const AQWString system("OSX");
    // The code base word in a list is compared without regard to case: both "kestova" and
    // "Kestova" match this one.
    const AQWString codeBase("Kestova");
    // For the range "10.3-10.4" the running 0x1049 is not below the upper end 0x1040, so there is
    // no match. For "10.4-10.5" it lies between 0x1040 and 0x1050.
    for (auto const& c : cases) {
        Outcome outcome;
        try {
            outcome =
                AAttribPlatforms::IsPlatformSupported(Str(c.platforms), system, 0x1049, codeBase)
                    ? kMatches
                    : kNoMatch;
        } catch (AQWBadParameterException const&) {
            // Only a malformed list counts as raising. An exception of another type leaves the
            // loop and fails the test.
            outcome = kRaises;
        }
        // The quotes make leading blanks and empty lists visible in a failure message.
        EXPECT_EQ(c.outcome, outcome) << '"' << c.platforms << '"';
    }
}

// The digits are read as hexadecimal ones with the dots left out, and short codes are filled with
// zeros to four digits: "10.4" gives 104 and then 0x1040. "10.4.11" has five digits, giving
// 0x10411, which compares above even 0x1058. The "b" in "10.4b" counts as a digit, and text
// without a usable digit gives 0.
TEST(AAttribPlatforms, VersionEncoding) {
    struct Case {
        const char* text;
        uint32_t code;
    } const cases[] = {
        {"10.4.9", 0x1049},   {"10.4", 0x1040}, {"10", 0x1000}, {"10.5", 0x1050},
        {"10.4.11", 0x10411}, {"", 0},          {"x", 0},       {"10.4b", 0x104B},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(c.code, AAttribPlatforms::EncodeVersion(Str(c.text))) << c.text;
    }
}

TEST(AttributeMgrHelper, SystemPlatformIsAskedUntilKnown) {
    // The failure has to come first. Once a version is known it is kept for the process, and the
    // unknown answer 0 could no longer be seen.
    qwplatform::testing::SetGestaltFailure(-1);
    EXPECT_EQ(0u, AttributeMgrHelper::GetSystemPlatform());
    qwplatform::testing::ClearGestaltFailure();
    qwplatform::testing::SetSystemVersion(0x1049);
    // Reset after the failed call, so that the count at the end covers the two successful requests
    // alone.
    qwplatform::testing::ResetGestaltCallCount();
    EXPECT_EQ(0x1049u, AttributeMgrHelper::GetSystemPlatform());
    qwplatform::testing::SetSystemVersion(0x1058);
    EXPECT_EQ(0x1049u, AttributeMgrHelper::GetSystemPlatform());  // kept for the process
    // Two requests and one call: the second answer came from the kept value, not from the system.
    EXPECT_EQ(1, qwplatform::testing::GestaltCallCount());
}

class PlatformFilter : public ::testing::Test {
protected:
    // The version is set again for each test because the test above leaves the fake system at
    // 0x1058.
    void SetUp() override { qwplatform::testing::SetSystemVersion(0x1049); }
    // The policy decides while the tree is loaded, so the file is parsed anew for each question.
    // The new tree replaces the one in doc, and nodes obtained from an earlier tree must not be
    // used afterwards.
    std::vector<std::string> Kept(ATravineAttribLoadPolicy const& policy, const char* path) {
        doc = ParseXML(ReadFixture("platforms.xml"), mgr, policy);
        std::vector<AAttribute*> children;
        doc->GetRelativeChild(AAttributePath(path), false)->GetChildrenByOrder(children);
        return Names(children);
    }
    FakeAttributeMgr mgr;
    std::unique_ptr<AAttribute> doc;
};

TEST_F(PlatformFilter, KeepsWhatTheSystemAndCodeBaseAdmit) {
    ATravineAttribLoadPolicy kestova(ATravineAttribLoadPolicy::kKestova, false);
    EXPECT_EQ(
        (std::vector<std::string>{"printers", "tiger", "kestova-only", "word-codebase", "any"}),
        Kept(kestova, "ostrel"));
    EXPECT_EQ((std::vector<std::string>{"model-old"}), Kept(kestova, "ostrel printers"));

    ATravineAttribLoadPolicy ostrel(ATravineAttribLoadPolicy::kOstrel, false);
    EXPECT_EQ((std::vector<std::string>{"printers", "tiger", "ostrel-only", "any"}),
              Kept(ostrel, "ostrel"));
    EXPECT_TRUE(ostrel.IsCodeBaseSupported(Str("Ostrel")));
    // The policy compares code base names with regard to case, unlike the word inside a platform
    // list.
    EXPECT_FALSE(ostrel.IsCodeBaseSupported(Str("ostrel")));
    // A value that is neither of the two code bases supports no name.
    EXPECT_FALSE(ATravineAttribLoadPolicy(static_cast<ATravineAttribLoadPolicy::CodeBase>(7), false)
                     .IsCodeBaseSupported(Str("Ostrel")));
}

TEST_F(PlatformFilter, ModelsSplittingIgnoredKeepsEveryModelButFiltersBelow) {
    // Create hands over a new object that the caller has to delete, hence the owning pointer.
    std::unique_ptr<ATravineAttribLoadPolicy> policy(
        ATravineAttribLoadPolicy::Create(ATravineAttribLoadPolicy::kKestova, true));
    EXPECT_TRUE(policy->ModelsSplittingIgnored());
    EXPECT_EQ((std::vector<std::string>{"model-new", "model-old"}),
              Kept(*policy, "ostrel printers"));
    // Ignoring the splitting spares the models themselves but not what lies below them: the
    // platform lists of their children still apply.
    EXPECT_EQ((std::vector<std::string>{"tray"}), Kept(*policy, "ostrel printers model-new"));
    // The switch acts on later loads. Kept parses again, so model-new is gone from the next
    // result.
    policy->SetModelsSplittingIgnored(false);
    EXPECT_EQ((std::vector<std::string>{"model-old"}), Kept(*policy, "ostrel printers"));
}

TEST_F(PlatformFilter, IsOSVersionSupportedReadsTheNodesOwnList) {
    // The filtering policy would have left leopard out on 10.4.9. Keeping every node makes it
    // possible to ask the node itself.
    KeepAllPolicy keepAll;
    doc = ParseXML(ReadFixture("platforms.xml"), mgr, keepAll);
    AAttribute* leopard = doc->GetRelativeChild(AAttributePath("ostrel leopard"), false);
    // The version 0 stands for the running system, so the same node refuses here and accepts the
    // explicit 0x1058 below.
    EXPECT_FALSE(leopard->IsOSVersionSupported(0, Str("Kestova")));  // the running 10.4.9
    EXPECT_TRUE(leopard->IsOSVersionSupported(0x1058, Str("Kestova")));
    AAttribute* word = doc->GetRelativeChild(AAttributePath("ostrel word-codebase"), false);
    EXPECT_TRUE(word->IsOSVersionSupported(0, Str("Kestova")));
    EXPECT_FALSE(word->IsOSVersionSupported(0, Str("Ostrel")));
    AAttribute* any = doc->GetRelativeChild(AAttributePath("ostrel any"), false);
    EXPECT_TRUE(any->IsOSVersionSupported(0x1000, Str("Ostrel")));
}

TEST(MergeWith, LaterTreeAddsOnlyWhatTheEarlierLacks) {
    FakeAttributeMgr mgr;
    ATravineAttribLoadPolicy policy(ATravineAttribLoadPolicy::kKestova, false);
    // The last argument is the file index that the nodes carry, 0 for the first tree and 1 for the
    // second. The checks below use it to tell where a node came from.
    auto target = ParseXML(ReadFixture("merge-first.xml"), mgr, policy, 0, nullptr, 0);
    auto source = ParseXML(ReadFixture("merge-second.xml"), mgr, policy, 0, nullptr, 1);
    target->MergeWith(policy, *source);
    // Destroying the source before the checks shows that the moved nodes belong to the target now
    // and that nothing in it points back into the source.
    source.reset();

    AAttribute* p = target->GetRelativeChild(AAttributePath("ostrel P"), false);
    std::vector<AAttribute*> children;
    p->GetChildrenByOrder(children);
    EXPECT_EQ((std::vector<std::string>{"Q", "R"}), Names(children));
    AAttribute* q = p->GetNamedChild(Str("Q"), false);
    EXPECT_EQ("first", Text(q->GetValueText(false)));  // the earlier text wins
    EXPECT_EQ("1", Text(q->GetXMLAttributeValue(Str("k"), nullptr, false)));
    EXPECT_EQ(0u, q->GetFileIndex());
    q->GetChildrenByOrder(children);
    // The merge goes down into nodes that both trees have: Q keeps its text and its q1, and its
    // children are merged one by one.
    EXPECT_EQ((std::vector<std::string>{"q1", "q2"}), Names(children));
    EXPECT_EQ("from-first", Text(q->GetNamedChild(Str("q1"), false)->GetValueText(false)));
    AAttribute* r = p->GetNamedChild(Str("R"), false);
    EXPECT_EQ(1u, r->GetFileIndex());  // a moved node keeps its own file index
    // Moving a node also has to set its parent to the node that took it in.
    EXPECT_EQ(p, r->GetParent());
    EXPECT_EQ("r-child", Text(r->GetNamedChild(Str("r1"), false)->GetValueText(false)));

    // The unavailable target child counts as absent: the source's one moves beside it, and
    // the name still finds the earlier, unavailable child.
    AAttribute* ostrel = target->GetNamedChild(Str("ostrel"), false);
    EXPECT_EQ(nullptr, ostrel->GetNamedChildNoThrow(Str("U"), false));
    unsigned int us = 0;
    // Counting by index includes unavailable children, which the lookup by name hides. That is how
    // both nodes called U can be seen.
    for (unsigned int i = 0; i < ostrel->GetNumChildren(false); ++i) {
        if (Text(ostrel->GetIndexedChild(i, false)->GetName()) == "U") ++us;
    }
    EXPECT_EQ(2u, us);

    auto other = ParseXML("<other/>", mgr, policy);
    // Two nodes can be merged only if they have the same name; "other" into "ostrel" is refused.
    EXPECT_THROW(ostrel->MergeWith(policy, *other->GetNamedChild(Str("other"), false)),
                 AQWBadParameterException);
}

}  // namespace
