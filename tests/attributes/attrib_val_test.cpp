// AAttribVal: strict getters, equality and order across and within kinds, copies, the
// CoreFoundation form and reading it back (picks told from arrays), property-list round
// trips, and variants over lists and picks of attribute values.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "attributes/AAttribVal.h"
#include "foundation/AArray.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWExceptions.h"
#include "foundation/ATypeRegistry.h"
#include "foundation/VariantImpl.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Releases its object at the end of the scope, also when a failed ASSERT leaves the test early.
typedef AutoResource<CFTypeRef> Owned;

// The kind is not stated but found by the constructor from the object it reads, so these helpers
// test reading as well. The temporary object is released when the statement ends, and the value
// has to keep what it needs of it.
AAttribVal Int(int value) {
    return AAttribVal(ToCFType(value).get());
}
AAttribVal Float(double value) {
    return AAttribVal(ToCFType(value).get());
}
AAttribVal Bool(bool value) {
    // CoreFoundation booleans have their own type, so they are not taken for the integers 0 and 1.
    return AAttribVal(value ? kCFBooleanTrue : kCFBooleanFalse);
}
AAttribVal Str(char const* text) {
    return AAttribVal(ToCFType(text).get());
}
// The size is passed along, so bytes after a zero byte are kept.
AAttribVal Data(std::string const& bytes) {
    return AAttribVal(ToCFType(ABuffer(reinterpret_cast<unsigned char const*>(bytes.data()),
                                       static_cast<unsigned int>(bytes.size())))
                          .get());
}
AAttribVal Array(std::vector<AAttribVal> const& values) {
    return AAttribVal(values);
}
// The current value comes first here, while the ValuePick constructor takes the choices first.
AAttribVal Pick(AAttribVal const& current, std::vector<AAttribVal> const& choices) {
    return AAttribVal(ValuePick<AAttribVal>(choices, current));
}
// Sets the type by hand and leaves the content empty, since no object read in these tests gives a
// matrix.
AAttribVal Matrix() {
    AAttribVal value;
    value.fType = kAttribTypeMatrix;
    return value;
}

// A CoreFoundation array of the given objects (each borrowed).
Owned MakeArray(std::vector<CFTypeRef> const& objects) {
    AArray list;
    for (CFTypeRef object : objects) list.Append(object);
    return Owned(list.Release());
}

std::string TextOf(CFTypeRef string) {
    AQWString text;
    FromCFType(string, &text);
    return text.GetCString();
}

// Two values of type none are equal, unlike two matrices, although neither kind has a
// CoreFoundation form.
TEST(AttribVal, NewValueIsNone) {
    AAttribVal fresh;
    EXPECT_EQ(kAttribTypeNone, fresh.fType);
    EXPECT_EQ(kAttribTypeNone, fresh.GetType());
    EXPECT_THROW(fresh.GetString(), AQWNotReadyException);
    EXPECT_TRUE(fresh == AAttribVal());
    EXPECT_FALSE(fresh < AAttribVal());
    EXPECT_FALSE(fresh.GetCFType());
    EXPECT_TRUE(fresh.GetVariant().empty());
}

TEST(AttribVal, GettersAreStrict) {
    // One value of each kind, and each is put to every getter. A getter answers only its own kind
    // and raises for the rest: the INTEGER 2 is not given as a float, nor the FLOAT 1.5 as an
    // integer. The printed number tells which kind failed.
    const AAttribVal values[] = {AAttribVal(), Float(1.5),       Int(2),    Str("s"), Bool(true),
                                 Array({}),    Pick(Int(1), {}), Data("d"), Matrix()};
    for (AAttribVal const& v : values) {
        const AttributeType t = v.fType;
        if (t == kAttribTypeString) {
            EXPECT_EQ("s", std::string(v.GetString().GetCString()));
        } else {
            EXPECT_THROW(v.GetString(), AQWNotReadyException) << t;
        }
        if (t == kAttribTypeFloat) {
            EXPECT_EQ(1.5, v.GetFloat());
            // The static form has to agree with the member, both in its answer and in its
            // refusals.
            EXPECT_EQ(1.5, AAttribVal::GetAttribValFloat(v));
        } else {
            EXPECT_THROW(v.GetFloat(), AQWNotReadyException) << t;
            EXPECT_THROW(AAttribVal::GetAttribValFloat(v), AQWNotReadyException) << t;
        }
        if (t == kAttribTypeInteger) {
            EXPECT_EQ(2, v.GetInteger());
            EXPECT_EQ(2, AAttribVal::GetAttribValInteger(v));
        } else {
            EXPECT_THROW(v.GetInteger(), AQWNotReadyException) << t;
            EXPECT_THROW(AAttribVal::GetAttribValInteger(v), AQWNotReadyException) << t;
        }
        if (t == kAttribTypeBoolean) {
            EXPECT_TRUE(v.GetBoolean());
            EXPECT_TRUE(AAttribVal::GetAttribValBoolean(v));
        } else {
            EXPECT_THROW(v.GetBoolean(), AQWNotReadyException) << t;
            EXPECT_THROW(AAttribVal::GetAttribValBoolean(v), AQWNotReadyException) << t;
        }
        if (t == kAttribTypeData) {
            EXPECT_EQ(1u, v.GetData().size());
        } else {
            EXPECT_THROW(v.GetData(), AQWNotReadyException) << t;
        }
        // Only the refusals of the array and pick getters are tested here. Their answers are
        // tested by the assignment tests below.
        if (t != kAttribTypeArray) {
            EXPECT_THROW(v.GetArray(), AQWNotReadyException) << t;
        }
        if (t != kAttribTypePick) {
            EXPECT_THROW(v.GetPick(), AQWNotReadyException) << t;
        }
    }
}

TEST(AttribVal, EqualityAndOrder) {
    // Different kinds: never equal, unordered both ways.
    EXPECT_FALSE(Int(5) == Float(5.0));
    // With both directions false, values of different kinds count as equivalent to a sort or an
    // ordered set, although == says they differ. An ordered container of mixed kinds therefore
    // cannot tell them apart.
    EXPECT_FALSE(Int(5) < Float(5.0));
    EXPECT_FALSE(Float(5.0) < Int(5));
    EXPECT_FALSE(Str("1") == Int(1));

    struct Row {
        AAttribVal low, high;
    };
    // Each row holds a smaller and a larger value of one kind. "B" comes before "a" because the
    // codes are compared, 0x42 against 0x61. Byte 0x7f comes before 0x80, which holds only for
    // unsigned bytes, as a signed 0x80 would be -128. A list that is the beginning of another is
    // the smaller one, but the first difference outweighs length: [1, 9] comes before [2] because
    // 1 is less than 2.
    const Row rows[] = {
        {Int(-1), Int(0)},
        {Float(0.5), Float(2)},
        {Bool(false), Bool(true)},
        {Str("B"), Str("a")},
        {Data(std::string("\x01\x02", 2)), Data(std::string("\x01\x02\x03", 3))},
        {Data("\x7f"), Data("\x80")},
        {Array({Int(1), Int(2)}), Array({Int(1), Int(2), Int(0)})},
        {Array({Int(1), Int(2)}), Array({Int(1), Int(3)})},
        {Array({Int(1), Int(9)}), Array({Int(2)})},
        // A pick orders by its current value first, then by its choices.
        {Pick(Int(1), {Int(9)}), Pick(Int(2), {Int(1)})},
        {Pick(Int(1), {Int(1)}), Pick(Int(1), {Int(1), Int(0)})},
    };
    for (Row const& row : rows) {
        EXPECT_TRUE(row.low < row.high);
        EXPECT_FALSE(row.high < row.low);
        // Nothing may be less than itself, which standard sorting and ordered containers require.
        EXPECT_FALSE(row.low < row.low);
        EXPECT_FALSE(row.low == row.high);
        EXPECT_TRUE(row.low == AAttribVal(row.low));
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN follows the floating-point rule: it equals nothing, itself included, and each ordering
    // test with it is false.
    EXPECT_FALSE(Float(nan) == Float(nan));
    EXPECT_FALSE(Float(nan) < Float(1));
    EXPECT_FALSE(Float(1) < Float(nan));
    EXPECT_FALSE(Str("a") == Str("A"));
    // Picks are equal only if the current value and the choices match, and the choices must be in
    // the same order.
    EXPECT_TRUE(Pick(Str("a"), {Str("a"), Str("b")}) == Pick(Str("a"), {Str("a"), Str("b")}));
    EXPECT_FALSE(Pick(Str("a"), {Str("a"), Str("b")}) == Pick(Str("b"), {Str("a"), Str("b")}));
    EXPECT_FALSE(Pick(Str("a"), {Str("a"), Str("b")}) == Pick(Str("a"), {Str("b"), Str("a")}));
    // The common first element is not enough, since the lengths differ.
    EXPECT_FALSE(Array({Int(1)}) == Array({Int(1), Int(1)}));

    // A matrix is never equal, not even to itself, and never ordered.
    AAttribVal matrix = Matrix();
    EXPECT_FALSE(matrix == matrix);
    EXPECT_FALSE(matrix == Matrix());
    EXPECT_FALSE(matrix < Matrix());
    // Lists compare element by element, so a single matrix makes a list unequal even to an
    // identical one.
    EXPECT_FALSE(Array({matrix}) == Array({matrix}));
}

TEST(AttribVal, CopiesShareTextAndBytesButNotPicks) {
    AAttribVal text = Str("shared");
    AAttribVal textCopy(text);
    // The same string object, not just equal text, shows that a copy shares it.
    EXPECT_EQ(text.GetString().GetCFString(), textCopy.GetString().GetCFString());
    AAttribVal bytes = Data("abc");
    AAttribVal bytesCopy = bytes;
    // Equal addresses show that the bytes are shared too and not duplicated.
    EXPECT_EQ(bytes.GetData().data(), bytesCopy.GetData().data());

    AAttribVal pick = Pick(Str("a"), {Str("a"), Str("b")});
    // Starts as an INTEGER, so the assignment also has to change the kind.
    AAttribVal other = Int(3);
    other = pick;
    EXPECT_TRUE(other == pick);
    // Two addresses mean two picks, each owned by its value.
    EXPECT_NE(&other.GetPick(), &pick.GetPick());
    // The copy's pick is its own: replacing the source's leaves it intact.
    pick = Pick(Str("z"), {});
    EXPECT_TRUE(other == Pick(Str("a"), {Str("a"), Str("b")}));

    // Assigns the value to itself through a second name. An assignment that dropped its old pick
    // before copying the source would lose the content here.
    AAttribVal& alias = other;
    other = alias;
    EXPECT_TRUE(other == Pick(Str("a"), {Str("a"), Str("b")}));
    // Only the content of the new type counts: an INTEGER after a PICK is just the INTEGER.
    other = Int(4);
    EXPECT_EQ(4, other.GetInteger());
    EXPECT_TRUE(other == Int(4));
    EXPECT_THROW(other.GetPick(), AQWNotReadyException);
}

TEST(AttribVal, AssigningFromAValueInsideTheTarget) {
    // The source lives in the list or pick that the assignment replaces.
    AAttribVal nested = Array({Array({Int(1), Int(2)}), Str("x")});
    // The right side is an element of the list being replaced, so its content must be secured
    // before the list goes. The steps are [[1, 2], "x"], then [1, 2], then 1.
    nested = nested.GetArray()[0];
    ASSERT_EQ(kAttribTypeArray, nested.GetType());
    ASSERT_EQ(2u, nested.GetArray().size());
    EXPECT_EQ(2, nested.GetArray()[1].GetInteger());
    nested = nested.GetArray()[0];
    EXPECT_EQ(1, nested.GetInteger());

    AAttribVal pick = Pick(Pick(Int(5), {Int(5), Int(6)}), {Int(7)});
    // The same danger with a pick: the source is the current value of the pick it replaces. The
    // inner pick has to arrive whole, with current value 5 and two choices.
    pick = pick.GetPick().defaultVal();
    ASSERT_EQ(kAttribTypePick, pick.GetType());
    EXPECT_EQ(5, pick.GetPick().defaultVal().GetInteger());
    EXPECT_EQ(2u, pick.GetPick().values().size());
    AAttribVal listInPick = Pick(Array({Int(3)}), {Int(4)});
    // Here the kind changes as well: a list comes out of the pick that owned it, and below a pick
    // comes out of a list.
    listInPick = listInPick.GetPick().defaultVal();
    ASSERT_EQ(kAttribTypeArray, listInPick.GetType());
    EXPECT_EQ(3, listInPick.GetArray()[0].GetInteger());
    AAttribVal pickInList = Array({Pick(Int(8), {Int(8)})});
    pickInList = pickInList.GetArray()[0];
    EXPECT_EQ(8, pickInList.GetPick().defaultVal().GetInteger());
    // A value moved from is of type none, never a PICK without its pick.
    AAttribVal taken(std::move(pickInList));
    EXPECT_EQ(8, taken.GetPick().defaultVal().GetInteger());
    // The moved-from value is read on purpose. Its type must be reset by the move, so that its
    // getters refuse and do not look for content that has gone.
    EXPECT_EQ(kAttribTypeNone, pickInList.GetType());
}

TEST(AttribVal, CoreFoundationForms) {
    EXPECT_FALSE(AAttribVal().GetCFType());
    EXPECT_FALSE(Matrix().GetCFType());

    // The kind is carried by the number type: 32-bit integer for INTEGER, double for FLOAT.
    // Float(7) has no fraction and must still be a double, or it would read back as an INTEGER.
    Owned i = Int(7).GetCFType();
    EXPECT_EQ(kCFNumberSInt32Type, CFNumberGetType(static_cast<CFNumberRef>(i.get())));
    Owned f = Float(7).GetCFType();
    EXPECT_EQ(kCFNumberDoubleType, CFNumberGetType(static_cast<CFNumberRef>(f.get())));
    EXPECT_EQ(static_cast<CFTypeRef>(kCFBooleanFalse), Bool(false).GetCFType().get());
    AAttribVal s = Str("own");
    // The form of a string is the very object the value holds, not a copy.
    EXPECT_EQ(static_cast<CFTypeRef>(s.GetString().GetCFString()), s.GetCFType().get());
    // The explicit length 2 is needed, since the text would otherwise end at its leading zero
    // byte.
    Owned d = Data(std::string("\0\1", 2)).GetCFType();
    ASSERT_EQ(CFDataGetTypeID(), CFGetTypeID(d.get()));
    EXPECT_EQ(2, CFDataGetLength(static_cast<CFDataRef>(d.get())));

    Owned array = Array({Int(1), Int(2)}).GetCFType();
    ASSERT_EQ(CFArrayGetTypeID(), CFGetTypeID(array.get()));
    CFArrayRef list = static_cast<CFArrayRef>(array.get());
    ASSERT_EQ(2, CFArrayGetCount(list));
    EXPECT_EQ(kCFNumberSInt32Type,
              CFNumberGetType(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(list, 1))));
    // A count of 1 shows that the result has a single owner. An extra retain during the conversion
    // would leave the array alive after the test.
    EXPECT_EQ(1, CFGetRetainCount(array.get()));

    AAttribVal pick = Pick(Str("a"), {Str("a"), Str("b")});
    // A pick is written as three elements: the mark "ValuePick", the current value and an array of
    // the choices. The mark lets a reader tell it from an ordinary list.
    Owned form = ToCFType(pick);
    CFArrayRef three = static_cast<CFArrayRef>(form.get());
    ASSERT_EQ(3, CFArrayGetCount(three));
    EXPECT_EQ("ValuePick", TextOf(CFArrayGetValueAtIndex(three, 0)));
    EXPECT_EQ("a", TextOf(CFArrayGetValueAtIndex(three, 1)));
    CFArrayRef choices = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(three, 2));
    ASSERT_EQ(CFArrayGetTypeID(), CFGetTypeID(choices));
    ASSERT_EQ(2, CFArrayGetCount(choices));
    EXPECT_EQ("b", TextOf(CFArrayGetValueAtIndex(choices, 1)));

    // Every kind reads back with its own type and content, nested picks included.
    const AAttribVal values[] = {Float(-2.5),
                                 Int(-9),
                                 Str("x"),
                                 Bool(true),
                                 Data("\x1b"
                                      "E"),
                                 Array({}),
                                 pick,
                                 Array({Int(1), pick, Array({Str("n")})}),
                                 Pick(pick, {pick, Int(0)})};
    for (AAttribVal const& v : values) {
        Owned cf = ToCFType(v);
        AAttribVal back(cf.get());
        // The type is compared separately, so a failure shows whether the kind or the content was
        // lost.
        EXPECT_EQ(v.fType, back.fType);
        EXPECT_TRUE(v == back) << v.fType;
    }
}

TEST(AttribVal, ValuesWithoutAFormMakeTheConversionFail) {
    // An untyped element (as an ARRAY node with an untyped child answers) has no form: the
    // conversion refuses it instead of putting a null into an array.
    const AAttribVal noForm[] = {
        Array({Int(1), AAttribVal(), Int(2)}),
        Array({Array({Matrix()})}),
        Pick(AAttribVal(), {Int(1)}),
        Pick(Int(1), {Int(1), AAttribVal()}),
    };
    // The missing form is found at any depth shown: directly in a list, two lists down, as the
    // current value of a pick and among its choices.
    for (AAttribVal const& v : noForm) {
        EXPECT_THROW(v.GetCFType(), AQWBadParameterException) << v.fType;
        // The way through a variant must refuse in the same manner as the direct one.
        EXPECT_THROW(ToCFType(v.GetVariant()), AQWBadParameterException) << v.fType;
    }
    std::vector<AAttribVal> list{Str("a"), AAttribVal()};
    EXPECT_THROW(ToCFType(list), AQWBadParameterException);
    EXPECT_THROW(ToCFType(list.cbegin(), list.cend()), AQWBadParameterException);
    // Only the given range is converted, so stopping before the untyped second element gives a
    // list of one.
    Owned prefix = ToCFType(list.cbegin(), list.cbegin() + 1);
    EXPECT_EQ(1, CFArrayGetCount(static_cast<CFArrayRef>(prefix.get())));
}

TEST(AttribVal, ReadingObjects) {
    SInt16 shortValue = 12;
    float floatValue = 0.5f;
    Owned float32(CFNumberCreate(nullptr, kCFNumberFloat32Type, &floatValue));
    Owned sint16(CFNumberCreate(nullptr, kCFNumberSInt16Type, &shortValue));
    // 0.5 is exact in both 32 and 64 bits, so widening the number leaves it equal.
    EXPECT_EQ(0.5, AAttribVal(float32.get()).GetFloat());
    EXPECT_EQ(12, AAttribVal(sint16.get()).GetInteger());
    long long big = 1LL << 40;
    Owned sint64(CFNumberCreate(nullptr, kCFNumberSInt64Type, &big));
    // 2 to the power of 40 does not fit in 32 bits. The test settles only that the kind is INTEGER
    // and says nothing of the content.
    EXPECT_EQ(kAttribTypeInteger, AAttribVal(sint64.get()).fType);

    Owned emptyData(CFDataCreate(nullptr, nullptr, 0));
    AAttribVal data(emptyData.get());
    EXPECT_EQ(kAttribTypeData, data.fType);
    // No bytes still makes a DATA value, not one of type none.
    EXPECT_EQ(0u, data.GetData().size());

    Owned emptyArray = MakeArray({});
    AAttribVal empty(emptyArray.get());
    EXPECT_EQ(kAttribTypeArray, empty.fType);
    EXPECT_TRUE(empty.GetArray().empty());

    CFStringRef mark = CFSTR("ValuePick");
    CFStringRef a = CFSTR("a");
    Owned markOnly = MakeArray({mark});
    // The mark alone does not make a pick. With fewer than three elements the array is an ordinary
    // list, and the mark is its first string.
    EXPECT_TRUE(AAttribVal(markOnly.get()) == Array({Str("ValuePick")}));
    Owned markAndOne = MakeArray({mark, a});
    EXPECT_TRUE(AAttribVal(markAndOne.get()) == Array({Str("ValuePick"), Str("a")}));
    // A third element that is no array: not a pick, read as an ARRAY.
    Owned notAPick = MakeArray({mark, a, a});
    EXPECT_TRUE(AAttribVal(notAPick.get()) == Array({Str("ValuePick"), Str("a"), Str("a")}));
    Owned otherMark = MakeArray({CFSTR("valuepick"), a, emptyArray.get()});
    // The mark is matched with its capitals, so "valuepick" leaves an ordinary list.
    EXPECT_EQ(kAttribTypeArray, AAttribVal(otherMark.get()).fType);
    Owned pickForm = MakeArray({mark, a, emptyArray.get()});
    // An empty array in third place is enough: a pick may have no choices, and its current value
    // need not be among them.
    EXPECT_TRUE(AAttribVal(pickForm.get()) == Pick(Str("a"), {}));

    Owned dictionary(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks));
    Owned badPick = MakeArray({mark, dictionary.get(), emptyArray.get()});
    // The shape is that of a pick, but a dictionary cannot be read as a value, so the whole
    // reading raises.
    EXPECT_THROW(AAttribVal{badPick.get()}, AQWBadParameterException);
    EXPECT_THROW(AAttribVal{dictionary.get()}, AQWBadParameterException);
    // kCFNull is a real object and differs from a null pointer. Neither is read as a value of type
    // none.
    EXPECT_THROW(AAttribVal{static_cast<CFTypeRef>(kCFNull)}, AQWBadParameterException);
    EXPECT_THROW(AAttribVal{static_cast<CFTypeRef>(nullptr)}, AQWBadParameterException);

    // A failed reading leaves the output as it was.
    AAttribVal out = Int(1);
    EXPECT_THROW(FromCFType(dictionary.get(), &out), AQWBadParameterException);
    EXPECT_TRUE(out == Int(1));
    FromCFType(a, &out);
    EXPECT_TRUE(out == Str("a"));
}

TEST(AttribVal, ReadingListsAppends) {
    std::vector<AAttribVal> values{Int(0)};
    Owned xy = MakeArray({CFSTR("x"), CFSTR("y")});
    // Reading adds behind what is there: [0] becomes [0, "x", "y"].
    FromCFType(xy.get(), std::back_inserter(values));
    ASSERT_EQ(3u, values.size());
    EXPECT_TRUE(values[1] == Str("x"));
    EXPECT_TRUE(values[2] == Str("y"));
    EXPECT_THROW(FromCFType(nullptr, std::back_inserter(values)), AQWBadParameterException);

    Owned dictionary(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                               &kCFTypeDictionaryValueCallBacks));
    Owned failing = MakeArray({CFSTR("z"), dictionary.get(), CFSTR("never")});
    EXPECT_THROW(FromCFType(failing.get(), std::back_inserter(values)), AQWBadParameterException);
    // Elements are delivered one by one, so "z" stays although the next element raised, and
    // "never" is not reached. Four elements in all also show that the null object above added
    // nothing.
    ASSERT_EQ(4u, values.size());
    EXPECT_TRUE(values[3] == Str("z"));
}

// Numbers keep their kind through a property list written in either format: integers come
// back as INTEGER and floats, integral ones included, as FLOAT.
TEST(AttribVal, NumbersThroughPropertyLists) {
    ADictionary stored;
    // 612 is stored both as an integer and as a float, the pair a property list could most easily
    // confuse.
    stored.SetData(AQWString("value"), Array({Int(612), Float(612), Float(0.25), Int(-3),
                                              Bool(false), Str("s"), Data("\x1b")})
                                           .GetCFType()
                                           .get());
    for (CFPropertyListFormat format :
         {kCFPropertyListXMLFormat_v1_0, kCFPropertyListBinaryFormat_v1_0}) {
        AutoResource<CFDataRef> bytes = stored.GetPropertyList(format);
        ADictionary read = ADictionary::FromPropertyList(bytes.get());
        CFTypeRef value = nullptr;
        ASSERT_TRUE(read.GetData(AQWString("value"), &value));
        AAttribVal back(value);
        ASSERT_EQ(kAttribTypeArray, back.fType);
        std::vector<AAttribVal> const& items = back.GetArray();
        ASSERT_EQ(7u, items.size());
        EXPECT_EQ(612, items[0].GetInteger());
        // GetFloat raises on an INTEGER, so this fails if the format dropped the difference
        // between 612 and 612.0.
        EXPECT_EQ(612.0, items[1].GetFloat());
        EXPECT_EQ(0.25, items[2].GetFloat());
        EXPECT_EQ(-3, items[3].GetInteger());
        EXPECT_FALSE(items[4].GetBoolean());
        EXPECT_EQ("s", std::string(items[5].GetString().GetCString()));
        EXPECT_EQ(1u, items[6].GetData().size());
    }

    // An independent reader sees the same kinds in the XML form.
    AutoResource<CFDataRef> xml = stored.GetPropertyList(kCFPropertyListXMLFormat_v1_0);
    char path[] = "/tmp/qwattribvalXXXXXX";
    // mkstemp creates the file and puts its name into the array. Only the name is needed, so the
    // descriptor is closed and the file is written through a stream.
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        // The enclosing block closes the stream, and so flushes it, before the other program opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<char const*>(CFDataGetBytePtr(xml.get())),
                  CFDataGetLength(xml.get()));
    }
    // Python exits with 0 when the seven type names match in order and with 3 otherwise. The path
    // follows the quoted script and reaches it as argv[1]. The test needs python3 on the search
    // path, and without it the check fails.
    const std::string command =
        std::string(
            "python3 -c \"import plistlib,sys; v=plistlib.load(open(sys.argv[1],'rb'))"
            "['value']; sys.exit(0 if [type(x).__name__ for x in v] == "
            "['int','float','float','int','bool','str','bytes'] else 3)\" ") +
        path;
    EXPECT_EQ(0, std::system(command.c_str()));
    // Reached even when the check above fails, since EXPECT does not leave the test.
    std::remove(path);
}

TEST(AttribVal, VariantsOfAttributeValues) {
    struct Row {
        AAttribVal value;
        ATypeInfo tag;
    };
    // Each kind is paired with the C++ type its variant holds. Type none and the matrix both give
    // an empty variant, so the variant cannot tell those two apart.
    const Row rows[] = {
        {Float(1), TypeID<double>()},
        {Int(1), TypeID<int>()},
        {Str("1"), TypeID<AQWString>()},
        {Bool(true), TypeID<bool>()},
        {Array({Int(1)}), TypeID<std::vector<AAttribVal>>()},
        {Pick(Int(1), {}), TypeID<ValuePick<AAttribVal>>()},
        {Data("1"), TypeID<ABuffer>()},
        {AAttribVal(), TypeID<void>()},
        {Matrix(), TypeID<void>()},
    };
    for (Row const& row : rows) EXPECT_EQ(row.tag, row.value.GetVariant().type());
    EXPECT_STREQ("vector_AAttribVal", Array({}).GetVariant().type().name());
    // The name of a pick's type is that of its element and does not mention the pick, whereas the
    // list's name has the prefix "vector_".
    EXPECT_STREQ("AAttribVal", Pick(Int(1), {}).GetVariant().type().name());

    // A list variant appends what it reads to what it holds.
    variant_full_t list = Array({Int(1)}).GetVariant();
    // The number is a temporary that is released at the end of this statement, so the array has to
    // keep it alive for the reading below.
    Owned two = MakeArray({ToCFType(2).get()});
    list.FromCFType(two.get());
    // The cast is unchecked and relies on the variant still holding a list of attribute values, as
    // it did when it was made.
    auto* listImpl = static_cast<VariantImpl<std::vector<AAttribVal>>*>(list.GetImpl());
    ASSERT_EQ(2u, listImpl->value().size());
    EXPECT_TRUE(listImpl->value()[1] == Int(2));
    Owned listForm(list.ToCFType());
    EXPECT_EQ(2, CFArrayGetCount(static_cast<CFArrayRef>(listForm.get())));
    // [1] is the beginning of [1, 2] and therefore smaller.
    EXPECT_TRUE(Array({Int(1)}).GetVariant() < list);

    // A pick variant reads the marked form: default replaced, choices appended.
    variant_full_t pick = Pick(Str("a"), {Str("a")}).GetVariant();
    Owned form = ToCFType(Pick(Str("b"), {Str("b"), Str("c")}));
    pick.FromCFType(form.get());
    auto* pickImpl = static_cast<VariantImpl<ValuePick<AAttribVal>>*>(pick.GetImpl());
    EXPECT_TRUE(pickImpl->value().defaultVal() == Str("b"));
    // One choice was held and two are read, "a" and then "b" and "c", which makes three.
    EXPECT_EQ(3u, pickImpl->value().values().size());
    Owned unmarked = MakeArray({CFSTR("Pick"), CFSTR("a"), MakeArray({}).get()});
    // A pick variant insists on the marked form. AAttribVal would read the same kind of array as
    // an ordinary list, but here there is no other reading to fall back on.
    EXPECT_THROW(pick.FromCFType(unmarked.get()), AQWBadParameterException);
    EXPECT_THROW(pick.FromCFType(nullptr), AQWBadParameterException);
    Owned shortForm = MakeArray({CFSTR("ValuePick"), CFSTR("a")});
    // The mark and a current value without the array of choices are not enough.
    EXPECT_THROW(pick.FromCFType(shortForm.get()), AQWBadParameterException);

    // Picks order by their defaults whatever their choices.
    variant_full_t low = Pick(Int(1), {Int(9), Int(9)}).GetVariant();
    variant_full_t high = Pick(Int(2), {Int(0)}).GetVariant();
    // 1 against 2 decides, although the choices 9 and 9 are larger than 0.
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_TRUE(low == Pick(Int(1), {Int(9), Int(9)}).GetVariant());
    EXPECT_FALSE(low == list);
    // Variants are stricter than AAttribVal: comparing different types for equality gives false,
    // but ordering them raises, where AAttribVal answers false. The cast to void only marks the
    // result as unused.
    EXPECT_THROW((void)(low < list), AQWBadParameterException);

    // Only the plain types read attributes; the others refuse before touching the node.
    qwtest::FakeAttributeMgr mgr;
    qwtest::KeepAllPolicy policy;
    std::unique_ptr<AAttribute> doc =
        qwtest::ParseXML("<a><n Type=\"INTEGER\">4</n></a>", mgr, policy);
    // The path lists the names from the outer element inwards, separated by a space.
    AAttribute const& node = *doc->GetRelativeChild(AAttributePath("a n"), true);
    const variant_full_t refusing[] = {list, pick, ATypeRegistry::Create("PCv"),
                                       Data("x").GetVariant()};
    for (variant_full_t const& v : refusing) {
        // The entries are const and reading changes a variant, so each attempt works on its own
        // copy.
        variant_full_t copy(v);
        EXPECT_THROW(copy.FromAttribute(node, 0), AQWInternalException);
    }
    variant_full_t number = ATypeRegistry::Create("l");
    number.FromAttribute(node, 0);
    // The unchecked cast requires that the type registered as "l" holds an int. The node's text
    // "4" must arrive as the number 4.
    EXPECT_EQ(4, static_cast<VariantImpl<int>*>(number.GetImpl())->value());
}

}  // namespace
