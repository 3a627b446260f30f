// XML node classes: name maps, ownership, XML attribute lookup on empty-element tags, and
// decoding of character data with references.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "attributes/ANode.h"
#include "attributes/AXMLItem.h"
#include "attributes/AXMLNode.h"
#include "foundation/ABuffer.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::ABuffer;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AXMLItem;

// Reads the buffer as UTF-16 units in the machine's byte order, two bytes to a unit, so the byte
// count has to be even. An empty buffer skips the copy, as there is no first unit to write to.
std::u16string Units(ABuffer const& buffer) {
    std::u16string units(buffer.size() / 2, u'\0');
    if (!units.empty()) std::memcpy(&units[0], buffer.data(), buffer.size());
    return units;
}

// A leaf node counting its destructions.
struct CountedNode : ANode {
    explicit CountedNode(int* deaths) : deaths(deaths) {}
    ~CountedNode() override { ++*deaths; }
    // The counter belongs to the test and must outlive the node, because the destructor writes to
    // it.
    int* deaths;
};

TEST(ANode, NameMapKeepsTheLowestIndexAndOwnsOnlyTheList) {
    // Declared outside the block so that it can still be read after the parent's destructor has
    // run.
    int deaths = 0;
    {
        ANode parent;
        auto* first = new CountedNode(&deaths);
        auto* second = new CountedNode(&deaths);
        EXPECT_EQ(0u, parent.AddChild(first));
        EXPECT_EQ(1u, parent.AddChild(second));
        EXPECT_EQ(&parent, first->GetParentPrivate());
        EXPECT_EQ(nullptr, parent.GetChildAtCFName(CFSTR("B")));  // AddChild leaves the map

        // The map is filled by separate calls with explicit indexes, so the order of the calls can
        // differ from the order in the list.
        parent.AddChildToMapAtCFName(CFSTR("B"), second, 1);
        parent.AddChildToMapAtCFName(CFSTR("B"), first, 0);   // lower index replaces
        parent.AddChildToMapAtCFName(CFSTR("B"), second, 1);  // higher index is ignored
        parent.AddChildToMap(Str("B"), second, 0);            // equal index is ignored
        EXPECT_EQ(first, parent.GetChildAtName(Str("B")));
        EXPECT_EQ(second, parent.GetChildAtIndex(1));
        EXPECT_EQ(nullptr, parent.GetChildAtIndex(2));

        // Removing from the list hands ownership to the caller; the map is untouched.
        ANode* removed = parent.RemoveChildAtIndex(0);
        EXPECT_EQ(first, removed);
        EXPECT_EQ(nullptr, removed->GetParentPrivate());
        EXPECT_EQ(1u, parent.GetNumChildrenPrivate());
        // The map still answers with first although it has left the list. The call also erases the
        // entry, so the next one finds nothing. This happens before the delete below, since the
        // map holds a plain pointer that would otherwise outlive its node.
        EXPECT_EQ(first, parent.RemoveChildAtCFName(CFSTR("B")));
        EXPECT_EQ(nullptr, parent.RemoveChildAtName(Str("B")));
        // One child is left, so index 5 is out of range and throws instead of returning null as
        // GetChildAtIndex does.
        EXPECT_THROW(parent.RemoveChildAtIndex(5), AQWBadParameterException);
        delete removed;
        // The first death is the test's own delete. The second comes when the parent goes out of
        // scope and destroys the one child still in its list.
        EXPECT_EQ(1, deaths);
    }
    EXPECT_EQ(2, deaths);
}

// Long runs of additions, lookups and removals (with repeated names, equal and falling
// indexes, wide nodes) answer what a map applying each rule at once answers.
TEST(ANode, NameMapAgreesWithAReferenceMapOverLongRuns) {
    // Three names make nearly every step hit an existing entry, while 3000 names make the node
    // wide.
    for (const int names : {3, 40, 3000}) {
        ANode parent;
        // The pool owns the nodes. They are entered only in the parent's map, never in its child
        // list, so the parent does not delete them as well.
        std::vector<std::unique_ptr<ANode>> pool;
        for (int i = 0; i < 64; ++i) pool.emplace_back(new ANode);
        std::map<std::string, std::pair<ANode*, uint32_t>> reference;
        uint32_t seed = 12345u + static_cast<uint32_t>(names);
        // A linear congruential generator with a fixed seed, so a failing run can be repeated
        // exactly. The lowest eight bits are dropped because the low bits of such a generator
        // repeat after short periods.
        auto next = [&seed](uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % range;
        };
        for (int step = 0; step < 20000; ++step) {
            const std::string name = "n" + std::to_string(next(static_cast<uint32_t>(names)));
            CFStringRef key =
                CFStringCreateWithCString(kCFAllocatorDefault, name.c_str(), kCFStringEncodingUTF8);
            // Values 0 to 5 add, 6 to 8 look up and 9 removes, so of 20000 steps about 12000 add,
            // 6000 look up and 2000 remove.
            const uint32_t action = next(10);
            if (action < 6) {
                ANode* child = pool[next(64)].get();
                const uint32_t index = next(1000);
                parent.AddChildToMapAtCFName(key, child, index);
                auto found = reference.find(name);
                // The reference rule: a new name is entered, and a known one is replaced only by a
                // strictly lower index. After an entry with index 7, another 7 changes nothing and
                // a 6 takes its place.
                if (found == reference.end()) {
                    reference.emplace(name, std::make_pair(child, index));
                } else if (index < found->second.second) {
                    found->second = std::make_pair(child, index);
                }
            } else if (action < 9) {
                auto found = reference.find(name);
                // The entry holds the child and its index. Comparing both catches a wrong index at
                // once, which would otherwise show only when a later addition is judged against
                // it.
                auto const* entry = parent.FindInMap(key);
                if (found == reference.end()) {
                    EXPECT_EQ(nullptr, entry) << name;
                } else {
                    ASSERT_NE(nullptr, entry) << name;
                    EXPECT_EQ(found->second, *entry) << name;
                }
            } else {
                auto found = reference.find(name);
                EXPECT_EQ(found == reference.end() ? nullptr : found->second.first,
                          parent.RemoveChildAtCFName(key))
                    << name;
                if (found != reference.end()) reference.erase(found);
            }
            CFRelease(key);
        }
        // A last sweep over the names that remain, this time through the AQWString lookup instead
        // of the CFString one.
        for (auto const& entry : reference) {
            EXPECT_EQ(entry.second.first, parent.GetChildAtName(Str(entry.first.c_str())));
        }
    }
}

TEST(AXMLNode, EmptyElementTagCarriesNoXMLAttributes) {
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    // The two elements differ only in how they are closed. XML itself treats both forms alike, but
    // this tree keeps the attributes only for the form with a separate end tag.
    auto doc = ParseXML(
        "<r><x Type=\"INTEGER\" File=\"a.xml\"/>"
        "<y Type=\"INTEGER\" File=\"a.xml\"></y></r>",
        mgr, policy);
    AAttribute* r = doc->GetNamedChild(Str("r"), false);
    AAttribute* x = r->GetNamedChild(Str("x"), false);
    AAttribute* y = r->GetNamedChild(Str("y"), false);
    EXPECT_EQ(nullptr, x->GetXMLAttributeProperty(CFSTR("Type")));
    EXPECT_EQ(nullptr, x->GetXMLAttributeProperty(CFSTR("File")));
    EXPECT_TRUE(Text(x->GetFile()).empty());
    ASSERT_NE(nullptr, y->GetXMLAttributeProperty(CFSTR("Type")));
    EXPECT_TRUE(CFEqual(CFSTR("INTEGER"), y->GetXMLAttributeProperty(CFSTR("Type"))));
    EXPECT_EQ(nullptr, y->GetXMLAttributeProperty(CFSTR("type")));  // exact names
    EXPECT_EQ("a.xml", Text(y->GetFile()));
    EXPECT_EQ(nullptr, doc->GetXMLAttributeProperty(CFSTR("Type")));  // the document has none
    EXPECT_EQ("", Text(doc->GetName()));
}

TEST(AXMLNode, DecodesTextReferencesAndCDATAInDocumentOrder) {
    // Expected texts are in UTF-16 units. For example U+1F600 becomes the pair D83D DE00, which is
    // two units and four bytes.
    struct Case {
        const char* xml;
        std::u16string units;
    } const cases[] = {
        {"<a>a&amp;b</a>", u"a&b"},
        {"<a>&#65;&#x41;&lt;&gt;&apos;&quot;</a>", u"AA<>'\""},
        {"<a>x<![CDATA[&amp;<]]>y</a>", u"x&amp;<y"},
        {"<a>&#x1F600;</a>", u"\U0001F600"},  // one character, two UTF-16 units
        {"<a>&#128512;z</a>", u"\U0001F600z"},
        {"<a>&#xE9;x&#233;</a>", u"\u00E9x\u00E9"},
        {"<a>&lt; &gt;</a>", u"<>"},  // a run of whitespace alone is not kept
        {"<a></a>", u""},
        {"<a/>", u""},
    };
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    for (auto const& c : cases) {
        auto doc = ParseXML(c.xml, mgr, policy);
        ABuffer out;
        doc->GetNamedChild(Str("a"), false)->GetXMLDataValue(out);
        EXPECT_EQ(c.units, Units(out)) << c.xml;
        // Units halves the byte count and would hide an odd byte at the end, so the size is
        // checked as well.
        EXPECT_EQ(c.units.size() * 2, out.size()) << c.xml;
    }
}

// References that a well-formed parse never delivers, built by hand.
TEST(AXMLNode, UnknownAndInvalidReferencesGiveUnitZero) {
    // The zero unit is built with a count, because a string made from the literal u"\0" would stop
    // at the zero and be empty. The two valid cases at the end are the highest code point and the
    // first one that needs a surrogate pair.
    struct Case {
        const char* name;
        std::u16string units;
    } const cases[] = {
        {"foo", std::u16string(1, u'\0')},
        {"AMP", std::u16string(1, u'\0')},   // names are case-sensitive
        {"#X41", std::u16string(1, u'\0')},  // only a lower-case x is hexadecimal
        {"#x", std::u16string(1, u'\0')},
        {"#x110000", std::u16string(1, u'\0')},  // above U+10FFFF
        {"#xD800", std::u16string(1, u'\0')},    // a surrogate on its own
        {"#57343", std::u16string(1, u'\0')},    // U+DFFF
        {"#-5", std::u16string(1, u'\0')},
        {"#x10FFFF", u"\U0010FFFF"},
        {"#65536", u"\U00010000"},
    };
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    for (auto const& c : cases) {
        // The bracket is ordinary text ahead of the reference. It shows that the bad reference
        // adds a unit after it and does not cut off or replace what was there.
        auto doc = ParseXML("<a>[</a>", mgr, policy);
        AAttribute* a = doc->GetNamedChild(Str("a"), false);
        CFStringRef name =
            CFStringCreateWithCString(kCFAllocatorDefault, c.name, kCFStringEncodingUTF8);
        CFXMLNodeRef ref =
            CFXMLNodeCreate(kCFAllocatorDefault, kCFXMLNodeTypeEntityReference, name, nullptr, 1);
        CFRelease(name);
        // The test never deletes the item: the element takes it over. The test's own reference to
        // the node is released before the value is read.
        a->AddDataItem(new AXMLItem(ref));
        CFRelease(ref);
        ABuffer out;
        a->GetXMLDataValue(out);
        EXPECT_EQ(u"[" + c.units, Units(out)) << c.name;
    }
}

TEST(AXMLItem, NameAndAvailability) {
    CFXMLNodeRef node =
        CFXMLNodeCreate(kCFAllocatorDefault, kCFXMLNodeTypeText, CFSTR("chars"), nullptr, 1);
    AXMLItem item(node);
    // Released before the first question, so the item has to answer from what it keeps itself.
    CFRelease(node);
    EXPECT_EQ("chars", Text(item.GetName()));
    EXPECT_TRUE(item.IsAvailable());
    item.SetAvailable(false);
    EXPECT_FALSE(item.IsAvailable());
    EXPECT_EQ(kCFXMLNodeTypeText, item.GetTypeCode());
}

TEST(AXMLNode, AnElementOutlivesTheParserNodeWithoutHoldingIt) {
    FakeAttributeMgr mgr;
    CFMutableDictionaryRef attributes = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(attributes, CFSTR("Type"), CFSTR("STRING"));
    CFStringRef tag = CFStringCreateWithCString(kCFAllocatorDefault, "tag", kCFStringEncodingUTF8);
    CFXMLElementInfo info{};
    info.attributes = attributes;
    CFXMLNodeRef node = CFXMLNodeCreate(kCFAllocatorDefault, kCFXMLNodeTypeElement, tag, &info, 1);
    CFRelease(tag);
    CFRelease(attributes);
    // Taken after the test has given up its own references to the tag and the dictionary. From
    // here on only the node, and then the element, keep those two alive.
    const long before = qwplatform::testing::LiveObjectCount();
    std::unique_ptr<AAttribute> element(AAttribute::Create(mgr, 0, node));
    CFRelease(node);
    // Only the node itself is gone: its string and dictionary stay with the element.
    EXPECT_EQ(before - 1, qwplatform::testing::LiveObjectCount());
    EXPECT_EQ(kCFXMLNodeTypeElement, element->GetTypeCode());
    EXPECT_EQ("tag", Text(element->GetName()));
    EXPECT_TRUE(CFEqual(CFSTR("tag"), element->GetCFName()));
    EXPECT_TRUE(CFEqual(CFSTR("STRING"), element->GetXMLAttributeProperty(CFSTR("Type"))));
    EXPECT_EQ(nullptr, element->GetXMLAttributeProperty(nullptr));
    element.reset();
    // The node, the tag string and the attribute dictionary are now all gone, three objects fewer
    // than at the start of the count.
    EXPECT_EQ(before - 3, qwplatform::testing::LiveObjectCount());
}

TEST(AXMLNode, DestroyingATreeReleasesEveryNode) {
    // Counted before the manager and the policy exist, and again after the block has destroyed
    // them and the document, so anything that any of them leaves behind shows up. The XML mixes
    // text, a reference, CDATA, an empty-element tag and nesting.
    const long live = qwplatform::testing::LiveObjectCount();
    {
        FakeAttributeMgr mgr;
        KeepAllPolicy policy;
        auto doc =
            ParseXML("<r a=\"1\"><b>t&amp;<![CDATA[c]]></b><b/><c><d>x</d></c></r>", mgr, policy);
        EXPECT_EQ(3u, doc->GetNamedChild(Str("r"), false)->GetNumChildren(false));
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

}  // namespace
