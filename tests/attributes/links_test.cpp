// Links and keywords: strong and weak links, a broken link raising once, keyword
// substitution and flushing, relative lookups, and link cycles counted as broken links.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AAttribVal;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;

// Each test gets its own freshly parsed tree. Lookups change the state of the links they meet, so
// a tree shared between tests would make the results depend on the order in which they run.
class Links : public ::testing::Test {
protected:
    void SetUp() override {
        doc = ParseXML(ReadFixture("links.xml"), mgr, policy);
        // The manager gets a bare pointer to the tree, while doc keeps the ownership.
        mgr.fRoot = doc.get();
    }
    // Passing false keeps the lookup from following links, so fetching a node leaves its link
    // unresolved. The tests rely on this to see the first resolution happen in their own calls.
    AAttribute* Node(const char* path) {
        return doc->GetRelativeChild(AAttributePath(path), false);
    }

    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    // Declared after the manager and the policy so that the tree is destroyed before them.
    std::unique_ptr<AAttribute> doc;
};

TEST_F(Links, BrokenStrongLinkRaisesOnceThenAnswersFromOwnChildren) {
    AAttribute* broken = Node("ostrel broken");
    EXPECT_EQ(AAttribute::kLinkUnresolved, broken->GetLinkState());
    // The name must be one the node does not have itself: own children are searched first, and the
    // link is followed just for what they lack. Despite its name, the NoThrow variant lets this
    // first failure out.
    EXPECT_THROW(broken->GetNamedChildNoThrow(Str("missing"), true), AQWNotFoundException);
    EXPECT_EQ(AAttribute::kLinkBroken, broken->GetLinkState());
    EXPECT_EQ(nullptr, broken->GetNamedChildNoThrow(Str("missing"), true));
    EXPECT_NE(nullptr, broken->GetNamedChildNoThrow(Str("own"), true));
    EXPECT_EQ(nullptr, broken->GetLinkTarget());
    // A broken link adds nothing to the count, so the one child counted is the node's own.
    EXPECT_EQ(1u, broken->GetNumChildren(true));
    // Nothing but a keyword flush resets a link, and this one has no keyword.
    doc->FlushLinksWithKeywords();
    EXPECT_EQ(AAttribute::kLinkBroken, broken->GetLinkState());
}

TEST_F(Links, BrokenLinkOnTheWayOfAPathLookup) {
    // The link is met at the second component: "x" is not an own child of "broken", so the lookup
    // goes on to the link and raises. The second call finds the link already marked broken and
    // simply answers null.
    EXPECT_THROW(doc->GetRelativeChildNoThrow(AAttributePath("ostrel broken x"), true),
                 AQWNotFoundException);
    EXPECT_EQ(nullptr, doc->GetRelativeChildNoThrow(AAttributePath("ostrel broken x"), true));
}

TEST_F(Links, WeakLinkToAMissingNodeIsNoError) {
    AAttribute* weak = Node("ostrel weak");
    EXPECT_EQ(nullptr, weak->GetNamedChildNoThrow(Str("missing"), true));
    // For a weak link, resolved does not mean that there is a target. Callers have to check
    // GetLinkTarget for null even in this state.
    EXPECT_EQ(AAttribute::kLinkResolved, weak->GetLinkState());
    EXPECT_TRUE(weak->IsWeakLink());
    EXPECT_EQ(nullptr, weak->GetLinkTarget());
}

TEST_F(Links, LinkWinsOverWeakLink) {
    AAttribute* both = Node("ostrel both");
    // GetLinkTarget resolves an unresolved link itself; no child lookup is needed before it.
    EXPECT_EQ(Node("ostrel printers model-a"), both->GetLinkTarget());
    EXPECT_FALSE(both->IsWeakLink());
    EXPECT_EQ(Node("ostrel printers model-a media"), both->GetNamedChild(Str("media"), true));
    EXPECT_EQ(nullptr, Node("ostrel printers")->GetLinkTarget());  // no link at all
    // A node without a link reports the resolved state as well, with a null target, just as a weak
    // link to a missing node does.
    EXPECT_EQ(AAttribute::kLinkResolved, Node("ostrel printers")->GetLinkState());
}

TEST_F(Links, KeywordLinksResolveAgainAfterAFlush) {
    // The keyword has to be registered before the first value is read, because that read resolves
    // the link and keeps the target it finds.
    mgr.AddPathKey(Str("printer-root"), Str("ostrel printers model-a"));
    AAttribute* viaKey = Node("ostrel viakey");
    EXPECT_EQ("a-media", Text(viaKey->GetValueText(true)));
    EXPECT_TRUE(viaKey->LinkHasKeywords());
    EXPECT_EQ(Node("ostrel printers model-a media"),
              doc->GetRelativeChild(AAttributePath("$printer-root$ media"), true));

    // Adding a key that exists replaces its value, but a link that is already resolved holds its
    // target and does not notice.
    mgr.AddPathKey(Str("printer-root"), Str("ostrel printers model-b"));
    EXPECT_EQ("a-media", Text(viaKey->GetValueText(true)));  // cached until flushed
    // The flush puts the link back to unresolved without looking anything up. The next read
    // expands the keyword again and so reaches model-b.
    doc->FlushLinksWithKeywords();
    EXPECT_EQ(AAttribute::kLinkUnresolved, viaKey->GetLinkState());
    EXPECT_EQ("b-media", Text(viaKey->GetValueText(true)));
}

TEST_F(Links, KeywordSubstitution) {
    mgr.AddPathKey(Str("printer-root"), Str("ostrel printers model-a"));
    mgr.AddPathKey(Str("empty"), Str(""));
    mgr.AddPathKey(Str("k1"), Str("$k2$ x"));
    mgr.AddPathKey(Str("k2"), Str("y"));
    // Expansion works on whole components and in one pass. "$k1$" becomes "$k2$ x" and stops
    // there, although k2 is registered as "y". "a$b" is left alone because its dollar sign stands
    // inside the component.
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
        // The path is changed in place, so every case builds its own.
        any->ExpandKeywords(path);
        EXPECT_EQ(c.expanded, Text(path.GetPath())) << c.path;
    }
    EXPECT_TRUE(any->ContainsKeywords(AAttributePath("a $$")));
    // The space splits this into "a$" and "$b". Each has a dollar sign at one end only, and a
    // keyword needs one at both ends of the same component.
    EXPECT_FALSE(any->ContainsKeywords(AAttributePath("a$ $b")));

    EXPECT_EQ(Node("ostrel printers model-a"), Node("ostrel emptykey")->GetLinkTarget());
    // An unknown keyword stays in the path as written and is then looked up as a child name. No
    // child is called that, so this is an ordinary not-found: null here, an exception from the
    // throwing variant below.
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
    // Two spaces in a row enclose an empty component. Unlike a wholly empty path, which means the
    // node itself, an empty component is a name that matches no child.
    EXPECT_EQ(nullptr, printers->GetRelativeChildNoThrow(AAttributePath("model-a  media"), true));
}

// A link chain that comes back to a node would make every lookup through it endless:
// the link that closes the cycle counts as broken.
TEST_F(Links, SelfLinkIsABrokenLink) {
    AAttribute* self = Node("ostrel self");
    EXPECT_THROW(self->GetNamedChildNoThrow(Str("missing"), true), AQWNotFoundException);
    EXPECT_EQ(AAttribute::kLinkBroken, self->GetLinkState());
    EXPECT_EQ(nullptr, self->GetNamedChildNoThrow(Str("missing"), true));
    // The node still answers its own child once. A link back to itself must not count that child a
    // second time.
    EXPECT_EQ(1u, self->GetNumChildren(true));
    EXPECT_EQ("", Text(self->GetValueText(true)));

    AAttribute* weakSelf = Node("ostrel wself");
    // For a weak link, closing a cycle is no error: it ends up like a weak link to a missing node,
    // resolved and without a target.
    EXPECT_EQ(nullptr, weakSelf->GetLinkTarget());
    EXPECT_EQ(AAttribute::kLinkResolved, weakSelf->GetLinkState());
}

// Which link of a cycle reports the break depends on the order of the lookups; what holds is
// that one link of the cycle is broken, the lookup that found it raised once, and every
// lookup through the cycle ends.
TEST_F(Links, TwoNodeCycleBreaksAtOneLinkAndEveryLookupEnds) {
    AAttribute* ping = Node("ostrel ping");
    AAttribute* pong = Node("ostrel pong");
    EXPECT_THROW(ping->GetNamedChildNoThrow(Str("missing"), true), AQWNotFoundException);
    EXPECT_EQ(nullptr, ping->GetNamedChildNoThrow(Str("missing"), true));
    // This lookup starts at the other node and must not raise again, since the break was reported
    // by the first lookup.
    EXPECT_EQ(nullptr, pong->GetNamedChildNoThrow(Str("missing"), true));
    const bool pingBroken = ping->GetLinkState() == AAttribute::kLinkBroken;
    const bool pongBroken = pong->GetLinkState() == AAttribute::kLinkBroken;
    // Comparing the two flags for inequality demands that exactly one link is broken, without
    // fixing which one.
    EXPECT_NE(pingBroken, pongBroken);
    AAttribute* whole = pingBroken ? pong : ping;  // the one whose link stands
    AAttribute* alone = pingBroken ? ping : pong;
    EXPECT_EQ(alone, whole->GetLinkTarget());
    EXPECT_EQ(nullptr, alone->GetLinkTarget());
    EXPECT_NE(nullptr, whole->GetNamedChildNoThrow(Str("p"), true));
    EXPECT_NE(nullptr, whole->GetNamedChildNoThrow(Str("q"), true));
    // The node whose link stands sees its own child and the other's, which makes 2. The node with
    // the broken link sees its own child only, which makes 1.
    EXPECT_EQ(2u, whole->GetNumChildren(true));
    EXPECT_EQ(1u, alone->GetNumChildren(true));
    std::vector<AAttribute*> children;
    whole->GetChildrenByOrder(children);
    EXPECT_EQ(2u, children.size());
    EXPECT_EQ("", Text(whole->GetValueText(true)));
    // Starts as true so that the check below proves the call cleared it.
    bool found = true;
    whole->GetXMLAttributeValue(Str("Type"), &found, true);
    EXPECT_FALSE(found);
}

TEST_F(Links, LinkThroughItsOwnChildCycle) {
    // outer links to its child inner, which links back to outer.
    AAttribute* inner = Node("ostrel outer inner");
    AAttribute* outer = Node("ostrel outer");
    EXPECT_THROW(inner->GetNamedChildNoThrow(Str("missing"), true), AQWNotFoundException);
    EXPECT_EQ(nullptr, inner->GetNamedChildNoThrow(Str("missing"), true));
    EXPECT_EQ(nullptr, outer->GetNamedChildNoThrow(Str("missing"), true));
    EXPECT_NE(inner->GetLinkState() == AAttribute::kLinkBroken,
              outer->GetLinkState() == AAttribute::kLinkBroken);
    // The sum is 3 whichever link broke, because the side whose link stands counts the other
    // side's children too and the broken side just its own. Subtracting 1 gives 2 in both cases.
    EXPECT_EQ(2u, outer->GetNumChildren(true) + inner->GetNumChildren(true) - 1);
}

// A chain "ostrel n0" -> n1 -> ... -> n<length>, whose end holds `end`.
std::string Chain(int length, std::string const& end) {
    // For example, length 2 with the end "x" writes n0 linking to n1, n1 linking to n2, and a
    // STRING node n2 holding x. There are as many links as the length says and one node more.
    std::string xml = "<ostrel>";
    for (int i = 0; i < length; ++i) {
        xml += "<n" + std::to_string(i) + " Link=\"ostrel n" + std::to_string(i + 1) + "\"></n" +
               std::to_string(i) + ">";
    }
    return xml + "<n" + std::to_string(length) + " Type=\"STRING\">" + end + "</n" +
           std::to_string(length) + "></ostrel>";
}

TEST(LinkChains, AcyclicChainsOfAnyLengthResolve) {
    // Length alone must not be mistaken for a cycle, and following thousands of links must work in
    // each of the accessors below.
    for (int length : {200, 5000}) {
        std::string xml = Chain(length, "<leaf>end</leaf>");
        Tree tree(xml);
        AAttribute* first = tree.At("ostrel n0");
        EXPECT_EQ("end", Text(first->GetNamedChild(Str("leaf"), true)->GetValueText(false)));
        EXPECT_EQ(1u, first->GetNumChildren(true));
        EXPECT_EQ("leaf", Text(first->GetIndexedChild(0, true)->GetName()));
        std::vector<AAttribute*> children;
        first->GetChildrenByOrder(children);
        EXPECT_EQ(std::vector<std::string>{"leaf"}, Names(children));
        // The vector still holds the result of the call before. Expecting a single "leaf" again
        // shows that the call replaces the contents and does not append.
        first->GetChildren(children);
        EXPECT_EQ(std::vector<std::string>{"leaf"}, Names(children));
        // n0 has no Type of its own; the answer comes from the last node of the chain.
        EXPECT_EQ(kAttribTypeString, first->GetType(true));
        bool found = false;
        EXPECT_EQ("STRING", Text(first->GetXMLAttributeValue(Str("Type"), &found, true)));
        EXPECT_TRUE(found);
    }
    // Resolved from the far end first, too.
    Tree tree(Chain(3000, "text"));
    // The condition decrements, so i runs from 2999 down to 0. Each node's link then leads to one
    // whose own link was resolved in an earlier round, or to the end node n3000.
    for (int i = 3000; i-- > 0;) {
        EXPECT_EQ("text",
                  Text(tree.At(("ostrel n" + std::to_string(i)).c_str())->GetValueText(true)));
    }
}

TEST(LinkChains, ResolvingALinkResolvesNothingBeyondItsTarget) {
    // A base element linking to a model the platform filter removed: the element that links
    // to the base still finds the base's own children.
    Tree tree(
        "<ostrel><base Link=\"ostrel removed-model\"><media Type=\"STRING\">plain</media></base>"
        "<model Link=\"ostrel base\"><name>m</name></model></ostrel>");
    AAttribute* model = tree.At("ostrel model");
    AAttribute* base = tree.At("ostrel base");
    // The first round resolves the model's link, the second uses the resolved one. Both must give
    // the same child.
    for (int i = 0; i < 2; ++i) {
        AAttribute* media = model->GetNamedChildNoThrow(Str("media"), true);
        ASSERT_NE(nullptr, media);
        EXPECT_EQ("plain", Text(media->GetValueText(false)));
    }
    EXPECT_EQ(AAttribute::kLinkResolved, model->GetLinkState());
    EXPECT_EQ(base, model->GetLinkTarget());
    // Resolving the model's link stores the base as its target and stops there. If it also
    // resolved the base's link, the missing removed-model would make a lookup fail that the base
    // can answer from its own children.
    EXPECT_EQ(AAttribute::kLinkUnresolved, base->GetLinkState());
    // The getter turns a not-found into the default, so a failure raised too early would show here
    // as "default".
    EXPECT_EQ("plain", Text(model->GetStringValForChild(AAttributePath("media"), Str("default"))));
    // The base's own broken link shows where it is followed.
    EXPECT_THROW(model->GetNamedChildNoThrow(Str("missing"), true), AQWNotFoundException);
    // The break is recorded at the link that failed, not at the one that led to it. The model
    // keeps its target and still reaches the base's children.
    EXPECT_EQ(AAttribute::kLinkBroken, base->GetLinkState());
    EXPECT_EQ(base, model->GetLinkTarget());
    EXPECT_NE(nullptr, model->GetNamedChildNoThrow(Str("media"), true));
}

TEST(LinkChains, AKeywordLinkResolvesOnceTheKeywordIsRegistered) {
    Tree tree(
        "<ostrel><printers><qw><media>glossy</media></qw></printers>"
        "<strong Link=\"$late$ media\"></strong><weak WeakLink=\"$late$\"></weak></ostrel>");
    AAttribute* strong = tree.At("ostrel strong");
    AAttribute* weak = tree.At("ostrel weak");
    // This failure is not final, unlike that of a strong link without keywords: once the key is
    // added below, the same node resolves with no flush in between.
    EXPECT_THROW(strong->GetValueText(true), AQWNotFoundException);
    EXPECT_EQ(nullptr, weak->GetNamedChildNoThrow(Str("media"), true));
    tree.mgr.AddPathKey(Str("late"), Str("ostrel printers qw"));
    EXPECT_EQ("glossy", Text(strong->GetValueText(true)));
    ASSERT_NE(nullptr, weak->GetNamedChildNoThrow(Str("media"), true));
}

TEST(LinkChains, ValuesNestedThroughLinksAreBounded) {
    // Each ARRAY's only child links to the next ARRAY: depth made of links, not of XML.
    const auto arrays = [](int depth) {
        // With depth 2, a0 holds a child linking to a1, a1 one linking to a2, and a2 is the
        // INTEGER 7. The value of a0 is then an array in an array around 7.
        std::string xml = "<ostrel>";
        for (int i = 0; i < depth; ++i) {
            xml += "<a" + std::to_string(i) + " Type=\"ARRAY\"><c Link=\"ostrel a" +
                   std::to_string(i + 1) + "\"></c></a" + std::to_string(i) + ">";
        }
        return xml + "<a" + std::to_string(depth) + " Type=\"INTEGER\">7</a" +
               std::to_string(depth) + "></ostrel>";
    };
    {
        Tree shallow(arrays(50));
        AAttribVal value = shallow.At("ostrel a0")->GetValue(true);
        for (int i = 0; i < 50; ++i) {
            ASSERT_EQ(1u, value.GetArray().size());
            // Taking a copy first keeps the element apart from the array that the next assignment
            // overwrites.
            AAttribVal const inner = value.GetArray()[0];
            value = inner;
        }
        EXPECT_EQ(7, value.GetInteger());
        EXPECT_NO_THROW(shallow.At("ostrel")->GetChildValues());
    }
    // The depth must end in an exception and not in an exhausted stack. The test leaves the exact
    // limit open: 50 levels have to pass and 30000 have to fail.
    Tree deep(arrays(30000));
    EXPECT_THROW(deep.At("ostrel a0")->GetValue(true), AQWBadParameterException);
    std::map<AQWString, AAttribVal> values;
    EXPECT_THROW(deep.At("ostrel")->GetChildrenValues(values), AQWBadParameterException);
    EXPECT_THROW(deep.At("ostrel a0")->GetChildValues(), AQWBadParameterException);
    // A dictionary nested through links.
    std::string xml = "<ostrel>";
    // No node here is an ARRAY. The nesting comes from nodes with children, each of which becomes
    // a dictionary inside the one before.
    for (int i = 0; i < 30000; ++i) {
        xml += "<d" + std::to_string(i) + "><x>1</x><c Link=\"ostrel d" + std::to_string(i + 1) +
               "\"></c></d" + std::to_string(i) + ">";
    }
    Tree dictionaries(xml + "<d30000><x>1</x></d30000></ostrel>");
    EXPECT_THROW(dictionaries.At("ostrel d0")->GetChildValues(), AQWBadParameterException);
}

}  // namespace
