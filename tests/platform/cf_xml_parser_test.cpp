// The XML parser stand-in against expected callback sequences: references, empty elements,
// CDATA, whitespace runs, skipped subtrees, abort, malformed and refused input.
#include <CoreFoundation/CFXMLParser.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string UTF8(CFStringRef s) {
    if (s == nullptr) return "(null)";
    CFIndex length = CFStringGetLength(s);
    CFIndex used = 0;
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0, &used);
    std::string out(static_cast<size_t>(used), '\0');
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                     reinterpret_cast<UInt8*>(&out[0]), used, &used);
    return out;
}

const char* TypeName(CFXMLNodeTypeCode type) {
    switch (type) {
        case kCFXMLNodeTypeDocument:
            return "doc";
        case kCFXMLNodeTypeElement:
            return "elem";
        case kCFXMLNodeTypeProcessingInstruction:
            return "pi";
        case kCFXMLNodeTypeComment:
            return "comment";
        case kCFXMLNodeTypeText:
            return "text";
        case kCFXMLNodeTypeCDATASection:
            return "cdata";
        case kCFXMLNodeTypeEntityReference:
            return "ref";
        case kCFXMLNodeTypeDocumentType:
            return "doctype";
        case kCFXMLNodeTypeWhitespace:
            return "ws";
        default:
            return "?";
    }
}

// Records every callback as text; items are numbered in creation order (1 = document).
struct Recorder {
    std::vector<std::string> events;
    int nextItem = 0;
    std::string refuse;   // elements of this name (and leaves of this text) answer null
    std::string abortOn;  // abort when creating an element of this name
    std::string throwOn;  // throw when creating an element of this name
    bool refuseDocument = false;
    std::vector<CFXMLNodeRef> kept;  // copies of created nodes, released by the destructor

    ~Recorder() {
        for (CFXMLNodeRef node : kept) CFRelease(node);
    }

    static void* Create(CFXMLParserRef parser, CFXMLNodeRef node, void* info) {
        auto* r = static_cast<Recorder*>(info);
        const CFXMLNodeTypeCode type = CFXMLNodeGetTypeCode(node);
        const std::string text = UTF8(CFXMLNodeGetString(node));
        std::string event = std::string(TypeName(type)) + " " + text;
        if (type == kCFXMLNodeTypeElement) {
            auto const* info = static_cast<CFXMLElementInfo const*>(CFXMLNodeGetInfoPtr(node));
            if (info->isEmpty) event += " /";
            for (CFIndex i = 0; i < CFArrayGetCount(info->attributeOrder); ++i) {
                auto key =
                    static_cast<CFStringRef>(CFArrayGetValueAtIndex(info->attributeOrder, i));
                auto value = static_cast<CFStringRef>(CFDictionaryGetValue(info->attributes, key));
                event += " " + UTF8(key) + "=" + UTF8(value);
            }
            if (text == r->abortOn) {
                r->events.push_back("abort");
                CFXMLParserAbort(parser, kCFXMLErrorNoData, CFSTR("stopped by the test"));
                return nullptr;
            }
            if (text == r->throwOn) throw std::runtime_error("from a callback");
        }
        if ((type == kCFXMLNodeTypeDocument && r->refuseDocument) ||
            (!r->refuse.empty() && text == r->refuse)) {
            r->events.push_back(event + " -> null");
            return nullptr;
        }
        r->kept.push_back(CFXMLNodeCreateCopy(kCFAllocatorDefault, node));
        const int item = ++r->nextItem;
        r->events.push_back(event + " -> " + std::to_string(item));
        return reinterpret_cast<void*>(static_cast<intptr_t>(item));
    }
    static void AddChild(CFXMLParserRef, void* parent, void* child, void* info) {
        static_cast<Recorder*>(info)->events.push_back(
            "add " + std::to_string(reinterpret_cast<intptr_t>(parent)) + " " +
            std::to_string(reinterpret_cast<intptr_t>(child)));
    }
    static void End(CFXMLParserRef, void* item, void* info) {
        static_cast<Recorder*>(info)->events.push_back(
            "end " + std::to_string(reinterpret_cast<intptr_t>(item)));
    }
};

struct Result {
    bool ok;
    CFXMLParserStatusCode status;
    std::vector<std::string> events;
};

Result Parse(std::string const& xml, Recorder& r,
             CFOptionFlags options = kCFXMLParserSkipWhitespace) {
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(xml.data()),
                                  static_cast<CFIndex>(xml.size()));
    CFXMLParserCallBacks callBacks = {1,       Recorder::Create, Recorder::AddChild, Recorder::End,
                                      nullptr, nullptr};
    CFXMLParserContext context = {0, &r, nullptr, nullptr, nullptr};
    CFXMLParserRef parser =
        CFXMLParserCreate(kCFAllocatorDefault, data, nullptr, options, 1, &callBacks, &context);
    CFRelease(data);
    EXPECT_NE(nullptr, parser);
    Result result{};
    if (parser == nullptr) return result;
    result.ok = CFXMLParserParse(parser);
    result.status = CFXMLParserGetStatusCode(parser);
    result.events = r.events;
    if (!result.ok) {
        CFStringRef description = CFXMLParserCopyErrorDescription(parser);
        EXPECT_NE(nullptr, description);
        if (description != nullptr) CFRelease(description);
    }
    CFRelease(parser);
    return result;
}

Result Parse(std::string const& xml, CFOptionFlags options = kCFXMLParserSkipWhitespace) {
    Recorder r;
    return Parse(xml, r, options);
}

typedef std::vector<std::string> Events;

TEST(CFXMLParser, ReportsNodesInDocumentOrder) {
    const Result r = Parse("<a k=\"v\" j='w'>x<b/>y<!--c--><?pi data?></a>");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(kCFXMLStatusParseSuccessful, r.status);
    EXPECT_EQ((Events{"doc  -> 1", "elem a k=v j=w -> 2", "add 1 2", "text x -> 3", "add 2 3",
                      "elem b / -> 4", "add 2 4", "end 4", "text y -> 5", "add 2 5",
                      "comment c -> 6", "add 2 6", "pi pi -> 7", "add 2 7", "end 2"}),
              r.events);
}

TEST(CFXMLParser, EntityAndCharacterReferencesAreNodesOfTheirOwn) {
    struct Case {
        const char* xml;
        Events body;  // events between the element's add and its end
    } const cases[] = {
        {"<a>a&amp;b</a>",
         {"text a -> 3", "add 2 3", "ref amp -> 4", "add 2 4", "text b -> 5", "add 2 5"}},
        {"<a>&#65;&#x41;&lt;&gt;&apos;&quot;</a>",
         {"ref #65 -> 3", "add 2 3", "ref #x41 -> 4", "add 2 4", "ref lt -> 5", "add 2 5",
          "ref gt -> 6", "add 2 6", "ref apos -> 7", "add 2 7", "ref quot -> 8", "add 2 8"}},
        {"<a>&#x1F600;</a>", {"ref #x1F600 -> 3", "add 2 3"}},
        // A run of whitespace alone is never reported, whatever its neighbours.
        {"<a> &amp; </a>", {"ref amp -> 3", "add 2 3"}},
        {"<a>&lt; &gt;</a>", {"ref lt -> 3", "add 2 3", "ref gt -> 4", "add 2 4"}},
        {"<a>\n  <b/>\n</a>", {"elem b / -> 3", "add 2 3", "end 3"}},
        // Inside CDATA an ampersand is literal; the section is one node.
        {"<a>t<![CDATA[&amp;<b>]]>u</a>",
         {"text t -> 3", "add 2 3", "cdata &amp;<b> -> 4", "add 2 4", "text u -> 5", "add 2 5"}},
        // Line ends are normalised in text.
        {"<a>l1\r\nl2</a>", {"text l1\nl2 -> 3", "add 2 3"}},
    };
    for (auto const& c : cases) {
        Events expected{"doc  -> 1", "elem a -> 2", "add 1 2"};
        expected.insert(expected.end(), c.body.begin(), c.body.end());
        expected.push_back("end 2");
        const Result r = Parse(c.xml);
        EXPECT_TRUE(r.ok) << c.xml;
        EXPECT_EQ(expected, r.events) << c.xml;
    }
}

TEST(CFXMLParser, EmptyElementFlagAndDecodedAttributes) {
    const Result r =
        Parse("<r><x Type=\"INTEGER\"/><y Type=\"INTEGER\"></y><z v=\"a&amp;b&#66;&lt;\" /></r>");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ((Events{"doc  -> 1", "elem r -> 2", "add 1 2", "elem x / Type=INTEGER -> 3",
                      "add 2 3", "end 3", "elem y Type=INTEGER -> 4", "add 2 4", "end 4",
                      "elem z / v=a&bB< -> 5", "add 2 5", "end 5", "end 2"}),
              r.events);
}

// The attributes dictionaries that a parse hands out, one per element in document order.
struct ADictionaries {
    std::vector<CFDictionaryRef> sets;  // retained
    ~ADictionaries() {
        for (CFDictionaryRef set : sets) CFRelease(set);
    }
    static void* Create(CFXMLParserRef, CFXMLNodeRef node, void* info) {
        if (CFXMLNodeGetTypeCode(node) == kCFXMLNodeTypeElement) {
            auto const* element = static_cast<CFXMLElementInfo const*>(CFXMLNodeGetInfoPtr(node));
            static_cast<ADictionaries*>(info)->sets.push_back(
                static_cast<CFDictionaryRef>(CFRetain(element->attributes)));
        }
        return info;
    }
};

TEST(CFXMLParser, ElementsOfEqualAttributesShareOneSetAndNoOtherElementDoes) {
    // Twenty attributes, more than a short element has; the values and order read back whole.
    std::string many = "<m";
    std::string expected = "elem m /";
    for (int i = 0; i < 20; ++i) {
        const std::string name = "n" + std::to_string(i);
        const std::string value = std::string(static_cast<size_t>(i), 'v') + std::to_string(i);
        many += " " + name + "=\"" + value + "\"";
        expected += " " + name + "=" + value;
    }
    many += "/>";
    const std::string xml =
        "<r><e/><s a=\"bc\"/><s ab=\"c\"/><s a=\"bc\"/><e/>" + many + many + "<s a=\"\"/><e/></r>";
    const Result r = Parse(xml);
    ASSERT_TRUE(r.ok);
    const Events elements = [&] {
        Events out;
        for (std::string const& event : r.events) {
            if (event.rfind("elem ", 0) == 0) out.push_back(event.substr(0, event.find(" -> ")));
        }
        return out;
    }();
    EXPECT_EQ((Events{"elem r", "elem e /", "elem s / a=bc", "elem s / ab=c", "elem s / a=bc",
                      "elem e /", expected, expected, "elem s / a=", "elem e /"}),
              elements);

    ADictionaries seen;
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(xml.data()),
                                  static_cast<CFIndex>(xml.size()));
    CFXMLParserCallBacks callBacks = {1, ADictionaries::Create, nullptr, nullptr, nullptr, nullptr};
    CFXMLParserContext context = {0, &seen, nullptr, nullptr, nullptr};
    CFXMLParserRef parser = CFXMLParserCreate(kCFAllocatorDefault, data, nullptr,
                                              kCFXMLParserSkipWhitespace, 1, &callBacks, &context);
    CFRelease(data);
    ASSERT_NE(nullptr, parser);
    EXPECT_TRUE(CFXMLParserParse(parser));
    CFRelease(parser);
    ASSERT_EQ(10u, seen.sets.size());
    // r, e, e and e: no attributes, one empty set.
    EXPECT_EQ(0, CFDictionaryGetCount(seen.sets[0]));
    EXPECT_EQ(seen.sets[0], seen.sets[1]);
    EXPECT_EQ(seen.sets[0], seen.sets[5]);
    EXPECT_EQ(seen.sets[0], seen.sets[9]);
    EXPECT_EQ(seen.sets[2], seen.sets[4]);  // a="bc" twice
    EXPECT_NE(seen.sets[2], seen.sets[3]);  // not ab="c", whose texts join the same way
    EXPECT_EQ(seen.sets[6], seen.sets[7]);
    EXPECT_EQ(20, CFDictionaryGetCount(seen.sets[6]));
    EXPECT_NE(seen.sets[2], seen.sets[8]);
    EXPECT_NE(seen.sets[0], seen.sets[8]);
}

TEST(CFXMLParser, WhitespaceRunsAreNodesWithoutTheSkipOption) {
    const Result r = Parse("<a> <b/>x y</a>", kCFXMLParserNoOptions);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ((Events{"doc  -> 1", "elem a -> 2", "add 1 2", "ws   -> 3", "add 2 3",
                      "elem b / -> 4", "add 2 4", "end 4", "text x y -> 5", "add 2 5", "end 2"}),
              r.events);
}

TEST(CFXMLParser, NullAnswerSkipsTheSubtree) {
    Recorder r;
    r.refuse = "skip";
    const Result result = Parse("<a><skip><in>t</in><skip/></skip><b>u</b></a>", r);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ((Events{"doc  -> 1", "elem a -> 2", "add 1 2", "elem skip -> null", "elem b -> 3",
                      "add 2 3", "text u -> 4", "add 3 4", "end 3", "end 2"}),
              result.events);

    Recorder leaf;
    leaf.refuse = "t";  // a refused text drops only that node
    const Result leafResult = Parse("<a>t<b/></a>", leaf);
    ASSERT_TRUE(leafResult.ok);
    EXPECT_EQ((Events{"doc  -> 1", "elem a -> 2", "add 1 2", "text t -> null", "elem b / -> 3",
                      "add 2 3", "end 3", "end 2"}),
              leafResult.events);
}

TEST(CFXMLParser, RefusedDocumentReportsNothingButIsStillChecked) {
    Recorder r;
    r.refuseDocument = true;
    const Result ok = Parse("<a><b/></a>", r);
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ((Events{"doc  -> null"}), ok.events);

    Recorder bad;
    bad.refuseDocument = true;
    EXPECT_FALSE(Parse("<a><b></a>", bad).ok);
}

TEST(CFXMLParser, AbortStopsEveryFurtherCallback) {
    Recorder r;
    r.abortOn = "stop";
    const Result result = Parse("<a>text<stop/><b/>more</a>", r);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(kCFXMLErrorNoData, result.status);
    // The text before the abort was flushed; nothing follows, not even the end of <stop/>.
    EXPECT_EQ((Events{"doc  -> 1", "elem a -> 2", "add 1 2", "text text -> 3", "add 2 3", "abort"}),
              result.events);
}

TEST(CFXMLParser, ExceptionInCallbackFailsTheParse) {
    Recorder r;
    r.throwOn = "boom";
    const Result result = Parse("<a><boom/><b/></a>", r);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ((Events{"doc  -> 1", "elem a -> 2", "add 1 2"}), result.events);
}

TEST(CFXMLParser, MalformedInputFails) {
    const char* const cases[] = {
        "",
        "not xml",
        "<a>",
        "<a></b>",
        "<a>&foo;</a>",          // undeclared entity
        "<a>&#X41;</a>",         // capital X
        "<a x=\"1\" x=\"2\"/>",  // duplicate attribute
        "<a/><b/>",
        "<a>\xC3\x28</a>",  // not UTF-8
        "<a>]]></a>",
    };
    for (const char* xml : cases) {
        const Result r = Parse(xml);
        EXPECT_FALSE(r.ok) << xml;
        EXPECT_EQ(kCFXMLErrorMalformedDocument, r.status) << xml;
    }
}

TEST(CFXMLParser, EntityDeclarationsAreRefused) {
    const char* const cases[] = {
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
        "<!DOCTYPE a [<!ENTITY % p \"x\">]><a/>",
        "<!DOCTYPE a [<!ENTITY ext SYSTEM \"file:///etc/passwd\">]><a>&ext;</a>",
    };
    for (const char* xml : cases) {
        Recorder r;
        const Result result = Parse(xml, r);
        EXPECT_FALSE(result.ok) << xml;
        EXPECT_EQ(kCFXMLErrorMalformedDocument, result.status) << xml;
        for (auto const& event : result.events) EXPECT_EQ(std::string::npos, event.find("ref"));
    }
    // The classic expansion bomb fails at its first declaration.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i) {
        bomb += "<!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j) bomb += "&lol" + (i > 1 ? std::to_string(i - 1) : "") + ";";
        bomb += "\">";
    }
    bomb += "]><lolz>&lol9;</lolz>";
    Recorder r;
    const Result result = Parse(bomb, r);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ((Events{"doc  -> 1", "doctype lolz -> 2", "add 1 2"}), result.events);
}

TEST(CFXMLParser, UnreadExternalSubsetLeavesEntitiesAsReferences) {
    // No DTD is loaded: the undeclared entity stands as a reference.
    const Result r = Parse("<!DOCTYPE a SYSTEM \"missing.dtd\"><a>&foo;</a>");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ((Events{"doc  -> 1", "doctype a -> 2", "add 1 2", "elem a -> 3", "add 1 3",
                      "ref foo -> 4", "add 3 4", "end 3"}),
              r.events);
}

TEST(CFXMLParser, NestingDeeperThan1024Fails) {
    auto nested = [](int depth) {
        std::string xml;
        for (int i = 0; i < depth; ++i) xml += "<e>";
        for (int i = 0; i < depth; ++i) xml += "</e>";
        return xml;
    };
    EXPECT_TRUE(Parse(nested(1024)).ok);
    const Result deep = Parse(nested(1025));
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(kCFXMLErrorMalformedDocument, deep.status);
    EXPECT_FALSE(Parse(nested(100000)).ok);
}

TEST(CFXMLParser, EncodingsOtherThanUTF16) {
    const std::string utf16le("\xFF\xFE<\0a\0/\0>\0", 10);
    const std::string utf16be("\xFE\xFF\0<\0a\0/\0>", 10);
    const std::string noBom("<\0a\0/\0>\0", 8);
    for (std::string const& xml : {utf16le, utf16be, noBom}) {
        Recorder r;
        const Result result = Parse(xml, r);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(kCFXMLErrorMalformedDocument, result.status);
        EXPECT_TRUE(result.events.empty());
    }
    const Result latin1 = Parse("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>");
    ASSERT_TRUE(latin1.ok);
    EXPECT_EQ("text \xC3\xA9 -> 3", latin1.events.at(3));
    const Result bom = Parse("\xEF\xBB\xBF<a>\xC3\xA9</a>");
    ASSERT_TRUE(bom.ok);
    EXPECT_EQ("text \xC3\xA9 -> 3", bom.events.at(3));
}

TEST(CFXMLParser, ParsesOnceAndLeaksNothing) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        Recorder r;
        CFDataRef data = CFDataCreate(kCFAllocatorDefault,
                                      reinterpret_cast<UInt8 const*>("<a x=\"1\">t</a>"), 14);
        CFXMLParserCallBacks callBacks = {
            1, Recorder::Create, Recorder::AddChild, Recorder::End, nullptr, nullptr};
        CFXMLParserContext context = {0, &r, nullptr, nullptr, nullptr};
        CFXMLParserRef parser =
            CFXMLParserCreate(kCFAllocatorDefault, data, nullptr, kCFXMLParserSkipWhitespace, 1,
                              &callBacks, &context);
        ASSERT_NE(nullptr, parser);
        EXPECT_EQ(kCFXMLStatusParseNotBegun, CFXMLParserGetStatusCode(parser));
        EXPECT_TRUE(CFXMLParserParse(parser));
        EXPECT_EQ(reinterpret_cast<void*>(1), CFXMLParserGetDocument(parser));
        EXPECT_FALSE(CFXMLParserParse(parser));
        CFRelease(parser);

        // Unsupported options, node versions and missing callbacks refuse creation.
        EXPECT_EQ(nullptr, CFXMLParserCreate(kCFAllocatorDefault, data, nullptr, 1u << 5, 1,
                                             &callBacks, &context));
        EXPECT_EQ(nullptr, CFXMLParserCreate(kCFAllocatorDefault, data, nullptr, 0, 2, &callBacks,
                                             &context));
        CFXMLParserCallBacks none = {1, nullptr, nullptr, nullptr, nullptr, nullptr};
        EXPECT_EQ(nullptr,
                  CFXMLParserCreate(kCFAllocatorDefault, data, nullptr, 0, 1, &none, &context));
        CFRelease(data);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

// Reports the document's source URL as the created document item.
void* SourceOfDocument(CFXMLParserRef, CFXMLNodeRef node, void* info) {
    if (CFXMLNodeGetTypeCode(node) == kCFXMLNodeTypeDocument) {
        auto const* doc = static_cast<CFXMLDocumentInfo const*>(CFXMLNodeGetInfoPtr(node));
        *static_cast<std::string*>(info) =
            doc->sourceURL != nullptr ? UTF8(CFURLGetString(doc->sourceURL)) : "(none)";
    }
    return info;
}

TEST(CFXMLParser, CreatesFromAFileURL) {
    char folder[] = "/tmp/cfxmlXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    const std::string file = std::string(folder) + "/doc.xml";
    FILE* out = std::fopen(file.c_str(), "w");
    ASSERT_NE(nullptr, out);
    std::fputs("<a><b/></a>", out);
    std::fclose(out);

    auto urlOf = [](std::string const& path, bool isFolder) {
        CFStringRef text =
            CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
        CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text,
                                                     kCFURLPOSIXPathStyle, isFolder);
        CFRelease(text);
        return url;
    };
    std::string source;
    CFXMLParserCallBacks callBacks = {1, SourceOfDocument, nullptr, nullptr, nullptr, nullptr};
    CFXMLParserContext context = {0, &source, nullptr, nullptr, nullptr};

    CFURLRef url = urlOf(file, false);
    CFXMLParserRef parser = CFXMLParserCreateWithDataFromURL(
        kCFAllocatorDefault, url, kCFXMLParserSkipWhitespace, 1, &callBacks, &context);
    ASSERT_NE(nullptr, parser);
    EXPECT_TRUE(CFXMLParserParse(parser));
    EXPECT_EQ(UTF8(CFURLGetString(url)), source);
    EXPECT_EQ(url, CFXMLParserGetSourceURL(parser));
    CFRelease(parser);
    CFRelease(url);

    for (auto const& bad : {urlOf(file + ".missing", false), urlOf(folder, true)}) {
        EXPECT_EQ(nullptr, CFXMLParserCreateWithDataFromURL(kCFAllocatorDefault, bad, 0, 1,
                                                            &callBacks, &context));
        CFRelease(bad);
    }
    std::remove(file.c_str());
    rmdir(folder);
}

TEST(CFXMLParser, RepeatedShortTextsShareOneStringAndOutliveTheParser) {
    const std::string longText(100, 'z');
    Recorder r;
    const Result result = Parse("<a><b>Y</b><b>Y</b><c>&amp;</c><c>&amp;</c><d>" + longText +
                                    "</d><d>" + longText + "</d></a>",
                                r);
    ASSERT_TRUE(result.ok);
    std::vector<CFStringRef> texts;  // the text and reference strings, in document order
    for (CFXMLNodeRef node : r.kept) {
        const CFXMLNodeTypeCode type = CFXMLNodeGetTypeCode(node);
        if (type == kCFXMLNodeTypeText || type == kCFXMLNodeTypeEntityReference) {
            texts.push_back(CFXMLNodeGetString(node));
        }
    }
    ASSERT_EQ(6u, texts.size());
    EXPECT_EQ(texts[0], texts[1]);
    EXPECT_EQ(texts[2], texts[3]);
    EXPECT_EQ("Y", UTF8(texts[0]));
    EXPECT_EQ("amp", UTF8(texts[2]));
    EXPECT_NE(texts[4], texts[5]);  // long texts are not looked up
    EXPECT_TRUE(CFEqual(texts[4], texts[5]));
    EXPECT_EQ(longText, UTF8(texts[5]));
}

// The parser reads the bytes it was given at creation, even when the caller's data is mutable
// and changes before the parse.
TEST(CFXMLParser, ParsesTheBytesOfCreationTime) {
    const std::string xml = "<a><b>t</b></a>";
    CFMutableDataRef data = CFDataCreateMutable(kCFAllocatorDefault, 0);
    CFDataAppendBytes(data, reinterpret_cast<UInt8 const*>(xml.data()),
                      static_cast<CFIndex>(xml.size()));
    Recorder r;
    CFXMLParserCallBacks callBacks = {1,       Recorder::Create, Recorder::AddChild, Recorder::End,
                                      nullptr, nullptr};
    CFXMLParserContext context = {0, &r, nullptr, nullptr, nullptr};
    CFXMLParserRef parser = CFXMLParserCreate(kCFAllocatorDefault, data, nullptr,
                                              kCFXMLParserSkipWhitespace, 1, &callBacks, &context);
    ASSERT_NE(nullptr, parser);
    std::memset(CFDataGetMutableBytePtr(data), '<', xml.size());
    CFRelease(data);
    EXPECT_TRUE(CFXMLParserParse(parser));
    CFRelease(parser);
    EXPECT_EQ((Events{"doc  -> 1", "elem a -> 2", "add 1 2", "elem b -> 3", "add 2 3",
                      "text t -> 4", "add 3 4", "end 3", "end 2"}),
              r.events);
}

// Keeps the very node each create callback is given (no copy), with what it said then.
struct NodeKeeper {
    std::vector<std::pair<CFXMLNodeRef, std::string>> kept;
    ~NodeKeeper() {
        for (auto& entry : kept) CFRelease(entry.first);
    }
    static std::string Describe(CFXMLNodeRef node) {
        std::string text = std::string(TypeName(CFXMLNodeGetTypeCode(node))) + " " +
                           UTF8(CFXMLNodeGetString(node));
        if (CFXMLNodeGetTypeCode(node) == kCFXMLNodeTypeElement) {
            auto const* info = static_cast<CFXMLElementInfo const*>(CFXMLNodeGetInfoPtr(node));
            for (CFIndex i = 0; i < CFArrayGetCount(info->attributeOrder); ++i) {
                auto key =
                    static_cast<CFStringRef>(CFArrayGetValueAtIndex(info->attributeOrder, i));
                text += " " + UTF8(key) + "=" +
                        UTF8(static_cast<CFStringRef>(CFDictionaryGetValue(info->attributes, key)));
            }
        }
        return text;
    }
    static void* Create(CFXMLParserRef, CFXMLNodeRef node, void* info) {
        auto* keeper = static_cast<NodeKeeper*>(info);
        CFRetain(node);
        keeper->kept.emplace_back(node, Describe(node));
        return info;
    }
};

// The parser may hand the callback the same node object again once nobody holds it; a node
// the callback holds keeps its own type, string and attributes after later events, after the
// parse and after the parser is gone.
TEST(CFXMLParser, NodesKeptByTheCallbackOutliveTheParse) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        NodeKeeper keeper;
        const std::string longText(100, 'q');
        const std::string xml = "<a k=\"1\"><b k=\"2\" j=\"3\">" + longText +
                                "</b>x&amp;y<![CDATA[<c>]]><!--note--><b/></a>";
        CFDataRef data =
            CFDataCreate(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(xml.data()),
                         static_cast<CFIndex>(xml.size()));
        CFXMLParserCallBacks callBacks = {1,      NodeKeeper::Create, nullptr, nullptr, nullptr,
                                          nullptr};
        CFXMLParserContext context = {0, &keeper, nullptr, nullptr, nullptr};
        CFXMLParserRef parser =
            CFXMLParserCreate(kCFAllocatorDefault, data, nullptr, kCFXMLParserSkipWhitespace, 1,
                              &callBacks, &context);
        CFRelease(data);
        ASSERT_NE(nullptr, parser);
        EXPECT_TRUE(CFXMLParserParse(parser));
        CFRelease(parser);
        ASSERT_EQ(10u, keeper.kept.size());
        for (auto const& entry : keeper.kept) {
            EXPECT_EQ(entry.second, NodeKeeper::Describe(entry.first));
        }
        EXPECT_EQ("text " + longText, keeper.kept[3].second);
        // Copies of kept nodes describe the same node.
        CFXMLNodeRef copy = CFXMLNodeCreateCopy(kCFAllocatorDefault, keeper.kept[2].first);
        EXPECT_EQ(keeper.kept[2].second, NodeKeeper::Describe(copy));
        CFRelease(copy);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(CFXMLNode, CopiesShareTheStringAndInfo) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        CFMutableDictionaryRef attributes =
            CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks);
        CFDictionarySetValue(attributes, CFSTR("Type"), CFSTR("STRING"));
        CFXMLElementInfo info{};
        info.attributes = attributes;
        info.isEmpty = true;
        CFXMLNodeRef node =
            CFXMLNodeCreate(kCFAllocatorDefault, kCFXMLNodeTypeElement, CFSTR("e"), &info, 1);
        CFRelease(attributes);
        ASSERT_NE(nullptr, node);
        CFXMLNodeRef copy = CFXMLNodeCreateCopy(kCFAllocatorDefault, node);
        CFRelease(node);
        EXPECT_EQ(kCFXMLNodeTypeElement, CFXMLNodeGetTypeCode(copy));
        EXPECT_EQ("e", UTF8(CFXMLNodeGetString(copy)));
        auto const* copied = static_cast<CFXMLElementInfo const*>(CFXMLNodeGetInfoPtr(copy));
        ASSERT_NE(nullptr, copied);
        EXPECT_TRUE(copied->isEmpty);
        EXPECT_TRUE(
            CFEqual(CFSTR("STRING"), CFDictionaryGetValue(copied->attributes, CFSTR("Type"))));
        EXPECT_EQ(1, CFXMLNodeGetVersion(copy));
        EXPECT_EQ(CFXMLNodeGetTypeID(), CFGetTypeID(copy));
        CFRelease(copy);

        CFXMLNodeRef text =
            CFXMLNodeCreate(kCFAllocatorDefault, kCFXMLNodeTypeText, CFSTR("t"), nullptr, 1);
        EXPECT_EQ(nullptr, CFXMLNodeGetInfoPtr(text));
        CFRelease(text);
        EXPECT_EQ(nullptr,
                  CFXMLNodeCreate(kCFAllocatorDefault, kCFXMLNodeTypeText, nullptr, nullptr, 1));
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

}  // namespace
