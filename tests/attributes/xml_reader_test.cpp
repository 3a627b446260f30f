// The XML reader: full and discovery loads, availability, "File" includes, refused
// elements, policy exceptions, and bad input failing cleanly without leaks.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "attributes/ANodeArena.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWInternalException;

std::vector<std::string> Texts(std::list<AQWString> const& list) {
    std::vector<std::string> out;
    for (auto const& s : list) out.push_back(Text(s));
    return out;
}

std::vector<std::string> Children(AAttribute* node) {
    std::vector<AAttribute*> children;
    for (unsigned int i = 0; i < node->GetNumChildren(false); ++i) {
        children.push_back(node->GetIndexedChild(i, false));
    }
    return Names(children);
}

TEST(XMLReader, FullLoadKeepsEverythingAndCollectsIncludes) {
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    std::list<AQWString> includes{Str("already/there.xml")};
    auto doc = ParseXML(ReadFixture("discovery.xml"), mgr, policy, 0, &includes, 3);
    AAttribute* ostrel = doc->GetNamedChild(Str("ostrel"), false);
    EXPECT_EQ((std::vector<std::string>{"printers", "settings", "plain", "included", "gone", "kept",
                                        "kept-too"}),
              Children(ostrel));
    EXPECT_EQ((std::vector<std::string>{"marked", "unmarked", "lower", "empty-tag"}),
              Children(ostrel->GetNamedChild(Str("settings"), false)));
    // An empty-element tag's "File" is no include.
    EXPECT_EQ(
        (std::vector<std::string>{"already/there.xml", "Printers/models.xml", "Common/settings.xml",
                                  "Common/unmarked.xml", "Common/plain.xml"}),
        Texts(includes));
    EXPECT_EQ(3u, ostrel->GetFileIndex());
    EXPECT_EQ(&mgr, ostrel->GetAttributeMgr());
    // AVAILABLE="NO" marks the element only when written with an end tag and exactly so.
    EXPECT_EQ(nullptr, ostrel->GetNamedChildNoThrow(Str("gone"), false));
    EXPECT_NE(nullptr, ostrel->GetNamedChildNoThrow(Str("kept"), false));
    EXPECT_NE(nullptr, ostrel->GetNamedChildNoThrow(Str("kept-too"), false));
    EXPECT_EQ(doc.get(), ostrel->GetParent());
    EXPECT_EQ(1u, doc->GetNumChildren(false));
}

TEST(XMLReader, DiscoveryLoadKeepsMarkedElements) {
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    std::list<AQWString> includes;
    auto doc = ParseXML(ReadFixture("discovery.xml"), mgr, policy, 1, &includes);
    AAttribute* ostrel = doc->GetNamedChild(Str("ostrel"), false);
    EXPECT_EQ((std::vector<std::string>{"printers", "settings"}), Children(ostrel));
    // "ALL" keeps the whole subtree, whatever marks it holds.
    AAttribute* model = ostrel->GetRelativeChild(AAttributePath("printers model-a"), false);
    EXPECT_EQ((std::vector<std::string>{"media"}), Children(model));
    // "YES" keeps one element; its children need marks of their own, spelled exactly.
    EXPECT_EQ((std::vector<std::string>{"marked"}),
              Children(ostrel->GetNamedChild(Str("settings"), false)));
    EXPECT_EQ((std::vector<std::string>{"Printers/models.xml", "Common/settings.xml"}),
              Texts(includes));
}

TEST(XMLReader, DiscoveryWithoutRootMarkAndOtherLoadTypesKeepOnlyTheDocument) {
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    EXPECT_EQ(0u, ParseXML("<ostrel><a/></ostrel>", mgr, policy, 1)->GetNumChildren(false));
    EXPECT_EQ(0u, ParseXML(ReadFixture("discovery.xml"), mgr, policy, 2)->GetNumChildren(false));
    // An empty-element tag carries no mark.
    EXPECT_EQ(0u,
              ParseXML("<a NeededForDiscovery=\"YES\"/>", mgr, policy, 1)->GetNumChildren(false));
    EXPECT_EQ(
        1u, ParseXML("<a NeededForDiscovery=\"YES\"></a>", mgr, policy, 1)->GetNumChildren(false));
}

// Refuses elements by name; throws for one name.
class NamePolicy : public KeepAllPolicy {
public:
    bool ShouldAddChild(AAttribute const&, AAttribute const& child) const override {
        const std::string name = Text(child.GetName());
        if (name == "throw") throw AQWBadParameterException();
        return name != "refused";
    }
};

TEST(XMLReader, RefusedElementsVanishWithTheirIncludes) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        FakeAttributeMgr mgr;
        NamePolicy policy;
        std::list<AQWString> includes;
        auto doc = ParseXML(
            "<r><refused File=\"a.xml\"><inner File=\"b.xml\">t</inner></refused>"
            "<kept File=\"c.xml\">x</kept></r>",
            mgr, policy, 0, &includes);
        EXPECT_EQ((std::vector<std::string>{"kept"}),
                  Children(doc->GetNamedChild(Str("r"), false)));
        EXPECT_EQ((std::vector<std::string>{"c.xml"}), Texts(includes));
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(XMLReader, PolicyExceptionAbortsTheParseWithoutLeaks) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        FakeAttributeMgr mgr;
        NamePolicy policy;
        std::list<AQWString> includes;
        EXPECT_THROW(ParseXML("<r><a File=\"a.xml\">t</a><refused><x/></refused>"
                              "<b><throw>t</throw></b><c/></r>",
                              mgr, policy, 0, &includes),
                     AQWInternalException);
        EXPECT_TRUE(includes.empty());
        // Thrown while a refused element is pending.
        EXPECT_THROW(ParseXML("<r><refused><x>t</x></refused><throw/></r>", mgr, policy),
                     AQWInternalException);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(XMLReader, MalformedPlatformListFailsTheLoad) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        FakeAttributeMgr mgr;
        com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy policy(
            com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy::kKestova, false);
        EXPECT_THROW(ParseXML("<r><a>t</a><b Platform=\",OSX\"><c/></b></r>", mgr, policy),
                     AQWInternalException);
        EXPECT_THROW(ParseXML("<r Platform=\"OSX IN 10.4\"></r>", mgr, policy),
                     AQWInternalException);
        EXPECT_EQ(0u,
                  ParseXML("<r Platform=\"OS9 IN 10.4\"></r>", mgr, policy)->GetNumChildren(false));
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(XMLReader, BadInputFailsWithInternalException) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<e>";
    for (int i = 0; i < 5000; ++i) deep += "</e>";
    std::string bomb =
        "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;\">]>"
        "<r>&b;&b;&b;</r>";
    const std::string cases[] = {
        "<r><a></r>",
        "<r>&undeclared;</r>",
        "<r>\xFF\xFE</r>",
        std::string("\xFF\xFE<\0r\0/\0>\0", 10),
        deep,
        bomb,
        "",
    };
    const long live = qwplatform::testing::LiveObjectCount();
    for (std::string const& xml : cases) {
        FakeAttributeMgr mgr;
        KeepAllPolicy policy;
        EXPECT_THROW(ParseXML(xml, mgr, policy), AQWInternalException) << xml.substr(0, 40);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());

    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    AAttribXMLParser parser(mgr, policy, 0);
    std::list<AQWString> includes;
    EXPECT_THROW(parser.ParseData(nullptr, nullptr, 0, includes), AQWBadParameterException);
    EXPECT_EQ(&mgr, &parser.GetAttributeMgr());
}

TEST(XMLReader, ParsesAFileAndAnswersIncludesAsFileURLs) {
    using com_qw_dropwell_util_2_3_3::AUrl;
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    AAttribXMLParser parser(mgr, policy, 1);
    std::list<AUrl> includes;
    const AUrl file(Str(QW_FIXTURES_DIR "/xml/discovery.xml"), 0, kCFURLPOSIXPathStyle);
    std::unique_ptr<AAttribute> doc(parser.Parse(file, 2, includes));
    EXPECT_EQ(2u, doc->GetNamedChild(Str("ostrel"), false)->GetFileIndex());
    std::vector<std::string> texts;
    for (AUrl const& url : includes) texts.push_back(Text(url.GetString()));
    EXPECT_EQ((std::vector<std::string>{"Printers/models.xml", "Common/settings.xml"}), texts);

    const AUrl missing(Str(QW_FIXTURES_DIR "/xml/missing.xml"), 0, kCFURLPOSIXPathStyle);
    EXPECT_THROW(parser.Parse(missing, 0, includes), AQWBadParameterException);
    const AUrl folder(Str(QW_FIXTURES_DIR "/xml"), 1, kCFURLPOSIXPathStyle);
    EXPECT_THROW(parser.Parse(folder, 0, includes), AQWBadParameterException);
    EXPECT_THROW(parser.Parse(AUrl(), 0, includes), AQWBadParameterException);
    const AUrl latin1(Str(QW_FIXTURES_DIR "/xml/not-utf8.xml"), 0, kCFURLPOSIXPathStyle);
    EXPECT_THROW(parser.Parse(latin1, 0, includes), AQWInternalException);
    EXPECT_EQ(2u, includes.size());
}

TEST(XMLReader, ElementPropertyLookupOnPlatformNodes) {
    CFMutableDictionaryRef attributes = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(attributes, CFSTR("File"), CFSTR("x.xml"));
    CFXMLElementInfo info{};
    info.attributes = attributes;
    for (bool isEmpty : {false, true}) {
        info.isEmpty = isEmpty;
        CFXMLNodeRef node =
            CFXMLNodeCreate(kCFAllocatorDefault, kCFXMLNodeTypeElement, CFSTR("e"), &info, 1);
        CFStringRef value = AAttribXMLParser::GetXMLElementProperty(node, CFSTR("File"));
        if (isEmpty) {
            EXPECT_EQ(nullptr, value);
        } else {
            EXPECT_TRUE(value != nullptr && CFEqual(CFSTR("x.xml"), value));
        }
        CFRelease(node);
    }
    CFRelease(attributes);
}

// A wide element (lists that grow and a name map that is merged several times), duplicate
// names, text with references, nested elements.
std::string WideDocument(const char* root, int count) {
    std::string xml = std::string("<") + root + ">";
    for (int i = 0; i < count; ++i) {
        const std::string name = "n" + std::to_string(i % (count / 2 + 1));
        xml += "<" + name + " Type=\"STRING\">v" + std::to_string(i) + " &amp; <i>x</i></" + name +
               ">";
    }
    return xml + "</" + root + ">";
}

std::unique_ptr<AAttribute> ParseInto(ANodeArena* arena, std::string const& xml,
                                      IAttributeMgr const& mgr, AAttribLoadPolicy const& policy) {
    AAttribXMLParser parser(mgr, policy, 0);
    parser.SetArena(arena);
    std::list<AQWString> includes;
    CFDataRef data = MakeData(xml);
    std::unique_ptr<AAttribute> doc(parser.ParseData(data, nullptr, 0, includes));
    CFRelease(data);
    return doc;
}

// What a tree answers, child by child.
std::vector<std::string> Describe(AAttribute const& root) {
    std::vector<std::string> out;
    for (unsigned int i = 0; i < root.GetNumChildren(false); ++i) {
        AAttribute* child = root.GetIndexedChild(i, false);
        out.push_back(Text(child->GetName()) + "=" + Text(child->GetValueText(false)) + "/" +
                      Text(root.GetNamedChild(child->GetName(), false)->GetValueText(false)));
    }
    return out;
}

// Trees read into an arena answer as trees on the heap do; nodes of both kinds are deleted
// alike, also when a merge moved heap nodes into an arena tree, and every reference the nodes
// held is given back before the arena goes.
std::string EmptyElements(std::size_t count) {
    std::string xml = "<r>";
    xml.reserve(4 * count + 7);
    for (std::size_t i = 0; i < count; ++i) xml += "<a/>";
    return xml + "</r>";
}

TEST(XMLReader, ElementsBeyondWhatTheBytesAllowAreRefused) {
    // An empty element is 4 bytes of XML and a whole node of the tree: a file holds the
    // allowance and one element per kBytesPerElement bytes, its root included.
    auto fitsIn = [](std::size_t count) {
        return count + 1 <= AAttribXMLParser::MaxElements(4 * count + 7);
    };
    std::size_t most = AAttribXMLParser::kElementAllowance;
    while (fitsIn(most + 1)) ++most;
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    std::string const largest = EmptyElements(most);
    {
        ANodeArena arena;
        // Told the file's size before the parse, as the attribute manager tells it.
        arena.Expect(largest.size() * ANodeArena::kBytesPerXMLByte);
        auto tree = ParseInto(&arena, largest, mgr, policy);
        EXPECT_EQ(most, tree->GetNamedChild(Str("r"), false)->GetNumChildren(false));
        // The tree stays within 6.7 times the bytes beyond the allowance's nodes.
        EXPECT_LE(
            arena.Reserved(),
            6.7 * largest.size() +
                6.7 * AAttribXMLParser::kBytesPerElement * AAttribXMLParser::kElementAllowance +
                (2u << 20));  // the arena's rounding of its last block
    }
    EXPECT_THROW(ParseXML(EmptyElements(most + 1), mgr, policy), AQWInternalException);
    // 20 MB of them stood for a gigabyte; the kept input of the reader's fuzz target too.
    EXPECT_THROW(ParseXML(EmptyElements(5000000), mgr, policy), AQWInternalException);
    std::ifstream in(std::string(QW_SOURCE_DIR) +
                     "/fuzz/regressions/attribute_xml/hundred-thousand-empty-elements.xml");
    std::stringstream kept;
    kept << in.rdbuf();
    ASSERT_GT(kept.str().size(), 400000u);
    EXPECT_THROW(ParseXML(kept.str(), mgr, policy), AQWInternalException);
}

TEST(XMLReader, ArenaTreesAnswerAndEndAsHeapTrees) {
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    const long live = qwplatform::testing::LiveObjectCount();
    {
        ANodeArena arena;
        auto inArena = ParseInto(&arena, WideDocument("r", 80), mgr, policy);
        auto onHeap = ParseInto(nullptr, WideDocument("r", 80), mgr, policy);
        EXPECT_GT(arena.Reserved(), 0u);
        AAttribute* arenaRoot = inArena->GetNamedChild(Str("r"), false);
        AAttribute* heapRoot = onHeap->GetNamedChild(Str("r"), false);
        const std::vector<std::string> expected = Describe(*heapRoot);
        ASSERT_EQ(80u, expected.size());
        EXPECT_EQ("n0=v0 &/v0 &", expected[0]);
        EXPECT_EQ("n0=v41 &/v0 &", expected[41]);  // the first of a name wins
        EXPECT_EQ(expected, Describe(*arenaRoot));

        // Heap nodes moved into the arena tree, then the arena tree deleted before the heap's.
        auto other = ParseInto(nullptr, WideDocument("r", 120), mgr, policy);
        inArena->MergeWith(policy, *other);
        EXPECT_EQ(100u, arenaRoot->GetNumChildren(false));  // n41 to n60 came over
        EXPECT_EQ("v60 &", Text(arenaRoot->GetNamedChild(Str("n60"), false)->GetValueText(false)));
        inArena.reset();
        other.reset();
        onHeap.reset();
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

}  // namespace

// The arena's blocks follow the input: a small tree takes a small first block, an expected
// input sizes the next block at once, and blocks grow geometrically, so the bytes reserved
// stay within a small multiple of the bytes asked for.
TEST(NodeArena, BlocksFollowTheInput) {
    {
        FakeAttributeMgr mgr;
        KeepAllPolicy policy;
        ANodeArena arena;
        auto doc = ParseInto(&arena, WideDocument("r", 40), mgr, policy);
        EXPECT_GT(arena.Reserved(), 0u);
        EXPECT_LE(arena.Reserved(), 4 * ANodeArena::kMinBlockSize);
    }
    {
        ANodeArena arena;
        arena.Expect(size_t(3) << 20);
        arena.Allocate(64);
        EXPECT_GE(arena.Reserved(), size_t(3) << 20);
        EXPECT_LE(arena.Reserved(), size_t(4) << 20);  // large blocks in whole large pages
    }
    ANodeArena arena;
    size_t asked = 0;
    for (size_t bytes : {size_t(48), size_t(1000), size_t(5000), size_t(24)}) {
        for (int i = 0; i < 4000; ++i) {
            arena.Allocate(bytes);
            asked += bytes;
            ASSERT_LE(arena.Reserved(), 3 * asked + ANodeArena::kMinBlockSize);
        }
    }
    // A request larger than a quarter of the next block gets a block of its own.
    const size_t before = arena.Reserved();
    arena.Allocate(size_t(40) << 20);
    EXPECT_EQ(before + (size_t(40) << 20), arena.Reserved());
}

// The arena keeps one reference per object however often it is held, takes adopted ones
// over (one of them given back at once when it keeps the object already), and gives every
// reference back when it goes, also for a tree dropped with it instead of deleted.
TEST(NodeArena, KeepsReferencesUntilItGoes) {
    CFStringRef text = CFStringCreateWithCString(nullptr, "shared", kCFStringEncodingUTF8);
    {
        ANodeArena arena;
        EXPECT_EQ(text, arena.Hold(text));
        arena.Hold(text);
        EXPECT_EQ(2, CFGetRetainCount(text));
        arena.Adopt(CFRetain(text));
        EXPECT_EQ(2, CFGetRetainCount(text));
    }
    EXPECT_EQ(1, CFGetRetainCount(text));
    CFRelease(text);

    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    const long live = qwplatform::testing::LiveObjectCount();
    {
        ANodeArena arena;
        auto doc = ParseInto(&arena, WideDocument("r", 200), mgr, policy);
        EXPECT_TRUE(arena.HoldsWholeTrees());
        (void)doc.release();  // its memory and references are the arena's
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());

    // A heap node attached to an arena tree marks the arena: that tree is deleted node by node.
    ANodeArena arena;
    auto doc = ParseInto(&arena, WideDocument("r", 20), mgr, policy);
    auto other = ParseInto(nullptr, WideDocument("r", 30), mgr, policy);
    doc->MergeWith(policy, *other);
    EXPECT_FALSE(arena.HoldsWholeTrees());
}
