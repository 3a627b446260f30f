// AAttribPlatforms: tags are tried left to right; the first that matches admits the element.
#include "attributes/AAttribPlatforms.h"

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "foundation/AQWExceptions.h"

namespace com_qw_dropwell_util_2_3_3 {

// Decides whether a comma-separated platform list admits a given system, version and code base.
// The list is handled as UTF-16 units, which Split cuts first into tags and then into words.
// Versions become integers whose hex digits are the digits of the version text, so the operators
// are plain integer comparisons. The caller's version must use the same encoding, which
// EncodeVersion gives. No state is kept between calls, and names and operators compare without
// regard to case.
const CFStringRef kPlatformOperatorGreaterThan = CFSTR("GT");
const CFStringRef kPlatformOperatorEqual = CFSTR("EQ");
const CFStringRef kPlatformOperatorLessThan = CFSTR("LT");
const CFStringRef kPlatformOperatorGreaterEqual = CFSTR("GE");
const CFStringRef kPlatformOperatorLessEqual = CFSTR("LE");
const CFStringRef kPlatformOperatorInRange = CFSTR("IN");

const CFStringRef AAttribPlatforms::kOSXSystemPlatformPrefix = CFSTR("OSX");
const CFStringRef AAttribPlatforms::kOS9SystemPlatformPrefix = CFSTR("OS9");
const CFStringRef AAttribPlatforms::kOstrelCodeBase = CFSTR("Ostrel");
const CFStringRef AAttribPlatforms::kKestovaCodeBase = CFSTR("Kestova");

namespace {

typedef std::u16string Units;

// The string must not be null, since CFStringGetLength reads it at once. Sizes here count UTF-16
// code units, not characters.
Units ToUnits(CFStringRef s) {
    Units units(static_cast<size_t>(CFStringGetLength(s)), u'\0');
    if (!units.empty()) {
        CFStringGetCharacters(s, CFRangeMake(0, static_cast<CFIndex>(units.size())),
                              reinterpret_cast<UniChar*>(&units[0]));
    }
    return units;
}

// Splits at every separator; the empty text has no piece, and empty pieces are kept.
std::vector<Units> Split(Units const& text, char16_t separator) {
    std::vector<Units> pieces;
    if (text.empty()) return pieces;
    size_t start = 0;
    // Runs one step past the last unit so that the end of the text closes the final piece:
    // "OSX,OS9" gives substr(0, 3) and substr(4, 3), and a trailing separator gives an empty last
    // piece.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

AQWString ToString(Units const& units) {
    CFStringRef s = CFStringCreateWithCharacters(kCFAllocatorDefault,
                                                 reinterpret_cast<UniChar const*>(units.data()),
                                                 static_cast<CFIndex>(units.size()));
    if (s == nullptr) throw std::bad_alloc();
    AQWString result(s, kQWStringCategoryImmutable);
    // The created reference belongs to this function, so it is given back once the result has been
    // built from it.
    CFRelease(s);
    return result;
}

bool EqualNoCase(Units const& word, CFStringRef other) {
    return CFStringCompare(ToString(word).GetCFString(), other, kCFCompareCaseInsensitive) ==
           kCFCompareEqualTo;
}

bool EqualNoCase(Units const& word, AQWString const& other) {
    return EqualNoCase(word, other.GetCFString());
}

// Drops the dots, pads with zeros on the right to four digits and reads the result as hex: "10.4"
// becomes "104", then "1040", then 0x1040. Because of the padding "10.4" equals "10.4.0".
uint32_t EncodePiece(Units const& piece) {
    std::string digits;
    for (char16_t c : piece) {
        if (c == u'.') continue;
        if (c < 0x80) {
            digits.push_back(static_cast<char>(c));
        } else {
            digits.push_back('?');  // stops the number like any other non-hex character
        }
    }
    while (digits.size() < 4) digits.push_back('0');
    return static_cast<uint32_t>(std::strtol(digits.c_str(), nullptr, 16));
}

}  // namespace

uint32_t AAttribPlatforms::EncodeVersion(AQWString const& text) {
    return EncodePiece(ToUnits(text.GetCFString()));
}

bool AAttribPlatforms::IsPlatformSupported(AQWString const& platforms, AQWString const& system,
                                           unsigned int version, AQWString const& codeBase) {
    for (Units const& tag : Split(ToUnits(platforms.GetCFString()), u',')) {
        std::vector<Units> words = Split(tag, u' ');
        // Checked before the system is compared, so an empty tag, as in "OSX,,OS9", raises even
        // when it could not have matched. A bad operator or version raises only in a tag whose
        // system matches.
        if (words.empty() || words.size() > 4) throw AQWBadParameterException();

        AQWString first(ToString(words[0]).GetCFString(), kQWStringCategoryMutable);
        first.TrimWhitespace();
        if (CFStringCompare(first.GetCFString(), system.GetCFString(), kCFCompareCaseInsensitive) !=
            kCFCompareEqualTo) {
            continue;
        }
        if (words.size() == 1) return true;
        // Two words are a system and a code base, as in "OSX Kestova"; the version plays no part.
        if (words.size() == 2) {
            if (EqualNoCase(words[1], codeBase)) return true;
            continue;
        }

        // Split gives no piece for an empty text, so this check is what guarantees that
        // versions[0] exists below. A tag ending in a space after its operator gets here.
        if (words[2].empty()) throw AQWBadParameterException();
        std::vector<uint32_t> versions;
        for (Units const& piece : Split(words[2], u'-')) versions.push_back(EncodePiece(piece));
        Units const& op = words[1];
        bool matches;
        if (EqualNoCase(op, kPlatformOperatorGreaterThan)) {
            matches = version > versions[0];
        } else if (EqualNoCase(op, kPlatformOperatorEqual)) {
            matches = version == versions[0];
        } else if (EqualNoCase(op, kPlatformOperatorLessThan)) {
            matches = version < versions[0];
        } else if (EqualNoCase(op, kPlatformOperatorGreaterEqual)) {
            matches = version >= versions[0];
        } else if (EqualNoCase(op, kPlatformOperatorLessEqual)) {
            matches = version <= versions[0];
        } else if (EqualNoCase(op, kPlatformOperatorInRange)) {
            if (versions.size() != 2) throw AQWBadParameterException();
            // The upper bound is excluded: "OSX IN 10.3-10.5" admits 0x1030 up to 0x104F, but not
            // 0x1050.
            matches = versions[0] <= version && version < versions[1];
        } else {
            throw AQWBadParameterException();
        }
        if (!matches) continue;
        // A fourth word narrows the match to one code base; if it differs, the later tags still
        // get their turn.
        if (words.size() == 3 || EqualNoCase(words[3], codeBase)) return true;
    }
    // Also the answer for an empty list, which has no tags to try.
    return false;
}

}  // namespace com_qw_dropwell_util_2_3_3
