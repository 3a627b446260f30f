// Structural checks of property-list bytes: libplist recurses once per nesting level and
// copies every shared object of a binary list, so depth, cycles and expansion are bounded here.
#include "CoreFoundation/PropertyListInputCheck.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace qwplatform::detail {

namespace {

constexpr size_t kTrailerLength = 32;
constexpr size_t kHeaderLength = 8;
constexpr uint16_t kInProgress = 0xFFFF;

uint64_t ReadBigEndian(const uint8_t* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// The tree libplist builds may hold this many nodes; shared objects count once per reference.
uint64_t MaxExpandedNodes(size_t length) {
    const uint64_t byLength = 8 * static_cast<uint64_t>(length) + 4096;
    const uint64_t cap = uint64_t{1} << 22;
    return byLength < cap ? byLength : cap;
}

struct BinaryList {
    const uint8_t* bytes;
    size_t end;  // objects lie before the trailer
    size_t refSize;
    size_t offsetSize;
    uint64_t objectCount;
    size_t offsetTable;
};

// One object: its kind (the marker's high half), its `length` units of content at `payload`,
// and its children, `count` references at `refs`, of which the first `keys` name dictionary keys.
struct Children {
    unsigned kind = 0;
    size_t payload = 0;
    uint64_t length = 0;
    size_t refs = 0;
    uint64_t count = 0;
    uint64_t keys = 0;
};

bool ParseObject(const BinaryList& list, uint64_t index, Children& children, std::string& error) {
    const uint64_t offset =
        ReadBigEndian(list.bytes + list.offsetTable + index * list.offsetSize, list.offsetSize);
    if (offset < kHeaderLength || offset >= list.end) {
        error = "object offset outside the data";
        return false;
    }
    size_t pos = static_cast<size_t>(offset);
    const uint8_t marker = list.bytes[pos++];
    const unsigned high = marker >> 4;
    const unsigned low = marker & 0x0F;
    auto need = [&](uint64_t n) {
        if (n > list.end - pos) {
            error = "object runs past the end of the data";
            return false;
        }
        return true;
    };
    children = Children();
    children.kind = high;
    switch (high) {
        case 0x0:
            if (low == 0x0 || low == 0x8 || low == 0x9 || low == 0xF) return true;
            break;
        case 0x1:
            if (low <= 4) return need(uint64_t{1} << low);
            break;
        case 0x2:
            if (low == 2 || low == 3) return need(uint64_t{1} << low);
            break;
        case 0x3:
            if (low == 3) return need(8);
            break;
        case 0x8:
            return need(low + 1);
        case 0x4:
        case 0x5:
        case 0x6:
        case 0x7:
        case 0xA:
        case 0xC:
        case 0xD: {
            uint64_t count = low;
            if (low == 0xF) {
                if (!need(1)) return false;
                const uint8_t intMarker = list.bytes[pos++];
                if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) {
                    error = "bad object length";
                    return false;
                }
                const size_t width = size_t{1} << (intMarker & 0x0F);
                if (!need(width)) return false;
                count = ReadBigEndian(list.bytes + pos, width);
                pos += width;
            }
            uint64_t unit = 1;
            if (high == 0x6) unit = 2;
            if (high == 0xA || high == 0xC) unit = list.refSize;
            if (high == 0xD) unit = 2 * list.refSize;
            if (count > (list.end - pos) / unit) {
                error = "object count runs past the end of the data";
                return false;
            }
            children.payload = pos;
            children.length = count;
            if (high >= 0xA) {
                children.refs = pos;
                children.count = high == 0xD ? 2 * count : count;
                children.keys = high == 0xD ? count : 0;
            }
            return true;
        }
        default:
            break;
    }
    error = "unknown object type";
    return false;
}

enum class XMLKind { kPlist, kDictionary, kArray, kKey, kLeaf, kUnknown };

XMLKind KindOfElement(std::string_view name) {
    if (name == "plist") return XMLKind::kPlist;
    if (name == "dict") return XMLKind::kDictionary;
    if (name == "array") return XMLKind::kArray;
    if (name == "key") return XMLKind::kKey;
    static const char* const kLeaves[] = {"string", "integer", "real", "date",
                                          "data",   "true",    "false"};
    for (const char* leaf : kLeaves) {
        if (name == leaf) return XMLKind::kLeaf;
    }
    return XMLKind::kUnknown;
}

// libplist aborts on a key holding a NUL; keys must be ASCII or UTF-16 strings without one.
bool CheckKey(const BinaryList& list, uint64_t index, std::string& error) {
    Children key;
    if (!ParseObject(list, index, key, error)) return false;
    const uint8_t* text = list.bytes + key.payload;
    if (key.kind == 0x5) {
        if (std::memchr(text, 0, static_cast<size_t>(key.length)) == nullptr) return true;
    } else if (key.kind == 0x6) {
        bool nul = false;
        for (uint64_t i = 0; i < key.length && !nul; ++i)
            nul = text[2 * i] == 0 && text[2 * i + 1] == 0;
        if (!nul) return true;
    } else {
        error = "dictionary key is not a string";
        return false;
    }
    error = "dictionary key holds a NUL character";
    return false;
}

struct Frame {
    uint64_t object;
    Children children;
    uint64_t next;
    uint64_t nodes;
    uint16_t depth;  // deepest child, in container levels
};

}  // namespace

bool LooksLikeBinaryPropertyList(const uint8_t* bytes, size_t length) {
    return length >= kHeaderLength && std::memcmp(bytes, "bplist00", kHeaderLength) == 0;
}

bool CheckBinaryPropertyList(const uint8_t* bytes, size_t length, std::string& error) {
    if (length < kHeaderLength + kTrailerLength + 2) {
        error = "binary property list too short";
        return false;
    }
    const uint8_t* trailer = bytes + length - kTrailerLength;
    BinaryList list;
    list.bytes = bytes;
    list.end = length - kTrailerLength;
    list.offsetSize = trailer[6];
    list.refSize = trailer[7];
    list.objectCount = ReadBigEndian(trailer + 8, 8);
    const uint64_t top = ReadBigEndian(trailer + 16, 8);
    const uint64_t offsetTable = ReadBigEndian(trailer + 24, 8);
    if (list.offsetSize < 1 || list.offsetSize > 8 || list.refSize < 1 || list.refSize > 8) {
        error = "bad offset or reference size in the trailer";
        return false;
    }
    if (offsetTable < kHeaderLength || offsetTable >= list.end || list.objectCount == 0 ||
        list.objectCount > (list.end - offsetTable) / list.offsetSize) {
        error = "offset table outside the data";
        return false;
    }
    if (top >= list.objectCount) {
        error = "top object out of range";
        return false;
    }
    list.offsetTable = static_cast<size_t>(offsetTable);

    // Depth-first over the references, each object parsed once: `nodes[i]` is the size of the
    // expanded subtree (0: not seen yet), `depth[i]` its container depth (kInProgress: on the
    // current path, so reaching it again is a cycle).
    const uint64_t maxNodes = MaxExpandedNodes(length);
    std::vector<uint32_t> nodes(list.objectCount, 0);
    std::vector<uint16_t> depth(list.objectCount, 0);
    std::vector<Frame> stack;
    stack.reserve(64);

    auto enter = [&](uint64_t object) {
        Children children;
        if (!ParseObject(list, object, children, error)) return false;
        if (children.count == 0) {
            nodes[object] = 1;
            depth[object] = children.refs != 0 ? 1 : 0;
            return true;
        }
        if (stack.size() >= kMaxPropertyListDepth) {
            error = "property list nested too deeply";
            return false;
        }
        depth[object] = kInProgress;
        stack.push_back(Frame{object, children, 0, 1, 0});
        return true;
    };

    if (!enter(top)) return false;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.count) {
            nodes[frame.object] = static_cast<uint32_t>(frame.nodes);
            depth[frame.object] = static_cast<uint16_t>(frame.depth + 1);
            const uint64_t done = frame.object;
            stack.pop_back();
            if (stack.empty()) break;
            Frame& parent = stack.back();
            parent.nodes += nodes[done];
            if (depth[done] > parent.depth) parent.depth = depth[done];
            if (parent.nodes > maxNodes) {
                error = "property list expands to too many objects";
                return false;
            }
            continue;
        }
        const uint64_t child = ReadBigEndian(
            list.bytes + frame.children.refs + frame.next * list.refSize, list.refSize);
        const bool isKey = frame.next < frame.children.keys;
        ++frame.next;
        if (child >= list.objectCount) {
            error = "object reference out of range";
            return false;
        }
        if (isKey && !CheckKey(list, child, error)) return false;
        if (depth[child] == kInProgress) {
            error = "property list refers to itself";
            return false;
        }
        if (nodes[child] == 0) {
            if (!enter(child)) return false;
            if (nodes[child] == 0) continue;  // a container was pushed
        }
        // A finished subtree, shared or a leaf: it adds its size and depth here.
        Frame& current = stack.back();
        if (stack.size() + depth[child] > kMaxPropertyListDepth) {
            error = "property list nested too deeply";
            return false;
        }
        current.nodes += nodes[child];
        if (depth[child] > current.depth) current.depth = depth[child];
        if (current.nodes > maxNodes) {
            error = "property list expands to too many objects";
            return false;
        }
    }
    return true;
}

bool CheckXMLPropertyList(const uint8_t* bytes, size_t length, std::string& error) {
    const char* text = reinterpret_cast<const char*>(bytes);
    const char* end = text + length;
    auto find = [&](const char* from, const char* what) -> const char* {
        const size_t n = std::strlen(what);
        for (const char* p = from; p + n <= end; ++p) {
            if (std::memcmp(p, what, n) == 0) return p;
        }
        return nullptr;
    };
    auto startsWith = [&](const char* p, const char* what) {
        const size_t n = std::strlen(what);
        return static_cast<size_t>(end - p) >= n && std::memcmp(p, what, n) == 0;
    };

    // Open elements; a dictionary's frame remembers whether a key or a value comes next.
    struct Element {
        std::string_view name;
        XMLKind kind;
        bool wantsKey;
        size_t children;
    };
    std::vector<Element> open;
    const uint64_t maxNodes = MaxExpandedNodes(length);
    uint64_t elements = 0;
    const char* p = text;
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (p == nullptr) break;
        const char* skipTo = nullptr;
        const char* terminator = nullptr;
        if (startsWith(p, "<!--")) {
            terminator = "-->";
            skipTo = find(p + 4, terminator);
        } else if (startsWith(p, "<![CDATA[")) {
            terminator = "]]>";
            skipTo = find(p + 9, terminator);
        } else if (startsWith(p, "<?")) {
            terminator = "?>";
            skipTo = find(p + 2, terminator);
        }
        if (terminator != nullptr) {
            if (skipTo == nullptr) {
                error = "unterminated markup";
                return false;
            }
            p = skipTo + std::strlen(terminator);
            continue;
        }
        // A tag: find its end outside quoted attribute values.
        const char* q = p + 1;
        char quote = 0;
        for (; q < end; ++q) {
            if (quote != 0) {
                if (*q == quote) quote = 0;
            } else if (*q == '"' || *q == '\'') {
                quote = *q;
            } else if (*q == '>') {
                break;
            }
        }
        if (q == end) {
            error = "unterminated tag";
            return false;
        }
        const char* next = q + 1;
        if (p[1] == '!') {  // the document type declaration and what it holds
            p = next;
            continue;
        }
        const bool closing = p[1] == '/';
        const char* nameStart = p + (closing ? 2 : 1);
        const char* nameEnd = nameStart;
        while (nameEnd < q && *nameEnd != '/' && *nameEnd != ' ' && *nameEnd != '\t' &&
               *nameEnd != '\r' && *nameEnd != '\n') {
            ++nameEnd;
        }
        const std::string_view name(nameStart, static_cast<size_t>(nameEnd - nameStart));
        if (closing) {
            if (open.empty() || open.back().name != name) {
                error = "mismatched closing tag";
                return false;
            }
            if (open.back().kind == XMLKind::kDictionary && !open.back().wantsKey) {
                error = "dictionary key without a value";
                return false;
            }
            open.pop_back();
            p = next;
            continue;
        }
        const XMLKind kind = KindOfElement(name);
        if (kind == XMLKind::kUnknown) {
            error = "unknown element <" + std::string(name) + ">";
            return false;
        }
        if (!open.empty()) {
            Element& parent = open.back();
            if (parent.kind == XMLKind::kLeaf || parent.kind == XMLKind::kKey) {
                error = "element inside a value";
                return false;
            }
            if (parent.kind == XMLKind::kDictionary) {
                if (parent.wantsKey != (kind == XMLKind::kKey)) {
                    error = parent.wantsKey ? "dictionary value without a key"
                                            : "dictionary key without a value";
                    return false;
                }
                parent.wantsKey = !parent.wantsKey;
            } else if (kind == XMLKind::kKey) {
                error = "key outside a dictionary";
                return false;
            }
            if (parent.kind == XMLKind::kPlist && ++parent.children > 1) {
                error = "more than one top-level object";
                return false;
            }
        } else if (kind == XMLKind::kKey) {
            error = "key outside a dictionary";
            return false;
        }
        if (++elements > maxNodes) {
            error = "property list holds too many objects";
            return false;
        }
        if (q[-1] == '/') {  // an empty element
            p = next;
            continue;
        }
        if (open.size() >= kMaxPropertyListDepth + 2) {
            error = "property list nested too deeply";
            return false;
        }
        open.push_back(Element{name, kind, true, 0});
        p = next;
    }
    if (!open.empty()) {
        error = "unclosed element <" + std::string(open.back().name) + ">";
        return false;
    }
    return true;
}

}  // namespace qwplatform::detail
