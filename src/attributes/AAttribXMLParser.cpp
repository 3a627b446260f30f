// AAttribXMLParser: builds the attribute tree from the platform parser's callbacks, filtered
// by load type ("NeededForDiscovery") and policy, marking "AVAILABLE" and collecting "File".
#include "attributes/AAttribXMLParser.h"

#include <cxxabi.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "attributes/AAttribLoadPolicy.h"
#include "attributes/AAttribute.h"
#include "attributes/AAttributeLoadError.h"
#include "attributes/ANodeArena.h"
#include "attributes/AXMLItem.h"
#include "attributes/AXMLNode.h"
#include "attributes/IAttributeMgr.h"
#include "foundation/AQWExceptions.h"

using com_qw_dropwell_util_2_3_3::AAttribute;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::AUrl;
using com_qw_dropwell_util_2_3_3::AXMLItem;

namespace {

const CFStringRef kNeededForDiscoveryXMLAttr = CFSTR("NeededForDiscovery");
const CFStringRef kAvailableXMLAttr = CFSTR("AVAILABLE");
const CFStringRef kDiscoveryAll = CFSTR("ALL");
const CFStringRef kDiscoveryYes = CFSTR("YES");
const CFStringRef kAvailableNo = CFSTR("NO");
const CFStringRef kFileXMLAttr = CFSTR("File");

bool Equals(CFStringRef value, CFStringRef expected) {
    return value != nullptr && CFStringCompare(value, expected, 0) == kCFCompareEqualTo;
}

bool IsDataItem(CFXMLNodeTypeCode type) {
    return type == kCFXMLNodeTypeText || type == kCFXMLNodeTypeCDATASection ||
           type == kCFXMLNodeTypeEntity || type == kCFXMLNodeTypeEntityReference;
}

AXMLNode* AsNode(AXMLItem* item) {
    return static_cast<AXMLNode*>(item);
}

// The element a refused parent left unattached: deleted at its end, or when the parse fails.
struct AParseState {
    explicit AParseState(AInfo& info) : info(info) {}
    ~AParseState() {
        delete refused;
        delete info.document;
    }
    AInfo& info;
    AAttribute* refused = nullptr;
};

void AbortParse(CFXMLParserRef parser) {
    CFXMLParserAbort(parser, kCFXMLErrorNoData, nullptr);
}

// The size of the file a URL names; 0 when it cannot be had (the parse then fails anyway).
std::uint64_t FileSize(AUrl const& file) {
    char path[4096];
    if (file.GetCFUrl() == nullptr ||
        !CFURLGetFileSystemRepresentation(file.GetCFUrl(), true, reinterpret_cast<UInt8*>(path),
                                          sizeof path)) {
        return 0;
    }
    struct stat status {};
    if (stat(path, &status) != 0) return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

}  // namespace

AXMLAttributeFacts::~AXMLAttributeFacts() {
    fFacts.ForEachKey([](void const* key) { CFRelease(key); });
}

AXMLAttributeFacts::AFacts AXMLAttributeFacts::Of(AXMLNode const& node) {
    CFDictionaryRef const attributes = node.GetXMLAttributes();
    if (attributes == nullptr) return AFacts{false, false};
    if (attributes == fLastAttributes) return fLastFacts;
    if (AFacts const* found = fFacts.Find(attributes)) {
        fLastAttributes = attributes;
        fLastFacts = *found;
        return *found;
    }
    CFStringRef const file = node.GetXMLAttributeProperty(kFileXMLAttr);
    const AFacts facts{Equals(node.GetXMLAttributeProperty(kAvailableXMLAttr), kAvailableNo),
                       file != nullptr && CFStringGetLength(file) > 0};
    fFacts.Add(attributes, facts);
    CFRetain(attributes);
    fLastAttributes = attributes;
    fLastFacts = facts;
    return facts;
}

AInfo::AInfo(AAttribXMLParser const& parser, unsigned int fileIndex, std::list<AQWString>& includes,
             std::uint64_t maxElements)
    : accepting(true),
      parser(parser),
      includes(includes),
      fileIndex(fileIndex),
      document(nullptr),
      maxElements(maxElements) {}

AAttribXMLParser::AAttribXMLParser(IAttributeMgr const& mgr, AAttribLoadPolicy const& policy,
                                   int loadType)
    : fMgr(mgr), fPolicy(policy), fLoadType(loadType) {}

CFStringRef AAttribXMLParser::GetXMLElementProperty(CFXMLNodeRef node, CFStringRef name) {
    return AXMLNode::GetXMLElementProperty(node, name);
}

// ---- callbacks ----

namespace {

// Character data between its create and attach callbacks: the create callback answers the
// address of `data` and keeps the node's type and string here, so that no item object is made
// for a piece that the parent keeps by value.
struct APendingData {
    CFXMLNodeTypeCode type = 0;
    CFStringRef string = nullptr;  // retained, unless the parse's arena keeps it
    bool held = false;             // kept by the arena: the parent takes it without a reference
    void Clear() {
        if (string != nullptr && !held) CFRelease(string);
        string = nullptr;
        held = false;
    }
    ~APendingData() { Clear(); }
};

struct ACallbackContext {
    AInfo info;
    AParseState state;
    APendingData data;
    ACallbackContext(AAttribXMLParser const& parser, unsigned int fileIndex,
                     std::list<AQWString>& includes, std::uint64_t maxElements)
        : info(parser, fileIndex, includes, maxElements), state(info) {}
};

}  // namespace

AAttribute* AAttribXMLParser::U_XMLCreateDocument(AInfo* info, CFXMLNodeRef node) {
    info->accepting = true;
    info->inclusion.push(info->parser.GetLoadType() == 0);
    AAttribute* document = AAttribute::Create(info->parser.GetAttributeMgr(), info->fileIndex, node,
                                              info->parser.GetArena());
    delete info->document;
    info->document = document;
    return document;
}

AAttribute* AAttribXMLParser::U_XMLCreateElement(AInfo* info, CFXMLNodeRef node) {
    if (++info->elements > info->maxElements)
        throw com_qw_dropwell_util_2_3_3::AQWInternalException();
    if (!info->accepting || info->inclusion.empty()) return nullptr;
    bool flag = true;
    if (!info->inclusion.top()) {
        if (info->parser.GetLoadType() != 1) return nullptr;
        CFStringRef mark = GetXMLElementProperty(node, kNeededForDiscoveryXMLAttr);
        if (Equals(mark, kDiscoveryAll)) {
            flag = true;
        } else if (Equals(mark, kDiscoveryYes)) {
            flag = false;
        } else {
            return nullptr;
        }
    }
    // The parser's node is read once, for all that the element keeps of it.
    std::unique_ptr<AAttribute> element(AAttribute::Create(
        info->parser.GetAttributeMgr(), info->fileIndex,
        AXMLNode::PartsOf(node, kCFXMLNodeTypeElement), info->parser.GetArena()));
    // The node answers the lookup of GetXMLElementProperty from the dictionary it keeps.
    element->SetAvailable(!info->facts.Of(*element).unavailable);
    info->inclusion.push(flag);
    return element.release();
}

void AAttribXMLParser::U_XMLAddElement(AInfo* info, AXMLNode* parent, AXMLNode* child) {
    auto* parentAttr = static_cast<AAttribute*>(parent);
    auto* childAttr = static_cast<AAttribute*>(child);
    if (!info->parser.GetPolicy().ShouldAddChild(*parentAttr, *childAttr)) {
        info->accepting = false;
        return;
    }
    const uint32_t index = parentAttr->AddChild(childAttr);
    if (info->parser.GetPolicy().ShouldAddChildToMap(*parentAttr, *childAttr)) {
        parentAttr->AddChildToMapAtCFName(childAttr->GetCFName(), childAttr, index);
    }
    // Most elements have no "File": the text is made only for those that have one.
    if (!info->facts.Of(*childAttr).hasFile) return;
    AQWString const file = childAttr->GetFile();
    if (!file.IsEmpty()) info->includes.push_back(file);
}

void* AAttribXMLParser::XMLCreateStructure(CFXMLParserRef parser, CFXMLNodeRef node,
                                           void* context) {
    auto* c = static_cast<ACallbackContext*>(context);
    AInfo* info = &c->info;
    try {
        const CFXMLNodeTypeCode type = CFXMLNodeGetTypeCode(node);
        if (type == kCFXMLNodeTypeDocument) {
            return static_cast<AXMLItem*>(U_XMLCreateDocument(info, node));
        }
        if (type == kCFXMLNodeTypeElement) {
            AAttribute* element = U_XMLCreateElement(info, node);
            return element != nullptr ? static_cast<AXMLItem*>(element) : nullptr;
        }
        if (IsDataItem(type) && info->accepting) {
            CFStringRef string = CFXMLNodeGetString(node);
            if (string == nullptr) throw std::bad_alloc();
            c->data.Clear();
            c->data.type = type;
            // A short text repeats through a file as one string, which the arena then keeps
            // once, without a reference taken and given back per piece.
            if (ANodeArena* arena = info->parser.GetArena()) {
                arena->Hold(string);
                c->data.held = true;
                c->data.string = string;
            } else {
                c->data.string = static_cast<CFStringRef>(CFRetain(string));
            }
            return &c->data;
        }
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        AbortParse(parser);
    }
    return nullptr;
}

void AAttribXMLParser::XMLAddChild(CFXMLParserRef parser, void* parent, void* child,
                                   void* context) {
    auto* c = static_cast<ACallbackContext*>(context);
    if (child == &c->data) {
        CFStringRef string = c->data.string;
        const bool held = c->data.held;
        c->data.string = nullptr;
        c->data.held = false;
        try {
            AXMLNode* node = AsNode(static_cast<AXMLItem*>(parent));
            if (held) {
                node->AddHeldDataString(c->data.type, string);
            } else {
                node->AddDataString(c->data.type, string);
            }
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            AbortParse(parser);
        }
        return;
    }
    auto* item = static_cast<AXMLItem*>(child);
    auto* parentNode = AsNode(static_cast<AXMLItem*>(parent));
    const CFXMLNodeTypeCode type = item->GetTypeCode();
    if (type == kCFXMLNodeTypeElement) {
        auto* element = static_cast<AAttribute*>(AsNode(item));
        try {
            U_XMLAddElement(&c->info, parentNode, element);
            if (!c->info.accepting) c->state.refused = element;
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            if (element->GetParentPrivate() == nullptr) c->state.refused = element;
            AbortParse(parser);
        }
        return;
    }
    if (!IsDataItem(type)) delete item;
}

void AAttribXMLParser::XMLEndStructure(CFXMLParserRef, void* item, void* context) {
    auto* c = static_cast<ACallbackContext*>(context);
    if (item == &c->data) return;
    if (static_cast<AXMLItem*>(item)->GetTypeCode() != kCFXMLNodeTypeElement) return;
    if (!c->info.accepting) {
        delete c->state.refused;
        c->state.refused = nullptr;
        c->info.accepting = true;
    }
    if (!c->info.inclusion.empty()) c->info.inclusion.pop();
}

// ---- parsing ----

namespace {

// Keeps the platform parser's description of its failure for the caller of the load.
void NoteParserFailure(CFXMLParserRef parser) {
    CFStringRef description = CFXMLParserCopyErrorDescription(parser);
    std::string text;
    if (description != nullptr) {
        char buffer[1024];
        if (CFStringGetCString(description, buffer, sizeof buffer, kCFStringEncodingUTF8)) {
            text = buffer;
        }
        CFRelease(description);
    }
    if (text.empty()) text = "the XML parser stopped (a callback refused the document)";
    com_qw_dropwell_util_2_3_3::AAttributeLoadError::NoteParserMessage(text);
}

}  // namespace

template <class MakeParser>
AAttribute* AAttribXMLParser::Run(MakeParser const& makeParser, unsigned int fileIndex,
                                  std::list<AQWString>& includes, std::uint64_t maxElements) const {
    std::list<AQWString> found;  // handed over only when the parse succeeds
    ACallbackContext context(*this, fileIndex, found, maxElements);
    CFXMLParserCallBacks callBacks = {
        1, XMLCreateStructure, XMLAddChild, XMLEndStructure, nullptr, nullptr};
    CFXMLParserContext parserContext = {0, &context, nullptr, nullptr, nullptr};
    CFXMLParserRef parser = makeParser(&callBacks, &parserContext);
    if (parser == nullptr) {
        com_qw_dropwell_util_2_3_3::AAttributeLoadError::NoteParserMessage(
            "the XML parser could not be started on this file");
        throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    }
    const bool ok = CFXMLParserParse(parser);
    if (!ok) NoteParserFailure(parser);
    CFRelease(parser);
    if (!ok || context.info.document == nullptr) {
        throw com_qw_dropwell_util_2_3_3::AQWInternalException();
    }
    AAttribute* document = context.info.document;
    context.info.document = nullptr;
    includes.splice(includes.end(), found);
    return document;
}

AAttribute* AAttribXMLParser::ParseData(CFDataRef data, CFURLRef source, unsigned int fileIndex,
                                        std::list<AQWString>& includes) const {
    return Run(
        [&](CFXMLParserCallBacks* callBacks, CFXMLParserContext* context) -> CFXMLParserRef {
            if (data == nullptr) return nullptr;
            return CFXMLParserCreate(kCFAllocatorDefault, data, source, kCFXMLParserSkipWhitespace,
                                     1, callBacks, context);
        },
        fileIndex, includes,
        MaxElements(data != nullptr ? static_cast<std::uint64_t>(CFDataGetLength(data)) : 0));
}

AAttribute* AAttribXMLParser::Parse(AUrl const& file, unsigned int fileIndex,
                                    std::list<AUrl>& includes) const {
    std::list<AQWString> texts;
    AAttribute* document = Run(
        [&](CFXMLParserCallBacks* callBacks, CFXMLParserContext* context) -> CFXMLParserRef {
            if (file.GetCFUrl() == nullptr) return nullptr;
            return CFXMLParserCreateWithDataFromURL(kCFAllocatorDefault, file.GetCFUrl(),
                                                    kCFXMLParserSkipWhitespace, 1, callBacks,
                                                    context);
        },
        fileIndex, texts, MaxElements(FileSize(file)));
    std::unique_ptr<AAttribute> owner(document);
    std::list<AUrl> urls;
    for (AQWString const& text : texts) urls.push_back(AUrl(text, 0, kCFURLPOSIXPathStyle));
    includes.splice(includes.end(), urls);
    return owner.release();
}
