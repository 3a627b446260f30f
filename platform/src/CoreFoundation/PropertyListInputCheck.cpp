// Checks of property-list bytes: the XML form is checked whole before libplist reads it; the
// binary form's trailer, objects, strings and keys are checked by the binary reader as it
// reads, which also bounds depth, cycles and expansion.
#include "CoreFoundation/PropertyListInputCheck.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace qwplatform::detail {

namespace {

// Decides whether untrusted-shape property-list bytes may go on to a reader, and returns a reason
// in `error` when they may not. The XML check makes one pass over the markup with a stack of open
// elements, testing each leaf's text at its closing tag and collecting replacements for leaves
// that libplist would read only in part. The binary checks are small steps for a reader to call:
// first the trailer, which fills a BinaryPropertyList, then single strings and keys against that
// list. The functions share no state beyond their arguments, so the trailer check must succeed
// before the list is used.
constexpr size_t kTrailerLength = 32;

// The tree libplist builds may hold this many nodes; shared objects count once per reference.
uint64_t MaxExpandedNodes(size_t length) {
    const uint64_t byLength = 8 * static_cast<uint64_t>(length) + 4096;
    const uint64_t cap = uint64_t{1} << 22;
    return byLength < cap ? byLength : cap;
}

// Element kinds; the values from kString to kBoolean are leaves.
enum class XMLKind {
    kPlist,
    kDictionary,
    kArray,
    kKey,
    kString,
    kInteger,
    kReal,
    kDate,
    kData,
    kBoolean,
    kUnknown
};

// A kind added between kString and kBoolean becomes a leaf without any change here. kKey lies
// outside the range, so callers that mean keys as well must name it.
bool IsLeaf(XMLKind kind) {
    return kind >= XMLKind::kString && kind <= XMLKind::kBoolean;
}

// Names match exactly and with case. Both boolean names map to one kind because the check needs
// only the shape, not the value. kUnknown makes the XML check refuse the element.
XMLKind KindOfElement(std::string_view name) {
    static const struct {
        const char* name;
        XMLKind kind;
    } kKinds[] = {
        {"plist", XMLKind::kPlist},  {"dict", XMLKind::kDictionary}, {"array", XMLKind::kArray},
        {"key", XMLKind::kKey},      {"string", XMLKind::kString},   {"integer", XMLKind::kInteger},
        {"real", XMLKind::kReal},    {"date", XMLKind::kDate},       {"data", XMLKind::kData},
        {"true", XMLKind::kBoolean}, {"false", XMLKind::kBoolean}};
    for (const auto& entry : kKinds) {
        if (name == entry.name) return entry.kind;
    }
    return XMLKind::kUnknown;
}

bool IsXMLSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Narrows the view without copying, so the result points into the caller's text. Text that is all
// spaces becomes empty, which the number and date checks refuse and the boolean check accepts.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsXMLSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsXMLSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Only `a` is lowered, so `b` must already be in lower case. Just the ASCII letters are folded,
// which keeps the result independent of the locale.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const char c = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (c != b[i]) return false;
    }
    return true;
}

// Decimal or 0x-hexadecimal, optionally signed, from -2^63 to 2^64 - 1 (unsigned values keep
// their bits).
bool IsInteger(std::string_view text, std::string& error) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // The size test leaves at least one character after the prefix. A bare "0x" is therefore read
    // as decimal and fails at the 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) text.remove_prefix(2);
    // Reached by empty text and by a lone sign.
    if (text.empty()) {
        error = "malformed integer";
        return false;
    }
    const uint64_t base = hex ? 16 : 10;
    // The magnitude is checked apart from the sign, so a negative number may reach 2^63 and any
    // other 2^64 - 1.
    const uint64_t limit = negative ? uint64_t{1} << 63 : ~uint64_t{0};
    uint64_t value = 0;
    for (char c : text) {
        if (hex ? !IsHexDigit(c) : !IsDigit(c)) {
            error = "malformed integer";
            return false;
        }
        // Setting bit 0x20 lowers a hexadecimal letter: 'F' (0x46) becomes 'f' (0x66), giving 15.
        const uint64_t digit = IsDigit(c) ? static_cast<uint64_t>(c - '0')
                                          : static_cast<uint64_t>((c | 0x20) - 'a' + 10);
        // The test comes before the multiplication, as the product could wrap. For the decimal
        // limit 18446744073709551615 and value 1844674407370955161, a digit 5 gives a bound of
        // 1844674407370955161 and passes, while a digit 6 gives 1844674407370955160 and is
        // refused.
        if (value > (limit - digit) / base) {
            error = "integer out of range";
            return false;
        }
        value = value * base + digit;
    }
    return true;
}

// [sign] digits [. digits] [e [sign] digits], or a signed nan, inf or infinity.
bool IsReal(std::string_view text) {
    std::string_view rest = text;
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) rest.remove_prefix(1);
    if (EqualsIgnoringCase(rest, "nan") || EqualsIgnoringCase(rest, "inf") ||
        EqualsIgnoringCase(rest, "infinity")) {
        return true;
    }
    size_t i = 0;
    // Counts digits on both sides of the point together, so "5." and ".5" pass but "." does not.
    size_t digits = 0;
    while (i < rest.size() && IsDigit(rest[i])) ++i, ++digits;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        while (i < rest.size() && IsDigit(rest[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < rest.size() && (rest[i] == 'e' || rest[i] == 'E')) {
        ++i;
        if (i < rest.size() && (rest[i] == '+' || rest[i] == '-')) ++i;
        size_t exponent = 0;
        while (i < rest.size() && IsDigit(rest[i])) ++i, ++exponent;
        // An exponent mark needs at least one digit after it: "1e5" passes, "1e" and "1e+" do not.
        if (exponent == 0) return false;
    }
    // Anything left over, such as the unit in "12px", makes the text no number.
    return i == rest.size();
}

// By the Gregorian rule 2000 is a leap year and 1900 is not.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// YYYY-MM-DDTHH:MM:SSZ naming a real day of the years 1 to 9999 (the years the XML writer
// holds), with each time field in range.
bool IsDate(std::string_view text) {
    static const char kPattern[] = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != sizeof kPattern - 1) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // A 'd' in the pattern stands for a digit and every other character for itself. After this
        // loop the fields can be read as digits without further tests.
        if (kPattern[i] == 'd' ? !IsDigit(text[i]) : text[i] != kPattern[i]) return false;
    }
    // Reads two digits at a position; the year is put together from two such pairs, 20 and 23
    // giving 2023.
    auto field = [&](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int year = field(0) * 100 + field(2), month = field(5), day = field(8), hour = field(11),
              minute = field(14), second = field(17);
    static const int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be proved in range before it indexes the table of days.
    if (year < 1 || month < 1 || month > 12) return false;
    // For 2023-02-29 this gives 28, so the day is refused; for 2024-02-29 it gives 29.
    const int days = kDaysInMonth[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    // Second 60 is let through for leap seconds.
    return day >= 1 && day <= days && hour <= 23 && minute <= 59 && second <= 60;
}

// Tests each character against the base64 alphabet, padding and XML spaces. Empty text passes, so
// an empty data element is accepted.
bool IsBase64(std::string_view text) {
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) ||
                        c == '+' || c == '/' || c == '=' || IsXMLSpace(c);
        if (!ok) return false;
    }
    return true;
}

// Kinds whose text is free-form: CheckLeafText accepts it as it stands, and the XML check never
// rewrites it.
bool IsTextLeaf(XMLKind kind) {
    return kind == XMLKind::kString || kind == XMLKind::kKey;
}

// The text of a leaf element: libplist reads garbled numbers, dates and data as some value
// (0, 1970, empty data) instead of failing.
bool CheckLeafText(XMLKind kind, std::string_view text, std::string& error) {
    switch (kind) {
        case XMLKind::kInteger:
            return IsInteger(Trim(text), error);
        case XMLKind::kReal:
            if (IsReal(Trim(text))) return true;
            error = "malformed real";
            return false;
        case XMLKind::kDate:
            if (IsDate(Trim(text))) return true;
            error = "malformed date";
            return false;
        case XMLKind::kData:
            if (IsBase64(text)) return true;
            error = "malformed data";
            return false;
        case XMLKind::kBoolean:
            if (Trim(text).empty()) return true;
            error = "text inside a boolean";
            return false;
        default:
            return true;
    }
}

// The character data of a leaf's raw content: comments and processing instructions dropped,
// CDATA sections unwrapped. The content was already found to hold no element and only
// terminated markup.
std::string LeafContent(std::string_view raw) {
    std::string content;
    while (!raw.empty()) {
        const size_t open = raw.find('<');
        // With no '<' left, `open` is npos and substr takes the whole rest.
        content.append(raw.substr(0, open));
        if (open == std::string_view::npos) break;
        raw.remove_prefix(open);
        // A comment is the assumed case until the start of the markup shows otherwise. The skip
        // lengths match those of the scan in CheckXMLPropertyList; they keep the opening
        // characters from serving as part of the terminator, as in "<!-->".
        std::string_view terminator = "-->";
        size_t skip = 4;
        if (raw.substr(0, 9) == "<![CDATA[") {
            terminator = "]]>";
            skip = 9;
        } else if (raw.substr(0, 2) == "<?") {
            terminator = "?>";
            skip = 2;
        }
        const size_t close = raw.find(terminator, skip);
        if (close == std::string_view::npos) break;
        // Only a CDATA section adds text; comments and processing instructions vanish.
        if (terminator == "]]>") content.append(raw.substr(skip, close - skip));
        raw.remove_prefix(close + terminator.size());
    }
    return content;
}

// libplist reads strings as C strings: a NUL would cut the text (and aborts it in a key).
bool HoldsNul(const BinaryPropertyList& list, const BinaryObject& string) {
    const uint8_t* text = list.bytes + string.payload;
    if (string.kind == 0x5)
        return std::memchr(text, 0, static_cast<size_t>(string.length)) != nullptr;
    for (uint64_t i = 0; i < string.length; ++i) {
        // Both bytes of one unit must be zero. The bytes 41 00 00 41 hold two zeros in a row but
        // no NUL, since they belong to different units.
        if (text[2 * i] == 0 && text[2 * i + 1] == 0) return true;
    }
    return false;
}

// A UTF-16 string with a high surrogate not followed by a low one, or a low one alone: no
// text, and libplist would drop the unit, so two different strings could read as one.
bool HoldsLoneSurrogate(const BinaryPropertyList& list, const BinaryObject& string) {
    if (string.kind != 0x6) return false;
    const uint8_t* text = list.bytes + string.payload;
    for (uint64_t i = 0; i < string.length; ++i) {
        // Units are stored with the high byte first.
        const unsigned unit = (unsigned{text[2 * i]} << 8) | text[2 * i + 1];
        if (unit < 0xD800 || unit > 0xDFFF) continue;
        // A low surrogate seen here has no high one before it, because a proper pair is stepped
        // over below. The end test also keeps the read of the next unit inside the string.
        if (unit >= 0xDC00 || i + 1 == string.length) return true;
        const unsigned next = (unsigned{text[2 * i + 2]} << 8) | text[2 * i + 3];
        if (next < 0xDC00 || next > 0xDFFF) return true;
        // Steps over the low half of a pair: D83D DE00 is taken as one character.
        ++i;
    }
    return false;
}

}  // namespace

// The length is tested first so that memcmp never reads past short input.
bool LooksLikeBinaryPropertyList(const uint8_t* bytes, size_t length) {
    return length >= kBinaryHeaderLength &&
           std::memcmp(bytes, "bplist00", kBinaryHeaderLength) == 0;
}

bool OpenBinaryPropertyList(const uint8_t* bytes, size_t length, BinaryPropertyList& list,
                            std::string& error) {
    // The smallest list has the 8-byte header, one object byte, one offset byte and the 32-byte
    // trailer, 42 bytes in all. The test also keeps the trailer pointer inside the buffer.
    if (length < kBinaryHeaderLength + kTrailerLength + 2) {
        error = "binary property list too short";
        return false;
    }
    const uint8_t* trailer = bytes + length - kTrailerLength;
    // Clears what an earlier call left. The fields are filled before they are checked, so after a
    // false return the list must not be used.
    list = BinaryPropertyList();
    list.bytes = bytes;
    list.end = length - kTrailerLength;
    list.offsetSize = trailer[6];
    list.refSize = trailer[7];
    list.objectCount = ReadBinaryBigEndian(trailer + 8, 8);
    list.top = ReadBinaryBigEndian(trailer + 16, 8);
    const uint64_t offsetTable = ReadBinaryBigEndian(trailer + 24, 8);
    // Must come before the table check, which divides by the offset size. Eight bytes is also the
    // most that fits the 64-bit results of ReadBinaryBigEndian.
    if (list.offsetSize < 1 || list.offsetSize > 8 || list.refSize < 1 || list.refSize > 8) {
        error = "bad offset or reference size in the trailer";
        return false;
    }
    // The order of the tests matters: the table must start before `end` or the subtraction would
    // wrap. Dividing the room avoids the overflow that multiplying a huge count could cause. In a
    // 42-byte list `end` is 10, so a table at 9 with one-byte offsets has room for one object.
    if (offsetTable < kBinaryHeaderLength || offsetTable >= list.end || list.objectCount == 0 ||
        list.objectCount > (list.end - offsetTable) / list.offsetSize) {
        error = "offset table outside the data";
        return false;
    }
    // Since the top index is below the count, its offset entry lies inside the table just checked.
    if (list.top >= list.objectCount) {
        error = "top object out of range";
        return false;
    }
    list.offsetTable = static_cast<size_t>(offsetTable);
    list.maxNodes = MaxExpandedNodes(length);
    return true;
}

// The string must already be parsed, as its payload and length are taken on faith. One-byte
// strings pass the surrogate test at once.
bool CheckBinaryString(const BinaryPropertyList& list, const BinaryObject& string,
                       std::string& error) {
    if (HoldsNul(list, string)) {
        error = "string holds a NUL character";
        return false;
    }
    if (HoldsLoneSurrogate(list, string)) {
        error = "string holds a lone UTF-16 surrogate";
        return false;
    }
    return true;
}

// The index must be below `objectCount`: ParseBinaryObject reads the offset table at that place
// without testing it. The caller makes that check on the reference first.
bool CheckBinaryKey(const BinaryPropertyList& list, uint64_t index, std::string& error) {
    BinaryObject key;
    if (!ParseBinaryObject(list, index, key, error)) return false;
    if (key.kind != 0x5 && key.kind != 0x6) {
        error = "dictionary key is not a string";
        return false;
    }
    // Tested ahead of CheckBinaryString so that the reason names the key.
    if (HoldsNul(list, key)) {
        error = "dictionary key holds a NUL character";
        return false;
    }
    return CheckBinaryString(list, key, error);
}

bool CheckXMLPropertyList(const uint8_t* bytes, size_t length, std::string& error,
                          std::string& rewritten) {
    // Clears the output first, so on every failure, and when nothing needs replacing, the caller
    // finds it empty.
    rewritten.clear();
    // XML has no NUL character; libplist would read such text only up to it.
    if (std::memchr(bytes, 0, length) != nullptr) {
        error = "NUL byte in an XML property list";
        return false;
    }
    const char* text = reinterpret_cast<const char*>(bytes);
    const char* end = text + length;
    // The input has no terminating NUL, so the search is bounded by `end` instead of using the C
    // string functions.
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
        // Starts true and flips at each child of a dictionary. With one key and one value it goes
        // true, false, true, and the closing tag accepts true.
        bool wantsKey;
        // Counted only for a plist element, which may hold one object.
        size_t children;
        const char* content;  // just after the start tag
    };
    // The names and content pointers refer to the input bytes and stay valid for the whole call.
    std::vector<Element> open;
    // Leaves other than strings whose content holds comments or CDATA: libplist reads only
    // part of such content, so each is given to it as its plain text.
    struct Rewrite {
        const char* start;
        const char* end;
        std::string content;
    };
    std::vector<Rewrite> rewrites;
    const uint64_t maxNodes = MaxExpandedNodes(length);
    uint64_t elements = 0;
    const char* p = text;
    // Each round handles one piece of markup and leaves `p` just after it. Text between tags is
    // skipped here and tested at the closing tag of its leaf.
    while (p < end) {
        p = static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (p == nullptr) break;
        const char* skipTo = nullptr;
        const char* terminator = nullptr;
        // Comments, CDATA and processing instructions are recognised before tags, since a '<' or
        // '>' inside them is not markup.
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
        // A '>' inside a quoted attribute value, as in version="a>b", does not end the tag.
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
        // Stopping at '/' makes the name of <true/> "true". The search never passes `q`, the '>'
        // of the tag.
        while (nameEnd < q && *nameEnd != '/' && *nameEnd != ' ' && *nameEnd != '\t' &&
               *nameEnd != '\r' && *nameEnd != '\n') {
            ++nameEnd;
        }
        const std::string_view name(nameStart, static_cast<size_t>(nameEnd - nameStart));
        if (closing) {
            // Comparing with the innermost open element enforces proper nesting.
            if (open.empty() || open.back().name != name) {
                error = "mismatched closing tag";
                return false;
            }
            const Element& element = open.back();
            // wantsKey is false only between a key and its value, so a dictionary closed then
            // lacks the last value.
            if (element.kind == XMLKind::kDictionary && !element.wantsKey) {
                error = "dictionary key without a value";
                return false;
            }
            const std::string_view raw(element.content, static_cast<size_t>(p - element.content));
            // Inside a leaf a '<' can only begin markup that was skipped or a declaration, as
            // child elements are refused when they open. Strings and keys are left as they are.
            if (IsLeaf(element.kind) && !IsTextLeaf(element.kind) &&
                raw.find('<') != std::string_view::npos) {
                std::string content = LeafContent(raw);
                if (!CheckLeafText(element.kind, content, error)) return false;
                // Content that passed the check holds no '<' or '&', so it can go into the XML
                // without escaping.
                rewrites.push_back(Rewrite{element.content, p, std::move(content)});
            } else if (!CheckLeafText(element.kind, raw, error)) {
                return false;
            }
            // `element` refers into the stack and may not be used after this.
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
            if (IsLeaf(parent.kind) || parent.kind == XMLKind::kKey) {
                error = "element inside a value";
                return false;
            }
            if (parent.kind == XMLKind::kDictionary) {
                // Wrong when a key comes where a value is due, or a value where a key is due.
                if (parent.wantsKey != (kind == XMLKind::kKey)) {
                    error = parent.wantsKey ? "dictionary value without a key"
                                            : "dictionary key without a value";
                    return false;
                }
                // Flipped when the child opens, before the push below, which may move the stack
                // and leave `parent` dangling.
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
        // Counts plist and key elements too, and comes before the empty-element branch so that
        // those count as well.
        if (++elements > maxNodes) {
            error = "property list holds too many objects";
            return false;
        }
        // An empty element never enters the stack, so its text is checked here as empty: <string/>
        // and <true/> pass, <integer/> is refused.
        if (q[-1] == '/') {  // an empty element
            if (!CheckLeafText(kind, std::string_view(), error)) return false;
            p = next;
            continue;
        }
        // The two extra places are for the plist element and the innermost leaf: with 512
        // containers between them, 514 elements are open.
        if (open.size() >= kMaxPropertyListDepth + 2) {
            error = "property list nested too deeply";
            return false;
        }
        open.push_back(Element{name, kind, true, 0, next});
        p = next;
    }
    if (!open.empty()) {
        error = "unclosed element <" + std::string(open.back().name) + ">";
        return false;
    }
    if (!rewrites.empty()) {
        const char* copied = text;
        // Leaves were recorded as they closed and cannot contain each other, so the ranges are in
        // input order and do not overlap. Each round copies the bytes up to a leaf's content, then
        // its plain text: <integer>1<!-- a -->2</integer> becomes <integer>12</integer>.
        for (const Rewrite& rewrite : rewrites) {
            rewritten.append(copied, rewrite.start);
            rewritten.append(rewrite.content);
            copied = rewrite.end;
        }
        rewritten.append(copied, end);
    }
    return true;
}

}  // namespace qwplatform::detail
