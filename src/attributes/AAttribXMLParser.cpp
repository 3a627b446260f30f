// AAttribXMLParser: builds the attribute tree from expat's events, filtered by load type
// ("NeededForDiscovery") and policy, marking "AVAILABLE" and collecting "File"; the same tree
// from the platform parser's callbacks stays for comparison.
#include "attributes/AAttribXMLParser.h"

#include <cxxabi.h>
#include <expat.h>
#include <qwplatform/FileRead.h>
#include <qwplatform/TextTable.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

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

// Whether a discovery load keeps an element outside the included parts, by its mark: "all"
// includes its content (`*included` true), "yes" the element alone (false).
bool DiscoveryKeeps(CFStringRef mark, bool* included) {
    if (Equals(mark, kDiscoveryAll)) {
        *included = true;
    } else if (Equals(mark, kDiscoveryYes)) {
        *included = false;
    } else {
        return false;
    }
    return true;
}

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
        if (!DiscoveryKeeps(GetXMLElementProperty(node, kNeededForDiscoveryXMLAttr), &flag)) {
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

// ---- the direct reader ----

namespace {

// Elements nested deeper are refused.
constexpr int kMaxElementDepth = 1024;
// Texts and reference names up to this many bytes share one string per distinct text within
// a load: short texts ("Y", "0", "amp") repeat throughout a document and each string object
// is several times the size of its text.
constexpr size_t kMaxSharedText = 64;

bool IsXMLWhitespace(std::string const& text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

bool LooksLikeUTF16(std::string_view bytes) {
    if (bytes.size() < 2) return !bytes.empty() && bytes[0] == '\0';
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    return (b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE) || b0 == 0 || b1 == 0;
}

CFStringRef NewString(char const* bytes, size_t length) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(bytes),
                                   static_cast<CFIndex>(length), kCFStringEncodingUTF8, false);
}

// Whether a text the tree does not keep (a comment, a processing instruction) could be made
// a string: the reader refuses a document with one that could not, as it does for text.
bool Representable(char const* text) {
    CFStringRef string = NewString(text, std::strlen(text));
    if (string == nullptr) return false;
    CFRelease(string);
    return true;
}

// One distinct set of an element's XML attributes: the dictionary its elements share and what
// the reader asks of it.
struct AAttributeSet {
    CFDictionaryRef values = nullptr;  // retained by the parse (and by the arena, if any)
    AXMLAttributeFacts::AFacts facts{false, false};
};

// The tag and the attribute set that elements of one name and attributes share.
struct AElementKind {
    CFStringRef tag = nullptr;  // one of the names
    AAttributeSet set;          // a copy of the set's entry
};

}  // namespace

// What the reader makes once for the files of one load: the strings of names and short texts
// and the attribute sets, each retained here and, with an arena, kept by it once.
class AXMLReadCache {
public:
    explicit AXMLReadCache(ANodeArena* arena) : arena(arena) {}
    ~AXMLReadCache() {
        names.ForEach([](CFStringRef s) { CFRelease(s); });
        sets.ForEach([](AAttributeSet& set) {
            if (set.values != nullptr) CFRelease(set.values);
        });
    }
    AXMLReadCache(AXMLReadCache const&) = delete;
    AXMLReadCache& operator=(AXMLReadCache const&) = delete;

    ANodeArena* const arena;
    qwplatform::ATextTable<CFStringRef> names;
    qwplatform::ATextTable<AAttributeSet> sets;
    qwplatform::ATextTable<AElementKind> elements;  // by name and attributes, borrowing the above
    AAttributeSet noAttributes;  // the set of elements without attributes, once made
};

AAttribXMLParser::~AAttribXMLParser() = default;

void AAttribXMLParser::SetArena(ANodeArena* arena) {
    fArena = arena;
    fCache.reset();
}

AXMLReadCache& AAttribXMLParser::ReadCache() const {
    if (!fCache) fCache.reset(new AXMLReadCache(fArena));
    return *fCache;
}

namespace {

// One parse of XML bytes by expat into the attribute tree: expat's events go straight to the
// nodes, with the names, short texts and attribute sets that the cache makes once per load.
class ADirectReader {
public:
    ADirectReader(AAttribXMLParser const& parser, AXMLReadCache& cache, unsigned int fileIndex,
                  std::list<AQWString>& includes, std::uint64_t maxElements)
        : fInfo(parser, fileIndex, includes, maxElements),
          fState(fInfo),
          fArena(cache.arena),
          fLoadType(parser.GetLoadType()),
          fNames(cache.names),
          fSets(cache.sets),
          fElements(cache.elements),
          fNoAttributes(cache.noAttributes) {}

    ~ADirectReader() {
        if (fExpat != nullptr) XML_ParserFree(fExpat);
    }

    ADirectReader(ADirectReader const&) = delete;
    ADirectReader& operator=(ADirectReader const&) = delete;

    // Parses the bytes; answers the document (the caller owns it), or null after noting why
    // the parse failed.
    AAttribute* Run(std::string_view bytes) {
        fBytes = bytes;
        if (LooksLikeUTF16(bytes)) {
            fMessage = "UTF-16 documents are not supported";
            return Failed();
        }
        try {
            StartDocument();
            if (!fStopped) RunExpat();
        } catch (std::bad_alloc const&) {
            fMessage = "out of memory";
            fStopped = true;
        }
        if (fStopped) return Failed();
        AAttribute* document = fInfo.document;
        fInfo.document = nullptr;
        return document;
    }

private:
    AAttribute* Failed() {
        if (fMessage.empty()) fMessage = "the XML parser stopped (a callback refused the document)";
        com_qw_dropwell_util_2_3_3::AAttributeLoadError::NoteParserMessage(fMessage);
        return nullptr;
    }

    // Ends the parse; expat may still deliver events, which are dropped.
    void Stop() {
        fStopped = true;
        if (fExpat != nullptr) XML_StopParser(fExpat, XML_FALSE);
    }
    // A refusal by the reader itself (an element beyond the allowance, the policy raising):
    // the parse stops without a description of its own.
    void Abort() {
        if (!fStopped) Stop();
    }
    void Fail(char const* what) {
        char text[160];
        std::snprintf(text, sizeof text, "%s at line %lu, column %lu", what,
                      static_cast<unsigned long>(XML_GetCurrentLineNumber(fExpat)),
                      static_cast<unsigned long>(XML_GetCurrentColumnNumber(fExpat)));
        fMessage = text;
        Stop();
    }
    void OutOfMemory() {
        if (fStopped) return;
        fMessage = "out of memory";
        Stop();
    }

    // The raw bytes of the current event, inside the document.
    char const* RawEvent(size_t* length) const {
        const XML_Index index = XML_GetCurrentByteIndex(fExpat);
        const int count = XML_GetCurrentByteCount(fExpat);
        if (index < 0 || static_cast<size_t>(index) > fBytes.size()) {
            *length = 0;
            return nullptr;
        }
        const size_t available = fBytes.size() - static_cast<size_t>(index);
        *length = count < 0 ? 0 : std::min(static_cast<size_t>(count), available);
        return fBytes.data() + index;
    }

    bool Skipping() const { return fSkipDepth > 0; }

    // Borrowed: the parse's one string for the text, which the arena (if any) keeps too; null
    // when the text cannot be represented.
    CFStringRef Interned(std::string_view text) {
        const uint64_t hash = qwplatform::ATextTable<CFStringRef>::Hash(text);
        if (CFStringRef* found = fNames.Find(text, hash)) return *found;
        CFStringRef s = NewString(text.data(), text.size());
        if (s == nullptr) return nullptr;
        try {
            if (fArena != nullptr) fArena->Hold(s);
            fNames.Add(text, hash, s);
        } catch (...) {
            CFRelease(s);
            throw;
        }
        return s;
    }

    // The shared set of an element's attributes (expat's name/value pairs), or null when they
    // cannot be represented.
    AAttributeSet const* AttributesOf(XML_Char const** atts) {
        if (atts[0] == nullptr && fNoAttributes.values != nullptr) return &fNoAttributes;
        // The key: every name and value with its terminator.
        qwplatform::JoinTerminated(&fSetKey, nullptr, atts);
        const uint64_t hash = qwplatform::ATextTable<AAttributeSet>::Hash(fSetKey);
        if (AAttributeSet const* found = fSets.Find(fSetKey, hash)) return found;

        CFMutableDictionaryRef values =
            CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks);
        if (values == nullptr) return nullptr;
        try {
            for (int i = 0; atts[i] != nullptr; i += 2) {
                CFStringRef name = Interned(atts[i]);
                CFStringRef value = name != nullptr ? Interned(atts[i + 1]) : nullptr;
                if (value == nullptr) {
                    CFRelease(values);
                    return nullptr;
                }
                CFDictionarySetValue(values, name, value);
            }
            AAttributeSet set;
            set.values = values;
            CFStringRef const file =
                static_cast<CFStringRef>(CFDictionaryGetValue(values, kFileXMLAttr));
            set.facts.unavailable =
                Equals(static_cast<CFStringRef>(CFDictionaryGetValue(values, kAvailableXMLAttr)),
                       kAvailableNo);
            set.facts.hasFile = file != nullptr && CFStringGetLength(file) > 0;
            if (fArena != nullptr) fArena->Hold(values);
            AAttributeSet const* added = &fSets.Add(fSetKey, hash, set);
            if (atts[0] == nullptr) fNoAttributes = *added;  // the table's slots move
            return added;
        } catch (...) {
            CFRelease(values);
            throw;
        }
    }

    // The tag and attribute set of an element (expat's name and name/value pairs), looked up
    // together, or null when they cannot be represented.
    AElementKind const* ElementOf(XML_Char const* name, XML_Char const** atts) {
        // The key: the name, then every attribute's name and value, each with its terminator.
        qwplatform::JoinTerminated(&fKey, name, atts);
        const uint64_t hash = qwplatform::ATextTable<AElementKind>::Hash(fKey);
        if (AElementKind const* found = fElements.Find(fKey, hash)) return found;
        AElementKind kind;
        kind.tag = Interned(name);
        AAttributeSet const* set = kind.tag != nullptr ? AttributesOf(atts) : nullptr;
        if (set == nullptr) return nullptr;
        kind.set = *set;
        return &fElements.Add(fKey, hash, kind);
    }

    // The string of a piece of character data: borrowed from the parse when shared (`*owned`
    // false), else a new one the caller releases; null when it cannot be represented.
    CFStringRef DataString(CFXMLNodeTypeCode type, std::string_view text, bool* owned) {
        const bool shared = text.size() <= kMaxSharedText &&
                            (type == kCFXMLNodeTypeText || type == kCFXMLNodeTypeEntityReference);
        *owned = !shared;
        return shared ? Interned(text) : NewString(text.data(), text.size());
    }

    // Appends one piece of character data to the open node, while the reader accepts.
    void AddData(CFXMLNodeTypeCode type, std::string_view text) {
        bool owned = false;
        CFStringRef string = DataString(type, text, &owned);
        if (string == nullptr) {
            Fail("text that is not valid in its encoding");
            return;
        }
        if (!fInfo.accepting) {
            if (owned) CFRelease(string);
            return;
        }
        AXMLNode* node = fItems.back();
        try {
            if (!owned) {
                node->AddHeldDataString(type, string);
            } else {
                node->AddDataString(type, string);  // takes the reference, even when it fails
            }
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            Abort();
        }
    }

    void FlushText() {
        if (fPendingText.empty()) return;
        if (fStopped || Skipping() || IsXMLWhitespace(fPendingText)) {
            fPendingText.clear();
            return;
        }
        std::string_view const text(fPendingText);
        AddData(kCFXMLNodeTypeText, text);
        fPendingText.clear();
    }

    void StartDocument() {
        fInfo.accepting = true;
        fInfo.inclusion.push(fLoadType == 0);
        try {
            AXMLNode::AParts const parts{kCFXMLNodeTypeDocument, CFSTR(""), nullptr};
            fInfo.document =
                AAttribute::Create(fInfo.parser.GetAttributeMgr(), fInfo.fileIndex, parts, fArena);
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            Abort();
            return;
        }
        fItems.push_back(fInfo.document);
    }

    // What the reader keeps of a new element: the element (not yet attached), or null when it
    // is not kept (its content is then skipped).
    AAttribute* MakeElement(CFStringRef tag, AAttributeSet const& set, bool isEmpty) {
        if (++fInfo.elements > fInfo.maxElements) {
            throw com_qw_dropwell_util_2_3_3::AQWInternalException();
        }
        if (!fInfo.accepting || fInfo.inclusion.empty()) return nullptr;
        // An empty-element tag answers no XML attribute.
        CFDictionaryRef const attributes = isEmpty ? nullptr : set.values;
        bool flag = true;
        if (!fInfo.inclusion.top()) {
            if (fLoadType != 1) return nullptr;
            CFStringRef const mark = attributes != nullptr
                                         ? static_cast<CFStringRef>(CFDictionaryGetValue(
                                               attributes, kNeededForDiscoveryXMLAttr))
                                         : nullptr;
            if (!DiscoveryKeeps(mark, &flag)) return nullptr;
        }
        AXMLNode::AParts parts{kCFXMLNodeTypeElement, tag, attributes};
        parts.held = fArena != nullptr;
        std::unique_ptr<AAttribute> element(
            AAttribute::Create(fInfo.parser.GetAttributeMgr(), fInfo.fileIndex, parts, fArena));
        element->SetAvailable(attributes == nullptr || !set.facts.unavailable);
        fInfo.inclusion.push(flag);
        return element.release();
    }

    // Attaches a new element to the open node, as the policy admits, and notes its "File".
    void AttachElement(AAttribute* element, bool hasFile) {
        AAttribute* parent = static_cast<AAttribute*>(fItems.back());
        try {
            AAttribLoadPolicy const& policy = fInfo.parser.GetPolicy();
            if (!policy.ShouldAddChild(*parent, *element)) {
                fInfo.accepting = false;
                fState.refused = element;
                return;
            }
            const uint32_t index = parent->AddChild(element);
            if (policy.ShouldAddChildToMap(*parent, *element)) {
                parent->AddChildToMapAtCFName(element->GetCFName(), element, index);
            }
            if (!hasFile) return;
            AQWString const file = element->GetFile();
            if (!file.IsEmpty()) fInfo.includes.push_back(file);
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            if (element->GetParentPrivate() == nullptr) fState.refused = element;
            Abort();
        }
    }

    void OnStartElement(XML_Char const* name, XML_Char const** atts) {
        if (fStopped) return;
        FlushText();
        if (fStopped) return;
        if (++fDepth > kMaxElementDepth) {
            Fail("elements nested too deeply");
            return;
        }
        if (Skipping()) {
            ++fSkipDepth;
            return;
        }
        size_t rawLength = 0;
        char const* raw = RawEvent(&rawLength);
        const bool isEmpty = raw != nullptr && rawLength >= 2 && raw[rawLength - 2] == '/' &&
                             raw[rawLength - 1] == '>';
        AElementKind const* kind = ElementOf(name, atts);
        if (kind == nullptr) {
            Fail("an element that could not be represented");
            return;
        }
        CFStringRef const tag = kind->tag;
        AAttributeSet const* set = &kind->set;
        AAttribute* element = nullptr;
        try {
            element = MakeElement(tag, *set, isEmpty);
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            Abort();
            return;
        }
        if (element == nullptr) {
            fSkipDepth = 1;
            return;
        }
        AttachElement(element, !isEmpty && set->facts.hasFile);
        if (fStopped) return;
        fItems.push_back(element);
    }

    void OnEndElement() {
        if (fStopped) return;
        FlushText();
        if (fStopped) return;
        --fDepth;
        if (fSkipDepth > 0) {
            --fSkipDepth;
            return;
        }
        fItems.pop_back();
        if (!fInfo.accepting) {
            delete fState.refused;
            fState.refused = nullptr;
            fInfo.accepting = true;
        }
        if (!fInfo.inclusion.empty()) fInfo.inclusion.pop();
    }

    void OnCharacterData(XML_Char const* s, int len) {
        if (fStopped || Skipping() || len <= 0) return;
        if (fInCDATA) {
            fCDATAText.append(s, static_cast<size_t>(len));
            return;
        }
        // Expat reports each reference on its own, as the character it stands for: at most
        // four bytes of UTF-8. Longer runs are plain text, without a look at the raw input.
        size_t rawLength = 0;
        char const* raw = len <= 4 ? RawEvent(&rawLength) : nullptr;
        if (raw != nullptr && rawLength >= 3 && raw[0] == '&' && raw[rawLength - 1] == ';') {
            FlushText();
            if (fStopped) return;
            AddData(kCFXMLNodeTypeEntityReference, std::string_view(raw + 1, rawLength - 2));
            return;
        }
        fPendingText.append(s, static_cast<size_t>(len));
    }

    void OnStartCDATA() {
        if (fStopped) return;
        FlushText();
        fInCDATA = true;
        fCDATAText.clear();
    }

    void OnEndCDATA() {
        if (fStopped) return;
        fInCDATA = false;
        if (Skipping()) {
            fCDATAText.clear();
            return;
        }
        AddData(kCFXMLNodeTypeCDATASection, fCDATAText);
        fCDATAText.clear();
    }

    // Markup the tree does not keep: its text must still be representable.
    void OnUnkept(char const* text, char const* failure) {
        if (fStopped) return;
        FlushText();
        if (fStopped || Skipping()) return;
        if (!Representable(text)) Fail(failure);
    }

    void OnProcessingInstruction(XML_Char const* target, XML_Char const* data) {
        if (fStopped) return;
        FlushText();
        if (fStopped || Skipping()) return;
        if (!Representable(data)) {
            Fail("a processing instruction that could not be represented");
        } else if (!Representable(target)) {
            Fail("text that is not valid in its encoding");
        }
    }

    void OnSkippedEntity(XML_Char const* name, int isParameter) {
        if (fStopped || isParameter) return;
        FlushText();
        if (fStopped || Skipping() || fDepth == 0) return;
        AddData(kCFXMLNodeTypeEntityReference, name);
    }

    // Expat's handlers: each runs the reader's own, and no exception crosses expat.
    template <class F>
    static void Guarded(void* data, F const& handle) {
        auto* reader = static_cast<ADirectReader*>(data);
        try {
            handle(*reader);
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (std::bad_alloc const&) {
            reader->OutOfMemory();
        } catch (...) {
            reader->Abort();
        }
    }
    static void XMLCALL StartElement(void* data, XML_Char const* name, XML_Char const** atts) {
        Guarded(data, [&](ADirectReader& r) { r.OnStartElement(name, atts); });
    }
    static void XMLCALL EndElement(void* data, XML_Char const*) {
        Guarded(data, [&](ADirectReader& r) { r.OnEndElement(); });
    }
    static void XMLCALL CharacterData(void* data, XML_Char const* s, int len) {
        Guarded(data, [&](ADirectReader& r) { r.OnCharacterData(s, len); });
    }
    static void XMLCALL StartCDATA(void* data) {
        Guarded(data, [&](ADirectReader& r) { r.OnStartCDATA(); });
    }
    static void XMLCALL EndCDATA(void* data) {
        Guarded(data, [&](ADirectReader& r) { r.OnEndCDATA(); });
    }
    static void XMLCALL Comment(void* data, XML_Char const* text) {
        Guarded(data, [&](ADirectReader& r) {
            r.OnUnkept(text, "text that is not valid in its encoding");
        });
    }
    static void XMLCALL ProcessingInstruction(void* data, XML_Char const* target,
                                              XML_Char const* text) {
        Guarded(data, [&](ADirectReader& r) { r.OnProcessingInstruction(target, text); });
    }
    static void XMLCALL StartDoctype(void* data, XML_Char const* name, XML_Char const*,
                                     XML_Char const*, int) {
        Guarded(data, [&](ADirectReader& r) {
            r.OnUnkept(name, "text that is not valid in its encoding");
        });
    }
    // Every reference left in content is then predefined, a character reference or skipped,
    // and no declaration can expand into more text than the document holds.
    static void XMLCALL EntityDecl(void* data, XML_Char const*, int, XML_Char const*, int,
                                   XML_Char const*, XML_Char const*, XML_Char const*,
                                   XML_Char const*) {
        Guarded(data, [&](ADirectReader& r) {
            if (!r.fStopped) r.Fail("entity declarations are not supported");
        });
    }
    static void XMLCALL SkippedEntity(void* data, XML_Char const* name, int isParameter) {
        Guarded(data, [&](ADirectReader& r) { r.OnSkippedEntity(name, isParameter); });
    }

    void RunExpat() {
        fExpat = XML_ParserCreate(nullptr);
        if (fExpat == nullptr) throw std::bad_alloc();
        XML_SetUserData(fExpat, this);
        XML_SetParamEntityParsing(fExpat, XML_PARAM_ENTITY_PARSING_NEVER);
        XML_SetElementHandler(fExpat, StartElement, EndElement);
        XML_SetCharacterDataHandler(fExpat, CharacterData);
        XML_SetCdataSectionHandler(fExpat, StartCDATA, EndCDATA);
        XML_SetCommentHandler(fExpat, Comment);
        XML_SetProcessingInstructionHandler(fExpat, ProcessingInstruction);
        XML_SetStartDoctypeDeclHandler(fExpat, StartDoctype);
        XML_SetEntityDeclHandler(fExpat, EntityDecl);
        XML_SetSkippedEntityHandler(fExpat, SkippedEntity);
        const XML_Status result =
            XML_Parse(fExpat, fBytes.data(), static_cast<int>(fBytes.size()), XML_TRUE);
        if (result != XML_STATUS_OK && !fStopped) {
            char what[96];
            std::snprintf(what, sizeof what, "%s", XML_ErrorString(XML_GetErrorCode(fExpat)));
            Fail(what);
        }
    }

    AInfo fInfo;
    AParseState fState;
    ANodeArena* const fArena;
    const int fLoadType;
    std::string_view fBytes;
    XML_Parser fExpat = nullptr;
    bool fStopped = false;
    bool fInCDATA = false;
    int fDepth = 0;                 // open elements
    int fSkipDepth = 0;             // open elements inside one not kept, itself included
    std::vector<AXMLNode*> fItems;  // the document, then each open kept element
    std::string fPendingText;
    std::string fCDATAText;
    std::string fKey;      // scratch: the key of the current element's name and attributes
    std::string fSetKey;   // scratch: the key of its attributes alone
    std::string fMessage;  // why the parse failed
    qwplatform::ATextTable<CFStringRef>& fNames;
    qwplatform::ATextTable<AAttributeSet>& fSets;
    qwplatform::ATextTable<AElementKind>& fElements;
    AAttributeSet& fNoAttributes;
};

}  // namespace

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

AAttribute* AAttribXMLParser::ParseDataWithPlatformParser(CFDataRef data, CFURLRef source,
                                                          unsigned int fileIndex,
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

namespace {

constexpr char kNotStarted[] = "the XML parser could not be started on this file";

// Reads the bytes into a tree, as ParseData answers.
AAttribute* ReadBytes(AAttribXMLParser const& parser, std::string_view bytes,
                      unsigned int fileIndex, std::list<AQWString>& includes) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {  // more than expat takes in one call
        com_qw_dropwell_util_2_3_3::AAttributeLoadError::NoteParserMessage(kNotStarted);
        throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    }
    std::list<AQWString> found;  // handed over only when the parse succeeds
    ADirectReader reader(parser, parser.ReadCache(), fileIndex, found,
                         AAttribXMLParser::MaxElements(bytes.size()));
    AAttribute* document = reader.Run(bytes);
    if (document == nullptr) throw com_qw_dropwell_util_2_3_3::AQWInternalException();
    includes.splice(includes.end(), found);
    return document;
}

}  // namespace

AAttribute* AAttribXMLParser::ParseBytes(std::string_view bytes, unsigned int fileIndex,
                                         std::list<AQWString>& includes) const {
    return ReadBytes(*this, bytes, fileIndex, includes);
}

AAttribute* AAttribXMLParser::ParseData(CFDataRef data, CFURLRef, unsigned int fileIndex,
                                        std::list<AQWString>& includes) const {
    if (data == nullptr) {
        com_qw_dropwell_util_2_3_3::AAttributeLoadError::NoteParserMessage(kNotStarted);
        throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    }
    return ReadBytes(*this,
                     std::string_view(reinterpret_cast<char const*>(CFDataGetBytePtr(data)),
                                      static_cast<size_t>(CFDataGetLength(data))),
                     fileIndex, includes);
}

AAttribute* AAttribXMLParser::Parse(AUrl const& file, unsigned int fileIndex,
                                    std::list<AUrl>& includes) const {
    char path[PATH_MAX];
    std::string bytes;
    if (file.GetCFUrl() == nullptr ||
        !CFURLGetFileSystemRepresentation(file.GetCFUrl(), true, reinterpret_cast<UInt8*>(path),
                                          sizeof path) ||
        qwplatform::ReadWholeFile(path, 0, static_cast<size_t>(INT_MAX), &bytes) != 0) {
        com_qw_dropwell_util_2_3_3::AAttributeLoadError::NoteParserMessage(kNotStarted);
        throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    }
    std::list<AQWString> texts;
    std::unique_ptr<AAttribute> owner(ReadBytes(*this, bytes, fileIndex, texts));
    std::list<AUrl> urls;
    for (AQWString const& text : texts) urls.push_back(AUrl(text, 0, kCFURLPOSIXPathStyle));
    includes.splice(includes.end(), urls);
    return owner.release();
}
