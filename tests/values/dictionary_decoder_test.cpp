// The dictionary coder and decoder: which entry types each read accepts, the statuses, and
// that the out-parameter changes only on a successful read.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/AArray.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/CFConversions.h"
#include "values/ADictionaryValueCoder.h"
#include "values/ADictionaryValueDecoder.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// The one key that Holding stores under and ReadOnce reads. Keys match by exact case: a later test
// finds no entry under "Value".
const AQWString kKey("value");

// Entries of every kind the reads meet.
enum Entry {
    kNone,
    kTrue,
    kNumber0,
    kNumber1,
    kNumber2,
    kNumber7_5,
    kWordTRUE,
    kWordTrueCapital,
    kWordfalse,
    kText42,
    kTextWord,
    kDate,
    kNested,
    kData,
    kStrings,
    kMixedNumbers,
    kNumberAndBool,
    kEmptyArray,
};

// Builds a new dictionary with at most one entry. For kNone it exists but is empty, which a read
// answers with status 1; an ADictionary without any dictionary makes reads throw instead.
ADictionary Holding(Entry entry) {
    ADictionary dictionary;
    switch (entry) {
        case kNone:
            break;
        case kTrue:
            // The type of the literal decides what is stored: true becomes a boolean, 1 and 7.5
            // become numbers. The decoder tells them apart, as an integer read takes a number but
            // refuses a boolean with status 2.
            dictionary.SetData(kKey, true);
            break;
        case kNumber0:
            dictionary.SetData(kKey, 0);
            break;
        case kNumber1:
            dictionary.SetData(kKey, 1);
            break;
        case kNumber2:
            dictionary.SetData(kKey, 2);
            break;
        case kNumber7_5:
            dictionary.SetData(kKey, 7.5);
            break;
        case kWordTRUE:
            dictionary.SetData(kKey, AQWString("TRUE"));
            break;
        case kWordTrueCapital:
            dictionary.SetData(kKey, AQWString("True"));
            break;
        case kWordfalse:
            dictionary.SetData(kKey, AQWString("false"));
            break;
        case kText42:
            dictionary.SetData(kKey, AQWString("42"));
            break;
        case kTextWord:
            dictionary.SetData(kKey, AQWString("paper"));
            break;
        case kDate: {
            CFDateRef date = CFDateCreate(nullptr, 0);
            dictionary.SetDataAsCFType(kKey, date);
            // Gives up the reference from CFDateCreate; from here on the entry in the dictionary
            // keeps the date alive.
            CFRelease(date);
            break;
        }
        case kNested:
            dictionary.SetData(kKey, ADictionary());
            break;
        case kData: {
            const unsigned char bytes[] = {1, 2, 3};
            ABuffer buffer(bytes, 3);
            // Written with the coder, so the entry has the very form in which the coder stores
            // data.
            ADictionaryValueCoder(dictionary).WriteDataForKey(kKey, buffer);
            break;
        }
        case kStrings: {
            AArray list;
            list.Append(CFSTR("a"));
            list.Append(CFSTR("b"));
            dictionary.SetData(kKey, list);
            break;
        }
        case kMixedNumbers: {
            AArray list;
            // The holder returned by ToCFType lives until the end of the statement, so the number
            // is still alive while Append takes it.
            list.Append(ToCFType(1).get());
            list.Append(CFSTR("2"));
            dictionary.SetData(kKey, list);
            break;
        }
        // Three kinds in one list: a number, a string and a boolean. The string read takes all of
        // them, giving "[1,2,true,]"; the boolean alone makes both number reads fail.
        case kNumberAndBool: {
            AArray list;
            list.Append(ToCFType(1).get());
            list.Append(CFSTR("2"));
            list.Append(kCFBooleanTrue);
            dictionary.SetData(kKey, list);
            break;
        }
        case kEmptyArray:
            dictionary.SetData(kKey, AArray());
            break;
    }
    return dictionary;
}

// One read and what it left, as text, so that every read type fits one table.
struct Outcome {
    int status;
    std::string out;
};

// Declared without a body, so using it with a type that has no specialization below breaks the
// build instead of giving some arbitrary text.
template <class T>
std::string Show(T const& value);
template <>
std::string Show(bool const& value) {
    return value ? "true" : "false";
}
template <>
std::string Show(int const& value) {
    return std::to_string(value);
}
template <>
std::string Show(double const& value) {
    char text[32];
    // %g drops trailing zeros, which the expected texts rely on: 7.5 gives "7.5" and 42 gives
    // "42", where std::to_string would give "42.000000".
    snprintf(text, sizeof text, "%g", value);
    return text;
}
template <>
std::string Show(AQWString const& value) {
    return value.GetCString();
}
template <>
std::string Show(ABuffer const& value) {
    // The length is enough to tell the results apart: the sentinel buffer has 1 byte, the stored
    // entry 3.
    return std::to_string(value.size()) + " bytes";
}
template <class T>
std::string ShowList(std::vector<T> const& values) {
    std::string text = "[";
    // The comma follows each element, the last one too, so two strings give "[a,b,]" and an empty
    // list gives "[]". The expected texts are written in this form.
    for (T const& value : values) text += Show(value) + ",";
    return text + "]";
}

// Both enums are unscoped and share one namespace, so the data read cannot be called kData, which
// is already an Entry.
enum Read { kBool, kInt, kFloat, kString, kURL, kDataRead, kStringArray, kIntArray, kFloatArray };

// Each out-parameter starts at a sentinel, so an unchanged one shows. The key is kKey, as
// the AQWString or as its string object.
template <class Key>
Outcome ReadOnce(Read read, Entry entry, Key const& key) {
    // Named so that it outlives the decoder, which reads from it without being given a copy by
    // this function.
    const ADictionary dictionary = Holding(entry);
    ADictionaryValueDecoder decoder(dictionary);
    switch (read) {
        case kBool: {
            bool out = false;
            const int status = decoder.ReadBooleanForKey(key, out);
            return {status, Show(out)};
        }
        case kInt: {
            int out = -99;
            const int status = decoder.ReadIntegerForKey(key, out);
            return {status, Show(out)};
        }
        case kFloat: {
            double out = -99;
            const int status = decoder.ReadFloatForKey(key, out);
            return {status, Show(out)};
        }
        case kString:
        case kURL: {
            AQWString out("sentinel");
            // Both reads fill an AQWString, so they share the sentinel and differ only in the
            // call.
            const int status = read == kString ? decoder.ReadStringForKey(key, out)
                                               : decoder.ReadURLForKey(key, out);
            return {status, Show(out)};
        }
        case kDataRead: {
            const unsigned char bytes[] = {9};
            ABuffer out(bytes, 1);
            const int status = decoder.ReadDataForKey(key, out);
            return {status, Show(out)};
        }
        case kStringArray: {
            std::vector<AQWString> out = {AQWString("sentinel")};
            const int status = decoder.ReadArrayOfStringsForKey(key, out);
            return {status, ShowList(out)};
        }
        case kIntArray: {
            std::vector<int> out = {-99};
            const int status = decoder.ReadArrayOfIntegersForKey(key, out);
            return {status, ShowList(out)};
        }
        case kFloatArray: {
            std::vector<double> out = {-99};
            const int status = decoder.ReadArrayOfFloatsForKey(key, out);
            return {status, ShowList(out)};
        }
    }
    // Reached only with a value outside the enum. -1 is no status the table expects, so such a row
    // fails.
    return {-1, ""};
}

}  // namespace

TEST(DictionaryDecoderTest, EachReadAcceptsItsEntryTypesAndLeavesTheOutputOtherwise) {
    struct Case {
        Read read;
        Entry entry;
        int status;
        char const* out;
    };
    // Status 0 is a read, 1 a missing entry, 2 an entry the read does not take. A number is cut to
    // fit an integer, so 7.5 gives 7. Text without leading digits counts as the number 0, which is
    // why the strings "a" and "b" come back as "[0,0,]" from the float array read. With status 1
    // or 2 the text is that of the sentinel, such as "-99".
    const Case cases[] = {
        // Booleans: the boolean, the numbers 0 and 1, the four words.
        {kBool, kTrue, 0, "true"},
        {kBool, kNumber1, 0, "true"},
        {kBool, kNumber0, 0, "false"},
        {kBool, kNumber2, 2, "false"},
        {kBool, kWordTRUE, 0, "true"},
        {kBool, kWordTrueCapital, 2, "false"},
        {kBool, kTextWord, 2, "false"},
        {kBool, kDate, 2, "false"},
        {kBool, kNested, 2, "false"},
        {kBool, kNone, 1, "false"},
        // Numbers, also from strings; a string that is no number reads as 0.
        {kInt, kNumber2, 0, "2"},
        {kInt, kNumber7_5, 0, "7"},
        {kInt, kText42, 0, "42"},
        {kInt, kTextWord, 0, "0"},
        {kInt, kTrue, 2, "-99"},
        {kInt, kStrings, 2, "-99"},
        {kInt, kNone, 1, "-99"},
        {kFloat, kNumber7_5, 0, "7.5"},
        {kFloat, kText42, 0, "42"},
        {kFloat, kTrue, 2, "-99"},
        {kFloat, kNone, 1, "-99"},
        // Strings, also from numbers and booleans.
        {kString, kTextWord, 0, "paper"},
        {kString, kNumber2, 0, "2"},
        {kString, kNumber7_5, 0, "7.5"},
        {kString, kTrue, 0, "true"},
        {kString, kStrings, 2, "sentinel"},
        {kString, kNested, 2, "sentinel"},
        {kString, kNone, 1, "sentinel"},
        {kURL, kTextWord, 0, "paper"},
        {kURL, kDate, 2, "sentinel"},
        // Data.
        {kDataRead, kData, 0, "3 bytes"},
        {kDataRead, kTextWord, 2, "1 bytes"},
        {kDataRead, kNone, 1, "1 bytes"},
        // Arrays, all or nothing.
        {kStringArray, kStrings, 0, "[a,b,]"},
        {kStringArray, kNumberAndBool, 0, "[1,2,true,]"},
        {kStringArray, kEmptyArray, 0, "[]"},
        {kStringArray, kTextWord, 2, "[sentinel,]"},
        {kIntArray, kMixedNumbers, 0, "[1,2,]"},
        {kIntArray, kNumberAndBool, 2, "[-99,]"},
        {kIntArray, kNone, 1, "[-99,]"},
        {kFloatArray, kMixedNumbers, 0, "[1,2,]"},
        {kFloatArray, kNumberAndBool, 2, "[-99,]"},
        {kFloatArray, kStrings, 0, "[0,0,]"},
    };
    for (Case const& c : cases) {
        // The row number is the distance of c from the start of the array. This works only because
        // c is a reference into cases; a copy would have an unrelated address.
        const int row = static_cast<int>(&c - cases);
        const Outcome byString = ReadOnce(c.read, c.entry, kKey);
        EXPECT_EQ(byString.status, c.status) << "row " << row;
        EXPECT_EQ(byString.out, c.out) << "row " << row;
        // The same read through the overloads that take a CFStringRef, which must agree with the
        // AQWString ones in status and output.
        const Outcome byObject = ReadOnce(c.read, c.entry, kKey.GetCFString());
        EXPECT_EQ(byObject.status, c.status) << "row " << row << ", key as object";
        EXPECT_EQ(byObject.out, c.out) << "row " << row << ", key as object";
    }
}

TEST(DictionaryDecoderTest, ANullKeyObjectIsTheEmptyKey) {
    ADictionary dictionary;
    dictionary.SetData(AQWString(), 3);
    ADictionaryValueDecoder decoder(dictionary);
    int out = 0;
    // The cast gives the null pointer the type CFStringRef, which selects the overload under test.
    EXPECT_TRUE(decoder.KeyExists(static_cast<CFStringRef>(nullptr)));
    EXPECT_EQ(decoder.ReadIntegerForKey(static_cast<CFStringRef>(nullptr), out), 0);
    EXPECT_EQ(out, 3);
    const ADictionary other = Holding(kNumber2);
    ADictionaryValueDecoder without(other);
    // Null is looked up like any other key: without an entry under the empty key the answer is
    // false or status 1, not an exception.
    EXPECT_FALSE(without.KeyExists(static_cast<CFStringRef>(nullptr)));
    EXPECT_EQ(without.ReadIntegerForKey(static_cast<CFStringRef>(nullptr), out), 1);
}

TEST(DictionaryDecoderTest, ReadingAnUnchangedDictionaryInOrderAnswersWhatASearchAnswers) {
    // Entries in the order they were set; the large one is past what is read in order.
    ADictionary small;
    small.SetData(AQWString("a"), 1);
    small.SetData(AQWString("b"), AQWString("two"));
    small.SetData(AQWString("c"), true);
    // The empty key stands between "c" and "e", so a null key object can also be asked for exactly
    // when its entry is next in order.
    small.SetData(AQWString(), 4);
    small.SetData(AQWString("e"), 5.5);
    ADictionary large;
    // The keys run from "0" to "39", so "40" in the last row below is absent.
    for (int i = 0; i < 40; ++i) large.SetData(AQWString(std::to_string(i).c_str()), i);
    struct Case {
        ADictionary const* dictionary;
        std::vector<char const*> keys;  // null: the null key object
    };
    // The rows vary how the keys follow each other: in stored order, reversed, repeated, with
    // absent keys in between, shuffled, with null for the empty key, and in the wrong case. The
    // expected answers are not listed, because the searching decoder supplies them.
    const Case cases[] = {
        {&small, {"a", "b", "c", "", "e"}},
        {&small, {"e", "", "c", "b", "a"}},
        {&small, {"a", "a", "b", "b", "e", "e"}},
        {&small, {"a", "x", "b", "y", "c", "", "z", "e", "w"}},
        {&small, {"b", "", "a", "c", "e"}},
        {&small, {"a", "b", "c", nullptr, "e", nullptr}},
        {&small, {"A", "B", "a"}},
        {&large, {"0", "1", "2", "39", "38", "40", "3"}},
    };
    for (Case const& c : cases) {
        const int row = static_cast<int>(&c - cases);
        CFDictionaryRef const dictionary = c.dictionary->GetCFDictionary();
        // Both decoders are built once per row and not per key, so the in-order one meets each key
        // after the reads that came before it. A new decoder for each key would test only the
        // first read.
        ADictionaryValueDecoder searched(dictionary);
        ADictionaryValueDecoder inOrder(dictionary, ADictionaryValueDecoder::AUnchanged());
        for (char const* name : c.keys) {
            // For a null name this empty string serves only the failure message; the reads get the
            // null object.
            const AQWString key(name != nullptr ? name : "");
            CFStringRef const object = name != nullptr ? key.GetCFString() : nullptr;
            AQWString expected("sentinel");
            AQWString got("sentinel");
            // Everything is read as a string because that read also takes numbers and booleans, so
            // one call covers every entry. For an absent key both texts must still be "sentinel".
            const int status = searched.ReadStringForKey(object, expected);
            EXPECT_EQ(inOrder.ReadStringForKey(object, got), status)
                << "row " << row << ", key " << (name != nullptr ? name : "null");
            EXPECT_TRUE(got == expected) << "row " << row << ", key " << key.GetCString();
        }
    }
    // Reads of another type at the expected entry answer as a search does.
    ADictionaryValueDecoder inOrder(small.GetCFDictionary(), ADictionaryValueDecoder::AUnchanged());
    bool flag = false;
    int number = 0;
    // The four reads follow the stored order "a", "b", "c", "". The one of "c" fails because a
    // boolean is no integer, and the entry after it must still be found, giving 4.
    EXPECT_EQ(inOrder.ReadBooleanForKey(CFSTR("a"), flag), 0);
    EXPECT_TRUE(flag);
    EXPECT_EQ(inOrder.ReadIntegerForKey(CFSTR("b"), number), 0);  // "two": no leading digits
    EXPECT_EQ(number, 0);
    EXPECT_EQ(inOrder.ReadIntegerForKey(CFSTR("c"), number), 2);
    EXPECT_EQ(inOrder.ReadIntegerForKey(CFSTR(""), number), 0);
    EXPECT_EQ(number, 4);

    ADictionary none;
    none.Delete();
    // Building the decoder over a deleted dictionary does not throw; the exception comes with the
    // first read.
    ADictionaryValueDecoder over(none.GetCFDictionary(), ADictionaryValueDecoder::AUnchanged());
    EXPECT_THROW(over.ReadIntegerForKey(CFSTR("a"), number), AQWNotReadyException);
}

TEST(DictionaryDecoderTest, KeyExistsAndADictionaryObjectWithoutDictionary) {
    const ADictionary dictionary = Holding(kTrue);
    ADictionaryValueDecoder decoder(dictionary);
    EXPECT_TRUE(decoder.KeyExists(kKey));
    EXPECT_FALSE(decoder.KeyExists(AQWString("Value")));

    ADictionary none;
    none.Delete();
    ADictionaryValueDecoder over(none);
    bool out = false;
    EXPECT_THROW(over.ReadBooleanForKey(kKey, out), AQWNotReadyException);
}

// Over an ADictionary object the decoder reads what the object holds at each read: a dictionary
// taken after the decoder was built, then none after Delete (never the released one).
TEST(DictionaryDecoderTest, ADictionaryObjectIsReadAtEachRead) {
    ADictionary dictionary = Holding(kNumber1);
    // The decoder follows the ADictionary object and not the dictionary it holds at this moment,
    // so a new dictionary assigned to the object below is what the next read sees.
    ADictionaryValueDecoder decoder(dictionary);
    int number = 0;
    ASSERT_EQ(0, decoder.ReadIntegerForKey(kKey, number));
    EXPECT_EQ(1, number);

    dictionary = Holding(kNumber2);  // the first dictionary is released here
    EXPECT_EQ(0, decoder.ReadIntegerForKey(kKey, number));
    EXPECT_EQ(2, number);
    EXPECT_TRUE(decoder.KeyExists(kKey));

    dictionary.Delete();
    // Without a dictionary, KeyExists throws as well and does not answer false. The failed integer
    // read leaves number at 2.
    EXPECT_THROW(decoder.KeyExists(kKey), AQWNotReadyException);
    EXPECT_THROW(decoder.ReadIntegerForKey(kKey, number), AQWNotReadyException);
    EXPECT_EQ(2, number);

    // Create gives the object an empty dictionary again, so the same decoder goes back to status 1
    // for a missing key.
    dictionary.Create();
    EXPECT_EQ(1, decoder.ReadIntegerForKey(kKey, number));
}

TEST(DictionaryDecoderTest, TheCoderReplacesEntriesAndWritesEachType) {
    ADictionary dictionary;
    ADictionaryValueCoder coder(dictionary);
    EXPECT_EQ(coder.WriteStringForKey(kKey, AQWString("text")), 0);
    // The same key as the string just written, with another type. The entry is replaced as a
    // whole.
    EXPECT_EQ(coder.WriteIntegerForKey(kKey, 5), 0);
    EXPECT_EQ(coder.WriteURLForKey(AQWString("url"), AQWString("file:///tmp/x")), 0);
    EXPECT_EQ(coder.WriteArrayOfIntegersForKey(AQWString("ints"), {1, -2}), 0);
    EXPECT_EQ(coder.WriteArrayOfFloatsForKey(AQWString("floats"), {0.5}), 0);
    // An empty list is stored as an entry of its own, so reading it back gives status 0 and an
    // empty vector, not the status 1 of a missing key.
    EXPECT_EQ(coder.WriteArrayOfStringsForKey(AQWString("none"), {}), 0);

    ADictionaryValueDecoder decoder(dictionary);
    AQWString text;
    EXPECT_EQ(decoder.ReadStringForKey(kKey, text), 0);
    EXPECT_TRUE(text == AQWString("5"));  // only the integer is left under the key
    CFTypeRef object = nullptr;
    dictionary.GetDataAsCFType(kKey, &object);
    // The stored object is checked directly, because the string read above would give "5" for a
    // number and for a text alike. It must also be an integer number, not a floating one.
    EXPECT_EQ(CFGetTypeID(object), CFNumberGetTypeID());
    EXPECT_FALSE(CFNumberIsFloatType(static_cast<CFNumberRef>(object)));
    dictionary.GetDataAsCFType(AQWString("url"), &object);
    // A URL is stored as a plain string and not as a CFURL, which fits the URL read accepting any
    // string entry in the table test.
    EXPECT_EQ(CFGetTypeID(object), CFStringGetTypeID());
    EXPECT_EQ(decoder.ReadURLForKey(AQWString("url"), text), 0);
    EXPECT_TRUE(text == AQWString("file:///tmp/x"));
    std::vector<int> ints;
    EXPECT_EQ(decoder.ReadArrayOfIntegersForKey(AQWString("ints"), ints), 0);
    EXPECT_EQ(ints, (std::vector<int>{1, -2}));
    std::vector<double> floats;
    EXPECT_EQ(decoder.ReadArrayOfFloatsForKey(AQWString("floats"), floats), 0);
    EXPECT_EQ(floats, (std::vector<double>{0.5}));
    // Starts with one element so that the empty result is seen to come from the read.
    std::vector<AQWString> strings = {AQWString("x")};
    EXPECT_EQ(decoder.ReadArrayOfStringsForKey(AQWString("none"), strings), 0);
    EXPECT_TRUE(strings.empty());
}

// The caller passes the length of the table: four words, two numbers. A key without a match raises
// AQWNotFoundException, as the bool returned leaves no value to signal a miss. "True" is such a
// miss, in line with the status 2 that the boolean read gives for it.
TEST(DictionaryDecoderTest, LookupInTableFindsExactKeysOnly) {
    EXPECT_TRUE(LookupInTable(AQWString("TRUE"), kString2BoolMap, 4));
    EXPECT_FALSE(LookupInTable(AQWString("false"), kString2BoolMap, 4));
    EXPECT_THROW(LookupInTable(AQWString("True"), kString2BoolMap, 4), AQWNotFoundException);
    EXPECT_TRUE(LookupInTable(1, kNumber2BoolMap, 2));
    EXPECT_THROW(LookupInTable(-1, kNumber2BoolMap, 2), AQWNotFoundException);
}
