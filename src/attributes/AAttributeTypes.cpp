// AAttribute's value types: the "Type" and boolean word tables, GetType and the readers of
// FLOAT, INTEGER, STRING, BOOLEAN and DATA elements.
#include <string>
#include <utility>

#include "attributes/AAttribute.h"
#include "attributes/LookupInTable.h"
#include "foundation/ABuffer.h"
#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Reads the typed text of elements: the word in the "Type" attribute is looked up in kTypeMap, and
// each GetSimpleDataVal overload accepts one of the resulting types. The overloads get their text
// through TextOfType, which throws on another type before anything is converted. Text travels as
// the bytes of UTF-16 units, so a buffer's size is halved wherever units are counted. ARRAY, PICK
// and MATRIX have type codes but no reader here.
const CFStringRef kTypeAttribName = CFSTR("Type");

typedef std::pair<AQWString, AttributeType> TypeRow;
typedef std::pair<AQWString, bool> BoolRow;

// Sorted ascending by AQWString's operator< (case-sensitive, "" first).
const TypeRow kTypeMap[] = {
    {AQWString(""), kAttribTypeNone},           {AQWString("ARRAY"), kAttribTypeArray},
    {AQWString("BOOLEAN"), kAttribTypeBoolean}, {AQWString("DATA"), kAttribTypeData},
    {AQWString("FLOAT"), kAttribTypeFloat},     {AQWString("INTEGER"), kAttribTypeInteger},
    {AQWString("MATRIX"), kAttribTypeMatrix},   {AQWString("PICK"), kAttribTypePick},
    {AQWString("STRING"), kAttribTypeString},
};
constexpr unsigned int kTypeMapCount = sizeof(kTypeMap) / sizeof(kTypeMap[0]);

// In the same order as kTypeMap, capitals before small letters; a new row has to keep it.
const BoolRow kBoolMap[] = {
    {AQWString("N"), false},
    {AQWString("Y"), true},
    {AQWString("n"), false},
    {AQWString("y"), true},
};
constexpr unsigned int kBoolMapCount = sizeof(kBoolMap) / sizeof(kBoolMap[0]);

// The value of one hex digit in either case ('c' and 'C' give 12), or -1 for another byte, which
// ends the digit loop of the DATA reader.
int HexDigit(unsigned char byte) {
    if (byte >= '0' && byte <= '9') return byte - '0';
    if (byte >= 'a' && byte <= 'f') return byte - 'a' + 10;
    if (byte >= 'A' && byte <= 'F') return byte - 'A' + 10;
    return -1;
}

}  // namespace

AttributeType AAttribute::LookupTypeCode(AQWString const& word) {
    return LookupInTable(word, kTypeMap, kTypeMapCount);
}

// With links followed, the node at the end of the chain decides, so a link has the type of its
// final target. A node that is no element, or has no "Type", answers kAttribTypeNone instead of
// throwing.
AttributeType AAttribute::GetType(bool followLinks) const {
    AAttribute const* source = this;
    if (followLinks) {
        while (AAttribute const* target = source->GetLinkTarget()) source = target;
    }
    if (source->GetTypeCode() != kCFXMLNodeTypeElement) return kAttribTypeNone;
    CFStringRef word = source->GetXMLAttributeProperty(kTypeAttribName);
    if (word == nullptr) return kAttribTypeNone;
    return LookupTypeCode(AQWString(word));
}

namespace {

// The text, as UTF-16 units, of the node whose type counts: with links followed the end of
// the link chain, so that type and text always come from one element. AQWNotReadyException
// unless that type is `type`.
ABuffer TextOfType(AAttribute const& node, AttributeType type, bool followLinks) {
    if (node.GetType(followLinks) != type) throw AQWNotReadyException();
    AAttribute const* source = &node;
    if (followLinks) {
        while (AAttribute const* target = source->GetLinkTarget()) source = target;
    }
    ABuffer text;
    source->GetXMLDataValue(text);
    return text;
}

AQWString UnitsToString(ABuffer const& text) {
    // The buffer's size is in bytes and a UniChar takes two: 6 bytes make a string of 3 units.
    return AQWString(reinterpret_cast<UniChar const*>(text.data()), text.size() / 2);
}

}  // namespace

void AAttribute::GetSimpleDataVal(AQWString& out, bool followLinks) const {
    ABuffer const text = TextOfType(*this, kAttribTypeString, followLinks);
    // An empty STRING is a valid value; the other readers throw AQWNotReadyException on empty
    // text.
    if (text.empty()) {
        out = AQWString();
        return;
    }
    out = UnitsToString(text);
}

void AAttribute::GetSimpleDataVal(double& out, bool followLinks) const {
    ABuffer const text = TextOfType(*this, kAttribTypeFloat, followLinks);
    if (text.empty()) throw AQWNotReadyException();
    // Text that does not start with a number gives 0 rather than an exception, and what follows
    // the number is ignored: "1.5mm" gives 1.5.
    out = CFStringGetDoubleValue(UnitsToString(text).GetCFString());
}

void AAttribute::GetSimpleDataVal(int& out, bool followLinks) const {
    ABuffer const text = TextOfType(*this, kAttribTypeInteger, followLinks);
    if (text.empty()) throw AQWNotReadyException();
    // As with FLOAT, text without a leading number gives 0, so a caller can't tell it from a real
    // "0".
    out = CFStringGetIntValue(UnitsToString(text).GetCFString());
}

void AAttribute::GetSimpleDataVal(bool& out, bool followLinks) const {
    ABuffer const text = TextOfType(*this, kAttribTypeBoolean, followLinks);
    if (text.empty()) throw AQWNotReadyException();
    out = LookupInTable(UnitsToString(text), kBoolMap, kBoolMapCount);
}

void AAttribute::GetSimpleDataVal(ABuffer& out, bool followLinks) const {
    ABuffer const text = TextOfType(*this, kAttribTypeData, followLinks);
    if (text.empty()) throw AQWNotReadyException();
    // One byte per unit: its low 8 bits.
    const unsigned int n = text.size() / 2;
    std::string bytes(n, '\0');
    UniChar const* units = reinterpret_cast<UniChar const*>(text.data());
    for (unsigned int i = 0; i < n; ++i) bytes[i] = static_cast<char>(units[i] & 0xFF);

    std::string decoded;
    // Enough for any input: a plain byte gives one byte and an escape gives one for several.
    decoded.reserve(n);
    unsigned int r = 0;
    while (r < n) {
        const unsigned char byte = static_cast<unsigned char>(bytes[r]);
        if (byte == '\\') {
            // A backslash as the last byte has nothing to escape and fails the whole value.
            if (r + 1 >= n) throw AQWBadParameterException();
            if (bytes[r + 1] == 'x') {
                int value = 0;
                // At most two digits, and d < n keeps the read inside the text. For \x4A the value
                // goes from 0 to 4 and then to 4 * 16 + 10 = 74, one byte.
                for (unsigned int d = r + 2; d < r + 4 && d < n; ++d) {
                    const int digit = HexDigit(static_cast<unsigned char>(bytes[d]));
                    if (digit < 0) break;
                    value = value * 16 + digit;
                }
                decoded.push_back(static_cast<char>(value));
                // Steps over the backslash, the x and two digits; r may pass n here, which ends
                // the loop.
                r += 4;
                continue;
            }
        }
        // A backslash before anything but x is kept as an ordinary byte, and the byte after it is
        // read in its own turn.
        decoded.push_back(static_cast<char>(byte));
        ++r;
    }
    // Assigned only once everything is decoded, so `out` keeps its old content when an escape
    // throws.
    out = ABuffer(reinterpret_cast<unsigned char const*>(decoded.data()),
                  static_cast<unsigned int>(decoded.size()));
}

}  // namespace com_qw_dropwell_util_2_3_3
