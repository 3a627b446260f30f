// ADictionary: sharing and copying, typed access with type checks, failure codes, Merge and
// property-list round trips.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/AArray.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWExceptions.h"
#include "foundation/CFConversions.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// The caller owns the result. With the type callbacks the dictionary retains its contents and
// compares keys by CFEqual, so equal strings find the same entry.
CFMutableDictionaryRef NewCFDictionary() {
    return CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

TEST(ADictionary, CopiesShareAndImmutableSourcesAreCopied) {
    ADictionary a;
    ADictionary b(a);
    EXPECT_EQ(a.GetCFDictionary(), b.GetCFDictionary());
    // One reference for each of the two wrappers: copying an ADictionary retains the same object
    // and does not duplicate the entries, so a write through b shows in a.
    EXPECT_EQ(2, CFGetRetainCount(a.GetCFDictionary()));
    b.SetData(AQWString("k"), 1);
    int value = 0;
    a.GetData(AQWString("k"), &value);
    EXPECT_EQ(1, value);

    CFMutableDictionaryRef mutableSource = NewCFDictionary();
    {
        // The static type decides: a CFMutableDictionaryRef is shared and retained, while the cast
        // to CFDictionaryRef below selects the constructor that copies.
        ADictionary shared(mutableSource);
        EXPECT_EQ(mutableSource, shared.GetCFDictionary());
        EXPECT_EQ(2, CFGetRetainCount(mutableSource));
        shared.SetData(AQWString("seen"), true);
        EXPECT_TRUE(CFDictionaryContainsKey(mutableSource, CFSTR("seen")));

        ADictionary copied(static_cast<CFDictionaryRef>(mutableSource));
        EXPECT_NE(mutableSource, copied.GetCFDictionary());
        // Changed after the copy was made, so the copy must not show it. The write to the copy
        // tests the other direction.
        CFDictionarySetValue(mutableSource, CFSTR("later"), kCFBooleanTrue);
        EXPECT_FALSE(copied.ContainsKey(AQWString("later")));
        copied.SetData(AQWString("mine"), 2);
        EXPECT_FALSE(CFDictionaryContainsKey(mutableSource, CFSTR("mine")));
    }
    // Both wrappers are gone, and only the reference from NewCFDictionary remains.
    EXPECT_EQ(1, CFGetRetainCount(mutableSource));

    ADictionary assigned;
    assigned = static_cast<CFDictionaryRef>(mutableSource);
    EXPECT_NE(mutableSource, assigned.GetCFDictionary());
    // Assignment follows the same rule as construction: the copy held so far is let go and the
    // mutable source is shared.
    assigned = mutableSource;
    EXPECT_EQ(mutableSource, assigned.GetCFDictionary());
    // Self-assignment must neither lose nor add a reference, so the count stays at 2, one for the
    // test and one for the wrapper.
    assigned = assigned;
    EXPECT_EQ(2, CFGetRetainCount(mutableSource));
    assigned.Delete();
    EXPECT_EQ(1, CFGetRetainCount(mutableSource));
    CFRelease(mutableSource);
}

TEST(ADictionary, ValuesRoundTripWithTheirStoredTypes) {
    ADictionary d;
    d.SetData(AQWString("u"), 300u);
    // Above 2147483647, so a signed 32-bit number can hold it only as -294967296. Read into an
    // unsigned int, the same bits give 4000000000 again.
    d.SetData(AQWString("big"), 4000000000u);
    d.SetData(AQWString("s"), static_cast<unsigned short>(65535));
    d.SetData(AQWString("c"), static_cast<unsigned char>(200));
    d.SetData(AQWString("d"), 2.5);
    d.SetData(AQWString("b"), false);
    d.SetData(AQWString("str"), AQWString("text"));
    d.SetData(AQWString("lit"), "literal");

    int i = 0;
    d.GetData(AQWString("u"), &i);
    EXPECT_EQ(300, i);
    d.GetData(AQWString("big"), &i);
    EXPECT_EQ(static_cast<int>(4000000000u), i);  // the same bits, negative
    unsigned int u = 0;
    d.GetData(AQWString("big"), &u);
    EXPECT_EQ(4000000000u, u);
    short s = 0;
    d.GetData(AQWString("s"), &s);
    // 65535 has all 16 bits set, which a signed short reads as -1.
    EXPECT_EQ(-1, s);
    unsigned char c = 0;
    d.GetData(AQWString("c"), &c);
    // 200 does not fit a signed 8-bit number and is held as -56. Reading into an unsigned char
    // restores it.
    EXPECT_EQ(200, c);
    double x = 0;
    d.GetData(AQWString("d"), &x);
    EXPECT_EQ(2.5, x);
    bool b = true;
    d.GetData(AQWString("b"), &b);
    EXPECT_FALSE(b);
    AQWString text;
    // Shows that the literal was stored as a string. C++ converts a char pointer to bool or to an
    // untyped pointer sooner than to a class such as AQWString.
    d.GetData(AQWString("lit"), &text);
    EXPECT_STREQ("literal", text.GetCString());

    CFNumberRef number = nullptr;
    d.GetData(AQWString("u"), &number);
    // The stored width follows the C++ type passed to SetData and not the size of the value: 300
    // would fit 16 bits, yet an unsigned int is stored with 32.
    EXPECT_EQ(kCFNumberSInt32Type, CFNumberGetType(number));
    EXPECT_EQ(1, CFGetRetainCount(number));  // the dictionary holds the only reference
    d.GetData(AQWString("s"), &number);
    EXPECT_EQ(kCFNumberSInt16Type, CFNumberGetType(number));
    d.GetData(AQWString("c"), &number);
    EXPECT_EQ(kCFNumberSInt8Type, CFNumberGetType(number));
}

TEST(ADictionary, GettersOfAnotherTypeRaiseNotReadyAndKeepTheOutput) {
    ADictionary d;
    d.SetData(AQWString("str"), AQWString("text"));
    d.SetData(AQWString("num"), 5);
    d.SetData(AQWString("flag"), true);

    int i = 42;
    EXPECT_THROW(d.GetData(AQWString("str"), &i), AQWNotReadyException);
    // A CFBoolean is a type of its own and no number, so neither direction converts: true can't be
    // read as an int, nor 5 as a bool.
    EXPECT_THROW(d.GetData(AQWString("flag"), &i), AQWNotReadyException);
    EXPECT_EQ(42, i);
    bool b = false;
    EXPECT_THROW(d.GetData(AQWString("num"), &b), AQWNotReadyException);
    EXPECT_FALSE(b);
    AQWString text("keep");
    EXPECT_THROW(d.GetData(AQWString("num"), &text), AQWNotReadyException);
    EXPECT_STREQ("keep", text.GetCString());
    ADictionary nested;
    // Remembers the object, so that a getter which swapped or emptied the output before its type
    // check would be noticed.
    CFMutableDictionaryRef before = nested.GetCFDictionary();
    EXPECT_THROW(d.GetData(AQWString("str"), &nested), AQWNotReadyException);
    EXPECT_EQ(before, nested.GetCFDictionary());
    AArray list;
    // One element makes a cleared list visible, which an empty one could not.
    list.Append(kCFBooleanTrue);
    EXPECT_THROW(d.GetData(AQWString("str"), &list), AQWNotReadyException);
    EXPECT_EQ(1u, list.GetSize());
    CFArrayRef array = nullptr;
    EXPECT_THROW(d.GetData(AQWString("num"), &array), AQWNotReadyException);
    EXPECT_EQ(nullptr, array);
    CFStringRef string = nullptr;
    EXPECT_THROW(d.GetData(AQWString("num"), &string), AQWNotReadyException);
    EXPECT_EQ(nullptr, string);
}

TEST(ADictionary, FailureCodes) {
    ADictionary d;
    int value = 7;
    EXPECT_THROW(d.GetData(AQWString("absent"), &value), AQWNotFoundException);
    EXPECT_EQ(7, value);
    // kCFNull serves as the marker because a getter that wrote nullptr on failure would go
    // unnoticed if the variable began as nullptr.
    CFTypeRef untouched = kCFNull;
    EXPECT_THROW(d.GetDataAsCFType(AQWString("absent"), &untouched), AQWNotFoundException);
    EXPECT_EQ(kCFNull, untouched);
    // Removing an absent key is allowed and raises nothing, unlike reading it.
    d.RemoveItem(AQWString("absent"));

    // After Delete the wrapper holds no dictionary. The two getters then raise
    // AQWInternalException, while the other calls below raise AQWNotReadyException, the same type
    // that a getter raises for a value of the wrong type.
    d.Delete();
    EXPECT_FALSE(d.IsValid());
    EXPECT_THROW(d.GetData(AQWString("k"), &value), AQWInternalException);
    EXPECT_THROW(d.GetDataAsCFType(AQWString("k"), &untouched), AQWInternalException);
    EXPECT_THROW(d.SetData(AQWString("k"), 1), AQWNotReadyException);
    EXPECT_THROW(d.ContainsKey(AQWString("k")), AQWNotReadyException);
    EXPECT_THROW(d.RemoveItem(AQWString("k")), AQWNotReadyException);
    EXPECT_THROW(d.GetXML(), AQWNotReadyException);
    EXPECT_THROW(d.GetPropertyList(kCFPropertyListBinaryFormat_v1_0), AQWNotReadyException);
    // Create gives the emptied wrapper a new dictionary, so the same object can be used again.
    d.Create();
    d.SetData(AQWString("k"), 1);
    EXPECT_TRUE(d.ContainsKey(AQWString("k")));
}

TEST(ADictionary, UntypedAccessStoresAndReads) {
    ADictionary d;
    // The variable's static type CFTypeRef selects the untyped overload, though the object is a
    // string.
    CFTypeRef stored = CFSTR("value");
    d.SetData(AQWString("k"), stored);
    d.SetDataAsCFType(CFSTR("k2"), kCFBooleanTrue);
    CFTypeRef read = nullptr;
    EXPECT_TRUE(d.GetData(AQWString("k"), &read));
    EXPECT_TRUE(CFEqual(stored, read));
    EXPECT_TRUE(d.GetDataAsCFType(AQWString("k2"), &read));
    EXPECT_EQ(kCFBooleanTrue, read);
}

TEST(ADictionary, NestedDictionariesAreShared) {
    ADictionary outer;
    ADictionary inner;
    // Stores the object of inner itself and no snapshot, so later changes through either wrapper
    // reach the stored value.
    outer.SetData(AQWString("inner"), inner);
    inner.SetData(AQWString("a"), 1);  // shows in the stored value
    ADictionary nested;
    outer.GetData(AQWString("inner"), &nested);
    EXPECT_EQ(inner.GetCFDictionary(), nested.GetCFDictionary());
    nested.SetData(AQWString("b"), 2);
    CFDictionaryRef stored = nullptr;
    outer.GetData(AQWString("inner"), &stored);
    EXPECT_TRUE(CFDictionaryContainsKey(stored, CFSTR("a")));
    EXPECT_TRUE(CFDictionaryContainsKey(stored, CFSTR("b")));
}

TEST(ADictionary, ImmutableNestedValuesAreMadeMutableBeforeTheyAreHandedOut) {
    // A property list read immutable: every nested container and leaf is immutable.
    ADictionary source;
    ADictionary inner;
    inner.SetData(AQWString("a"), 1);
    source.SetData(AQWString("inner"), inner);
    AArray list;
    list.Append(CFSTR("x"));
    source.SetData(AQWString("list"), list);
    source.SetData(AQWString("text"), AQWString("t"));
    const UInt8 bytes[] = {1, 2};
    CF_auto_ptr<CFDataRef> data(CFDataCreate(nullptr, bytes, 2));
    source.SetData(AQWString("data"), data.get());
    AutoResource<CFDataRef> const xml = source.GetXML();
    CF_auto_ptr<CFPropertyListRef> read(
        CFPropertyListCreateFromXMLData(nullptr, xml.get(), kCFPropertyListImmutable, nullptr));
    ASSERT_TRUE(read);
    // Borrowed from read, which must therefore live until the last use of immutable.
    CFDictionaryRef immutable = static_cast<CFDictionaryRef>(read.get());

    // Made from an immutable dictionary: only the top level is copied.
    ADictionary top(immutable);
    ADictionary nested;
    // The stored value is immutable, so GetData makes a mutable copy and puts it back into top
    // under the same key. Without putting it back, the change made through nested would be lost to
    // the next reader.
    top.GetData(AQWString("inner"), &nested);
    nested.SetData(AQWString("b"), 2);  // aborted the process before
    ADictionary again;
    top.GetData(AQWString("inner"), &again);
    EXPECT_EQ(nested.GetCFDictionary(), again.GetCFDictionary());  // shared from now on
    int b = 0;
    again.GetData(AQWString("b"), &b);
    EXPECT_EQ(2, b);

    CFMutableArrayRef array = nullptr;
    // Asking for a mutable type sets off the same exchange for arrays, strings and data. The
    // element appended below is found again through a second, read-only getter.
    top.GetData(AQWString("list"), &array);
    CFArrayAppendValue(array, CFSTR("y"));
    CFArrayRef stored = nullptr;
    top.GetData(AQWString("list"), &stored);
    EXPECT_EQ(2, CFArrayGetCount(stored));
    CFMutableStringRef text = nullptr;
    top.GetData(AQWString("text"), &text);
    CFStringAppend(text, CFSTR("u"));
    AQWString readText;
    top.GetData(AQWString("text"), &readText);
    EXPECT_TRUE(readText == AQWString("tu"));
    CFMutableDataRef bytesOut = nullptr;
    top.GetData(AQWString("data"), &bytesOut);
    CFDataAppendBytes(bytesOut, bytes, 1);
    CFDataRef storedData = nullptr;
    top.GetData(AQWString("data"), &storedData);
    // Two bytes from the source and one appended through the mutable reference.
    EXPECT_EQ(3, CFDataGetLength(storedData));
    // The source itself never changes.
    EXPECT_EQ(1, CFDictionaryGetCount(static_cast<CFDictionaryRef>(
                     CFDictionaryGetValue(immutable, CFSTR("inner")))));

    // An immutable object handed in through a mutable type is copied, not written.
    ADictionary wrapped(const_cast<CFMutableDictionaryRef>(immutable));
    wrapped.SetData(AQWString("new"), 1);
    EXPECT_FALSE(CFDictionaryContainsKey(immutable, CFSTR("new")));
    ADictionary converted;
    FromCFType(immutable, &converted);
    ADictionary convertedInner;
    converted.GetData(AQWString("inner"), &convertedInner);
    // The write is itself the check: changing an immutable dictionary would end the process, so
    // FromCFType must lead to a mutable one on the nested level too.
    convertedInner.SetData(AQWString("c"), 3);
}

TEST(ADictionary, MergeWithAndWithoutReplace) {
    ADictionary base;
    base.SetData(AQWString("both"), 1);
    base.SetData(AQWString("mine"), 1);
    ADictionary other;
    other.SetData(AQWString("both"), 2);
    other.SetData(AQWString("theirs"), 2);

    // The cast makes keep an independent copy, so base still has its own value for "both" in the
    // second half.
    ADictionary keep(static_cast<CFDictionaryRef>(base.GetCFDictionary()));
    // Without replacing, only absent keys are added: "both" keeps 1, and "theirs" comes in with 2.
    keep.Merge(other, false);
    int v = 0;
    keep.GetData(AQWString("both"), &v);
    EXPECT_EQ(1, v);
    keep.GetData(AQWString("theirs"), &v);
    EXPECT_EQ(2, v);
    keep.GetData(AQWString("mine"), &v);
    EXPECT_EQ(1, v);

    base.Merge(other, true);
    base.GetData(AQWString("both"), &v);
    EXPECT_EQ(2, v);
    // The keys are both, mine and theirs. The shared one is overwritten and not added a second
    // time.
    EXPECT_EQ(3, CFDictionaryGetCount(base.GetCFDictionary()));
    base.Merge(ADictionary(), true);
    // Merging with itself reads and writes the same dictionary, and must neither lose entries nor
    // disturb the walk through them.
    base.Merge(base, true);
    EXPECT_EQ(3, CFDictionaryGetCount(base.GetCFDictionary()));
}

TEST(ADictionary, PropertyListRoundTrips) {
    // Counted outside the inner block, so that all wrappers made there have released their objects
    // before the second count. A difference would be a leak or a release too many.
    const long live = qwplatform::testing::LiveObjectCount();
    {
        ADictionary d;
        d.SetData(AQWString("n"), 12);
        d.SetData(AQWString("s"), AQWString("text"));
        ADictionary inner;
        inner.SetData(AQWString("x"), 1.5);
        d.SetData(AQWString("inner"), inner);
        AArray list;
        list.Append(CFSTR("e"));
        d.SetData(AQWString("list"), list);

        for (CFPropertyListFormat format :
             {kCFPropertyListBinaryFormat_v1_0, kCFPropertyListXMLFormat_v1_0}) {
            AutoResource<CFDataRef> bytes = d.GetPropertyList(format);
            ASSERT_TRUE(bytes);
            ADictionary read = ADictionary::FromPropertyList(bytes.get());
            // CFEqual compares the nested contents too. It has to run before the changes below,
            // which touch only read, so the second format starts from the same d.
            EXPECT_TRUE(CFEqual(d.GetCFDictionary(), read.GetCFDictionary()));
            // Every container and leaf is mutable.
            ADictionary readInner;
            read.GetData(AQWString("inner"), &readInner);
            // Writing proves that the nested containers and strings came back mutable, since an
            // equality check can't tell mutable from immutable.
            readInner.SetData(AQWString("y"), 2);
            CFMutableStringRef leaf = nullptr;
            read.GetData(AQWString("s"), &leaf);
            CFStringAppendCString(leaf, "!", kCFStringEncodingUTF8);
            CFMutableArrayRef readList = nullptr;
            read.GetData(AQWString("list"), &readList);
            CFArrayAppendValue(readList, CFSTR("f"));
            EXPECT_EQ(2, CFArrayGetCount(readList));
        }
        AutoResource<CFDataRef> xml = d.GetXML();
        ADictionary fromXML = ADictionary::FromXML(xml.get());
        EXPECT_TRUE(CFEqual(d.GetCFDictionary(), fromXML.GetCFDictionary()));
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(ADictionary, UnreadableOrNonDictionaryPropertyListsAreBadParameters) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        CFDataRef garbage =
            CFDataCreate(kCFAllocatorDefault, reinterpret_cast<UInt8 const*>("not a plist"), 11);
        // Both readers must turn a parse failure into an exception and not hand back an empty
        // dictionary that looks like a valid result.
        EXPECT_THROW(ADictionary::FromXML(garbage), AQWBadParameterException);
        EXPECT_THROW(ADictionary::FromPropertyList(garbage), AQWBadParameterException);
        CFRelease(garbage);

        const char array[] =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">"
            "<array><string>a</string></array></plist>";
        // Well-formed, but with an array at the root, so parsing succeeds and the type check of
        // the root has to refuse it. The - 1 leaves out the terminating zero, which is no part of
        // the XML.
        CFDataRef notDictionary = CFDataCreate(
            kCFAllocatorDefault, reinterpret_cast<UInt8 const*>(array), sizeof array - 1);
        EXPECT_THROW(ADictionary::FromXML(notDictionary), AQWBadParameterException);
        EXPECT_THROW(ADictionary::FromPropertyList(notDictionary), AQWBadParameterException);
        CFRelease(notDictionary);

        ADictionary unwritable;
        // A UUID is a valid CF object but no property-list type: it can be stored in the
        // dictionary, and only the conversion to bytes fails.
        CFUUIDRef uuid = CFUUIDCreate(kCFAllocatorDefault);
        unwritable.SetDataAsCFType(AQWString("uuid"), uuid);
        CFRelease(uuid);
        EXPECT_THROW(unwritable.GetPropertyList(kCFPropertyListBinaryFormat_v1_0),
                     AQWBadParameterException);
    }
    // The exceptions thrown above must not leave half-built objects behind.
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}


TEST(ADictionary, BinaryPropertyListReadsWithAnIndependentReader) {
    ADictionary d;
    d.SetData(AQWString("count"), 300u);
    d.SetData(AQWString("name"), AQWString("caf\xC3\xA9"));
    d.SetData(AQWString("on"), true);
    AutoResource<CFDataRef> bytes = d.GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
    char path[] = "/tmp/qw-dictionary-XXXXXX";
    // mkstemp writes the final name into path, so it has to be a writable array, and the command
    // and unlink below use the changed text.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const ssize_t length = CFDataGetLength(bytes.get());
    ASSERT_EQ(length, write(fd, CFDataGetBytePtr(bytes.get()), static_cast<size_t>(length)));
    close(fd);
    const std::string command = std::string("python3 -c \"import plistlib,sys;"
                                            "d=plistlib.load(open(sys.argv[1],'rb'));"
                                            "print(sorted(d.items()))\" ") + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    char line[256] = {0};
    // Reads the single line that Python prints, with its newline, which is why the expected text
    // ends in one.
    ASSERT_NE(nullptr, fgets(line, sizeof line, pipe));
    pclose(pipe);
    unlink(path);
    // Sorting the items makes the order predictable. True instead of 1 shows that the boolean kept
    // its type in the binary format, and the two bytes after "caf" are the UTF-8 form of one
    // letter.
    EXPECT_STREQ("[('count', 300), ('name', 'caf\xC3\xA9'), ('on', True)]\n", line);
}

}  // namespace
