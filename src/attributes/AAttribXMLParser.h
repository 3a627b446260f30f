// AAttribXMLParser: reads one attribute XML file into a tree of AAttribute nodes, keeping
// what the load type and the load policy admit and collecting the files that elements include.
#ifndef QW_ATTRIBUTES_AATTRIBXMLPARSER_H
#define QW_ATTRIBUTES_AATTRIBXMLPARSER_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <list>
#include <memory>
#include <stack>
#include <string_view>
#include <vector>

#include "attributes/APointerMap.h"
#include "foundation/AQWString.h"
#include "foundation/AUrl.h"

class AAttribLoadPolicy;
class ANodeArena;
class AXMLNode;
class IAttributeMgr;

namespace com_qw_dropwell_util_2_3_3 {
class AAttribute;
}

class AAttribXMLParser;
class AXMLReadCache;

// What the reader asks of every element's XML attributes, remembered per attributes
// dictionary for one parse (the platform parser shares one dictionary per distinct set of
// attributes); the dictionaries are retained meanwhile.
class AXMLAttributeFacts {
public:
    struct AFacts {
        bool unavailable;  // "AVAILABLE" is "NO"
        bool hasFile;      // "File" is present and not empty
    };

    AXMLAttributeFacts() = default;
    ~AXMLAttributeFacts();
    AXMLAttributeFacts(AXMLAttributeFacts const&) = delete;
    AXMLAttributeFacts& operator=(AXMLAttributeFacts const&) = delete;

    AFacts Of(AXMLNode const& node);

private:
    APointerMap<AFacts> fFacts;
    // The answer given last: an element's facts are asked for when it is made and again
    // when it is attached.
    CFDictionaryRef fLastAttributes = nullptr;
    AFacts fLastFacts{false, false};
};

// The context of one parse, given back to every callback.
struct AInfo {
    AInfo(AAttribXMLParser const& parser, unsigned int fileIndex,
          std::list<com_qw_dropwell_util_2_3_3::AQWString>& includes,
          std::uint64_t maxElements = UINT64_MAX);

    bool accepting;
    std::stack<bool, std::vector<bool>>
        inclusion;  // per open node: its children are kept without a mark
    AAttribXMLParser const& parser;
    std::list<com_qw_dropwell_util_2_3_3::AQWString>& includes;  // "File" texts, in order
    unsigned int fileIndex;
    com_qw_dropwell_util_2_3_3::AAttribute* document;  // the tree built so far (owned here)
    AXMLAttributeFacts facts;
    std::uint64_t elements = 0;  // made so far, kept or not
    std::uint64_t maxElements;
};

class AAttribXMLParser {
public:
    // A file may hold this many elements whatever its size, and one more for every
    // kBytesPerElement bytes: an element's node takes about 200 bytes of the arena's blocks
    // (under 6.7 * kBytesPerElement), so a tree stays within 6.7 times its file's size (beyond
    // the allowance) however small the elements are. A file with more elements is refused
    // (AQWInternalException) as soon as the count passes.
    static constexpr std::uint64_t kElementAllowance = 65536;
    static constexpr std::uint64_t kBytesPerElement = 32;
    static std::uint64_t MaxElements(std::uint64_t bytes) {
        return kElementAllowance + bytes / kBytesPerElement;
    }

    // loadType 0: full load; 1: discovery load; any other value keeps only the document.
    AAttribXMLParser(IAttributeMgr const& mgr, AAttribLoadPolicy const& policy, int loadType);
    ~AAttribXMLParser();
    AAttribXMLParser(AAttribXMLParser const&) = delete;
    AAttribXMLParser& operator=(AAttribXMLParser const&) = delete;

    IAttributeMgr const& GetAttributeMgr() const { return fMgr; }
    AAttribLoadPolicy const& GetPolicy() const { return fPolicy; }
    int GetLoadType() const { return fLoadType; }
    // The memory of the trees parsed from now on (null: the heap); it must outlive them.
    void SetArena(ANodeArena* arena);
    ANodeArena* GetArena() const { return fArena; }
    // The strings and attribute sets made for the parses since the arena was set.
    AXMLReadCache& ReadCache() const;

    // Parses one file: answers the document node (the caller owns the tree) and appends to
    // `includes` a file URL (POSIX path) for the "File" value of every kept element.
    // AQWBadParameterException when the file cannot be opened; AQWInternalException when it
    // is not well-formed XML or a callback failed (the policy raised, for example).
    com_qw_dropwell_util_2_3_3::AAttribute* Parse(
        com_qw_dropwell_util_2_3_3::AUrl const& file, unsigned int fileIndex,
        std::list<com_qw_dropwell_util_2_3_3::AUrl>& includes) const;

    // The same over XML bytes: answers the document node (the caller owns the tree) and appends the
    // "File" values of kept elements to `includes`. AQWBadParameterException when no parser
    // can be made; AQWInternalException when the XML is not well formed or a callback failed.
    // Expat's events build the tree directly; `source` is not read.
    com_qw_dropwell_util_2_3_3::AAttribute* ParseData(
        CFDataRef data, CFURLRef source, unsigned int fileIndex,
        std::list<com_qw_dropwell_util_2_3_3::AQWString>& includes) const;
    // The same over bytes read by the caller.
    com_qw_dropwell_util_2_3_3::AAttribute* ParseBytes(
        std::string_view bytes, unsigned int fileIndex,
        std::list<com_qw_dropwell_util_2_3_3::AQWString>& includes) const;
    // The same tree, node for node, and the same failures, built through the platform's XML
    // parser and the callbacks below: the reference that the direct reader is compared with.
    com_qw_dropwell_util_2_3_3::AAttribute* ParseDataWithPlatformParser(
        CFDataRef data, CFURLRef source, unsigned int fileIndex,
        std::list<com_qw_dropwell_util_2_3_3::AQWString>& includes) const;

    // The value of one XML attribute of an element node, or null; none for an element
    // written as an empty-element tag.
    static CFStringRef GetXMLElementProperty(CFXMLNodeRef node, CFStringRef name);

    // Callbacks of the platform parser (ParseDataWithPlatformParser).
    static void* XMLCreateStructure(CFXMLParserRef parser, CFXMLNodeRef node, void* info);
    static void XMLAddChild(CFXMLParserRef parser, void* parent, void* child, void* info);
    static void XMLEndStructure(CFXMLParserRef parser, void* item, void* info);

    static com_qw_dropwell_util_2_3_3::AAttribute* U_XMLCreateDocument(AInfo* info,
                                                                       CFXMLNodeRef node);
    // `node` is an element node (kCFXMLNodeTypeElement).
    static com_qw_dropwell_util_2_3_3::AAttribute* U_XMLCreateElement(AInfo* info,
                                                                      CFXMLNodeRef node);
    static void U_XMLAddElement(AInfo* info, AXMLNode* parent, AXMLNode* child);

private:
    template <class MakeParser>
    com_qw_dropwell_util_2_3_3::AAttribute* Run(
        MakeParser const& makeParser, unsigned int fileIndex,
        std::list<com_qw_dropwell_util_2_3_3::AQWString>& includes,
        std::uint64_t maxElements) const;

    IAttributeMgr const& fMgr;
    AAttribLoadPolicy const& fPolicy;
    int fLoadType;
    ANodeArena* fArena = nullptr;
    // The names, short texts and attribute sets of the files parsed so far, each made once
    // for all of them (and kept by the arena once); dropped when the arena changes. One
    // parse at a time.
    mutable std::unique_ptr<AXMLReadCache> fCache;
};

#endif
