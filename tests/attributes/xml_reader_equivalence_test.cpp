// The XML reader's direct path (expat's events into the tree) against the platform parser's
// callbacks: for every attribute XML the tests and the fuzz target keep, and for hand-made
// documents at the edges (text split by markup, references, CDATA, empty-element tags,
// refusals, the element allowance), both build the same tree node by node, collect the same
// includes, or fail the same way with the same message.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "attributes/AAttributeLoadError.h"
#include "attributes/ANodeArena.h"
#include "foundation/ABuffer.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AAttributeLoadError;
using com_qw_dropwell_util_2_3_3::ABuffer;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy;

// The name only labels failures. The bytes are a std::string with its own length because some
// documents contain zero bytes.
struct ADocument {
    std::string name;
    std::string bytes;
};

// Binary mode keeps line ends and zero bytes as they are on disk. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadAll(std::filesystem::path const& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every XML file of the test fixtures, and every input of the reader's fuzz target.
std::vector<ADocument> KeptDocuments() {
    std::vector<ADocument> documents;
    // A folder that does not exist makes the directory iterator throw, so the test fails instead
    // of quietly reading less.
    auto add = [&](std::filesystem::path const& folder, bool xmlOnly) {
        std::vector<std::filesystem::path> paths;
        for (auto const& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            if (xmlOnly && entry.path().extension() != ".xml") continue;
            paths.push_back(entry.path());
        }
        // The order of a directory walk is unspecified. One parser reads all the documents in turn
        // and the file index follows the position, so a fixed order is needed to repeat a failure.
        std::sort(paths.begin(), paths.end());
        for (auto const& path : paths) documents.push_back({path.string(), ReadAll(path)});
    };
    add(QW_FIXTURES_DIR, true);
    // The fuzz inputs are taken whatever their extension, as their names need not end in .xml.
    add(std::string(QW_SOURCE_DIR) + "/fuzz/corpus/attribute_xml", false);
    add(std::string(QW_SOURCE_DIR) + "/fuzz/regressions/attribute_xml", false);
    return documents;
}

// Gives count + 1 elements with the root, in 4 * count + 7 bytes. For count 2 that is
// <r><e/><e/></r>, three elements in 15 bytes.
std::string EmptyElements(size_t count) {
    std::string xml = "<r>";
    for (size_t i = 0; i < count; ++i) xml += "<e/>";
    return xml + "</r>";
}

// The largest number of empty elements under one root that a file may hold.
size_t MostEmptyElements() {
    // The search starts at the allowance and does not try smaller counts. Each round asks whether
    // one more empty element would fit: most + 1 of them make most + 2 elements with the root, in
    // 4 * (most + 1) + 7 bytes. It ends because the limit grows by less than one element for every
    // four bytes. If EmptyElements changes its markup, this formula has to change with it.
    size_t most = AAttribXMLParser::kElementAllowance;
    while (most + 2 <= AAttribXMLParser::MaxElements(4 * (most + 1) + 7)) ++most;
    return most;
}

// Documents at the edges of what the reader turns into nodes.
std::vector<ADocument> MadeDocuments() {
    // The innermost element has a start and an end tag of its own, so this is exactly 1024 levels.
    // Wrapping it in one more element gives the document that is a level too deep.
    std::string deep;
    for (int i = 0; i < 1024; ++i) deep += "<e>";
    for (int i = 0; i < 1024; ++i) deep += "</e>";
    // No expected result is written down, since the two paths are compared with each other, and a
    // document that both refuse is as useful as one that both accept. The order counts too: a good
    // document after a failed one shows that the parser carries nothing over. Texts with zero
    // bytes need an explicit length, such as 10 for the UTF-16 one, or they would end at the first
    // zero.
    std::vector<ADocument> made = {
        {"text split by comments and processing instructions",
         "<r><a>one<!-- c -->two<?pi data?>three</a><b> <!--x--> four </b></r>"},
        {"references of every kind",
         "<r><a>x &amp; y &lt;&gt;&quot;&apos; &#65;&#x42;&#x1F600;&#0;&#xD800;</a>"
         "<b>&#1114112;&#x110000;&#xZ;</b><c>&#12345678901;</c></r>"},
        {"CDATA, empty CDATA and CDATA in a refused element",
         "<r><a>before<![CDATA[ <raw> & ]]>after<![CDATA[]]></a>"
         "<refuse-me><![CDATA[gone]]>t</refuse-me><c><![CDATA[\n]]></c></r>"},
        {"whitespace-only text is dropped, mixed text kept",
         "<r>\n  <a>  </a>\n<b> x </b><c>\t\r\n</c><d>a\r\nb</d></r>"},
        {"long and repeated texts", "<r><a>" + std::string(64, 'x') + "</a><b>" +
                                        std::string(65, 'y') + "</b><c>" + std::string(64, 'x') +
                                        "</c><d>" + std::string(200, 'z') + "&amp;" +
                                        std::string(10, 'w') + "</d></r>"},
        {"attributes on empty-element tags and end tags",
         "<r><a AVAILABLE=\"NO\">t</a><b AVAILABLE=\"NO\"/><c File=\"x.xml\"/>"
         "<d File=\"y.xml\"></d><e File=\"\">t</e><f AVAILABLE=\"no\">t</f>"
         "<g File=\"z.xml\" AVAILABLE=\"NO\">t</g><h  File = 'q.xml' ></h></r>"},
        {"the same attribute sets in another order and on other names",
         "<r><a x=\"1\" y=\"2\">t</a><b y=\"2\" x=\"1\">t</b><c x=\"1\" y=\"2\"/>"
         "<a x=\"1\" y=\"2\">u</a><a>v</a></r>"},
        {"many attributes",
         [] {
             std::string xml = "<r><a";
             // The names n0 to n39 are all different while the values repeat every seven, so n0
             // and n7 both have v0.
             for (int i = 0; i < 40; ++i) {
                 xml += " n" + std::to_string(i) + "=\"v" + std::to_string(i % 7) + "\"";
             }
             return xml + ">t</a></r>";
         }()},
        {"discovery marks",
         "<r NeededForDiscovery=\"YES\"><a NeededForDiscovery=\"ALL\"><x><y>t</y></x></a>"
         "<b NeededForDiscovery=\"YES\"><x>t</x><y NeededForDiscovery=\"ALL\">u</y></b>"
         "<c>t</c><d NeededForDiscovery=\"yes\"/><e NeededForDiscovery=\"ALL\"/></r>"},
        {"discovery mark on the document's root only", "<r NeededForDiscovery=\"ALL\"><a/></r>"},
        {"platforms and code bases",
         "<r><a Platform=\"OSX GE 10.3\">t</a><b Platform=\"OS9\">t</b>"
         "<c CodeBase=\"ostrel\">t</c><d CodeBase=\"kestova\">t</d><e Platform=\"\">t</e></r>"},
        {"a malformed platform list", "<r><a>t</a><b Platform=\",OSX\"><c/></b></r>"},
        {"refusals, includes of refused elements and a throwing policy",
         "<r><refuse-a File=\"no.xml\"><x File=\"no2.xml\"/>t</refuse-a>"
         "<k File=\"yes.xml\">t</k><throw-here/><after/></r>"},
        {"a throw while a refused element is open",
         "<r><refuse-a><x>t</x></refuse-a><throw-here/></r>"},
        {"names and texts outside ASCII",
         "<r><\xC3\xA9l\xC3\xA9ment a=\"\xE2\x82\xAC\">"
         "\xF0\x9F\x98\x80 caf\xC3\xA9</\xC3\xA9l\xC3\xA9ment></r>"},
        {"declared Latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><a b=\"\xE9\">caf\xE9</a></r>"},
        {"a document type without entities",
         "<!DOCTYPE r PUBLIC \"-//x//y\" \"r.dtd\"><r><a>t</a></r>"},
        {"a skipped entity", "<!DOCTYPE r SYSTEM \"r.dtd\"><r><a>x&undeclared;y</a></r>"},
        {"an entity declaration", "<!DOCTYPE r [<!ENTITY a \"aa\">]><r>&a;</r>"},
        {"comments and processing instructions outside the root",
         "<?xml version=\"1.0\"?><!-- before --><?pi x?><r>t</r><!-- after -->"},
        {"nested as deep as allowed", deep},
        {"nested one deeper than allowed", "<f>" + deep + "</f>"},
        {"not well formed", "<r><a></r>"},
        {"an undeclared entity", "<r>&undeclared;</r>"},
        {"bytes that are no UTF-8", "<r>\xFF\xFE</r>"},
        {"UTF-16", std::string("\xFF\xFE<\0r\0/\0>\0", 10)},
        {"no bytes", ""},
        {"a single zero byte", std::string(1, '\0')},
        {"text after the root", "<r/>junk"},
        {"as many elements as the bytes allow", EmptyElements(MostEmptyElements())},
        {"one element more than the bytes allow", EmptyElements(MostEmptyElements() + 1)},
    };
    return made;
}

// Refuses every element whose name starts with "refuse", and raises for "throw-here".
class RefusingPolicy : public ATravineAttribLoadPolicy {
public:
    RefusingPolicy() : ATravineAttribLoadPolicy(kOstrel, false) {}
    bool ShouldAddChild(AAttribute const& parent, AAttribute const& child) const override {
        // The throwing name is tested first. A name shorter than "refuse" simply compares unequal,
        // so r passes on to the base policy, which decides about everything not refused here.
        const std::string name = Text(child.GetName());
        if (name == "throw-here") throw AQWInternalException();
        if (name.compare(0, 6, "refuse") == 0) return false;
        return ATravineAttribLoadPolicy::ShouldAddChild(parent, child);
    }
};

// The exceptions that the comparison tells apart. Anything else that is thrown counts as kOther,
// so two different unexpected exceptions would compare as equal.
enum class AOutcome { kTree, kInternal, kBadParameter, kOther };

// The tree is set only when the outcome is kTree. The includes and the message are filled after a
// failure too, because both paths must also leave the same traces when they fail.
struct AResult {
    AOutcome outcome = AOutcome::kOther;
    std::unique_ptr<AAttribute> tree;
    std::vector<std::string> includes;
    std::string message;  // the parser's message noted for the load
};

std::string Describe(CFTypeRef object) {
    if (object == nullptr) return "(null)";
    // The copy belongs to the caller. The text is moved into a std::string before the release, so
    // nothing depends on the CF object afterwards.
    CFStringRef description = CFCopyDescription(object);
    std::string text = Text(AQWString(description));
    CFRelease(description);
    return text;
}

// Walks both trees in step, the direct one first in the argument list. An ASSERT leaves only the
// current call, so every caller has to look for a fatal failure itself before going on.
void ExpectSameNode(AAttribute const& direct, AAttribute const& reference,
                    std::string const& where) {
    SCOPED_TRACE(where);
    ASSERT_EQ(reference.GetTypeCode(), direct.GetTypeCode());
    CFStringRef const name = reference.GetXMLString();
    // Null has to agree on both sides before CFEqual is called, which needs two real objects.
    ASSERT_EQ(name == nullptr, direct.GetXMLString() == nullptr);
    if (name != nullptr) {
        ASSERT_TRUE(CFEqual(name, direct.GetXMLString()))
            << Describe(name) << " / " << Describe(direct.GetXMLString());
    }
    CFDictionaryRef const attributes = reference.GetXMLAttributes();
    ASSERT_EQ(attributes == nullptr, direct.GetXMLAttributes() == nullptr);
    if (attributes != nullptr) {
        EXPECT_TRUE(CFEqual(attributes, direct.GetXMLAttributes()))
            << Describe(attributes) << " / " << Describe(direct.GetXMLAttributes());
    }
    EXPECT_EQ(reference.IsAvailable(), direct.IsAvailable());
    EXPECT_EQ(reference.GetFileIndex(), direct.GetFileIndex());
    ABuffer referenceData;
    ABuffer directData;
    reference.GetXMLDataValue(referenceData);
    direct.GetXMLDataValue(directData);
    EXPECT_TRUE(referenceData == directData);
    const unsigned int count = reference.GetNumChildrenPrivate();
    ASSERT_EQ(count, direct.GetNumChildrenPrivate());
    for (unsigned int i = 0; i < count; ++i) {
        auto const* referenceChild = static_cast<AAttribute const*>(reference.GetChildAtIndex(i));
        auto const* directChild = static_cast<AAttribute const*>(direct.GetChildAtIndex(i));
        ASSERT_NE(nullptr, directChild);
        // The parent link is checked only in the direct tree, against the node that the walk came
        // from.
        EXPECT_EQ(&direct, directChild->GetParentPrivate());
        // The name map answers the same child for the name.
        auto const* referenceEntry = reference.FindInMap(referenceChild->GetXMLString());
        auto const* directEntry = direct.FindInMap(directChild->GetXMLString());
        ASSERT_EQ(referenceEntry == nullptr, directEntry == nullptr);
        if (referenceEntry != nullptr) {
            // Only the indexes can be compared, as the children are different objects in the two
            // trees. With children a, b, c, a, a the entry for a must give index 0 in both.
            EXPECT_EQ(referenceEntry->second, directEntry->second);
        }
        // The path grows by the child's position, so a failure reads like document/0/2.
        ExpectSameNode(*directChild, *referenceChild, where + "/" + std::to_string(i));
        if (::testing::Test::HasFatalFailure()) return;
    }
}

template <class Parse>
AResult Run(Parse const& parse, std::string const& bytes) {
    AResult result;
    // The noted message outlives a load. Without clearing it, a parse that notes nothing would
    // seem to repeat the message of the one before.
    AAttributeLoadError::Clear();
    // The list starts with an entry of its own, so a path that replaces the list instead of adding
    // to it is found out.
    std::list<AQWString> includes{Str("before/any.xml")};
    CFDataRef data = MakeData(bytes);
    // Every exception is caught here, so the data is released below on success and failure alike.
    // When the parse throws, reset is not reached and the tree stays null.
    try {
        result.tree.reset(parse(data, includes));
        result.outcome = AOutcome::kTree;
    } catch (AQWInternalException const&) {
        result.outcome = AOutcome::kInternal;
    } catch (AQWBadParameterException const&) {
        result.outcome = AOutcome::kBadParameter;
    } catch (...) {
        result.outcome = AOutcome::kOther;
    }
    CFRelease(data);
    for (AQWString const& include : includes) result.includes.push_back(Text(include));
    result.message = AAttributeLoadError::Last().message;
    return result;
}

// Parses every document with both paths under one setup: each path through one parser and one
// arena (or none) for all the documents, as a load reads its files.
void ExpectSameReading(std::vector<ADocument> const& documents, int loadType,
                       AAttribLoadPolicy const& policy, bool inArenas) {
    FakeAttributeMgr mgr;
    // The arenas are declared before the parsers and the kept trees, so they are destroyed after
    // both. Each path has its own arena and parser, and nothing built by one can help the other.
    ANodeArena directArena;
    ANodeArena referenceArena;
    AAttribXMLParser direct(mgr, policy, loadType);
    AAttribXMLParser reference(mgr, policy, loadType);
    if (inArenas) {
        direct.SetArena(&directArena);
        reference.SetArena(&referenceArena);
    }
    std::vector<std::unique_ptr<AAttribute>> kept;  // trees live as long as their arena
    unsigned int fileIndex = 0;
    for (ADocument const& document : documents) {
        SCOPED_TRACE(document.name);
        // Starts at 1 and is the same for both paths. ExpectSameNode compares it on each node.
        ++fileIndex;
        AResult fromDirect = Run(
            [&](CFDataRef data, std::list<AQWString>& includes) {
                return direct.ParseData(data, nullptr, fileIndex, includes);
            },
            document.bytes);
        AResult fromReference = Run(
            [&](CFDataRef data, std::list<AQWString>& includes) {
                return reference.ParseDataWithPlatformParser(data, nullptr, fileIndex, includes);
            },
            document.bytes);
        // This must be fatal: if only the reference path built a tree, the comparison below would
        // dereference a null one.
        ASSERT_EQ(fromReference.outcome, fromDirect.outcome) << fromReference.message;
        EXPECT_EQ(fromReference.message, fromDirect.message);
        EXPECT_EQ(fromReference.includes, fromDirect.includes);
        if (fromReference.outcome == AOutcome::kTree) {
            ExpectSameNode(*fromDirect.tree, *fromReference.tree, "document");
            if (::testing::Test::HasFatalFailure()) return;
        }
        // Earlier trees stay alive while later documents are read, so names or attribute sets
        // shared between files are in use by several trees at once. Failed parses add null
        // pointers, which do no harm.
        kept.push_back(std::move(fromDirect.tree));
        kept.push_back(std::move(fromReference.tree));
    }
}

void ExpectSameReadingEverywhere(std::vector<ADocument> const& documents) {
    KeepAllPolicy keepAll;
    ATravineAttribLoadPolicy ostrel(ATravineAttribLoadPolicy::kOstrel, false);
    ATravineAttribLoadPolicy kestova(ATravineAttribLoadPolicy::kKestova, false);
    RefusingPolicy refusing;
    const struct {
        char const* name;
        AAttribLoadPolicy const* policy;
    } policies[] = {{"keep all", &keepAll},
                    {"ostrel", &ostrel},
                    {"kestova", &kestova},
                    {"refusing", &refusing}};
    // The policies already exist here and still exist at the final count, so whatever they hold
    // cancels out. What remains is what the parsers, arenas and trees of the runs leave behind.
    const long live = qwplatform::testing::LiveObjectCount();
    // Four policies, three load types and two ways of allocating make 24 rounds, and each round
    // reads every document once by each path.
    for (auto const& policy : policies) {
        for (int loadType : {0, 1, 2}) {
            for (bool inArenas : {true, false}) {
                SCOPED_TRACE(std::string(policy.name) + ", load type " + std::to_string(loadType) +
                             (inArenas ? ", in arenas" : ", on the heap"));
                // ExpectSameReading returns normally even after a fatal failure, so EndLoad is
                // still reached, and the failure is looked at only after that.
                policy.policy->BeginLoad();
                ExpectSameReading(documents, loadType, *policy.policy, inArenas);
                policy.policy->EndLoad();
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(XMLReaderEquivalence, KeptDocumentsReadTheSameBothWays) {
    std::vector<ADocument> const documents = KeptDocuments();
    // With wrong folders the lists could be nearly empty and the test would pass without comparing
    // much.
    ASSERT_GT(documents.size(), 30u);
    ExpectSameReadingEverywhere(documents);
}

TEST(XMLReaderEquivalence, EdgesReadTheSameBothWays) {
    ExpectSameReadingEverywhere(MadeDocuments());
}

// The direct path shares names and attribute sets between the files of one parser: a change
// of arena starts afresh, and trees of the earlier arena keep what they hold.
TEST(XMLReaderEquivalence, ArenaChangeBetweenParsesKeepsTreesWhole) {
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    AAttribXMLParser parser(mgr, policy, 0);
    const std::string xml = "<r><a k=\"v\">text</a><b k=\"v\"/></r>";
    std::list<AQWString> includes;
    // The same bytes are parsed three times, so each parse meets the names and the attribute set
    // that the parser has already seen.
    CFDataRef data = MakeData(xml);
    std::unique_ptr<AAttribute> later;
    {
        auto first = std::make_unique<ANodeArena>();
        parser.SetArena(first.get());
        std::unique_ptr<AAttribute> tree(parser.ParseData(data, nullptr, 0, includes));
        // The tree goes before the arena that its nodes live in. The same order is kept for the
        // second pair below.
        tree.reset();
        first.reset();
        auto second = std::make_unique<ANodeArena>();
        // The parser still has the first arena, already destroyed, until this call, so no parse
        // may come in between. The second arena may even get the address of the first, so equal
        // addresses do not mean the same arena.
        parser.SetArena(second.get());
        std::unique_ptr<AAttribute> again(parser.ParseData(data, nullptr, 0, includes));
        // Without an arena the nodes go on the heap. What the parser kept from the second arena
        // must not end up in this tree.
        parser.SetArena(nullptr);
        later.reset(parser.ParseData(data, nullptr, 0, includes));
        again.reset();
        second.reset();
    }
    // The heap tree outlives both arenas and still reads its names, texts and attributes.
    AAttribute* a = later->GetNamedChild(Str("r"), false)->GetNamedChild(Str("a"), false);
    EXPECT_EQ("a", Text(a->GetName()));
    EXPECT_EQ("v", Text(a->GetXMLAttributeValue(Str("k"), nullptr, false)));
    ABuffer text;
    a->GetXMLDataValue(text);
    // Four characters in UTF-16 take eight bytes.
    EXPECT_EQ(8u, text.size());
    CFRelease(data);
}

}  // namespace
