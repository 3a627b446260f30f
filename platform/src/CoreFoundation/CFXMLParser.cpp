// CFXMLParser over expat: the whole document is parsed in one call and expat's events are
// turned back into the node model (entity references, empty elements, CDATA, whitespace).
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFXMLParser.h>
#include <cxxabi.h>
#include <expat.h>
#include <fcntl.h>
#include <qwplatform/FileRead.h>
#include <qwplatform/TextTable.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CoreFoundation/CFRuntime-private.h"
#include "CoreFoundation/CFXMLNode-private.h"

namespace qwplatform::detail {
namespace {

void FinalizeParser(class AXMLParserObject* p);

struct AttributeSet {
    CFDictionaryRef values = nullptr;
    CFArrayRef order = nullptr;
};

using qwplatform::ATextTable;

class AXMLParserObject final : public ACFObject {
public:
    static CFTypeID KindTypeID() noexcept {
        static const CFTypeID sID = RegisterKind("CFXMLParser");
        return sID;
    }
    AXMLParserObject() : ACFObject(KindTypeID()) {}
    ~AXMLParserObject() override { FinalizeParser(this); }

    CFXMLParserRef Ref() { return ToRef<CFXMLParserRef>(this); }

    // The document: the bytes of `data` (an immutable CFData, retained) or of `ownBytes`.
    std::string ownBytes;
    CFDataRef data = nullptr;
    std::string_view bytes;
    CFURLRef sourceURL = nullptr;
    CFOptionFlags options = 0;
    CFXMLParserCallBacks callBacks{};
    CFXMLParserContext context{};
    CFXMLParserStatusCode status = kCFXMLStatusParseNotBegun;
    CFStringRef errorDescription = nullptr;
    void* document = nullptr;

    // State of the running parse.
    XML_Parser expat = nullptr;
    bool stopped = false;          // aborted or failed: every handler returns at once
    bool documentSkipped = false;  // the create callback refused the document
    bool inCDATA = false;
    int depth = 0;             // open elements
    int skipDepth = 0;         // open elements inside a refused element, itself included
    std::vector<void*> items;  // the document's item, then each open element's
    std::string pendingText;
    std::string cdataText;
    std::string attributeKey;  // scratch: the key of the current element's attributes
    // The node handed to the create callback, reused while no callback keeps it; it borrows
    // its string and info from the caches below.
    CFXMLNodeRef scratchNode = nullptr;
    // Tag and attribute names and values, and short texts.
    ATextTable<CFStringRef> names;
    // Elements with the same attributes share one immutable dictionary and order array.
    ATextTable<AttributeSet> attributeSets;
    // The set of elements without attributes, once made (its objects kept by the table).
    AttributeSet noAttributes;
};

typedef AXMLParserObject* Parser;

constexpr int kMaxElementDepth = 1024;

bool IsXMLWhitespace(const std::string& text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

CFStringRef NewString(const char* bytes, size_t length) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bytes),
                                   static_cast<CFIndex>(length), kCFStringEncodingUTF8, false);
}

// Borrowed: the parse keeps one string per distinct name.
CFStringRef InternedName(Parser p, std::string_view name) {
    if (CFStringRef* found = p->names.Find(name)) return *found;
    CFStringRef s = NewString(name.data(), name.size());
    if (s == nullptr) return nullptr;
    try {
        p->names.Add(name, s);
    } catch (...) {
        CFRelease(s);
        throw;
    }
    return s;
}

void ReleaseCaches(Parser p) {
    if (p->scratchNode != nullptr) CFRelease(p->scratchNode);
    p->scratchNode = nullptr;
    p->names.ForEach([](CFStringRef s) { CFRelease(s); });
    p->names.Clear();
    p->attributeSets.ForEach([](AttributeSet& set) {
        if (set.values != nullptr) CFRelease(set.values);
        if (set.order != nullptr) CFRelease(set.order);
    });
    p->attributeSets.Clear();
    p->noAttributes = AttributeSet{};
}

// The shared dictionary and order of an element's attributes (expat's name/value pairs), or
// null when they cannot be represented.
const AttributeSet* AttributesOf(Parser p, const XML_Char** atts) {
    if (atts[0] == nullptr && p->noAttributes.values != nullptr) return &p->noAttributes;
    // The key: every name and value with its terminator.
    std::string& key = p->attributeKey;
    qwplatform::JoinTerminated(&key, nullptr, atts);
    if (const AttributeSet* found = p->attributeSets.Find(key)) return found;

    CFMutableDictionaryRef values = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFMutableArrayRef order = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    bool valid = values != nullptr && order != nullptr;
    for (int i = 0; valid && atts[i] != nullptr; i += 2) {
        CFStringRef name = InternedName(p, atts[i]);
        CFStringRef value = InternedName(p, atts[i + 1]);
        valid = name != nullptr && value != nullptr;
        if (valid) {
            CFDictionarySetValue(values, name, value);
            CFArrayAppendValue(order, name);
        }
    }
    if (!valid) {
        if (values != nullptr) CFRelease(values);
        if (order != nullptr) CFRelease(order);
        return nullptr;
    }
    try {
        const AttributeSet* added = &p->attributeSets.Add(key, AttributeSet{values, order});
        if (atts[0] == nullptr) p->noAttributes = *added;
        return added;
    } catch (...) {
        CFRelease(values);
        CFRelease(order);
        throw;
    }
}

void SetError(Parser p, CFXMLParserStatusCode code, const char* text) {
    p->status = code;
    if (p->errorDescription != nullptr) CFRelease(p->errorDescription);
    p->errorDescription = text != nullptr ? NewString(text, std::strlen(text)) : nullptr;
}

// Ends the parse from inside a handler; expat may still deliver events, which are dropped.
void Stop(Parser p) {
    p->stopped = true;
    if (p->expat != nullptr) XML_StopParser(p->expat, XML_FALSE);
}

void Fail(Parser p, const char* what) {
    char text[160];
    std::snprintf(text, sizeof text, "%s at line %lu, column %lu", what,
                  static_cast<unsigned long>(XML_GetCurrentLineNumber(p->expat)),
                  static_cast<unsigned long>(XML_GetCurrentColumnNumber(p->expat)));
    SetError(p, kCFXMLErrorMalformedDocument, text);
    Stop(p);
}

// The raw bytes of the current event, inside the document buffer.
const char* RawEvent(Parser p, size_t* length) {
    const XML_Index index = XML_GetCurrentByteIndex(p->expat);
    const int count = XML_GetCurrentByteCount(p->expat);
    if (index < 0 || static_cast<size_t>(index) > p->bytes.size()) {
        *length = 0;
        return nullptr;
    }
    size_t available = p->bytes.size() - static_cast<size_t>(index);
    *length = count < 0 ? 0 : std::min(static_cast<size_t>(count), available);
    return p->bytes.data() + index;
}

bool Skipping(Parser p) {
    return p->documentSkipped || p->skipDepth > 0;
}

// Runs a user callback; an exception escaping it aborts the parse and never crosses expat.
template <typename F>
void Guarded(Parser p, F&& call) {
    try {
        call();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        if (!p->stopped) {
            SetError(p, kCFXMLErrorNoData, "a callback raised an exception");
            Stop(p);
        }
    }
}

void* Create(Parser p, CFXMLNodeRef node) {
    void* item = nullptr;
    Guarded(p, [&] { item = p->callBacks.createXMLStructure(p->Ref(), node, p->context.info); });
    return p->stopped ? nullptr : item;
}

// Reports one node to the create callback through the reused node, which borrows `string`
// and the info's objects for the call; a node the callback kept takes references of its own.
// Null when the callback refused the node or the parse stopped.
void* CreateItem(Parser p, CFXMLNodeTypeCode type, CFStringRef string, const void* info) {
    CFXMLNodeRef node = p->scratchNode;
    if (node == nullptr || !ResetBorrowingXMLNode(node, type, string, info)) {
        if (node != nullptr) CFRelease(node);
        p->scratchNode = node = CreateBorrowingXMLNode(type, string, info);
    }
    if (node == nullptr) {
        SetError(p, kCFXMLErrorNoData, "out of memory");
        Stop(p);
        return nullptr;
    }
    void* item = Create(p, node);
    if (CFGetRetainCount(node) > 1) {
        p->scratchNode = nullptr;
        const bool adopted = AdoptXMLNodeContents(node);
        CFRelease(node);
        if (!adopted && !p->stopped) {
            SetError(p, kCFXMLErrorNoData, "out of memory");
            Stop(p);
        }
    }
    return p->stopped ? nullptr : item;
}

void AddChild(Parser p, void* parent, void* child) {
    if (p->callBacks.addChild == nullptr) return;
    Guarded(p, [&] { p->callBacks.addChild(p->Ref(), parent, child, p->context.info); });
}

void End(Parser p, void* item) {
    if (p->callBacks.endXMLStructure == nullptr) return;
    Guarded(p, [&] { p->callBacks.endXMLStructure(p->Ref(), item, p->context.info); });
}

// Reports a node without content (text, CDATA, reference, comment, ...) under the current
// parent: create, then add-child unless the create callback refused it.
void ReportLeaf(Parser p, CFXMLNodeTypeCode type, CFStringRef string, const void* info) {
    if (string == nullptr) {
        Fail(p, "text that is not valid in its encoding");
        return;
    }
    void* item = CreateItem(p, type, string, info);
    if (item == nullptr || p->stopped) return;
    AddChild(p, p->items.back(), item);
}

// Texts and reference names up to this many bytes share one string per distinct text within
// a parse: short texts ("Y", "0", "amp") repeat throughout a document and each string object
// is several times the size of its text.
constexpr size_t kMaxSharedText = 64;

// The string of a piece of text or reference name: borrowed from the parse when shared
// (`*owned` false), else a new one the caller releases; null when it cannot be represented.
CFStringRef LeafString(Parser p, CFXMLNodeTypeCode type, std::string_view text, bool* owned) {
    const bool shared = text.size() <= kMaxSharedText &&
                        (type == kCFXMLNodeTypeText || type == kCFXMLNodeTypeEntityReference);
    *owned = !shared;
    return shared ? InternedName(p, text) : NewString(text.data(), text.size());
}

void ReportLeaf(Parser p, CFXMLNodeTypeCode type, const std::string& text) {
    bool owned = false;
    CFStringRef string = LeafString(p, type, text, &owned);
    ReportLeaf(p, type, string, nullptr);
    if (string != nullptr && owned) CFRelease(string);
}

void FlushText(Parser p) {
    if (p->pendingText.empty()) return;
    if (p->stopped || Skipping(p)) {
        p->pendingText.clear();
        return;
    }
    CFXMLNodeTypeCode type = kCFXMLNodeTypeText;
    if (IsXMLWhitespace(p->pendingText)) {
        if ((p->options & kCFXMLParserSkipWhitespace) != 0) {
            p->pendingText.clear();
            return;
        }
        type = kCFXMLNodeTypeWhitespace;
    }
    // The text leaves the buffer (as its string) before the callbacks run; the buffer keeps
    // its capacity for the next run of text.
    bool owned = false;
    CFStringRef string = LeafString(p, type, p->pendingText, &owned);
    p->pendingText.clear();
    ReportLeaf(p, type, string, nullptr);
    if (string != nullptr && owned) CFRelease(string);
}

// ---- expat handlers ----

Parser Self(void* userData) {
    return static_cast<Parser>(userData);
}

void XMLCALL OnStartElement(void* userData, const XML_Char* name, const XML_Char** atts) {
    Parser p = Self(userData);
    if (p->stopped) return;
    FlushText(p);
    if (p->stopped) return;
    if (++p->depth > kMaxElementDepth) {
        Fail(p, "elements nested too deeply");
        return;
    }
    if (Skipping(p)) {
        if (p->skipDepth > 0) ++p->skipDepth;
        return;
    }
    size_t rawLength = 0;
    const char* raw = RawEvent(p, &rawLength);
    const bool isEmpty =
        raw != nullptr && rawLength >= 2 && raw[rawLength - 2] == '/' && raw[rawLength - 1] == '>';

    CFStringRef tag = InternedName(p, name);
    const AttributeSet* attributes = tag != nullptr ? AttributesOf(p, atts) : nullptr;
    if (attributes == nullptr) {
        Fail(p, "an element that could not be represented");
        return;
    }
    CFXMLElementInfo info{};
    info.attributes = attributes->values;
    info.attributeOrder = attributes->order;
    info.isEmpty = isEmpty;
    void* item = CreateItem(p, kCFXMLNodeTypeElement, tag, &info);
    if (p->stopped) return;
    if (item == nullptr) {
        p->skipDepth = 1;
        return;
    }
    AddChild(p, p->items.back(), item);
    p->items.push_back(item);
}

void XMLCALL OnEndElement(void* userData, const XML_Char*) {
    Parser p = Self(userData);
    if (p->stopped) return;
    FlushText(p);
    if (p->stopped) return;
    --p->depth;
    if (p->documentSkipped) return;
    if (p->skipDepth > 0) {
        --p->skipDepth;
        return;
    }
    void* item = p->items.back();
    p->items.pop_back();
    End(p, item);
}

void XMLCALL OnCharacterData(void* userData, const XML_Char* s, int len) {
    Parser p = Self(userData);
    if (p->stopped || Skipping(p) || len <= 0) return;
    if (p->inCDATA) {
        p->cdataText.append(s, static_cast<size_t>(len));
        return;
    }
    // Expat reports each reference on its own, as the character it stands for: at most four
    // bytes of UTF-8. Longer runs are plain text, without a look at the raw input.
    size_t rawLength = 0;
    const char* raw = len <= 4 ? RawEvent(p, &rawLength) : nullptr;
    if (raw != nullptr && rawLength >= 3 && raw[0] == '&' && raw[rawLength - 1] == ';') {
        FlushText(p);
        if (p->stopped) return;
        ReportLeaf(p, kCFXMLNodeTypeEntityReference, std::string(raw + 1, rawLength - 2));
        return;
    }
    p->pendingText.append(s, static_cast<size_t>(len));
}

void XMLCALL OnStartCDATA(void* userData) {
    Parser p = Self(userData);
    if (p->stopped) return;
    FlushText(p);
    p->inCDATA = true;
    p->cdataText.clear();
}

void XMLCALL OnEndCDATA(void* userData) {
    Parser p = Self(userData);
    if (p->stopped) return;
    p->inCDATA = false;
    std::string text;
    text.swap(p->cdataText);
    if (Skipping(p)) return;
    ReportLeaf(p, kCFXMLNodeTypeCDATASection, text);
}

void XMLCALL OnComment(void* userData, const XML_Char* data) {
    Parser p = Self(userData);
    if (p->stopped) return;
    FlushText(p);
    if (p->stopped || Skipping(p)) return;
    ReportLeaf(p, kCFXMLNodeTypeComment, std::string(data));
}

void XMLCALL OnProcessingInstruction(void* userData, const XML_Char* target, const XML_Char* data) {
    Parser p = Self(userData);
    if (p->stopped) return;
    FlushText(p);
    if (p->stopped || Skipping(p)) return;
    CFStringRef targetString = NewString(target, std::strlen(target));
    CFStringRef dataString = NewString(data, std::strlen(data));
    CFXMLProcessingInstructionInfo info{dataString};
    if (dataString != nullptr) {
        ReportLeaf(p, kCFXMLNodeTypeProcessingInstruction, targetString, &info);
    } else {
        Fail(p, "a processing instruction that could not be represented");
    }
    if (targetString != nullptr) CFRelease(targetString);
    if (dataString != nullptr) CFRelease(dataString);
}

void XMLCALL OnStartDoctype(void* userData, const XML_Char* doctypeName, const XML_Char*,
                            const XML_Char* pubid, int) {
    Parser p = Self(userData);
    if (p->stopped) return;
    FlushText(p);
    if (p->stopped || Skipping(p)) return;
    CFStringRef nameString = NewString(doctypeName, std::strlen(doctypeName));
    CFStringRef publicID = pubid != nullptr ? NewString(pubid, std::strlen(pubid)) : nullptr;
    CFXMLDocumentTypeInfo info{};
    info.externalID.publicID = publicID;
    ReportLeaf(p, kCFXMLNodeTypeDocumentType, nameString, &info);
    if (nameString != nullptr) CFRelease(nameString);
    if (publicID != nullptr) CFRelease(publicID);
}

// Every reference left in content is then predefined, a character reference or skipped,
// and no declaration can expand into more text than the document holds.
void XMLCALL OnEntityDecl(void* userData, const XML_Char*, int, const XML_Char*, int,
                          const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
    Parser p = Self(userData);
    if (p->stopped) return;
    Fail(p, "entity declarations are not supported");
}

void XMLCALL OnSkippedEntity(void* userData, const XML_Char* entityName, int isParameter) {
    Parser p = Self(userData);
    if (p->stopped || isParameter) return;
    FlushText(p);
    if (p->stopped || Skipping(p) || p->depth == 0) return;
    ReportLeaf(p, kCFXMLNodeTypeEntityReference, std::string(entityName));
}

bool LooksLikeUTF16(std::string_view bytes) {
    if (bytes.size() < 2) return !bytes.empty() && bytes[0] == '\0';
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    const auto b1 = static_cast<unsigned char>(bytes[1]);
    return (b0 == 0xFE && b1 == 0xFF) || (b0 == 0xFF && b1 == 0xFE) || b0 == 0 || b1 == 0;
}

void ReportDocument(Parser p) {
    CFXMLDocumentInfo info{};
    info.sourceURL = p->sourceURL;
    info.encoding = kCFStringEncodingUTF8;
    CFStringRef empty = NewString("", 0);
    if (empty == nullptr) {
        SetError(p, kCFXMLErrorNoData, "out of memory");
        p->stopped = true;
        return;
    }
    void* item = CreateItem(p, kCFXMLNodeTypeDocument, empty, &info);
    CFRelease(empty);
    if (p->stopped) return;
    p->document = item;
    p->documentSkipped = item == nullptr;
    p->items.push_back(item);
}

bool RunExpat(Parser p) {
    XML_Parser x = XML_ParserCreate(nullptr);
    if (x == nullptr) {
        SetError(p, kCFXMLErrorNoData, "out of memory");
        return false;
    }
    p->expat = x;
    XML_SetUserData(x, p);
    XML_SetParamEntityParsing(x, XML_PARAM_ENTITY_PARSING_NEVER);
    XML_SetElementHandler(x, OnStartElement, OnEndElement);
    XML_SetCharacterDataHandler(x, OnCharacterData);
    XML_SetCdataSectionHandler(x, OnStartCDATA, OnEndCDATA);
    XML_SetCommentHandler(x, OnComment);
    XML_SetProcessingInstructionHandler(x, OnProcessingInstruction);
    XML_SetStartDoctypeDeclHandler(x, OnStartDoctype);
    XML_SetEntityDeclHandler(x, OnEntityDecl);
    XML_SetSkippedEntityHandler(x, OnSkippedEntity);

    const XML_Status result =
        XML_Parse(x, p->bytes.data(), static_cast<int>(p->bytes.size()), XML_TRUE);
    if (result != XML_STATUS_OK && !p->stopped) {
        char what[96];
        std::snprintf(what, sizeof what, "%s", XML_ErrorString(XML_GetErrorCode(x)));
        Fail(p, what);
    }
    p->expat = nullptr;
    XML_ParserFree(x);
    return !p->stopped;
}

// Lets go of the document's bytes.
void DropBytes(Parser p) {
    p->bytes = std::string_view();
    std::string().swap(p->ownBytes);
    if (p->data != nullptr) CFRelease(p->data);
    p->data = nullptr;
}

void FinalizeParser(Parser p) {
    ReleaseCaches(p);
    DropBytes(p);
    if (p->errorDescription != nullptr) CFRelease(p->errorDescription);
    if (p->sourceURL != nullptr) CFRelease(p->sourceURL);
    if (p->context.release != nullptr && p->context.info != nullptr) {
        p->context.release(p->context.info);
    }
}

// The largest document file read (the size of the int expat takes).
constexpr size_t kMaxDocumentSize = INT_MAX;

// The bytes of a regular file, whole; false when it cannot be read.
bool ReadWholeFile(CFURLRef url, std::string& out) {
    char path[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path)) {
        return false;
    }
    return qwplatform::ReadWholeFile(path, 0, kMaxDocumentSize, &out) == 0;
}

Parser ParserOf(CFXMLParserRef ref, const char* call) {
    return &RequireMutableKind<AXMLParserObject>(ref, call);
}

}  // namespace
}  // namespace qwplatform::detail

using qwplatform::detail::AXMLParserObject;
using qwplatform::detail::Parser;
using qwplatform::detail::ParserOf;

extern "C" CFTypeID CFXMLParserGetTypeID(void) noexcept {
    return AXMLParserObject::KindTypeID();
}

namespace {

bool ValidSetup(CFOptionFlags parseOptions, CFIndex versionOfNodes,
                CFXMLParserCallBacks const* callBacks) {
    return callBacks != nullptr && callBacks->createXMLStructure != nullptr &&
           versionOfNodes == 1 && (parseOptions & ~CFOptionFlags(kCFXMLParserSkipWhitespace)) == 0;
}

// Takes the bytes and the setup into a new parser.
CFXMLParserRef NewParser(Parser p, CFURLRef dataSource, CFOptionFlags parseOptions,
                         CFXMLParserCallBacks* callBacks, CFXMLParserContext* context) {
    p->options = parseOptions;
    p->callBacks = *callBacks;
    if (context != nullptr) {
        p->context = *context;
        if (p->context.retain != nullptr && p->context.info != nullptr) {
            p->context.retain(p->context.info);
        }
    }
    if (dataSource != nullptr) p->sourceURL = static_cast<CFURLRef>(CFRetain(dataSource));
    return p->Ref();
}

}  // namespace

extern "C" CFXMLParserRef CFXMLParserCreate(CFAllocatorRef, CFDataRef xmlData, CFURLRef dataSource,
                                            CFOptionFlags parseOptions, CFIndex versionOfNodes,
                                            CFXMLParserCallBacks* callBacks,
                                            CFXMLParserContext* context) noexcept {
    if (xmlData == nullptr || !ValidSetup(parseOptions, versionOfNodes, callBacks)) return nullptr;
    const CFIndex length = CFDataGetLength(xmlData);
    if (length > INT_MAX) return nullptr;
    Parser p = qwplatform::detail::Make<AXMLParserObject>();
    if (p == nullptr) return nullptr;
    const char* bytes = reinterpret_cast<const char*>(CFDataGetBytePtr(xmlData));
    if (!qwplatform::detail::DataIsMutable(xmlData)) {
        // Immutable bytes are read where they are.
        p->data = static_cast<CFDataRef>(CFRetain(xmlData));
        p->bytes = std::string_view(bytes, static_cast<size_t>(length));
    } else {
        try {
            p->ownBytes.assign(bytes, bytes + length);
        } catch (const std::bad_alloc&) {
            p->Release();
            return nullptr;
        }
        p->bytes = p->ownBytes;
    }
    return NewParser(p, dataSource, parseOptions, callBacks, context);
}

extern "C" CFXMLParserRef CFXMLParserCreateWithDataFromURL(CFAllocatorRef, CFURLRef dataSource,
                                                           CFOptionFlags parseOptions,
                                                           CFIndex versionOfNodes,
                                                           CFXMLParserCallBacks* callBacks,
                                                           CFXMLParserContext* context) noexcept {
    if (dataSource == nullptr || !ValidSetup(parseOptions, versionOfNodes, callBacks)) {
        return nullptr;
    }
    Parser p = qwplatform::detail::Make<AXMLParserObject>();
    if (p == nullptr) return nullptr;
    if (!qwplatform::detail::ReadWholeFile(dataSource, p->ownBytes)) {
        p->Release();
        return nullptr;
    }
    p->bytes = p->ownBytes;
    return NewParser(p, dataSource, parseOptions, callBacks, context);
}

extern "C" Boolean CFXMLParserParse(CFXMLParserRef ref) noexcept {
    Parser p = ParserOf(ref, "CFXMLParserParse");
    if (p->status != kCFXMLStatusParseNotBegun) return false;
    p->status = kCFXMLStatusParseInProgress;
    bool ok = false;
    try {
        if (qwplatform::detail::LooksLikeUTF16(p->bytes)) {
            qwplatform::detail::SetError(p, kCFXMLErrorMalformedDocument,
                                         "UTF-16 documents are not supported");
        } else {
            qwplatform::detail::ReportDocument(p);
            ok = !p->stopped && qwplatform::detail::RunExpat(p);
        }
    } catch (const std::bad_alloc&) {
        qwplatform::detail::SetError(p, kCFXMLErrorNoData, "out of memory");
        ok = false;
    }
    p->items.clear();
    p->pendingText.clear();
    p->cdataText.clear();
    qwplatform::detail::DropBytes(p);
    qwplatform::detail::ReleaseCaches(p);
    if (ok) {
        p->status = kCFXMLStatusParseSuccessful;
        return true;
    }
    if (p->status == kCFXMLStatusParseInProgress) p->status = kCFXMLErrorMalformedDocument;
    if (p->callBacks.handleError != nullptr) {
        qwplatform::detail::Guarded(
            p, [&] { p->callBacks.handleError(p->Ref(), p->status, p->context.info); });
    }
    return false;
}

extern "C" void CFXMLParserAbort(CFXMLParserRef ref, CFXMLParserStatusCode errorCode,
                                 CFStringRef errorDescription) noexcept {
    Parser p = ParserOf(ref, "CFXMLParserAbort");
    if (p->stopped || p->status != kCFXMLStatusParseInProgress) return;
    p->status = errorCode;
    if (p->errorDescription != nullptr) CFRelease(p->errorDescription);
    p->errorDescription = errorDescription != nullptr
                              ? CFStringCreateCopy(kCFAllocatorDefault, errorDescription)
                              : nullptr;
    qwplatform::detail::Stop(p);
}

extern "C" void* CFXMLParserGetDocument(CFXMLParserRef ref) noexcept {
    Parser p = ParserOf(ref, "CFXMLParserGetDocument");
    return p->document;
}

extern "C" CFURLRef CFXMLParserGetSourceURL(CFXMLParserRef ref) noexcept {
    Parser p = ParserOf(ref, "CFXMLParserGetSourceURL");
    return p->sourceURL;
}

extern "C" CFXMLParserStatusCode CFXMLParserGetStatusCode(CFXMLParserRef ref) noexcept {
    Parser p = ParserOf(ref, "CFXMLParserGetStatusCode");
    return p->status;
}

extern "C" CFStringRef CFXMLParserCopyErrorDescription(CFXMLParserRef ref) noexcept {
    Parser p = ParserOf(ref, "CFXMLParserCopyErrorDescription");
    return p->errorDescription != nullptr ? static_cast<CFStringRef>(CFRetain(p->errorDescription))
                                          : nullptr;
}

extern "C" void CFXMLParserGetContext(CFXMLParserRef ref, CFXMLParserContext* context) noexcept {
    Parser p = ParserOf(ref, "CFXMLParserGetContext");
    if (context != nullptr) *context = p->context;
}

extern "C" void CFXMLParserGetCallBacks(CFXMLParserRef ref,
                                        CFXMLParserCallBacks* callBacks) noexcept {
    Parser p = ParserOf(ref, "CFXMLParserGetCallBacks");
    if (callBacks != nullptr) *callBacks = p->callBacks;
}
