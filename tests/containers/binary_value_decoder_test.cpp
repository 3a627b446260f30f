// The value decoder over a binary list read in place answers every read as the dictionary
// decoder answers it over the same dictionary made as objects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "containers/ABinaryPropertyListView.h"
#include "containers/ABinaryValueDecoder.h"
#include "foundation/ADictionary.h"
#include "foundation/AutoResource.h"
#include "foundation/CF_auto_ptr.h"
#include "values/ADictionaryValueDecoder.h"

using namespace com_qw_dropwell_util_2_3_3;

namespace {

// CFNumberCreate copies the number out of the address it is given, so pointing at the parameter is
// enough. The returned pointer owns the new object.
CF_auto_ptr<CFTypeRef> Integer(SInt64 value) {
    return CF_auto_ptr<CFTypeRef>(CFNumberCreate(nullptr, kCFNumberSInt64Type, &value));
}

// The number is created as a floating-point one even when its value is whole, so 1e12 goes into
// the list as a real and not as an integer.
CF_auto_ptr<CFTypeRef> Real(Float64 value) {
    return CF_auto_ptr<CFTypeRef>(CFNumberCreate(nullptr, kCFNumberFloat64Type, &value));
}

CF_auto_ptr<CFTypeRef> Text(char const* text) {
    return CF_auto_ptr<CFTypeRef>(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8));
}

// The array callbacks retain each element, so the borrowed pointers in values and the caller's own
// owners may go once the array is made. With no elements the count is 0 and the result is an empty
// array.
CF_auto_ptr<CFTypeRef> Array(std::vector<CF_auto_ptr<CFTypeRef> > const& elements) {
    std::vector<CFTypeRef> values;
    for (auto const& element : elements) values.push_back(element.get());
    return CF_auto_ptr<CFTypeRef>(CFArrayCreate(
        nullptr, values.data(), static_cast<CFIndex>(values.size()), &kCFTypeArrayCallBacks));
}

// Calls make once per value and keeps the order. T has to be exactly the maker's parameter type,
// which is why the callers spell it out, as in List<char const*> with Text.
template <class T>
std::vector<CF_auto_ptr<CFTypeRef> > List(std::initializer_list<T> values,
                                          CF_auto_ptr<CFTypeRef> (*make)(T)) {
    std::vector<CF_auto_ptr<CFTypeRef> > elements;
    for (T value : values) elements.push_back(make(value));
    return elements;
}

// Every read of key from both decoders: the status and what was read alike.
void ExpectReadsAlike(ISettingValueDecoder const& inPlace, ISettingValueDecoder const& made,
                      CFStringRef key) {
    // Neither decoder is compared with a fixed expected answer here. The dictionary decoder's
    // answer is the measure, whether the read succeeds or fails.
    EXPECT_EQ(inPlace.KeyExists(key), made.KeyExists(key));
    {
        bool a = false, b = false;
        EXPECT_EQ(inPlace.ReadBooleanForKey(key, a), made.ReadBooleanForKey(key, b));
        EXPECT_EQ(a, b);
    }
    {
        // Both outputs start from the same unusual value, so what a failed read does to its output
        // is compared too. If one decoder left the 7 alone and the other wrote 0, the second check
        // would fail although the statuses agree.
        int a = 7, b = 7;
        EXPECT_EQ(inPlace.ReadIntegerForKey(key, a), made.ReadIntegerForKey(key, b));
        EXPECT_EQ(a, b);
    }
    {
        // The numbers are compared exactly and without a tolerance, so both decoders have to
        // arrive at the same double.
        double a = 0.5, b = 0.5;
        EXPECT_EQ(inPlace.ReadFloatForKey(key, a), made.ReadFloatForKey(key, b));
        EXPECT_EQ(a, b);
    }
    {
        AQWString a("x"), b("x");
        EXPECT_EQ(inPlace.ReadStringForKey(key, a), made.ReadStringForKey(key, b));
        EXPECT_TRUE(a == b);
    }
    {
        // The lists start with one element, which tells apart a read that leaves the list alone,
        // one that clears it and one that appends to it. The two number lists below start with an
        // element for the same reason.
        std::vector<AQWString> a(1, AQWString("kept")), b(1, AQWString("kept"));
        EXPECT_EQ(inPlace.ReadArrayOfStringsForKey(key, a), made.ReadArrayOfStringsForKey(key, b));
        EXPECT_TRUE(a == b);
    }
    {
        std::vector<int> a(1, 9), b(1, 9);
        EXPECT_EQ(inPlace.ReadArrayOfIntegersForKey(key, a),
                  made.ReadArrayOfIntegersForKey(key, b));
        EXPECT_EQ(a, b);
    }
    {
        std::vector<double> a(1, 9.5), b(1, 9.5);
        EXPECT_EQ(inPlace.ReadArrayOfFloatsForKey(key, a), made.ReadArrayOfFloatsForKey(key, b));
        EXPECT_EQ(a, b);
    }
}

}  // namespace

TEST(BinaryValueDecoder, EveryReadAnswersAsTheDictionaryDecoder) {
    // The key is a literal and the value is owned by the entry, so the entries can be walked again
    // after the dictionary is filled, once for the key names and once for the traces.
    struct AEntry {
        char const* key;
        CF_auto_ptr<CFTypeRef> value;
    };
    std::vector<AEntry> entries;
    entries.push_back({"text", Text("Plain text")});
    // Text that spells a number: the integer and float reads meet a string here, and both decoders
    // must treat it alike.
    entries.push_back({"digits", Text("-42")});
    entries.push_back({"small", Integer(5)});
    entries.push_back({"negative", Integer(-3)});
    // 1 << 40 is 1099511627776, more than a 32-bit int holds, so ReadIntegerForKey meets a number
    // that does not fit its output. The shift is done in SInt64 because it would overflow an int.
    entries.push_back({"wide", Integer(SInt64{1} << 40)});
    entries.push_back({"wideNegative", Integer(-(SInt64{1} << 40))});
    entries.push_back({"real", Real(2.75)});
    // A whole number stored as a real and far above the int range, so the integer read meets both
    // conditions at once.
    entries.push_back({"bigReal", Real(1e12)});
    // The boolean constant is not owned by the test. The retain balances the release made by the
    // owning pointer.
    entries.push_back({"yes", CF_auto_ptr<CFTypeRef>(CFRetain(kCFBooleanTrue))});
    // The empty string and the digits stand among ordinary texts, so one array covers an element
    // without characters and one that looks like a number.
    entries.push_back({"strings", Array(List<char const*>({"a", "bc", "", "12"}, Text))});
    // One element, 1 << 33 or 8589934592, is too wide for a 32-bit int and has a fitting element
    // after it. The decoders must agree on the status and on what is left in the list.
    entries.push_back({"integers", Array(List<SInt64>({1, -2, SInt64{1} << 33, 0}, Integer))});
    entries.push_back({"reals", Array(List<Float64>({1.5, -2.25, 3e10}, Real))});
    entries.push_back({"empty", Array({})});
    {
        // No two elements are of the same kind, so each of the three array reads meets elements of
        // a type other than its own.
        std::vector<CF_auto_ptr<CFTypeRef> > mixed;
        mixed.push_back(Text("7"));
        mixed.push_back(Integer(8));
        mixed.push_back(Real(9.5));
        entries.push_back({"mixed", Array(mixed)});
    }
    {
        // The string comes first, so a read of strings has one usable element before it reaches
        // the boolean. Whatever then remains in the output must be the same from both decoders.
        std::vector<CF_auto_ptr<CFTypeRef> > withBoolean;
        withBoolean.push_back(Text("a"));
        withBoolean.push_back(CF_auto_ptr<CFTypeRef>(CFRetain(kCFBooleanFalse)));
        entries.push_back({"withBoolean", Array(withBoolean)});
    }
    {
        // An element that is itself an array is neither text nor number for any of the array
        // reads.
        std::vector<CF_auto_ptr<CFTypeRef> > nested;
        nested.push_back(Array(List<char const*>({"inner"}, Text)));
        entries.push_back({"nested", Array(nested)});
    }
    // A capacity of 0 sets no limit. The callbacks retain keys and values, so the temporary key
    // strings made in the loop below may be released after each call.
    CF_auto_ptr<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    for (AEntry const& entry : entries) {
        CFDictionarySetValue(dictionary.get(), Text(entry.key).get(), entry.value.get());
    }
    // The binary list is written from the very dictionary the other decoder reads, so any
    // difference in the answers comes from the decoding.
    AutoResource<CFDataRef> const bytes =
        ADictionary(static_cast<CFDictionaryRef>(dictionary.get()))
            .GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
    ASSERT_TRUE(bytes);
    // The view is given the address of the bytes, so the data object has to outlive it. Being
    // declared earlier, it is destroyed later.
    ABinaryPropertyListView view(CFDataGetBytePtr(bytes.get()),
                                 static_cast<std::size_t>(CFDataGetLength(bytes.get())));
    ASSERT_TRUE(view.Open());
    AKeyTexts keys;
    ABinaryValueDecoder const inPlace(view, view.Top(), keys);
    ADictionaryValueDecoder const made(dictionary.get());
    // The keys live as long as the texts kept for them, as the values' constant keys do.
    std::vector<CF_auto_ptr<CFTypeRef> > names;
    // All names are made before the first read and kept to the end of the test. Made one by one in
    // the loop, a released name's address could be used again for the next key.
    for (AEntry const& entry : entries) names.push_back(Text(entry.key));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i].key);
        ExpectReadsAlike(inPlace, made, static_cast<CFStringRef>(names[i].get()));
    }
    SCOPED_TRACE("absent");
    // For a missing key the outputs matter as well as the statuses, since each starts from a value
    // that a read might or might not replace.
    ExpectReadsAlike(inPlace, made, CFSTR("absent"));
}

// Strings read from the list are shared with the list's own leaves (a string read twice, in
// an array or made by Copy is one object) and hold their text after the view and its bytes
// are gone.
TEST(BinaryValueDecoder, StringsReadOutliveTheViewAndItsBytes) {
    CF_auto_ptr<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(dictionary.get(), Text("name").get(), Text("Shared text").get());
    // The same text is put under "name" and as the first element of "names", from two separate
    // calls of Text. The sharing checked at the end is therefore between places in the list as
    // well as between repeated reads.
    CFDictionarySetValue(dictionary.get(), Text("names").get(),
                         Array(List<char const*>({"Shared text", "other"}, Text)).get());
    // The results are declared outside the block, so they are still there when the decoder, the
    // key texts, the view and the bytes have been destroyed.
    AQWString first, second, copied;
    std::vector<AQWString> listed;
    {
        AutoResource<CFDataRef> const bytes =
            ADictionary(static_cast<CFDictionaryRef>(dictionary.get()))
                .GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
        ASSERT_TRUE(bytes);
        // The bytes are copied into a vector because they are overwritten later, and the contents
        // of an immutable CFData must not be changed.
        std::vector<UInt8> owned(CFDataGetBytePtr(bytes.get()),
                                 CFDataGetBytePtr(bytes.get()) + CFDataGetLength(bytes.get()));
        ABinaryPropertyListView view(owned.data(), owned.size());
        ASSERT_TRUE(view.Open());
        AKeyTexts keys;
        ABinaryValueDecoder const decoder(view, view.Top(), keys);
        ASSERT_EQ(kDecodeRead, decoder.ReadStringForKey(CFSTR("name"), first));
        ASSERT_EQ(kDecodeRead, decoder.ReadStringForKey(CFSTR("name"), second));
        ASSERT_EQ(kDecodeRead, decoder.ReadArrayOfStringsForKey(CFSTR("names"), listed));
        std::uint64_t value = 0;
        // Find takes the key as characters and a length, 4 for "name", and hands back the index of
        // the value's object. Copy then makes a CF object from that index, a way to the same
        // string that does not go through the decoder.
        ASSERT_TRUE(view.Find(view.Get(view.Top()), "name", 4, value));
        CF_auto_ptr<CFTypeRef> const made(view.Copy(value));
        // AQWString has to hold on to this very string object. A new string with equal text would
        // fail the pointer comparison after the block.
        copied = AQWString(static_cast<CFStringRef>(made.get()));
        // The bytes are cleared before they are freed. A string still reading from the buffer
        // would now show zeros, where freed memory alone might happen to keep the old text and
        // hide the mistake.
        std::fill(owned.begin(), owned.end(), UInt8{0});
    }
    EXPECT_EQ(AQWString("Shared text"), first);
    // These checks compare CFStringRef pointers, so they ask for one and the same object and not
    // just equal text.
    EXPECT_EQ(first.GetCFString(), second.GetCFString());
    EXPECT_EQ(first.GetCFString(), copied.GetCFString());
    ASSERT_EQ(2u, listed.size());
    EXPECT_EQ(first.GetCFString(), listed[0].GetCFString());
    EXPECT_EQ(AQWString("other"), listed[1]);
}

// Two dictionaries of one list read with one set of key texts, as a job's values are: a key
// of one dictionary is absent from the other, a key's text may be another dictionary's value
// or no string of the list at all, and every read still answers as the dictionary decoder.
TEST(BinaryValueDecoder, KeysSharedAcrossTheDictionariesOfOneList) {
    auto dictionaryOf =
        [](std::vector<std::pair<char const*, CF_auto_ptr<CFTypeRef> > > const& entries) {
            CF_auto_ptr<CFMutableDictionaryRef> made(CFDictionaryCreateMutable(
                nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
            for (auto const& entry : entries) {
                CFDictionarySetValue(made.get(), Text(entry.first).get(), entry.second.get());
            }
            // Ownership moves from the mutable pointer to the returned one. No retain is added, so
            // the count stays balanced.
            return CF_auto_ptr<CFTypeRef>(made.release());
        };
    std::vector<std::pair<char const*, CF_auto_ptr<CFTypeRef> > > first;
    // The two dictionaries cross over: "ordinal" is a value here and a key in the second, and
    // "code-name" is a key here and a value there. "shared" is a key of both, with a number in one
    // and a text in the other.
    first.emplace_back("code-name", Text("ordinal"));
    first.emplace_back("shared", Integer(1));
    std::vector<std::pair<char const*, CF_auto_ptr<CFTypeRef> > > second;
    second.emplace_back("ordinal", Integer(2));
    second.emplace_back("shared", Text("code-name"));
    second.emplace_back("late", CF_auto_ptr<CFTypeRef>(CFRetain(kCFBooleanTrue)));
    CF_auto_ptr<CFTypeRef> const dictionaries[] = {dictionaryOf(first), dictionaryOf(second)};
    // These pointers are borrowed from the owners above and serve later as the source of the
    // comparing decoder.
    CFTypeRef const parts[] = {dictionaries[0].get(), dictionaries[1].get()};
    std::vector<std::pair<char const*, CF_auto_ptr<CFTypeRef> > > top;
    // The retain gives the new owner a reference of its own, as the array above still holds and
    // releases the first one.
    top.emplace_back("first", CF_auto_ptr<CFTypeRef>(CFRetain(parts[0])));
    top.emplace_back("second", CF_auto_ptr<CFTypeRef>(CFRetain(parts[1])));
    CF_auto_ptr<CFTypeRef> const whole = dictionaryOf(top);
    AutoResource<CFDataRef> const bytes = ADictionary(static_cast<CFDictionaryRef>(whole.get()))
                                              .GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
    ASSERT_TRUE(bytes);
    ABinaryPropertyListView view(CFDataGetBytePtr(bytes.get()),
                                 static_cast<std::size_t>(CFDataGetLength(bytes.get())));
    ASSERT_TRUE(view.Open());
    ASSERT_TRUE(view.UniqueKeys());
    AKeyTexts keys;
    // "late" belongs to the second dictionary only, and "nowhere" is no string of the list,
    // neither key nor value. The constant strings live as long as the program, so their addresses
    // stay valid for the shared key texts.
    CFStringRef const names[] = {CFSTR("code-name"), CFSTR("shared"), CFSTR("ordinal"),
                                 CFSTR("late"), CFSTR("nowhere")};
    // The inner dictionaries are found by object index through the top one, and a decoder is then
    // set directly on each of them.
    std::uint64_t objects[2] = {0, 0};
    ASSERT_TRUE(view.Find(view.Get(view.Top()), "first", 5, objects[0]));
    ASSERT_TRUE(view.Find(view.Get(view.Top()), "second", 6, objects[1]));
    // Twice over: the second round meets every key text as already known.
    for (int round = 0; round < 2; ++round) {
        // Each pass makes new decoders while keys stays the same, so it alone carries anything
        // over between them. In round 0 the first dictionary is asked for "ordinal", which it has
        // only as a value, before the second is asked for it as a key; the first answer must not
        // spoil the second.
        for (std::size_t d = 0; d < 2; ++d) {
            ABinaryValueDecoder const inPlace(view, objects[d], keys);
            ADictionaryValueDecoder const made(static_cast<CFDictionaryRef>(parts[d]));
            for (CFStringRef name : names) {
                SCOPED_TRACE(testing::Message() << "round " << round << " dictionary " << d
                                                << " key " << CFStringGetLength(name));
                ExpectReadsAlike(inPlace, made, name);
            }
        }
    }
    std::uint64_t index = 0;
    // FindString looks through the strings of the whole list and not the keys of one dictionary.
    // "ordinal" is found and its object is a string, while "nowhere", also 7 characters long, is
    // not.
    EXPECT_TRUE(view.FindString("ordinal", 7, index));
    EXPECT_EQ(ABinaryPropertyListView::kString, view.Get(index).kind);
    EXPECT_FALSE(view.FindString("nowhere", 7, index));
}
