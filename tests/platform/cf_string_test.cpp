// CFString: encodings, byte conversion, compare/find/replace, splitting, case, numbers, format.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/cf_test_support.h"

namespace {

using cftest::MakeString;
using cftest::Take;
using cftest::Text;
using cftest::Units;

// Checks CFString mostly through tables: a row holds an input and its exact result, and one loop
// builds the strings, makes the call, compares and releases. Lengths, indexes and ranges count
// UTF-16 units, so a character stored as a surrogate pair counts as two. Strings from MakeString
// are released by the test, while Take both reads and releases the string it is given. The double
// and format tables sit in helpers because they run twice, the second time under a locale with a
// decimal comma. kLittle selects the byte order expected where UTF-16 follows the host.
constexpr bool kLittle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// One row of bytes in and units out. For a row that is not valid the result must be null, and
// units is not looked at.
struct ADecodeCase {
    const char* name;
    std::vector<UInt8> bytes;
    CFStringEncoding encoding;
    // Says whether a leading byte order mark is consumed: EF BB BF 41 gives "A" when true, and
    // U+FEFF followed by "A" when false.
    bool external;
    bool valid;
    std::u16string units;
};

// Creation is all or nothing, but what counts as invalid depends on the encoding. UTF-16 input may
// contain a lone surrogate such as D83D, which is kept as it is, while the UTF-8 form of a
// surrogate is refused. UTF-16 fails here only for an odd number of bytes.
TEST(CFString, CreatesFromBytesInEachEncoding) {
    // C0 AF and E0 80 AF are overlong forms of "/" (2F), ED A0 80 would decode to D800, and F4 90
    // 80 80 to 110000, one above the highest code point. In 61 62 63 FF the last byte alone
    // rejects the string, so a fast path for 7-bit text may not return the part it has already
    // accepted.
    const ADecodeCase cases[] = {
        {"utf8 two-byte", {0xC3, 0xA9}, kCFStringEncodingUTF8, false, true, u"\u00E9"},
        // 7-bit text before, between and after other characters, longer than a short string.
        {"utf8 7-bit around two-byte",
         {0x61, 0x62, 0xC3, 0xA9, 0x63},
         kCFStringEncodingUTF8,
         false,
         true,
         u"ab\u00E9c"},
        {"utf8 7-bit long", std::vector<UInt8>(40, 0x7A), kCFStringEncodingUTF8, false, true,
         std::u16string(40, u'z')},
        {"utf8 7-bit then invalid",
         {0x61, 0x62, 0x63, 0xFF},
         kCFStringEncodingUTF8,
         false,
         false,
         u""},
        {"utf8 7-bit then truncated", {0x61, 0xC3}, kCFStringEncodingUTF8, false, false, u""},
        {"utf8 pair", {0xF0, 0x9F, 0x98, 0x80}, kCFStringEncodingUTF8, false, true, u"\U0001F600"},
        {"utf8 overlong 2", {0xC0, 0xAF}, kCFStringEncodingUTF8, false, false, u""},
        {"utf8 overlong 3", {0xE0, 0x80, 0xAF}, kCFStringEncodingUTF8, false, false, u""},
        {"utf8 surrogate", {0xED, 0xA0, 0x80}, kCFStringEncodingUTF8, false, false, u""},
        {"utf8 above max", {0xF4, 0x90, 0x80, 0x80}, kCFStringEncodingUTF8, false, false, u""},
        {"utf8 truncated", {0x41, 0xE2, 0x82}, kCFStringEncodingUTF8, false, false, u""},
        {"utf8 stray continuation", {0x80}, kCFStringEncodingUTF8, false, false, u""},
        {"utf8 BOM external", {0xEF, 0xBB, 0xBF, 0x41}, kCFStringEncodingUTF8, true, true, u"A"},
        {"utf8 BOM kept", {0xEF, 0xBB, 0xBF, 0x41}, kCFStringEncodingUTF8, false, true, u"\uFEFFA"},
        {"ascii", {0x41, 0x7F}, kCFStringEncodingASCII, false, true, u"A\x7F"},
        {"ascii high byte", {0x41, 0x80}, kCFStringEncodingASCII, false, false, u""},
        {"ascii long", std::vector<UInt8>(40, 0x41), kCFStringEncodingASCII, false, true,
         std::u16string(40, u'A')},
        {"latin1", {0xE9, 0xFF}, kCFStringEncodingISOLatin1, false, true, u"\u00E9\u00FF"},
        {"utf16be", {0x00, 0x41, 0xD8, 0x3D}, kCFStringEncodingUTF16BE, false, true, u"A\xD83D"},
        {"utf16le", {0x41, 0x00, 0xE9, 0x00}, kCFStringEncodingUTF16LE, false, true, u"A\u00E9"},
        {"utf16 BOM big", {0xFE, 0xFF, 0x00, 0x41}, kCFStringEncodingUTF16, true, true, u"A"},
        {"utf16 BOM little", {0xFF, 0xFE, 0x41, 0x00}, kCFStringEncodingUTF16, true, true, u"A"},
        {"utf16be BOM decides",
         {0xFF, 0xFE, 0x41, 0x00},
         kCFStringEncodingUTF16BE,
         true,
         true,
         u"A"},
        {"utf16 host no BOM",
         kLittle ? std::vector<UInt8>{0x41, 0x00} : std::vector<UInt8>{0x00, 0x41},
         kCFStringEncodingUTF16, false, true, u"A"},
        {"utf16 odd length", {0x00, 0x41, 0x00}, kCFStringEncodingUTF16BE, false, false, u""},
        {"unknown encoding", {0x41}, 0x1234, false, false, u""},
        {"empty", {}, kCFStringEncodingUTF8, false, true, u""},
    };
    for (const ADecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // data() of an empty vector may be null, so the last row can pass a null pointer with
        // length 0 and still expects an empty string, not a null result.
        CFStringRef s =
            CFStringCreateWithBytes(kCFAllocatorDefault, c.bytes.data(),
                                    static_cast<CFIndex>(c.bytes.size()), c.encoding, c.external);
        ASSERT_EQ(c.valid, s != nullptr);
        if (s == nullptr) continue;
        EXPECT_EQ(c.units, Units(s));
        CFRelease(s);
    }
}

// One conversion out of a string. converted counts units taken from the string and bytes is the
// output, and the two often differ: "utf8 pair whole" takes 3 units and writes 5 bytes.
struct AGetBytesCase {
    const char* name;
    std::u16string units;
    CFStringEncoding encoding;
    // With 0 the conversion stops at the first character the encoding cannot hold; any other value
    // is written in its place. For the same four-unit text, ASCII converts 2 units with 0 and all
    // 4 with '?'.
    UInt8 lossByte;
    bool external;
    CFIndex maxLength;  // -1: null buffer (count what is needed)
    CFIndex converted;
    // For a row with a null buffer only the size of this vector is used: four zeros stand for the
    // four bytes that "ab" and a two-byte character need.
    std::vector<UInt8> bytes;
};

TEST(CFString, GetBytesStopsAtUnconvertibleOrFullBuffer) {
    // A byte order mark and then "A", both in host order. Only plain UTF-16 with external set
    // writes the mark; UTF16BE already names its order and writes none.
    const std::vector<UInt8> hostA = kLittle ? std::vector<UInt8>{0xFF, 0xFE, 0x41, 0x00}
                                             : std::vector<UInt8>{0xFE, 0xFF, 0x00, 0x41};
    // A character is written whole or not at all. With room for 4 bytes, 'a' fits but the
    // four-byte pair after it does not, so one unit is converted and one byte used. In the same
    // way "AB" in 3 bytes of UTF-16 gives one unit and leaves the odd byte alone.
    const AGetBytesCase cases[] = {
        {"ascii stops", u"ab\u00E9c", kCFStringEncodingASCII, 0, false, 16, 2, {'a', 'b'}},
        {"ascii loss byte",
         u"ab\u00E9c",
         kCFStringEncodingASCII,
         '?',
         false,
         16,
         4,
         {'a', 'b', '?', 'c'}},
        {"latin1 holds e-acute",
         u"a\u00E9",
         kCFStringEncodingISOLatin1,
         0,
         false,
         16,
         2,
         {'a', 0xE9}},
        {"latin1 stops at euro", u"a\u20AC", kCFStringEncodingISOLatin1, 0, false, 16, 1, {'a'}},
        {"utf8 lone surrogate",
         u"a\xD800"
         u"b",
         kCFStringEncodingUTF8,
         0,
         false,
         16,
         1,
         {'a'}},
        {"utf8 lone surrogate lossy",
         u"a\xD800"
         u"b",
         kCFStringEncodingUTF8,
         '?',
         false,
         16,
         3,
         {'a', '?', 'b'}},
        {"utf8 pair whole",
         u"a\U0001F600",
         kCFStringEncodingUTF8,
         0,
         false,
         16,
         3,
         {'a', 0xF0, 0x9F, 0x98, 0x80}},
        {"utf8 pair does not fit", u"a\U0001F600", kCFStringEncodingUTF8, 0, false, 4, 1, {'a'}},
        {"utf8 char does not fit", u"ab\u00E9", kCFStringEncodingUTF8, 0, false, 3, 2, {'a', 'b'}},
        {"utf8 needed", u"ab\u00E9", kCFStringEncodingUTF8, 0, false, -1, 3, {0, 0, 0, 0}},
        {"utf16be",
         u"A\u00E9",
         kCFStringEncodingUTF16BE,
         0,
         false,
         16,
         2,
         {0x00, 0x41, 0x00, 0xE9}},
        {"utf16le",
         u"A\u00E9",
         kCFStringEncodingUTF16LE,
         0,
         false,
         16,
         2,
         {0x41, 0x00, 0xE9, 0x00}},
        {"utf16 external has host BOM", u"A", kCFStringEncodingUTF16, 0, true, 16, 1, hostA},
        {"utf16be external has no BOM",
         u"A",
         kCFStringEncodingUTF16BE,
         0,
         true,
         16,
         1,
         {0x00, 0x41}},
        {"utf16 odd room", u"AB", kCFStringEncodingUTF16BE, 0, false, 3, 1, {0x00, 0x41}},
        {"unknown encoding", u"A", 0x1234, '?', false, 16, 0, {}},
    };
    for (const AGetBytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFStringRef s = CFStringCreateWithCharacters(
            kCFAllocatorDefault, reinterpret_cast<const UniChar*>(c.units.data()),
            static_cast<CFIndex>(c.units.size()));
        // Zero-filled so that the byte just after the output can be tested for a stray write. The
        // longest output in the table is 5 bytes, so buffer[used] stays inside the array.
        UInt8 buffer[16] = {};
        // Starts at a value no call can report, so a path that forgets to set it fails, including
        // the unknown encoding, which must store 0.
        CFIndex used = -7;
        // The null buffer goes with a capacity of 0, and the full size must still be reported:
        // without a buffer the capacity does not limit the count.
        const CFIndex converted = CFStringGetBytes(
            s, CFRangeMake(0, CFStringGetLength(s)), c.encoding, c.lossByte, c.external,
            c.maxLength < 0 ? nullptr : buffer, c.maxLength < 0 ? 0 : c.maxLength, &used);
        EXPECT_EQ(c.converted, converted);
        // Must be an ASSERT: used serves as an offset into buffer below, so a wrong value may not
        // get that far.
        ASSERT_EQ(static_cast<CFIndex>(c.bytes.size()), used);
        if (c.maxLength >= 0) {
            EXPECT_EQ(c.bytes, std::vector<UInt8>(buffer, buffer + used));
            EXPECT_EQ(0, buffer[used]) << "wrote past the bytes it reports";
        }
        CFRelease(s);
    }
}

TEST(CFString, CStringAndExternalRepresentation) {
    CFStringRef s = MakeString("ab\xC3\xA9");
    char buffer[8];
    // The text takes 2 + 2 bytes in UTF-8, so 5 is the smallest buffer that also holds the
    // terminator.
    EXPECT_TRUE(CFStringGetCString(s, buffer, 5, kCFStringEncodingUTF8));
    EXPECT_STREQ("ab\xC3\xA9", buffer);
    EXPECT_FALSE(CFStringGetCString(s, buffer, 4, kCFStringEncodingUTF8));  // no room for NUL
    // The buffer is large enough here; the call fails because ASCII has no e-acute, and it does
    // not fall back to a substitute.
    EXPECT_FALSE(CFStringGetCString(s, buffer, 8, kCFStringEncodingASCII));
    // A Pascal string keeps its length in byte 0 and its text from byte 1, so the third character
    // lies at index 3, as the single Latin-1 byte E9.
    Str255 pascal;
    EXPECT_TRUE(CFStringGetPascalString(s, pascal, sizeof pascal, kCFStringEncodingISOLatin1));
    EXPECT_EQ(3, pascal[0]);
    EXPECT_EQ(0xE9, pascal[3]);

    for (CFStringEncoding encoding : {kCFStringEncodingUTF8, kCFStringEncodingUTF16,
                                      kCFStringEncodingUTF16LE, kCFStringEncodingISOLatin1}) {
        CFDataRef data = CFStringCreateExternalRepresentation(kCFAllocatorDefault, s, encoding, 0);
        ASSERT_NE(nullptr, data);
        // Reading back with external set matters for plain UTF-16: its mark must be consumed, or
        // the string would come back one unit longer and unequal.
        CFStringRef back = CFStringCreateWithBytes(kCFAllocatorDefault, CFDataGetBytePtr(data),
                                                   CFDataGetLength(data), encoding, true);
        EXPECT_TRUE(back != nullptr && CFEqual(s, back)) << encoding;
        if (encoding == kCFStringEncodingUTF8) {
            EXPECT_EQ(4, CFDataGetLength(data));  // no BOM
        }
        if (encoding == kCFStringEncodingUTF16) {
            EXPECT_EQ(2 + 6, CFDataGetLength(data));  // BOM and three units
        }
        if (back != nullptr) CFRelease(back);
        CFRelease(data);
    }
    // With a loss byte of 0 one character that cannot be converted makes the whole representation
    // null, not a shortened data.
    EXPECT_EQ(nullptr, CFStringCreateExternalRepresentation(nullptr, s, kCFStringEncodingASCII, 0));
    CFRelease(s);
}

TEST(CFString, NoCopyFormsCopyAndFreeOnlyWithARealDeallocator) {
    // A local array, which must never be freed; kCFAllocatorNull tells the call to leave it alone.
    char caller[] = "kept";
    CFStringRef kept =
        CFStringCreateWithCStringNoCopy(nullptr, caller, kCFStringEncodingASCII, kCFAllocatorNull);
    EXPECT_STREQ("kept", caller);
    EXPECT_EQ("kept", Take(kept));
    // Freed after the copy (ASan reports a leak otherwise).
    char* owned = strdup("owned");
    EXPECT_EQ("owned", Take(CFStringCreateWithCStringNoCopy(nullptr, owned, kCFStringEncodingASCII,
                                                            kCFAllocatorDefault)));
    const UniChar units[] = {'u', 'v'};
    EXPECT_EQ("uv", Take(CFStringCreateWithCharactersNoCopy(nullptr, units, 2, kCFAllocatorNull)));
    // There is no terminator after the text, so the length byte alone must bound what is read.
    const unsigned char pascal[] = {2, 'p', 'q'};
    EXPECT_EQ("pq", Take(CFStringCreateWithPascalStringNoCopy(
                        nullptr, pascal, kCFStringEncodingASCII, kCFAllocatorNull)));
}

// expected describes a against b. The loop also compares b with a, so one row covers both
// directions.
struct ACompareCase {
    const char* a;
    const char* b;
    CFStringCompareFlags options;
    CFComparisonResult expected;
};

TEST(CFString, CompareUnitByUnitOrFolded) {
    // Without options the unit values decide, so "B" (42) sorts before "a" (61); folding turns
    // that round. Folding keeps the number of units: in the sharp s row "stra" matches, then DF is
    // compared with a folded "s" and is greater. Flags meant for searching, backwards and
    // anchored, do not change the result of a comparison.
    const ACompareCase cases[] = {
        {"B", "a", 0, kCFCompareLessThan},
        {"a", "B", kCFCompareCaseInsensitive, kCFCompareLessThan},
        {"abc", "ab", 0, kCFCompareGreaterThan},
        {"ab", "abc", kCFCompareCaseInsensitive, kCFCompareLessThan},
        {"ABC", "abc", 0, kCFCompareLessThan},
        {"ABC", "abc", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"abc", "abc", kCFCompareBackwards | kCFCompareAnchored, kCFCompareEqualTo},
        {"\xC3\x89"
         "COLE",
         "\xC3\xA9"
         "cole",
         kCFCompareCaseInsensitive, kCFCompareEqualTo},
        // Greek with a final sigma: both sigmas fold to one letter.
        {"\xCE\xA3\xCE\xA5\xCE\xA6\xCE\x9F\xCE\xA3", "\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82",
         kCFCompareCaseInsensitive, kCFCompareEqualTo},
        {"\xD0\x96", "\xD0\xB6", kCFCompareCaseInsensitive, kCFCompareEqualTo},
        // One-to-one mappings only: sharp s is not "SS".
        {"stra\xC3\x9F"
         "e",
         "STRASSE", kCFCompareCaseInsensitive, kCFCompareGreaterThan},
        {"", "", 0, kCFCompareEqualTo},
        {"", "a", 0, kCFCompareLessThan},
        {"\xEF\xBC\xA1", "a", 0, kCFCompareGreaterThan},
    };
    for (const ACompareCase& c : cases) {
        CFStringRef a = MakeString(c.a);
        CFStringRef b = MakeString(c.b);
        EXPECT_EQ(c.expected, CFStringCompare(a, b, c.options)) << c.a << " vs " << c.b;
        // Negation works because the three results are -1, 0 and 1.
        EXPECT_EQ(-c.expected, CFStringCompare(b, a, c.options)) << c.b << " vs " << c.a;
        CFRelease(a);
        CFRelease(b);
    }
}

// One search. expected is a position in the whole haystack even when the range starts later: "ab"
// within {1, 5} of "abcabc" is found at 3, not at 2.
struct AFindCase {
    const char* haystack;
    const char* needle;
    CFRange range;  // length -1: the whole string
    CFStringCompareFlags options;
    CFIndex expected;
};

TEST(CFString, FindWithOptions) {
    const CFIndex kNone = kCFNotFound;
    // A match must lie wholly inside the range: {1, 4} covers units 1 to 4, so the "bc" at 4
    // sticks out and the backwards search gives 1. Anchored ties the match to the start of the
    // range, or to its end when combined with backwards: {1, 3} covers "bca", so "ca" matches at
    // 2. An empty needle is not found anywhere.
    const AFindCase cases[] = {
        {"abcabc", "bc", {0, -1}, 0, 1},
        {"abcabc", "bc", {0, -1}, kCFCompareBackwards, 4},
        {"abcabc", "BC", {0, -1}, 0, kNone},
        {"abcabc", "BC", {0, -1}, kCFCompareCaseInsensitive, 1},
        {"abcabc", "BC", {0, -1}, kCFCompareCaseInsensitive | kCFCompareBackwards, 4},
        {"abcabc", "ab", {0, -1}, kCFCompareAnchored, 0},
        {"abcabc", "bc", {0, -1}, kCFCompareAnchored, kNone},
        {"abcabc", "bc", {0, -1}, kCFCompareAnchored | kCFCompareBackwards, 4},
        {"abcabc", "ab", {0, -1}, kCFCompareAnchored | kCFCompareBackwards, kNone},
        {"abcabc", "ab", {1, 5}, 0, 3},
        {"abcabc", "bc", {1, 4}, kCFCompareBackwards, 1},
        {"abcabc", "ab", {1, 4}, kCFCompareAnchored, kNone},
        {"abcabc", "ca", {1, 3}, kCFCompareAnchored | kCFCompareBackwards, 2},
        {"aaa", "aa", {0, -1}, 0, 0},
        {"aaa", "aa", {0, -1}, kCFCompareBackwards, 1},
        {"abc", "", {0, -1}, 0, kNone},
        {"abc", "abcd", {0, -1}, 0, kNone},
        {"", "a", {0, -1}, 0, kNone},
    };
    for (const AFindCase& c : cases) {
        CFStringRef haystack = MakeString(c.haystack);
        CFStringRef needle = MakeString(c.needle);
        const CFRange range =
            c.range.length < 0 ? CFRangeMake(0, CFStringGetLength(haystack)) : c.range;
        // Filled with impossible values, so a call that reports success without storing the range
        // fails the checks below.
        CFRange found = CFRangeMake(-5, -5);
        const bool ok = CFStringFindWithOptions(haystack, needle, range, c.options, &found);
        SCOPED_TRACE(std::string(c.haystack) + " / " + c.needle + " options " +
                     std::to_string(c.options));
        EXPECT_EQ(c.expected != kNone, ok);
        if (ok) {
            EXPECT_EQ(c.expected, found.location);
            EXPECT_EQ(CFStringGetLength(needle), found.length);
        }
        // CFStringFind takes no range, so only rows over the whole string can be repeated with it.
        // It reports failure through the location kCFNotFound and a length of 0.
        if (c.range.length < 0) {
            const CFRange whole = CFStringFind(haystack, needle, c.options);
            EXPECT_EQ(c.expected, whole.location);
            EXPECT_EQ(ok ? CFStringGetLength(needle) : 0, whole.length);
        }
        CFRelease(haystack);
        CFRelease(needle);
    }
}

// Matches are those of the original text, and a replacement is not searched again: putting "abab"
// for "ab" in "abab" stops after 2 instead of growing without end. Direction decides which
// overlapping match wins, so "aaa" becomes "ba" forwards and "ab" backwards. Anchored replaces one
// match, even though deleting it brings another "ab" to the front. With range {1, 3} only "bab" is
// searched, and the first "ab" stays.
TEST(CFString, FindAndReplaceCountsNonOverlappingMatches) {
    struct ACase {
        const char* text;
        const char* find;
        const char* replacement;
        CFRange range;  // length -1: whole
        CFStringCompareFlags options;
        CFIndex count;
        const char* result;
    } cases[] = {
        {"aaaa", "aa", "b", {0, -1}, 0, 2, "bb"},
        {"aaa", "aa", "b", {0, -1}, 0, 1, "ba"},
        {"aaa", "aa", "b", {0, -1}, kCFCompareBackwards, 1, "ab"},
        {"AbaB", "ab", "x", {0, -1}, kCFCompareCaseInsensitive, 2, "xx"},
        {"abab", "ab", "x", {1, 3}, 0, 1, "abx"},
        {"abab", "ab", "abab", {0, -1}, 0, 2, "abababab"},
        {"abab", "ab", "", {0, -1}, kCFCompareAnchored, 1, "ab"},
        {"abc", "x", "y", {0, -1}, 0, 0, "abc"},
    };
    for (const ACase& c : cases) {
        CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
        CFStringAppendCString(s, c.text, kCFStringEncodingUTF8);
        CFStringRef find = MakeString(c.find);
        CFStringRef replacement = MakeString(c.replacement);
        const CFRange range = c.range.length < 0 ? CFRangeMake(0, CFStringGetLength(s)) : c.range;
        EXPECT_EQ(c.count, CFStringFindAndReplace(s, find, replacement, range, c.options))
            << c.text;
        EXPECT_EQ(c.result, Text(s)) << c.text;
        CFRelease(find);
        CFRelease(replacement);
        CFRelease(s);
    }
}

// There is one piece more than there are separators, so an empty text gives one empty piece, not
// an empty array. The scan goes from the left without overlap: ":::" split at "::" leaves an empty
// piece and ":". Joining the pieces with the same separator must give the text back in each row.
TEST(CFString, SeparatingKeepsEmptyPieces) {
    struct ACase {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,,c", ",", {"a", "b", "", "c"}},
        {",", ",", {"", ""}},
        {",a,", ",", {"", "a", ""}},
        {"", ",", {""}},
        {"abc", ",", {"abc"}},
        {"a::b", "::", {"a", "b"}},
        {":::", "::", {"", ":"}},
    };
    const long live = qwplatform::testing::LiveObjectCount();
    for (const ACase& c : cases) {
        CFStringRef text = MakeString(c.text);
        CFStringRef separator = MakeString(c.separator);
        CFArrayRef pieces = CFStringCreateArrayBySeparatingStrings(nullptr, text, separator);
        ASSERT_NE(nullptr, pieces);
        EXPECT_EQ(1, CFGetRetainCount(pieces));
        std::vector<std::string> got;
        for (CFIndex k = 0; k < CFArrayGetCount(pieces); ++k) {
            auto piece = static_cast<CFStringRef>(CFArrayGetValueAtIndex(pieces, k));
            EXPECT_EQ(1, CFGetRetainCount(piece));  // held by the array alone
            // The array only lends the piece, so its text is copied out before the array is
            // released.
            got.push_back(Text(piece));
        }
        EXPECT_EQ(c.pieces, got) << c.text;
        CFStringRef joined = CFStringCreateByCombiningStrings(nullptr, pieces, separator);
        EXPECT_TRUE(CFEqual(text, joined)) << c.text;
        CFRelease(joined);
        CFRelease(pieces);
        CFRelease(text);
        CFRelease(separator);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

// Case mapping works unit for unit, so the length stays the same: sharp s has no single capital
// and remains, while y with diaeresis moves out of Latin-1 to U+0178. Lowercasing turns the dotted
// capital I (U+0130) into a plain "i" and leaves the Kelvin sign (U+212A) as it is. Trimming cuts
// at the ends only, so the space inside "a b" stays; U+00A0, U+2028 and U+3000 count as white
// space.
TEST(CFString, CaseMappingAndTrimming) {
    struct ACase {
        const char* text;
        // A plain function pointer, so a row can name CFStringTrimWhitespace directly or use a
        // lambda without captures where the call needs a second argument.
        void (*edit)(CFMutableStringRef);
        const char* result;
    } cases[] = {
        {"stra\xC3\x9F"
         "e \xC3\xA0\xC3\xBF \xC7\x85 \xD0\xB6 x1",
         [](CFMutableStringRef s) { CFStringUppercase(s, nullptr); },
         "STRA\xC3\x9F"
         "E \xC3\x80\xC5\xB8 \xC7\x84 \xD0\x96 X1"},
        {"\xC3\x80\xC3\x89\xCE\xA3\xC4\xB0Z",
         [](CFMutableStringRef s) { CFStringLowercase(s, nullptr); }, "\xC3\xA0\xC3\xA9\xCF\x83iz"},
        {"\xE2\x84\xAA", [](CFMutableStringRef s) { CFStringLowercase(s, nullptr); },
         "\xE2\x84\xAA"},
        {"\t\n a b \xC2\xA0\xE3\x80\x80", CFStringTrimWhitespace, "a b"},
        {" \xE2\x80\xA8 ", CFStringTrimWhitespace, ""},
        {"x", CFStringTrimWhitespace, "x"},
        {"\xE2\x80\x8B"
         "x",
         CFStringTrimWhitespace,
         "\xE2\x80\x8B"
         "x"},  // ZWSP is not white space
    };
    for (const ACase& c : cases) {
        CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
        CFStringAppendCString(s, c.text, kCFStringEncodingUTF8);
        c.edit(s);
        EXPECT_EQ(c.result, Text(s)) << c.text;
        CFRelease(s);
    }
}

TEST(CFString, MutationInPlace) {
    CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
    CFStringAppend(s, CFSTR("hello"));
    CFStringAppendCString(s, "\xFF", kCFStringEncodingUTF8);  // invalid: appends nothing
    CFStringAppendCString(s, " w", kCFStringEncodingASCII);
    // The first byte is the length, 3, so exactly "orl" is appended.
    const unsigned char pascal[] = {3, 'o', 'r', 'l'};
    CFStringAppendPascalString(s, pascal, kCFStringEncodingASCII);
    const UniChar d = 'd';
    CFStringAppendCharacters(s, &d, 1);
    EXPECT_EQ("hello world", Text(s));
    CFStringInsert(s, 0, CFSTR(">"));
    // After the insertion the text is ">hello world". Deleting 5 units from index 1 leaves ">
    // world", and replacing its first unit with two gives "<< world", so the tail moves down and
    // then up.
    CFStringDelete(s, CFRangeMake(1, 5));
    CFStringReplace(s, CFRangeMake(0, 1), CFSTR("<<"));
    EXPECT_EQ("<< world", Text(s));
    // Source and destination are one object, so the eight original units must be appended even if
    // growing moves the buffer being read.
    CFStringAppend(s, s);  // itself
    EXPECT_EQ("<< world<< world", Text(s));
    CFStringReplaceAll(s, CFSTR("new"));
    EXPECT_EQ("new", Text(s));
    CFStringAppendFormat(s, nullptr, CFSTR("-%d"), 7);
    EXPECT_EQ("new-7", Text(s));
    // Taken before the next append: the copy must keep "new-7" while s goes on to "new-7!".
    CFStringRef copy = CFStringCreateCopy(nullptr, s);
    CFStringAppend(s, CFSTR("!"));
    EXPECT_EQ("new-7", Text(copy));
    EXPECT_TRUE(CFStringHasPrefix(s, CFSTR("ne")));
    EXPECT_TRUE(CFStringHasSuffix(s, CFSTR("7!")));
    EXPECT_FALSE(CFStringHasSuffix(s, CFSTR("ne")));
    CFRelease(copy);
    CFRelease(s);
}

// A string's units live in blocks of the object pool up to a size and on the heap beyond:
// growing one unit at a time, then shrinking, crosses every block size both ways.
TEST(CFString, GrowsAndShrinksAcrossBufferSizes) {
    CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
    std::string expected;
    for (int i = 0; i < 600; ++i) {
        const char unit[2] = {static_cast<char>('a' + i % 26), '\0'};
        CFStringAppendCString(s, unit, kCFStringEncodingASCII);
        expected += unit;
        // Looks at the contents at every 37th step, from 0 to 592, so the checks fall at many
        // different lengths.
        if (i % 37 == 0) {
            ASSERT_EQ(expected, Text(s)) << i;
            CFStringRef copy = CFStringCreateCopy(nullptr, s);
            // Same text, different history: one string was copied from the grown buffer, the other
            // made in one go. Equal strings must hash alike however they were built, or a lookup
            // by key would miss.
            CFStringRef made = MakeString(expected.c_str());
            EXPECT_TRUE(CFEqual(copy, made)) << i;
            EXPECT_EQ(CFHash(copy), CFHash(made)) << i;
            CFRelease(made);
            CFRelease(copy);
        }
    }
    while (CFStringGetLength(s) > 0) {
        // Cuts 45 units at a time: from 600 units that is thirteen full cuts and a last one of 15,
        // which ends exactly at the empty string. Cutting at the front makes the remaining units
        // move each time.
        const CFIndex cut = CFStringGetLength(s) > 45 ? 45 : CFStringGetLength(s);
        CFStringDelete(s, CFRangeMake(0, cut));
        expected.erase(0, static_cast<size_t>(cut));
        ASSERT_EQ(expected, Text(s));
    }
    CFRelease(s);
}

TEST(CFString, SubstringsAndCharacters) {
    // Five units: "a", e-acute, the two halves D83D and DE00, and "z". Index 2 is therefore half a
    // character, and the range {1, 3} below takes e-acute and the whole pair.
    CFStringRef s = MakeString("a\xC3\xA9\xF0\x9F\x98\x80z");
    ASSERT_EQ(5, CFStringGetLength(s));
    EXPECT_EQ(0xD83D, CFStringGetCharacterAtIndex(s, 2));
    // These three calls may return null instead of a pointer into the string, so their callers
    // need a copying call to fall back on; here null is the required answer.
    EXPECT_EQ(nullptr, CFStringGetCharactersPtr(s));
    EXPECT_EQ(nullptr, CFStringGetCStringPtr(s, kCFStringEncodingUTF8));
    EXPECT_EQ(nullptr, CFStringGetPascalStringPtr(s, kCFStringEncodingASCII));
    EXPECT_EQ("\xC3\xA9\xF0\x9F\x98\x80",
              Take(CFStringCreateWithSubstring(nullptr, s, CFRangeMake(1, 3))));
    CFRelease(s);
}

TEST(CFStringDeath, OutOfRangeAborts) {
    CFStringRef s = MakeString("abc");
    // Index 3 equals the length, the first position that is out of range.
    EXPECT_DEATH(CFStringGetCharacterAtIndex(s, 3), "CFStringGetCharacterAtIndex");
    // Starts inside the string but would end at 4, past the length of 3, so checking the start
    // alone is not enough.
    EXPECT_DEATH(CFStringCreateWithSubstring(nullptr, s, CFRangeMake(2, 2)), "range");
    // The cast satisfies the compiler only; whether a string may change is a property of the
    // object and is checked when the call runs.
    EXPECT_DEATH(CFStringAppend(const_cast<CFMutableStringRef>(s), CFSTR("x")), "immutable");
    CFRelease(s);
}

// Leading ASCII white space is skipped, then an optional sign and digits are read up to the first
// other character. The sign must touch the digits, so "- 5" is 0, as is text without a number.
// Values out of range stick at the nearest limit instead of wrapping; the 23-digit row exceeds 64
// bits too, so the limit must hold while digits are still being added up.
TEST(CFString, IntValues) {
    const struct {
        const char* text;
        SInt32 value;
    } cases[] = {
        {"2 ", 2},
        {" 4", 4},
        {"", 0},
        {"-17", -17},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"3.9", 3},
        {"- 5", 0},
        {"\t\n-0", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999", INT32_MAX},
        {"-99999999999999999999", INT32_MIN},
        {"\xD9\xA3", 0},  // a non-ASCII digit
        {"\xC2\xA0"
         "7",
         0},  // non-ASCII white space is not skipped
    };
    for (const auto& c : cases) {
        CFStringRef s = MakeString(c.text);
        EXPECT_EQ(c.value, CFStringGetIntValue(s)) << '"' << c.text << '"';
        CFRelease(s);
    }
}

struct ADoubleCase {
    const char* text;
    double value;
};

// The longest valid start counts, and the rest is ignored. "1e" and "1e+" have no exponent digits
// and stay 1, "2E-1x" stops at the "x", and "12,5" stops at the comma. The words inf and nan and
// the hexadecimal form, all of which strtod accepts, give 0 here.
const ADoubleCase kDoubleCases[] = {
    {"1.5", 1.5},     {" -2.25e2", -225.0}, {"3.", 3.0},    {".5", 0.5},
    {"1e", 1.0},      {"1e+", 1.0},         {"2E-1x", 0.2}, {"inf", 0.0},
    {"nan", 0.0},     {"0x10", 0.0},        {"abc", 0.0},   {"", 0.0},
    {"12,5", 12.0},   {"+7", 7.0},          {"-", 0.0},     {"600.5", 600.5},
    {"1e308", 1e308},
};

void ExpectDoubleTable() {
    for (const ADoubleCase& c : kDoubleCases) {
        CFStringRef s = MakeString(c.text);
        // Compares exactly, not within a tolerance, so parsing "2E-1x" must give the same double
        // as the literal 0.2.
        EXPECT_EQ(c.value, CFStringGetDoubleValue(s)) << '"' << c.text << '"';
        CFRelease(s);
    }
}

TEST(CFString, DoubleValues) {
    ExpectDoubleTable();
}

// actual is an owned reference that the row does not release itself, so whoever asks for the table
// has to pass each one to Take once.
struct AFormatCase {
    std::string expected;
    CFStringRef actual;
};

// Formats all the strings while the table is being built, so the locale that matters is the one in
// force at this call. Each call makes new strings.
std::vector<AFormatCase> FormatCases() {
    // Stored as a 32-bit float and still expected to print as 0.1: describing it as a widened
    // double would show digits beyond the precision of a float.
    const float single = 0.1f;
    const double tenth = 0.1;
    const double one = 1.0;
    const SInt32 answer = 42;
    // Too large for 32 bits, so it shows whether the full 64-bit value is kept and printed.
    const SInt64 big = -9000000000LL;
    CFNumberRef singleNumber = CFNumberCreate(nullptr, kCFNumberFloat32Type, &single);
    CFNumberRef tenthNumber = CFNumberCreate(nullptr, kCFNumberFloat64Type, &tenth);
    CFNumberRef oneNumber = CFNumberCreate(nullptr, kCFNumberDoubleType, &one);
    CFNumberRef answerNumber = CFNumberCreate(nullptr, kCFNumberSInt32Type, &answer);
    CFNumberRef bigNumber = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    // %hhd narrows 255 to a signed char, hence -1, and %0.0f rounds the tie 600.5 to the even 600.
    // %*d takes two arguments, the width 4 and then the value 7, so a slip there would shift the
    // ones that follow. For %@ a null pointer and kCFNull both print "(null)". The last two rows,
    // a positional argument and a %s that is not valid UTF-8, must come out of Take as "<null>".
    std::vector<AFormatCase> cases = {
        {"1 -2 3", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%d %i %u"), 1, -2, 3u)},
        {" 3.14|3.141590|600", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%5.2f|%f|%0.0f"),
                                                        3.14159, 3.14159, 600.5)},
        {"ff FF 377 0x1f",
         CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%x %X %o %#x"), 255u, 255u, 255u, 31u)},
        {"1.234568e+04 0.0001 1E+20",
         CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%e %g %G"), 12345.678, 0.0001, 1e20)},
        {"\xC3\xA9t\xC3\xA9|abc|A|%",
         CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s|%.3s|%c|%%"), "\xC3\xA9t\xC3\xA9",
                                  "abcdef", 'A')},
        {"-9000000000 12 -1 4294967295 18",
         CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%ld %lld %hhd %u %zu"), -9000000000L,
                                  12LL, 255, 4294967295u, static_cast<size_t>(18))},
        {"7   |   7|007|+7",
         CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%-4d|%*d|%03d|%+d"), 7, 4, 7, 7, 7)},
        {"str 42 -9000000000 0.1 0.1 1",
         CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %@ %@ %@ %@ %@"), CFSTR("str"),
                                  answerNumber, bigNumber, singleNumber, tenthNumber, oneNumber)},
        {"nan inf -inf true false (null) (null)",
         CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %@ %@ %@ %@ %@ %@"), kCFNumberNaN,
                                  kCFNumberPositiveInfinity, kCFNumberNegativeInfinity,
                                  kCFBooleanTrue, kCFBooleanFalse, kCFNull,
                                  static_cast<CFTypeRef>(nullptr))},
        {"\xE2\x82\xAC=\xE2\x82\xAC",
         CFStringCreateWithFormat(nullptr, nullptr, CFSTR("\xE2\x82\xAC=%@"),
                                  CFSTR("\xE2\x82\xAC"))},
        {"<null>", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%1$d"), 5)},
        {"<null>", CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s"), "\xFF")},
    };
    // The formatted strings hold finished text, so the numbers can go before the table is
    // returned. The caller's live count relies on it.
    CFRelease(singleNumber);
    CFRelease(tenthNumber);
    CFRelease(oneNumber);
    CFRelease(answerNumber);
    CFRelease(bigNumber);
    return cases;
}

void ExpectFormatTable() {
    // The temporary vector lives until the loop ends, so its rows can be used by reference.
    for (AFormatCase& c : FormatCases()) EXPECT_EQ(c.expected, Take(c.actual));
}

TEST(CFString, FormatLikePrintfWithObjects) {
    // Read before the table is built, so the final check covers its numbers and strings as well as
    // the array made here.
    const long live = qwplatform::testing::LiveObjectCount();
    ExpectFormatTable();
    // With a count of 0 no value is read, so the values pointer may be null.
    CFArrayRef array = CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks);
    const std::string described =
        Take(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@"), array));
    // Position 0 means the text begins this way. The address after it differs from run to run, so
    // only the start is compared.
    EXPECT_EQ(0u, described.find("<CFArray 0x")) << described;
    EXPECT_EQ("true", Take(CFCopyDescription(kCFBooleanTrue)));
    CFRelease(array);
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(CFString, NumbersIgnoreTheProcessLocale) {
    // The locale is state of the whole process. Without a suitable one installed the test is
    // skipped, as it could prove nothing.
    if (!cftest::SetCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma available";
    // Confirms that the comma is really in force; otherwise both tables would pass here without
    // testing anything new.
    ASSERT_STREQ(",", std::localeconv()->decimal_point);
    // Under such a locale strtod would stop at the point in "1.5" and read "12,5" as 12.5, and
    // printf would write 3,14. The same expected values must hold again, so neither parsing nor
    // formatting may follow the locale.
    ExpectDoubleTable();
    ExpectFormatTable();
}

}  // namespace
