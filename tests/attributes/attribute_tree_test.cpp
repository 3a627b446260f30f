// The attribute tree: lookups by name and index, unavailable children, unique children,
// display order with "AFTER", XML attributes and text through links, parents and paths.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::AQWNotReadyException;

// Parses the fixture "tree.xml" anew for every test. The manager holds only a plain pointer to the
// tree, while doc owns it; doc is declared after the manager and the policy, so the tree is
// destroyed before them.
class AttributeTree : public ::testing::Test {
protected:
    void SetUp() override {
        mgr.fFiles = {"Printers/tree.xml"};
        doc = ParseXML(ReadFixture("tree.xml"), mgr, policy);
        // The root can be set only now, since it is the result of the parse, and it must be there
        // before a test resolves links through the manager.
        mgr.fRoot = doc.get();
        ostrel = doc->GetNamedChild(Str("ostrel"), false);
    }
    // Follows links on the way, so a path may pass through a linking element. Paths start at the
    // document, hence the leading "ostrel".
    AAttribute* Node(const char* path) { return doc->GetRelativeChild(AAttributePath(path), true); }
    static std::vector<std::string> Order(AAttribute* node) {
        std::vector<AAttribute*> children;
        node->GetChildrenByOrder(children);
        return Names(children);
    }

    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    std::unique_ptr<AAttribute> doc;
    // Points into the tree owned by doc and must not be deleted.
    AAttribute* ostrel = nullptr;
};

TEST_F(AttributeTree, PathsParentsAndFiles) {
    EXPECT_EQ(0u, doc->GetPath().ComponentCount());
    // The document root has no parent, which is reported as an exception and not as null.
    EXPECT_THROW(doc->GetParent(), AQWNotReadyException);
    EXPECT_EQ("ostrel", Text(ostrel->GetPath().GetPath()));
    AAttribute* x = Node("ostrel derived x");
    EXPECT_EQ("ostrel derived x", Text(x->GetPath().GetPath()));
    // The path of an element leads back to the same object, so paths and lookups agree.
    EXPECT_EQ(x, doc->GetRelativeChild(x->GetPath(), false));
    EXPECT_EQ(Node("ostrel derived"), x->GetParent());
    EXPECT_EQ("Printers/tree.xml", Text(x->GetFirstFileForThisAttribute()));
    EXPECT_EQ(&mgr, x->GetAttributeMgr());
}

TEST_F(AttributeTree, UnavailableOwnChildHidesTheLinkedName) {
    AAttribute* hidden = Node("ostrel hidden");
    EXPECT_EQ(nullptr, hidden->GetNamedChildNoThrow(Str("a"), true));
    EXPECT_FALSE(hidden->NamedChildExists(Str("a"), true));
    EXPECT_THROW(hidden->GetNamedChild(Str("a"), true), AQWNotFoundException);
    std::vector<AQWString> names;
    hidden->GetChildNames(names);
    std::vector<std::string> texts;
    for (auto const& n : names) texts.push_back(Text(n));
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), texts);

    // Index walking meets the unavailable own "a" twice: as itself and for the linked one.
    ASSERT_EQ(4u, hidden->GetNumChildren(true));
    EXPECT_EQ(1u, hidden->GetNumChildren(false));
    AAttribute* ownA = hidden->GetIndexedChild(0, true);
    EXPECT_FALSE(ownA->IsAvailable());
    EXPECT_EQ(ownA, hidden->GetIndexedChild(1, true));
    EXPECT_EQ(Node("ostrel base b"), hidden->GetIndexedChild(2, true));
    EXPECT_EQ(Node("ostrel base c"), hidden->GetIndexedChild(3, true));
}

// By name, the first "a" is the one found, and as it is unavailable the result is null. The list
// of unique children instead takes the last available one, "second". The plain count does no such
// merging and stays at 2.
TEST_F(AttributeTree, FirstOfANameWinsTheMapAndLastAvailableWinsTheList) {
    AAttribute* dup = Node("ostrel dup");
    EXPECT_EQ(nullptr, dup->GetNamedChildNoThrow(Str("a"), false));
    std::vector<AAttribute*> children;
    dup->GetChildren(children);
    ASSERT_EQ(1u, children.size());
    EXPECT_EQ("second", Text(children[0]->GetValueText(false)));
    EXPECT_EQ(2u, dup->GetNumChildren(false));
}

TEST_F(AttributeTree, OwnChildComesBeforeTheLinkedOne) {
    AAttribute* shadow = Node("ostrel shadow");
    AAttribute* own = shadow->GetNamedChild(Str("a"), true);
    EXPECT_EQ("own-a", Text(own->GetValueText(false)));
    EXPECT_TRUE(shadow->AttrChildExists(*Node("ostrel base b"), true));
    EXPECT_FALSE(shadow->AttrChildExists(*Node("ostrel base b"), false));
    EXPECT_EQ(4u, shadow->GetNumChildren(true));
    EXPECT_EQ(own, shadow->GetIndexedChild(0, true));
    // An available own "a" does not take the slot of the linked one, so walking by index meets
    // both. Only the unique list below drops the base's "a".
    EXPECT_EQ(Node("ostrel base a"), shadow->GetIndexedChild(1, true));
    std::vector<AAttribute*> unique;
    shadow->GetChildren(unique);
    EXPECT_EQ((std::vector<AAttribute*>{own, Node("ostrel base b"), Node("ostrel base c")}),
              unique);
}

TEST_F(AttributeTree, ChildNamesAreSortedByCharacterCode) {
    std::vector<AQWString> names;
    Node("ostrel sorted")->GetChildNames(names);
    std::vector<std::string> texts;
    for (auto const& n : names) texts.push_back(Text(n));
    // Upper case sorts before lower case, as "Z" has code 90 and "a" has 97.
    EXPECT_EQ((std::vector<std::string>{"Z", "a", "b", "m"}), texts);
}

TEST_F(AttributeTree, DisplayOrderFollowsAfter) {
    // Target a, b, c; own x after a, y after c, b unavailable, z after a missing name.
    EXPECT_EQ((std::vector<std::string>{"z", "a", "x", "c", "y"}), Order(Node("ostrel derived")));
    // b keeps the target's slot; a moves behind c; d lands behind the moved a.
    AAttribute* order = Node("ostrel order");
    EXPECT_EQ((std::vector<std::string>{"b", "c", "a", "d"}), Order(order));
    std::vector<AAttribute*> children;
    order->GetChildrenByOrder(children);
    // The list mixes sources: "b" and "a" are the element's own, while "c" still comes from the
    // link target.
    EXPECT_EQ("own-b", Text(children[0]->GetValueText(false)));
    EXPECT_EQ(Node("ostrel base c"), children[1]);
    EXPECT_EQ(order->GetNamedChild(Str("a"), false), children[2]);
    // Without a link the document order stands.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Order(Node("ostrel base")));
}

TEST_F(AttributeTree, AttributesAndTextThroughLinks) {
    AAttribute* typed = Node("ostrel typed");
    bool found = false;
    EXPECT_EQ("STRING", Text(typed->GetXMLAttributeValue(Str("Type"), &found, true)));
    EXPECT_TRUE(found);
    // The flag is still true from the call before, so the lookup has to reset it on a miss.
    EXPECT_EQ("", Text(typed->GetXMLAttributeValue(Str("Type"), &found, false)));
    EXPECT_FALSE(found);
    // The element's own "Link" attribute is returned even though links are followed.
    EXPECT_EQ("ostrel base c", Text(typed->GetXMLAttributeValue(Str("Link"), &found, true)));
    EXPECT_TRUE(found);
    // The flag is optional: null may be passed, and a miss gives an empty string.
    EXPECT_EQ("", Text(typed->GetXMLAttributeValue(Str("Nope"), nullptr, true)));
    EXPECT_EQ("from-base-c", Text(typed->GetValueText(true)));
    EXPECT_EQ("own", Text(typed->GetValueText(false)));
    EXPECT_EQ("ostrel base c", Text(typed->GetLinkPath()));
    EXPECT_EQ("", Text(typed->GetWeakLinkPath()));
}

TEST(AttributeTreeOrder, ManyAfterChildrenKeepTheirOrder) {
    // Each child goes after the one before it, between a linked base's two children; then
    // the base's children move: one to the front (its anchor is missing), one to the end.
    const int kCount = 20000;
    std::string xml =
        "<ostrel><base><head></head><tail></tail></base><derived Link=\"ostrel base\">"
        "<c0 AFTER=\"head\"></c0>";
    for (int i = 1; i < kCount; ++i) {
        xml += "<c" + std::to_string(i) + " AFTER=\"c" + std::to_string(i - 1) + "\"></c" +
               std::to_string(i) + ">";
    }
    // Up to here the order is head, c0 to c19999, tail. Moving "tail" to the front gives tail,
    // head, c0 and so on; moving "head" behind c19999 then leaves tail, c0 to c19999, head.
    xml += "<tail AFTER=\"nothing\"></tail><head AFTER=\"c" + std::to_string(kCount - 1) +
           "\"></head></derived></ostrel>";
    Tree tree(xml);
    std::vector<AAttribute*> children;
    tree.At("ostrel derived")->GetChildrenByOrder(children);
    std::vector<std::string> expected{"tail"};
    for (int i = 0; i < kCount; ++i) expected.push_back("c" + std::to_string(i));
    expected.push_back("head");
    EXPECT_EQ(expected, Names(children));
}

}  // namespace
