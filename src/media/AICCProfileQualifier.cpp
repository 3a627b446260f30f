// The ICC-profile qualifier codec and the ColorSync profile id of a qualifier.
#include "media/AICCProfileQualifier.h"

#include <string>

#include "foundation/AQWInternalException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

constexpr char kQualifierBasisSymbols[] =
    "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";
// A qualifier of n characters has n possible prefixes, so it covers 60 n ids. Lengths 1 to 38 give
// 60 * 741 = 44460 ids, which is why kMaxProfileID is 44459; the three constants must change
// together.
constexpr int kSymbolCount = 60;
constexpr char kQualifierFillSymbol = 'z';
constexpr char kQualifierSignSymbol = 'y';
constexpr UInt32 kColorSyncIDBase = 138;
constexpr unsigned int kColorSyncIDUnits = 128;

static_assert(sizeof(kQualifierBasisSymbols) == kSymbolCount + 1, "sixty symbols");

// The symbol's value, or -1 for a unit outside the alphabet.
int SymbolValue(UniChar unit) {
    // The offsets 0, 10 and 36 must follow the order of kQualifierBasisSymbols. The letters 'y'
    // and 'z' stay outside because they are prefix letters.
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'A' && unit <= 'Z') return unit - 'A' + 10;
    if (unit >= 'a' && unit <= 'x') return unit - 'a' + 36;
    return -1;
}

}  // namespace

AQWString AICCProfileQualifier::FromProfileID(int profileID) {
    if (profileID < 0 || profileID > kMaxProfileID) throw AQWInternalException();
    // Group n holds the 60 n ids of the qualifiers of n characters.
    unsigned int n = 1;
    int size = kSymbolCount;
    int rest = profileID;
    // Steps over whole groups until rest is an offset within group n. For id 130 the first group
    // takes 60, leaving n = 2 and rest = 70, so k = 1, s = 10 and the text is "yA".
    while (size <= rest && n < kMaxLength) {
        ++n;
        rest -= size;
        size += kSymbolCount;
    }
    const int k = rest / kSymbolCount;
    const int s = rest % kSymbolCount;
    std::string text;
    text.reserve(n);
    for (unsigned int i = 0; i + 1 < n; ++i) {
        // With k = 0 no index equals -1, so the prefix is all fill symbols; otherwise the sign
        // stands at position k - 1.
        text += static_cast<int>(i) == k - 1 ? kQualifierSignSymbol : kQualifierFillSymbol;
    }
    text += kQualifierBasisSymbols[s];
    return AQWString(text.c_str(), kQWStringCategoryImmutable, AQWString::GetDefaultEncoding());
}

int AICCProfileQualifier::ToProfileID(AQWString const& qualifier) {
    const unsigned int length = qualifier.Length();
    if (length == 0 || length > kMaxLength) return -1;
    UniChar const* units = qualifier.GetUCString();
    if (units == nullptr) return -1;
    const int s = SymbolValue(units[length - 1]);
    if (s < 0) return -1;
    const int m = static_cast<int>(length) - 1;
    int k = 0;
    for (int i = 0; i < m; ++i) {
        if (units[i] == kQualifierFillSymbol) continue;
        // A nonzero k means a sign was already seen, so a second one is refused.
        if (units[i] != kQualifierSignSymbol || k != 0) return -1;
        k = i + 1;
    }
    // The first term is the sum 60 + 120 + ... + 60 m, the ids of all shorter qualifiers. For
    // "yA", m = 1, k = 1 and s = 10 give 60 + 60 + 10 = 130, undoing FromProfileID.
    return 30 * m * (m + 1) + kSymbolCount * k + s;
}

UInt32 AICCProfileQualifier::ColorSyncProfileID(AQWString const& qualifier) {
    const unsigned int length = qualifier.Length();
    UniChar const* units = qualifier.GetUCString();
    if (units == nullptr && length != 0) throw AQWInternalException();
    UInt32 id = kColorSyncIDBase;
    for (unsigned int i = 0; i < length && i < kColorSyncIDUnits; ++i) {
        id += (i + 3) * static_cast<UInt32>(units[i]);
    }
    return id;
}

}  // namespace com_qw_dropwell_util_2_3_3
