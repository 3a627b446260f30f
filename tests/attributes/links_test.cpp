// Links and keywords: strong and weak links, a broken link raising once, keyword
// substitution and flushing, relative lookups, and link cycles counted as broken links.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;

class Links : public ::testing::Test {
protected:
    void SetUp() override {
        doc = ParseXML(ReadFixture("links.xml"), mgr, policy);
        mgr.fRoot = doc.get();
    }
    AAttribute* Node(const char* path) {
        return doc->GetRelativeChild(AAttributePath(path), false);
    }

    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    std::unique_ptr<AAttribute> doc;
};

TEST_F(Links, BrokenStrongLinkRaisesOnceThenAnswersFromOwnChildren) {
    AAttribute* broken = Node("ostrel broken");
    EXPECT_EQ(AAttribute::kLinkUnresolved, broken->GetLinkState());
    EXPECT_THROW(broken->GetNamedChildNoThrow(Str("missing"), true), AQWNotFoundException);
    EXPECT_EQ(AAttribute::kLinkBroken, broken->GetLinkState());
    EXPECT_EQ(nullptr, broken->GetNamedChildNoThrow(Str("missing"), true));
    EXPECT_NE(nullptr, broken->GetNamedChildNoThrow(Str("own"), true));
    EXPECT_EQ(nullptr, broken->GetLinkTarget());
    EXPECT_EQ(1u, broken->GetNumChildren(true));
    // Nothing but a keyword flush resets a link, and this one has no keyword.
    doc->FlushLinksWithKeywords();
    EXPECT_EQ(AAttribute::kLinkBroken, broken->GetLinkState());
}

TEST_F(Links, BrokenLinkOnTheWayOfAPathLookup) {
    EXPECT_THROW(doc->GetRelativeChildNoThrow(AAttributePath("ostrel broken x"), true),
                 AQWNotFoundException);
    EXPECT_EQ(nullptr, doc->GetRelativeChildNoThrow(AAttributePath("ostrel broken x"), true));
}

TEST_F(Links, WeakLinkToAMissingNodeIsNoError) {
    AAttribute* weak = Node("ostrel weak");
    EXPECT_EQ(nullptr, weak->GetNamedChildNoThrow(Str("missing"), true));
    EXPECT_EQ(AAttribute::kLinkResolved, weak->GetLinkState());
    EXPECT_TRUE(weak->IsWeakLink());
    EXPECT_EQ(nullptr, weak->GetLinkTarget());
}

TEST_F(Links, LinkWinsOverWeakLink) {
    AAttribute* both = Node("ostrel both");
    EXPECT_EQ(Node("ostrel printers model-a"), both->GetLinkTarget());
    EXPECT_FALSE(both->IsWeakLink());
    EXPECT_EQ(Node("ostrel printers model-a media"), both->GetNamedChild(Str("media"), true));
    EXPECT_EQ(nullptr, Node("ostrel printers")->GetLinkTarget());  // no link at all
    EXPECT_EQ(AAttribute::kLinkResolved, Node("ostrel printers")->GetLinkState());
}

TEST_F(Links, KeywordLinksResolveAgainAfterAFlush) {
    mgr.AddPathKey(Str("printer-root"), Str("ostrel printers model-a"));
    AAttribute* viaKey = Node("ostrel viakey");
    EXPECT_EQ("a-media", Text(viaKey->GetValueText(true)));
    EXPECT_TRUE(viaKey->LinkHasKeywords());
    EXPECT_EQ(Node("ostrel printers model-a media"),
              doc->GetRelativeChild(AAttributePath("$printer-root$ media"), true));

    mgr.AddPathKey(Str("printer-root"), Str("ostrel printers model-b"));
    EXPECT_EQ("a-media", Text(viaKey->GetValueText(true)));  // cached until flushed
    doc->FlushLinksWithKeywords();
    EXPECT_EQ(AAttribute::kLinkUnresolved, viaKey->GetLinkState());
    EXPECT_EQ("b-media", Text(viaKey->GetValueText(true)));
}

TEST_F(Links, KeywordSubstitution) {
    mgr.AddPathKey(Str("printer-root"), Str("ostrel printers model-a"));
    mgr.AddPathKey(Str("empty"), Str(""));
    mgr.AddPathKey(Str("k1"), Str("$k2$ x"));
    mgr.AddPathKey(Str("k2"), Str("y"));
    struct Case {
        const char* path;
        const char* expanded;
    } const cases[] = {
        {"$printer-root$ media", "ostrel printers model-a media"},
        {"ostrel $empty$ printers", "ostrel printers"},  // an empty value removes the component
        {"$k1$", "$k2$ x"},                              // a value's keywords stay as written
        {"$unknown$ a", "$unknown$ a"},
        {"$ $$ a$b", "$ $$ a$b"},  // "$" and "$$" are keywords with an empty, unknown name
    };
    AAttribute* any = Node("ostrel printers");
    for (auto const& c : cases) {
        AAttributePath path(c.path);
        any->ExpandKeywords(path);
        EXPECT_EQ(c.expanded, Text(path.GetPath())) << c.path;
    }
    EXPECT_TRUE(any->ContainsKeywords(AAttributePath("a $$")));
    EXPECT_FALSE(any->ContainsKeywords(AAttributePath("a$ $b")));

    EXPECT_EQ(Node("ostrel printers model-a"), Node("ostrel emptykey")->GetLinkTarget());
    EXPECT_EQ(nullptr, doc->GetRelativeChildNoThrow(AAttributePath("$unknown$ media"), true));
    EXPECT_THROW(doc->GetRelativeChild(AAttributePath("$unknown$ media"), true),
                 AQWNotFoundException);
    // RelativeChildExists looks keywords up literally.
    EXPECT_NE(nullptr, doc->GetRelativeChildNoThrow(AAttributePath("$printer-root$ media"), true));
    EXPECT_FALSE(doc->RelativeChildExists(AAttributePath("$printer-root$ media"), true));
    EXPECT_TRUE(doc->RelativeChildExists(AAttributePath("ostrel printers model-a"), true));
}

TEST_F(Links, EmptyPathsAndEmptyComponents) {
    AAttribute* printers = Node("ostrel printers");
    EXPECT_EQ(printers, printers->GetRelativeChildNoThrow(AAttributePath(""), true));
    EXPECT_TRUE(printers->RelativeChildExists(AAttributePath(""), true));
    EXPECT_EQ(nullptr, printers->GetRelativeChildNoThrow(AAttributePath("model-a  media"), true));
}

// A link chain that comes back to a node would make every lookup through it endless:
// the link that closes the cycle counts as broken.
TEST_F(Links, SelfLinkIsABrokenLink) {
    AAttribute* self = Node("ostrel self");
    EXPECT_THROW(self->GetNamedChildNoThrow(Str("missing"), true), AQWNotFoundException);
    EXPECT_EQ(AAttribute::kLinkBroken, self->GetLinkState());
    EXPECT_EQ(nullptr, self->GetNamedChildNoThrow(Str("missing"), true));
    EXPECT_EQ(1u, self->GetNumChildren(true));
    EXPECT_EQ("", Text(self->GetValueText(true)));

    AAttribute* weakSelf = Node("ostrel wself");
    EXPECT_EQ(nullptr, weakSelf->GetLinkTarget());
    EXPECT_EQ(AAttribute::kLinkResolved, weakSelf->GetLinkState());
}

TEST_F(Links, TwoNodeCycleBreaksAtTheLinkThatClosesIt) {
    AAttribute* ping = Node("ostrel ping");
    AAttribute* pong = Node("ostrel pong");
    EXPECT_THROW(ping->GetNamedChildNoThrow(Str("missing"), true), AQWNotFoundException);
    EXPECT_EQ(AAttribute::kLinkBroken, ping->GetLinkState());
    EXPECT_EQ(ping, pong->GetLinkTarget());
    // Every lookup through the pair ends.
    EXPECT_EQ(nullptr, pong->GetNamedChildNoThrow(Str("missing"), true));
    EXPECT_NE(nullptr, pong->GetNamedChildNoThrow(Str("p"), true));
    EXPECT_EQ(nullptr, ping->GetNamedChildNoThrow(Str("q"), true));
    EXPECT_EQ(2u, pong->GetNumChildren(true));
    std::vector<AAttribute*> children;
    pong->GetChildrenByOrder(children);
    EXPECT_EQ((std::vector<std::string>{"p", "q"}), Names(children));
    EXPECT_EQ("", Text(pong->GetValueText(true)));
    bool found = true;
    pong->GetXMLAttributeValue(Str("Type"), &found, true);
    EXPECT_FALSE(found);
}

TEST_F(Links, LinkThroughItsOwnChildCycle) {
    // outer links to its child inner, which links back to outer.
    AAttribute* inner = Node("ostrel outer inner");
    EXPECT_THROW(inner->GetNamedChildNoThrow(Str("missing"), true), AQWNotFoundException);
    EXPECT_EQ(nullptr, inner->GetNamedChildNoThrow(Str("missing"), true));
    EXPECT_EQ(AAttribute::kLinkBroken, inner->GetLinkState());
    AAttribute* outer = Node("ostrel outer");
    EXPECT_EQ(inner, outer->GetLinkTarget());
    EXPECT_EQ(nullptr, outer->GetNamedChildNoThrow(Str("missing"), true));
    EXPECT_EQ(2u, outer->GetNumChildren(true));
}

TEST(LinkChains, LongAcyclicChainsResolve) {
    std::string xml = "<ostrel>";
    const int kLength = 200;
    for (int i = 0; i < kLength; ++i) {
        xml += "<n" + std::to_string(i) + " Link=\"ostrel n" + std::to_string(i + 1) + "\"></n" +
               std::to_string(i) + ">";
    }
    xml += "<n" + std::to_string(kLength) + "><leaf>end</leaf></n" + std::to_string(kLength) +
           "></ostrel>";
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    auto doc = ParseXML(xml, mgr, policy);
    AAttribute* first = doc->GetRelativeChild(AAttributePath("ostrel n0"), false);
    EXPECT_EQ("end", Text(first->GetNamedChild(Str("leaf"), true)->GetValueText(false)));
}

}  // namespace
