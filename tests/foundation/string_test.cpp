// AQWString: copy-on-write by retain count, cached conversions and their validity,
// positions, search, comparison and splitting.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWString.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Exercises a string whose copies share one CFString until a holder changes it. The tests watch
// this from outside: equal GetCFString pointers mean a shared text, retain counts show how many
// hold it, and the number of live objects before and after a scope shows leaks. The converted C,
// UTF-16 and Pascal forms are cached and shared in the same way, so their pointers are compared
// too. Utf8 copies the bytes into a std::string, which outlives a temporary argument, but it also
// fills the cache of the string it reads.
std::string Utf8(AQWString const& s) { return s.GetCString(); }

// The caller owns the result and must release it. The capacity of 0 means no length limit.
CFMutableStringRef NewMutable(char const* text) {
    CFMutableStringRef m = CFStringCreateMutable(kCFAllocatorDefault, 0);
    CFStringAppendCString(m, text, kCFStringEncodingUTF8);
    return m;
}

TEST(AQWString, CopiesAreIsolatedForImmutableAndMutableTexts) {
    const AQWString immutable("abc");
    AQWString mutableText("abc", kQWStringCategoryMutable);
    // The cast gives both list entries the type AQWString const*, which the braced list needs to
    // deduce its element type.
    for (AQWString const* source : {&immutable, static_cast<AQWString const*>(&mutableText)}) {
        AQWString original(*source);
        AQWString first;
        first = original;
        EXPECT_EQ(original.GetCFString(), first.GetCFString());  // shared, no copy of text
        first.Append("d");
        EXPECT_EQ("abcd", Utf8(first));
        EXPECT_EQ("abc", Utf8(original));

        AQWString second(original);
        // Clearing is a change like any other: it must detach original from the text that second
        // still shares.
        original.Clear();
        EXPECT_EQ("abc", Utf8(second));
        EXPECT_TRUE(original.IsEmpty());
    }
    EXPECT_EQ("abc", Utf8(mutableText));
}

TEST(AQWString, PrivateMutableTextChangesInPlace) {
    AQWString text("ab", kQWStringCategoryMutable);
    CFStringRef object = text.GetCFString();
    EXPECT_EQ(1, CFGetRetainCount(object));
    // "ab" becomes "abc", then "xabc", and erasing one unit at 1 leaves "xbc". The calls chain
    // because each returns the string, and the sole holder may edit the same object throughout.
    text.Append('c').Insert(AQWString("x"), 0).Erase(1, 1);
    EXPECT_EQ(object, text.GetCFString());
    EXPECT_EQ("xbc", Utf8(text));
    EXPECT_EQ(1, CFGetRetainCount(object));
}

TEST(AQWString, CallersMutableStringChangesInPlaceOnlyWhenNoOtherHolder) {
    CFMutableStringRef caller = NewMutable("abc");
    {
        // The immutable category retains the given object without copying it, even though it is
        // mutable, hence the count of 2.
        AQWString shared(caller, kQWStringCategoryImmutable);
        EXPECT_EQ(2, CFGetRetainCount(caller));
        shared.Append("d");  // the caller still holds it: copy first
        EXPECT_NE(static_cast<CFStringRef>(caller), shared.GetCFString());
        EXPECT_EQ(3, CFStringGetLength(caller));
        // Making the private copy also gave back the reference to the caller's object.
        EXPECT_EQ(1, CFGetRetainCount(caller));
    }
    {
        AQWString adopted(caller, kQWStringCategoryImmutable);
        CFRelease(caller);  // the string is now the only holder
        EXPECT_EQ(1, CFGetRetainCount(adopted.GetCFString()));
        CFStringRef object = adopted.GetCFString();
        adopted.Append("d");
        EXPECT_EQ(object, adopted.GetCFString());
        EXPECT_EQ("abcd", Utf8(adopted));
    }

    // A text also held by a collection counts as shared.
    CFMutableStringRef held = NewMutable("k");
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    // The array's callbacks retain the text, so after the release below two holders remain, the
    // array and inArray, and Append has to copy.
    CFArrayAppendValue(array, held);
    AQWString inArray(held, kQWStringCategoryImmutable);
    CFRelease(held);
    inArray.Append("!");
    EXPECT_EQ(1, CFStringGetLength(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, 0))));
    CFRelease(array);
}

TEST(AQWString, MutableCategoryCopiesTheCallersText) {
    CFMutableStringRef caller = NewMutable("abc");
    // The mutable category copies at once, so the caller's count stays at 1 and later edits on
    // either side are separate.
    AQWString copy(caller, kQWStringCategoryMutable);
    EXPECT_NE(static_cast<CFStringRef>(caller), copy.GetCFString());
    EXPECT_EQ(1, CFGetRetainCount(caller));
    copy.Append("d");
    EXPECT_EQ(3, CFStringGetLength(caller));
    CFRelease(caller);
}

TEST(AQWString, RetainCountsAcrossCopiesAndDestruction) {
    // Taken before the inner scope and compared after it, so every string, piece and cached form
    // made inside must have been released by then.
    const long live = qwplatform::testing::LiveObjectCount();
    {
        AQWString a("abc", kQWStringCategoryMutable);
        CFStringRef object = a.GetCFString();
        {
            AQWString b(a);
            AQWString c;
            c = b;
            EXPECT_EQ(3, CFGetRetainCount(object));
            // Swapping trades the two references and needs no retain or release.
            c.Swap(b);
            EXPECT_EQ(3, CFGetRetainCount(object));
        }
        EXPECT_EQ(1, CFGetRetainCount(object));
        AQWString wrapped(CFSTR("constant"));
        // A constant string cannot be edited, so the change has to go to a private copy.
        wrapped.Append("!");
        // Five units from position 1 reach past the end of "abc"; the length is cut to the two
        // that exist.
        AQWString sub = a.GetSubString(1, 5);
        EXPECT_EQ("bc", Utf8(sub));
        std::vector<AQWString> pieces;
        AQWString("a,b").ParseDelimitedString(',', pieces);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(AQWString, MovesHandTheTextOver) {
    AQWString source("abc", kQWStringCategoryMutable);
    CFStringRef object = source.GetCFString();
    // The reference itself changes hands, so the count stays at 1 where a copy would make it 2.
    AQWString moved(std::move(source));
    EXPECT_EQ(object, moved.GetCFString());
    EXPECT_EQ(1, CFGetRetainCount(object));
    EXPECT_TRUE(source.IsEmpty());  // NOLINT: a moved-from string stays usable
    AQWString target("x");
    target = std::move(moved);
    EXPECT_EQ(object, target.GetCFString());
    EXPECT_EQ(1, CFGetRetainCount(object));
    std::vector<AQWString> list(3, AQWString("v", kQWStringCategoryMutable));
    // Growing the vector relocates its elements, and their shared text must survive the old ones
    // being destroyed.
    list.reserve(100);
    EXPECT_EQ("v", Utf8(list[2]));
}

TEST(AQWString, NullTextGivesTheEmptyString) {
    // The casts select one constructor overload each. A null pointer wins over a given length, as
    // in the UniChar entry with 3 units.
    const AQWString fromNull[] = {
        AQWString(static_cast<char const*>(nullptr)),
        AQWString(static_cast<char const*>(nullptr), kQWStringCategoryMutable),
        AQWString(static_cast<CFStringRef>(nullptr)),
        AQWString(static_cast<CFDataRef>(nullptr)),
        AQWString(static_cast<UniChar const*>(nullptr), 3),
        AQWString(static_cast<unsigned char const*>(nullptr), kQWStringCategoryImmutableNoCopy),
    };
    for (AQWString const& s : fromNull) {
        EXPECT_TRUE(s.IsEmpty());
        EXPECT_STREQ("", s.GetCString());
    }
}

TEST(AQWString, Constructors) {
    const UniChar units[] = {'h', 0xE9, 'y'};
    EXPECT_EQ("h\xC3\xA9y", Utf8(AQWString(units, 3)));
    EXPECT_EQ("h\xC3\xA9", Utf8(AQWString(units, 2, kQWStringCategoryImmutableNoCopy)));
    EXPECT_EQ("h", Utf8(AQWString(units, 1, kQWStringCategoryMutable)));
    // A Pascal string starts with its length byte and has no terminator, so 3 says how many
    // characters follow.
    const unsigned char pascal[] = {3, 'a', 'b', 'c'};
    EXPECT_EQ("abc", Utf8(AQWString(pascal, kQWStringCategoryImmutable)));
    EXPECT_EQ("abc", Utf8(AQWString(pascal, kQWStringCategoryMutable)));
    EXPECT_EQ("abc", Utf8(AQWString("abc", kQWStringCategoryImmutableNoCopy)));
    EXPECT_EQ("abc", Utf8(AQWString("abc", kQWStringCategoryMutable, 0xFFFFFFFFu)));
    EXPECT_EQ("z", Utf8(AQWString(UniChar('z'))));
    CFDataRef data = CFDataCreate(kCFAllocatorDefault,
                                  reinterpret_cast<UInt8 const*>("d\xC3\xA9"), 3);
    // Three bytes give two units, because the last two bytes encode one character.
    EXPECT_EQ(2u, AQWString(data).Length());
    CFRelease(data);
    EXPECT_THROW(AQWString("\xFF"), std::bad_alloc);  // not UTF-8
    // A start beyond the end is an error, while a length that is too large is cut: position 1 with
    // length 100 gives "b" below.
    EXPECT_THROW(AQWString(AQWString("ab"), 3, 1), AQWBadParameterException);
    EXPECT_EQ("b", Utf8(AQWString(AQWString("ab"), 1, 100)));
}

TEST(AQWString, CachedConversionsAnsweredOnlyWhileValid) {
    AQWString text("abc", kQWStringCategoryMutable);
    char const* c1 = text.GetCString();
    EXPECT_EQ(c1, text.GetCString());  // cached
    // Has to be copied after the conversion above, since the test is about a form that already
    // exists when the copy is made.
    const AQWString copy(text);
    EXPECT_EQ(c1, copy.GetCString());  // shared with copies made afterwards
    text.Append("d");                  // a change empties this string's caches
    EXPECT_STREQ("abcd", text.GetCString());
    EXPECT_STREQ("abc", copy.GetCString());  // the copy keeps its share
    EXPECT_EQ(c1, copy.GetCString());

    UniChar const* u = text.GetUCString();
    EXPECT_EQ('d', u[3]);
    // The units were cached by the call above, so this single-unit change must drop them or the
    // old 'd' would be read again.
    text.SetCharacter(3, 'e');
    EXPECT_EQ('e', text.GetUCString()[3]);

    // Another encoding replaces the cached bytes.
    AQWString latin("\xC3\xA9");
    EXPECT_STREQ("\xC3\xA9", latin.GetCString(kCFStringEncodingUTF8));
    EXPECT_STREQ("\xE9", latin.GetCString(kCFStringEncodingISOLatin1));
    EXPECT_STREQ("\xC3\xA9", latin.GetCString());

    // The text is "abce" by now, so the length byte is 4 and the characters start at p + 1.
    unsigned char const* p = text.GetPString(kCFStringEncodingASCII);
    EXPECT_EQ(4, p[0]);
    EXPECT_EQ(0, std::memcmp(p + 1, "abce", 4));
    text.Assign("xy");
    EXPECT_EQ(2, text.GetPString(kCFStringEncodingASCII)[0]);
    // An empty string has no UTF-16 form to point to and gives null, whereas GetCString gives ""
    // for it.
    EXPECT_EQ(nullptr, AQWString().GetUCString());
}

// Copies share the cached forms; a copy that caches a new form, or drops its own, leaves
// the forms another holder was handed valid and unchanged.
TEST(AQWString, ConversionsCachedInOneCopyLeaveTheOthersFormsValid) {
    // Three units that take five bytes in UTF-8 but three in Latin-1, so forms mixed up between
    // encodings would differ in length and content.
    AQWString a("\xC3\xA9t\xC3\xA9", kQWStringCategoryMutable);
    char const* utf8 = a.GetCString(kCFStringEncodingUTF8);
    UniChar const* units = a.GetUCString();
    AQWString b(a);
    AQWString c(a);
    EXPECT_EQ(utf8, b.GetCString(kCFStringEncodingUTF8));

    // b's Latin-1 bytes replace b's cached UTF-8 bytes, not a's or c's.
    EXPECT_STREQ("\xE9t\xE9", b.GetCString(kCFStringEncodingISOLatin1));
    EXPECT_EQ(utf8, a.GetCString(kCFStringEncodingUTF8));
    EXPECT_EQ(utf8, c.GetCString(kCFStringEncodingUTF8));
    // Reads through the old pointer: a matching address alone would not show that the bytes are
    // intact.
    EXPECT_STREQ("\xC3\xA9t\xC3\xA9", utf8);
    EXPECT_EQ(units, b.GetUCString());  // the UTF-16 form b took along is still shared

    // A Pascal form cached in c only, then c changed and a released: b's and c's forms
    // answer their own text.
    unsigned char const* pascal = c.GetPString(kCFStringEncodingUTF8);
    EXPECT_EQ(5, pascal[0]);
    c.Append("!");
    // Drops a's share of the forms, so what b still uses must be kept alive by b.
    a = AQWString();
    EXPECT_STREQ("\xC3\xA9t\xC3\xA9!", c.GetCString(kCFStringEncodingUTF8));
    EXPECT_STREQ("\xE9t\xE9", b.GetCString(kCFStringEncodingISOLatin1));
    EXPECT_EQ(0xE9, b.GetUCString()[0]);
    // The five bytes from before plus the "!"; the Pascal form cached ahead of Append would still
    // say 5.
    EXPECT_EQ(6, c.GetPString(kCFStringEncodingUTF8)[0]);

    // Moves and swaps carry the block along.
    AQWString moved(std::move(b));
    EXPECT_STREQ("\xE9t\xE9", moved.GetCString(kCFStringEncodingISOLatin1));
    // Now moved holds c's changed text and c holds the Latin-1 form that began in b.
    moved.Swap(c);
    EXPECT_STREQ("\xC3\xA9t\xC3\xA9!", moved.GetCString(kCFStringEncodingUTF8));
    EXPECT_STREQ("\xE9t\xE9", c.GetCString(kCFStringEncodingISOLatin1));
}
TEST(AQWString, IncompleteConversionsRaise) {
    const AQWString accented("caf\xC3\xA9");
    EXPECT_THROW(accented.GetCString(kCFStringEncodingASCII), AQWBadParameterException);
    // Asked twice on purpose: the failed first attempt must not leave a partial form in the cache
    // for the second call to return.
    EXPECT_THROW(accented.GetCString(kCFStringEncodingASCII), AQWBadParameterException);
    EXPECT_STREQ("caf\xC3\xA9", accented.GetCString());

    // Four two-byte characters, then an unpaired surrogate: eight bytes convert, more than
    // the five units, yet the fifth unit does not.
    const UniChar units[] = {0xE9, 0xE9, 0xE9, 0xE9, 0xD800};
    const AQWString broken(units, 5);
    EXPECT_THROW(broken.GetCString(), AQWBadParameterException);
    EXPECT_THROW(broken.GetPString(), AQWBadParameterException);
}

TEST(AQWString, PascalFormHoldsAtMost255Bytes) {
    const AQWString fits(std::string(255, 'a').c_str());
    // The length is stored in one byte, so 255 is the largest that fits and 256 must raise.
    EXPECT_EQ(255, fits.GetPString(kCFStringEncodingASCII)[0]);
    const AQWString tooLong(std::string(256, 'a').c_str());
    EXPECT_THROW(tooLong.GetPString(kCFStringEncodingASCII), AQWBadParameterException);
    // 200 units needing 400 bytes: refused, never cut.
    std::string wide;
    for (int i = 0; i < 200; ++i) wide += "\xC3\xA9";
    EXPECT_THROW(AQWString(wide.c_str()).GetPString(), AQWBadParameterException);
}

TEST(AQWString, PositionsAndChanges) {
    AQWString s("hello");
    EXPECT_EQ('e', s.GetCharacter(1));
    EXPECT_THROW(s.GetCharacter(5), AQWBadParameterException);
    EXPECT_THROW(s.At(5), AQWBadParameterException);
    EXPECT_EQ('o', static_cast<UniChar>(s.At(4)));
    EXPECT_EQ('h', static_cast<UniChar>(s[0]));
    const AQWString& cs = s;
    EXPECT_EQ('l', cs[2]);

    s.Erase(5, 3);  // at the end: nothing
    EXPECT_EQ("hello", Utf8(s));
    // The position is checked even when nothing is to be erased: 5, the length, is allowed, but 6
    // is not.
    EXPECT_THROW(s.Erase(6, 0), AQWBadParameterException);
    EXPECT_TRUE(s.GetSubString(5, 9).IsEmpty());
    EXPECT_THROW(s.GetSubString(6, 0), AQWBadParameterException);
    EXPECT_THROW(s.Insert(AQWString("x"), 6), AQWBadParameterException);
    EXPECT_THROW(s.SetCharacter(5, 'x'), AQWBadParameterException);
    // None of the refused calls above may have changed the text.
    EXPECT_EQ("hello", Utf8(s));

    s.Replace(AQWString("J"), 0, 1);
    EXPECT_EQ("Jello", Utf8(s));
    // Replacing zero units is an insertion.
    s.Replace(AQWString("y "), 0, 0);
    EXPECT_EQ("y Jello", Utf8(s));
    // From position 2 the length 100 is cut to the five units of "Jello", which leaves "y " in
    // front of the "!".
    s.Replace(AQWString("!"), 2, 100);
    EXPECT_EQ("y !", Utf8(s));
    s.Assign("a-b-A");
    // With the first flag false the case is ignored, so both 'a' and 'A' are replaced.
    s.FindAndReplace(AQWString("a"), AQWString("x"), 0, false, false);
    EXPECT_EQ("x-b-x", Utf8(s));
    // The search starts at 1, so the "x" at 0 stays and the one at 4 is replaced.
    s.FindAndReplace(AQWString("x"), AQWString("yy"), 1);
    EXPECT_EQ("x-b-yy", Utf8(s));
    s.Uppercase();
    EXPECT_EQ("X-B-YY", Utf8(s));
    s.Lowercase();
    s.Assign(" \t pad \n");
    s.TrimWhitespace();
    EXPECT_EQ("pad", Utf8(s));
    s.Append(static_cast<char const*>(nullptr));
    s.Append(static_cast<CFStringRef>(nullptr));
    // Source and target are the same string here, so the text must be read in full before or while
    // it grows: "pad" gives "padpad" once.
    s.Append(s);
    EXPECT_EQ("padpad", Utf8(s));
    EXPECT_EQ("padpad!", Utf8(s + "!"));
    EXPECT_EQ("padpadx", Utf8(s + AQWString("x")));
    EXPECT_EQ("padpad", Utf8(s));
    s.Assign(static_cast<CFStringRef>(nullptr));
    EXPECT_TRUE(s.IsEmpty());
    s.Assign(UniChar('q'));
    EXPECT_EQ("q", Utf8(s));
}

TEST(AQWString, AssignAndClearFollowSharing) {
    AQWString a("one", kQWStringCategoryMutable);
    AQWString b(a);
    b.Assign(AQWString("two"));
    EXPECT_EQ("one", Utf8(a));
    EXPECT_EQ("two", Utf8(b));
    // Assigning a string to itself must not release or empty the text before it is taken over.
    b.Assign(b);
    EXPECT_EQ("two", Utf8(b));

    AQWString c(a);
    CFStringRef before = a.GetCFString();
    c.Clear();  // shared mutable: a private empty text
    EXPECT_EQ(before, a.GetCFString());
    EXPECT_EQ("one", Utf8(a));
    a.Clear();  // private mutable: emptied in place
    EXPECT_EQ(before, a.GetCFString());
    EXPECT_TRUE(a.IsEmpty());

    a = "three";
    EXPECT_EQ("three", Utf8(a));
    a = CFSTR("four");
    EXPECT_EQ("four", Utf8(a));
    // Gives direct write access, so the string must first hold a mutable text of its own, as the
    // constant "four" cannot be edited. The Utf8 call above cached "four", and that form must be
    // gone when the edited text is read.
    CFMutableStringRef direct = a.GetCFMutableString();
    CFStringAppendCString(direct, "!", kCFStringEncodingUTF8);
    EXPECT_EQ("four!", Utf8(a));
}

TEST(AQWString, AssigningATextSharesItDropsTheOldCachesAndKeepsCountsRight) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        CFStringRef const one = CFStringCreateWithCString(nullptr, "one", kCFStringEncodingUTF8);
        CFStringRef const two = CFStringCreateWithCString(nullptr, "two", kCFStringEncodingUTF8);
        AQWString a("mutable", kQWStringCategoryMutable);
        EXPECT_STREQ("mutable", a.GetCString());  // a cached conversion
        // oneCount is the expected retain count of one: 1 for the test's own reference, plus 1
        // while a holds it. Moving on to two or to null must give that reference back.
        const struct {
            CFStringRef text;
            char const* expected;
            long oneCount;
        } steps[] = {
            {one, "one", 2},
            {one, "one", 2},  // the text it holds already
            {two, "two", 1},
            {nullptr, "", 1},
            {one, "one", 2},
        };
        for (auto const& step : steps) {
            a = step.text;
            EXPECT_EQ(step.expected, Utf8(a)) << step.expected;
            // For the null step there is no given object to compare with, so the check compares
            // a's text with itself.
            EXPECT_EQ(step.text != nullptr ? step.text : a.GetCFString(), a.GetCFString());
            EXPECT_EQ(step.oneCount, CFGetRetainCount(one)) << step.expected;
        }
        // The new text is the one being replaced; the count must stay at 2, with no reference
        // gained or lost.
        a = a.GetCFString();  // its own text
        EXPECT_EQ("one", Utf8(a));
        EXPECT_EQ(2, CFGetRetainCount(one));
        // Held as given: changing it makes a private copy, the shared text stays.
        a.Append("!");
        EXPECT_EQ("one!", Utf8(a));
        EXPECT_EQ(1, CFGetRetainCount(one));
        CFRelease(one);
        CFRelease(two);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(AQWString, Search) {
    const AQWString s("aBcabc");
    EXPECT_EQ(1u, AQWString("aBc").Find(AQWString("b"), 0, false, false));
    EXPECT_EQ(AQWString::kNotFound, AQWString("aBc").Find(AQWString("b"), 0, true, false));
    // The units are a0 B1 c2 a3 b4 c5, so an exact search for "b" passes over the "B" at 1.
    EXPECT_EQ(4u, s.Find(AQWString("b"), 0, true, false));
    // The last flag searches from the end: ignoring case, both 1 and 4 match, and the later one is
    // the answer.
    EXPECT_EQ(4u, s.Find(AQWString("b"), 0, false, true));
    EXPECT_EQ(3u, s.Find(UniChar('a'), 1));
    EXPECT_EQ(AQWString::kNotFound, s.Find(UniChar('a'), 4));
    // A start past the end means not found; unlike Erase or Insert, Find does not throw for it.
    EXPECT_EQ(AQWString::kNotFound, s.Find(UniChar('a'), 99));
    EXPECT_EQ(2u, s.Find("ca", 0, true, false, kCFStringEncodingUTF8));
    const unsigned char pascal[] = {1, 'c'};
    EXPECT_EQ(5u, s.Find(pascal, 0, true, true, kCFStringEncodingUTF8));
    EXPECT_EQ(AQWString::kNotFound, AQWString().Find(AQWString("a")));
    EXPECT_EQ(AQWString::kNotFound, s.Find(AQWString()));
    EXPECT_EQ(AQWString::kNotFound, s.Find(static_cast<CFStringRef>(nullptr)));
    EXPECT_EQ(AQWString::kNotFound,
              s.Find(static_cast<char const*>(nullptr), 0, true, false, kCFStringEncodingUTF8));
}

TEST(AQWString, ComparisonIsExactByUnit) {
    EXPECT_FALSE(AQWString("A") == AQWString("a"));
    EXPECT_TRUE(AQWString("A") != AQWString("a"));
    // Order follows the unit values, 'B' being 66 and 'a' 97, so capitals sort before small
    // letters.
    EXPECT_TRUE(AQWString("B") < AQWString("a"));
    EXPECT_FALSE(AQWString("a") < AQWString("a"));
    EXPECT_TRUE(AQWString("ab") == CFSTR("ab"));
    EXPECT_TRUE(CFSTR("ab") == AQWString("ab"));
    // The option applies to this call; the operators above stay exact.
    EXPECT_EQ(0, AQWString("ABC").Compare(AQWString("abc"), kCFCompareCaseInsensitive));
    EXPECT_EQ(-1, AQWString("ABC").Compare("abc"));
    const unsigned char pascal[] = {1, 'a'};
    EXPECT_EQ(1, AQWString("b").Compare(pascal));
    // A null text cannot be read, like text invalid in the encoding.
    EXPECT_THROW(AQWString("b").Compare(static_cast<char const*>(nullptr)), std::bad_alloc);
    EXPECT_THROW(AQWString("b").Compare(static_cast<unsigned char const*>(nullptr)),
                 std::bad_alloc);
    // The map sorts with operator<, which gives B, a, b, and it keeps "B" and "b" as separate
    // keys.
    std::map<AQWString, int> ordered{{AQWString("b"), 2}, {AQWString("B"), 1}, {AQWString("a"), 3}};
    EXPECT_EQ("B", Utf8(ordered.begin()->first));
}

TEST(AQWString, Splitting) {
    struct Case {
        char const* text;
        std::vector<std::string> pieces;
    } const cases[] = {
        {"a,,b", {"a", "", "b"}},
        {",a,", {"", "a", ""}},
        {"abc", {"abc"}},
    };
    for (Case const& c : cases) {
        // Starts with an entry to show that pieces are appended behind what the vector already
        // holds.
        std::vector<AQWString> pieces{AQWString("kept")};
        AQWString(c.text).ParseDelimitedString(',', pieces);
        // Stops the test on a wrong count, since the loop below indexes pieces by the expected
        // number.
        ASSERT_EQ(c.pieces.size() + 1, pieces.size()) << c.text;
        EXPECT_EQ("kept", Utf8(pieces[0]));
        for (size_t i = 0; i < c.pieces.size(); ++i) EXPECT_EQ(c.pieces[i], Utf8(pieces[i + 1]));
    }
    std::vector<AQWString> pieces{AQWString("kept")};
    // An empty text adds nothing, not even one empty piece, although an empty stretch between
    // delimiters does count as a piece.
    AQWString().ParseDelimitedString(CFSTR(","), pieces);
    EXPECT_EQ(1u, pieces.size());
    // A null delimiter empties the vector, including the entry that was there before the call.
    AQWString("a,b").ParseDelimitedString(static_cast<CFStringRef>(nullptr), pieces);
    EXPECT_TRUE(pieces.empty());
}

TEST(AQWString, ExternalRepresentation) {
    CFDataRef data = AQWString("ab").CreateExternalRepresentation(kCFStringEncodingUTF8, 0);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(2, CFDataGetLength(data));
    // The data comes with one reference that belongs to the caller, which is released below.
    EXPECT_EQ(1, CFGetRetainCount(data));
    CFRelease(data);
}

}  // namespace
