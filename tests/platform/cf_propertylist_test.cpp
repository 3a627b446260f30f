// Property lists: round trips in both formats, python3's plistlib as an independent reader and
// writer, dictionary order through a file, mutability, deep copies, and bad input.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/cf_test_support.h"

namespace {

// Writes trees of property-list values, reads them back, and compares the results with the
// original, with Python's plistlib and with libplist. Values are built by small helpers that
// return owning pointers, since containers retain what is put in them and the test's own
// references can end with their scope. Write goes through a stream, while Read and ReadData cover
// the two ways of reading, and all three check that an error text appears exactly when there is no
// result. Hand-assembled binary lists supply layouts and damage that the library's own writer
// would not produce.
struct Releaser {
    void operator()(const void* object) const {
        if (object != nullptr) CFRelease(object);
    }
};
using CFPtr = std::unique_ptr<const void, Releaser>;
using Bytes = std::vector<uint8_t>;

// Tests loop over this so that one set of expectations covers both forms. A rule that differs
// between them, such as the rounding of dates, has to be handled inside the loop.
const CFPropertyListFormat kFormats[] = {kCFPropertyListXMLFormat_v1_0,
                                         kCFPropertyListBinaryFormat_v1_0};

// Reads up to the first NUL byte, so a text with an embedded NUL has to be made from characters
// with an explicit length, as the test of unwritable trees does.
CFPtr Str(const char* utf8) {
    return CFPtr(CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8));
}
// The requested type decides which union member is filled, so the bytes at the start of the union
// are the ones the create call reads. A value outside the range of a narrow type would be cut
// down: callers choose values that fit, such as 200 for 16 bits.
CFPtr Int(SInt64 value, CFNumberType type = kCFNumberSInt64Type) {
    // CFNumberCreate reads the value in `type`'s own width.
    union {
        SInt8 s8;
        SInt16 s16;
        SInt32 s32;
        SInt64 s64;
    } v;
    v.s64 = 0;
    if (type == kCFNumberSInt8Type)
        v.s8 = static_cast<SInt8>(value);
    else if (type == kCFNumberSInt16Type)
        v.s16 = static_cast<SInt16>(value);
    else if (type == kCFNumberSInt32Type)
        v.s32 = static_cast<SInt32>(value);
    else
        v.s64 = value;
    return CFPtr(CFNumberCreate(kCFAllocatorDefault, type, &v));
}
CFPtr Real(double value) {
    return CFPtr(CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value));
}
// The one use passes 1.5, which a 32-bit float holds exactly, so the number still compares equal
// after coming back as a double.
CFPtr Real32(float value) {
    return CFPtr(CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat32Type, &value));
}
CFPtr Data(const Bytes& bytes) {
    return CFPtr(
        CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size())));
}
CFPtr Date(double at) {
    return CFPtr(CFDateCreate(kCFAllocatorDefault, at));
}
// Takes borrowed references. The array retains each one, so the callers' owners may go out of
// scope afterwards. Values must not be null, because appending null aborts.
CFPtr Array(std::initializer_list<CFTypeRef> values) {
    CFMutableArrayRef array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (CFTypeRef value : values) CFArrayAppendValue(array, value);
    return CFPtr(array);
}
// Entries go in as listed, and that order is what later key comparisons expect. The key string
// lives for one turn of the loop and survives through the dictionary's own reference.
CFPtr Dict(std::initializer_list<std::pair<const char*, CFTypeRef>> entries) {
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (const auto& entry : entries) {
        CFPtr key = Str(entry.first);
        CFDictionarySetValue(dict, key.get(), entry.second);
    }
    return CFPtr(dict);
}
// Returns a borrowed value, or null if the key is absent. The pointer is good just as long as the
// dictionary keeps that entry, so a test must not use it after releasing or changing the tree.
CFTypeRef Get(CFTypeRef dict, const char* key) {
    CFPtr k = Str(key);
    return CFDictionaryGetValue(static_cast<CFDictionaryRef>(dict), k.get());
}
// Uses a fixed buffer, so texts must fit in 1023 bytes plus the terminator. That is enough for the
// keys and error messages passed here.
std::string UTF8(CFTypeRef string) {
    if (string == nullptr) return "(null)";
    char buffer[1024] = {};
    CFStringGetCString(static_cast<CFStringRef>(string), buffer, sizeof buffer,
                       kCFStringEncodingUTF8);
    return buffer;
}
// Answers the keys in the dictionary's own order. Tests compare this list in addition to calling
// CFEqual, because dictionary equality takes no notice of order.
std::vector<std::string> Keys(CFTypeRef dict) {
    const CFIndex count = CFDictionaryGetCount(static_cast<CFDictionaryRef>(dict));
    std::vector<const void*> keys(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(static_cast<CFDictionaryRef>(dict), keys.data(), nullptr);
    std::vector<std::string> out;
    for (const void* key : keys) out.push_back(UTF8(key));
    return out;
}

// Every kind a property list holds, with the edge values of each.
CFPtr SampleTree() {
    // Mixes two-byte and four-byte UTF-8 with the characters XML must escape and the "]]>"
    // sequence, so that escaping and both string encodings of the binary form are exercised.
    CFPtr s = Str("h\xC3\xA9llo w\xC3\xB6rld \xF0\x9F\x98\x80 <&> ]]>");
    CFPtr empty = Str("");
    CFPtr minusOne = Int(-1, kCFNumberSInt32Type);
    CFPtr small = Int(200, kCFNumberSInt16Type);
    CFPtr min = Int(std::numeric_limits<SInt64>::min());
    CFPtr max = Int(std::numeric_limits<SInt64>::max());
    CFPtr tenth = Real(0.1);
    CFPtr whole = Real(1.0);
    CFPtr half = Real32(1.5f);
    // The smallest positive double and, below, the most negative finite one. Both need all their
    // digits in the XML text to come back bit for bit.
    CFPtr tiny = Real(5e-324);
    CFPtr huge = Real(-1.7976931348623157e308);
    CFPtr inf = Real(std::numeric_limits<double>::infinity());
    CFPtr ninf = Real(-std::numeric_limits<double>::infinity());
    CFPtr data = Data({0x00, 0x01, 0x02, 0xFF, 0x00});
    CFPtr noData = Data({});
    // Seconds count from 2001-01-01: one day is 86400, and 3 h 4 min 5 s adds 11045, which makes
    // 97445.
    CFPtr date = Date(97445.0);            // 2001-01-02 03:04:05 UTC
    CFPtr oldDate = Date(-31622400.0);     // 2000-01-01
    CFPtr ancient = Date(-61283606400.0);  // 0059-01-01
    CFPtr emptyArray = Array({});
    CFPtr emptyDict = Dict({});
    CFPtr two = Str("two");
    CFPtr list = Array({minusOne.get(), two.get(), emptyArray.get(), emptyDict.get()});
    CFPtr deep = Array({kCFBooleanTrue});
    CFPtr inner = Dict({{"deep", deep.get()}});
    CFPtr nested = Dict({{"z", minusOne.get()}, {"a", inner.get()}});
    // The order and values here are repeated in the Python sample below, whose comparison also
    // looks at key order, so a change in one needs the same change in the other. The dictionary
    // retains its values, which lets the local owners end at the return.
    return Dict({{"string", s.get()},        {"empty", empty.get()},  {"int", minusOne.get()},
                 {"small", small.get()},     {"min", min.get()},      {"max", max.get()},
                 {"real", tenth.get()},      {"whole", whole.get()},  {"float", half.get()},
                 {"tiny", tiny.get()},       {"huge", huge.get()},    {"inf", inf.get()},
                 {"-inf", ninf.get()},       {"nan", kCFNumberNaN},   {"true", kCFBooleanTrue},
                 {"false", kCFBooleanFalse}, {"data", data.get()},    {"nodata", noData.get()},
                 {"date", date.get()},       {"old", oldDate.get()},  {"ancient", ancient.get()},
                 {"array", list.get()},      {"nested", nested.get()}});
}

// Written through a write stream, as the library does.
Bytes Write(CFTypeRef plist, CFPropertyListFormat format, std::string* error = nullptr) {
    // Collects the output in memory. The bytes are fetched afterwards as a stream property.
    CFWriteStreamRef stream =
        CFWriteStreamCreateWithAllocatedBuffers(kCFAllocatorDefault, kCFAllocatorDefault);
    EXPECT_TRUE(CFWriteStreamOpen(stream));
    // Starts as a non-null address that is no object, so the writer has to store something on both
    // outcomes. If it left the variable alone on success, the null check below would fail and
    // releasing it would crash.
    CFStringRef errorString = reinterpret_cast<CFStringRef>(uintptr_t{1});
    const CFIndex written = CFPropertyListWriteToStream(plist, stream, format, &errorString);
    CFPtr errorOwner(errorString);
    if (error != nullptr) *error = errorString != nullptr ? UTF8(errorString) : "";
    // Taken before the stream is closed and released. The copy gives the test a reference of its
    // own, so the bytes stay valid until the function returns.
    CFPtr data(CFWriteStreamCopyProperty(stream, kCFStreamPropertyDataWritten));
    CFWriteStreamClose(stream);
    CFRelease(stream);
    // Zero bytes written is the failure signal. An error text must come with it, and callers
    // recognise the failure by the empty result.
    if (written == 0) {
        EXPECT_NE(nullptr, errorString);
        return {};
    }
    EXPECT_EQ(nullptr, errorString);
    const CFDataRef d = static_cast<CFDataRef>(data.get());
    EXPECT_EQ(written, CFDataGetLength(d));
    return Bytes(CFDataGetBytePtr(d), CFDataGetBytePtr(d) + CFDataGetLength(d));
}

// Read through a read stream over the bytes; `error` gets the error text or "".
CFPtr Read(const Bytes& bytes, CFOptionFlags options, CFPropertyListFormat* format,
           std::string* error = nullptr) {
    // The stream reads straight from the caller's bytes and, with the null allocator, does not
    // free them. The vector therefore has to stay unchanged until the stream is released below.
    CFReadStreamRef stream = CFReadStreamCreateWithBytesNoCopy(
        kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()), kCFAllocatorNull);
    EXPECT_TRUE(CFReadStreamOpen(stream));
    // As in Write, an address that is no object proves that the reader sets the error on success
    // as well as on failure.
    CFStringRef errorString = reinterpret_cast<CFStringRef>(uintptr_t{1});
    // A length of 0 asks for everything up to the end of the stream.
    CFPtr plist(CFPropertyListCreateFromStream(kCFAllocatorDefault, stream, 0, options, format,
                                               &errorString));
    // Owns the error string until the function returns, so its text can still be copied out after
    // the stream is gone.
    CFPtr errorOwner(errorString);
    CFReadStreamClose(stream);
    CFRelease(stream);
    if (plist) {
        EXPECT_EQ(nullptr, errorString);
    } else {
        EXPECT_NE(nullptr, errorString);
        EXPECT_GT(CFStringGetLength(errorString), 0);
    }
    if (error != nullptr) *error = errorString != nullptr ? UTF8(errorString) : "";
    return plist;
}

// Read from data, the other entry point.
CFPtr ReadData(const Bytes& bytes, CFOptionFlags options, std::string* error = nullptr) {
    CFPtr data = Data(bytes);
    CFStringRef errorString = reinterpret_cast<CFStringRef>(uintptr_t{1});
    CFPtr plist(CFPropertyListCreateFromXMLData(
        kCFAllocatorDefault, static_cast<CFDataRef>(data.get()), options, &errorString));
    CFPtr errorOwner(errorString);
    // Result and error must exclude each other: either an object and no text, or null and a text.
    EXPECT_EQ(plist == nullptr, errorString != nullptr);
    if (error != nullptr) *error = errorString != nullptr ? UTF8(errorString) : "";
    return plist;
}

// A new folder under /tmp, removed with what it holds at scope end.
class TempFolder {
public:
    // mkdtemp replaces the X characters in the local array, so the path is copied just after it
    // succeeds. On failure the path stays empty and the destructor leaves the disk alone.
    TempFolder() {
        char pattern[] = "/tmp/qwplist.XXXXXX";
        if (mkdtemp(pattern) != nullptr) mPath = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty vector, without an error. Tests for which that
// matters check for empty bytes first.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs python3 on a script; answers its exit status, its output in `output`.
int RunPython(const std::string& script, const std::string& args, std::string& output) {
    // Declared first so that it is destroyed last: the script file must exist until Python has
    // finished, which the pclose at the end waits for.
    const TempFolder folder;
    const std::string path = folder.Path() + "/check.py";
    WriteFile(path, Bytes(script.begin(), script.end()));
    // Sends the error stream into the same pipe, so a Python traceback ends up in the output that
    // the tests print on failure.
    FILE* pipe = popen(("python3 " + path + " " + args + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[512];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    // The value is the wait status, which is 0 just when the script ran and exited with 0. That is
    // the one value the tests compare with.
    return pclose(pipe);
}

// The sample tree as python sees it.
const char* const kPythonSample = R"(
import datetime, math, plistlib, sys
SAMPLE = {
    'string': 'h\u00e9llo w\u00f6rld \U0001F600 <&> ]]>', 'empty': '', 'int': -1, 'small': 200,
    'min': -2**63, 'max': 2**63 - 1, 'real': 0.1, 'whole': 1.0, 'float': 1.5, 'tiny': 5e-324,
    'huge': -1.7976931348623157e308, 'inf': math.inf, '-inf': -math.inf, 'nan': math.nan,
    'true': True, 'false': False, 'data': b'\x00\x01\x02\xff\x00', 'nodata': b'',
    'date': datetime.datetime(2001, 1, 2, 3, 4, 5), 'old': datetime.datetime(2000, 1, 1),
    'ancient': datetime.datetime(59, 1, 1),
    'array': [-1, 'two', [], {}], 'nested': {'z': -1, 'a': {'deep': [True]}},
}
def same(a, b):
    if isinstance(a, float) and isinstance(b, float) and math.isnan(a) and math.isnan(b):
        return True
    if type(a) != type(b):
        return False
    if isinstance(a, dict):
        return list(a.keys()) == list(b.keys()) and all(same(a[k], b[k]) for k in a)
    if isinstance(a, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    return a == b
)";

// Sends the sample through both forms and both reading calls. The work sits in an inner block so
// that every owner has released its object before the live count is compared.
TEST(CFPropertyList, EveryTypeRoundTripsInBothFormats) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        CFPtr tree = SampleTree();
        for (CFPropertyListFormat format : kFormats) {
            SCOPED_TRACE(format);
            const Bytes bytes = Write(tree.get(), format);
            ASSERT_FALSE(bytes.empty());
            CFPropertyListFormat seen = 0;
            CFPtr back = Read(bytes, kCFPropertyListImmutable, &seen);
            ASSERT_TRUE(back);
            EXPECT_EQ(format, seen);
            EXPECT_TRUE(CFEqual(tree.get(), back.get()));
            // Equality of dictionaries does not cover order, so the key sequence is checked on its
            // own.
            EXPECT_EQ(Keys(tree.get()), Keys(back.get()));
            EXPECT_TRUE(CFEqual(kCFNumberNaN, Get(back.get(), "nan")));
            // Integers come back 64-bit, reals double, whatever they were created as.
            for (const char* key : {"int", "small", "min", "max"}) {
                EXPECT_EQ(kCFNumberSInt64Type,
                          CFNumberGetType(static_cast<CFNumberRef>(Get(back.get(), key))));
            }
            for (const char* key : {"real", "float", "nan", "inf"}) {
                EXPECT_EQ(kCFNumberFloat64Type,
                          CFNumberGetType(static_cast<CFNumberRef>(Get(back.get(), key))));
            }
            // The minimum has no positive counterpart in 64 bits, so a writer or reader that
            // handled the sign separately would show it here.
            SInt64 min = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(Get(back.get(), "min")), kCFNumberSInt64Type,
                             &min);
            EXPECT_EQ(std::numeric_limits<SInt64>::min(), min);
        }
        // The data entry points agree with the stream ones.
        CFPtr xml(CFPropertyListCreateXMLData(kCFAllocatorDefault, tree.get()));
        ASSERT_TRUE(xml);
        const CFDataRef d = static_cast<CFDataRef>(xml.get());
        const Bytes xmlBytes(CFDataGetBytePtr(d), CFDataGetBytePtr(d) + CFDataGetLength(d));
        // The data call and the stream call must give identical bytes, not merely equal content.
        EXPECT_EQ(Write(tree.get(), kCFPropertyListXMLFormat_v1_0), xmlBytes);
        CFPtr back = ReadData(xmlBytes, kCFPropertyListImmutable);
        EXPECT_TRUE(CFEqual(tree.get(), back.get()));
        // The call is named for XML data, yet it has to recognise the binary form too; many later
        // tests rely on that.
        CFPtr fromBinary =
            ReadData(Write(tree.get(), kCFPropertyListBinaryFormat_v1_0), kCFPropertyListImmutable);
        EXPECT_TRUE(CFEqual(tree.get(), fromBinary.get()));
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(CFPropertyList, DatesKeepTheirValue) {
    // Binary dates keep fractions of a second; XML dates hold whole seconds (rounded down).
    const struct {
        // The moment that is written, then what each form should give back. Rounding goes down,
        // not towards zero: -4.5 becomes -5 and -0.25 becomes -1 in XML, while 0.5 becomes 0.
        double at, binary, xml;
    } cases[] = {{0, 0, 0},
                 {-4.5, -4.5, -5},
                 {-0.25, -0.25, -1},
                 {0.5, 0.5, 0},
                 {-1e-6, -1e-6, -1},
                 {123.000001, 123.000001, 123},
                 {-1.0, -1.0, -1.0},
                 {6279811200.0, 6279811200.0, 6279811200.0},      // 2200-01-01
                 {-3187296000.5, -3187296000.5, -3187296001.0}};  // before 1900
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        // The date itself is the root object, so this also shows that a list need not start with a
        // container.
        CFPtr date = Date(c.at);
        CFPtr binary = Read(Write(date.get(), kCFPropertyListBinaryFormat_v1_0),
                            kCFPropertyListImmutable, nullptr);
        ASSERT_TRUE(binary);
        EXPECT_DOUBLE_EQ(c.binary, CFDateGetAbsoluteTime(static_cast<CFDateRef>(binary.get())));
        CFPtr xml = Read(Write(date.get(), kCFPropertyListXMLFormat_v1_0), kCFPropertyListImmutable,
                         nullptr);
        ASSERT_TRUE(xml);
        EXPECT_DOUBLE_EQ(c.xml, CFDateGetAbsoluteTime(static_cast<CFDateRef>(xml.get())));
    }
    // NaN is checked through CFEqual, because comparing it as a double would fail even for a
    // correct result.
    CFPtr nan =
        Read(Write(kCFNumberNaN, kCFPropertyListXMLFormat_v1_0), kCFPropertyListImmutable, nullptr);
    EXPECT_TRUE(CFEqual(kCFNumberNaN, nan.get()));
}

TEST(CFPropertyList, IntegersKeepTheirBits) {
    // Values sit on both sides of the one-, two- and four-byte limits, such as 255 and 256 or
    // 65535 and 65536, with negative ones and the two 64-bit extremes. A reader that mistook the
    // sign of a narrow integer would turn 255 into -1.
    const SInt64 values[] = {0,
                             1,
                             -1,
                             127,
                             128,
                             255,
                             256,
                             -129,
                             65535,
                             65536,
                             -32769,
                             4294967295LL,
                             4294967296LL,
                             -2147483649LL,
                             std::numeric_limits<SInt64>::max(),
                             std::numeric_limits<SInt64>::min()};
    for (CFPropertyListFormat format : kFormats) {
        for (SInt64 value : values) {
            SCOPED_TRACE(value);
            CFPtr number = Int(value);
            // Puts the number inside a container, so it is read through an object reference rather
            // than as the root.
            CFPtr wrapped = Array({number.get()});
            CFPtr back = Read(Write(wrapped.get(), format), kCFPropertyListImmutable, nullptr);
            ASSERT_TRUE(back);
            SInt64 read = 0;
            EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(
                                             static_cast<CFArrayRef>(back.get()), 0)),
                                         kCFNumberSInt64Type, &read));
            EXPECT_EQ(value, read);
        }
    }
}

// Python reads what was written here and compares it with its own sample, including types and key
// order. This catches mistakes that the library's reader and writer might share.
TEST(CFPropertyList, OurBytesAreReadByPlistlib) {
    CFPtr tree = SampleTree();
    const TempFolder folder;
    const std::string& dir = folder.Path();
    WriteFile(dir + "/ours.xml", Write(tree.get(), kCFPropertyListXMLFormat_v1_0));
    WriteFile(dir + "/ours.bin", Write(tree.get(), kCFPropertyListBinaryFormat_v1_0));
    // Appends the check to the shared definitions. The script names the file that differs and
    // exits with 1, and prints "ok" just after all files have matched.
    const std::string script = std::string(kPythonSample) + R"(
for path in sys.argv[1:]:
    with open(path, 'rb') as f:
        loaded = plistlib.load(f)
    if not same(loaded, SAMPLE):
        print('differs:', path, loaded)
        sys.exit(1)
print('ok')
)";
    std::string output;
    EXPECT_EQ(0, RunPython(script, dir + "/ours.xml " + dir + "/ours.bin", output)) << output;
    EXPECT_EQ("ok\n", output);
}

// The opposite direction: Python writes the sample in both forms and the reader here must rebuild
// the same tree.
TEST(CFPropertyList, PlistlibBytesAreReadByUs) {
    const TempFolder folder;
    const std::string& dir = folder.Path();
    const std::string script = std::string(kPythonSample) + R"(
out = sys.argv[1]
extra = dict(SAMPLE)
extra['wide'] = 2**64 - 1
for name, fmt in (('theirs.xml', plistlib.FMT_XML), ('theirs.bin', plistlib.FMT_BINARY)):
    with open(out + '/' + name, 'wb') as f:
        plistlib.dump(extra, f, fmt=fmt, sort_keys=False)
print('ok')
)";
    std::string output;
    // Must stop the test on failure, since the files read below would be missing or incomplete.
    ASSERT_EQ(0, RunPython(script, dir, output)) << output;
    CFPtr tree = SampleTree();
    for (const char* name : {"theirs.xml", "theirs.bin"}) {
        SCOPED_TRACE(name);
        CFPropertyListFormat format = 0;
        CFPtr back = Read(ReadFile(dir + "/" + name), kCFPropertyListImmutable, &format);
        ASSERT_TRUE(back);
        // Character 7 of "theirs.xml" is the x after the dot, while "theirs.bin" has a b there,
        // which tells the expected format.
        EXPECT_EQ(name[7] == 'x' ? kCFPropertyListXMLFormat_v1_0 : kCFPropertyListBinaryFormat_v1_0,
                  format);
        // An unsigned 64-bit value arrives as its two's complement bits.
        SInt64 wide = 0;
        // Python wrote 2^64 - 1, which has all 64 bits set; read as a signed number those bits
        // mean -1.
        CFNumberGetValue(static_cast<CFNumberRef>(Get(back.get(), "wide")), kCFNumberSInt64Type,
                         &wide);
        EXPECT_EQ(-1, wide);
        // The sample has no "wide" entry, so it is taken out of a mutable copy before the trees
        // are compared. Removing it leaves the order of the other keys as it was.
        CFMutableDictionaryRef copy = CFDictionaryCreateMutableCopy(
            kCFAllocatorDefault, 0, static_cast<CFDictionaryRef>(back.get()));
        CFPtr copyOwner(copy);
        CFPtr wideKey = Str("wide");
        CFDictionaryRemoveValue(copy, wideKey.get());
        EXPECT_TRUE(CFEqual(tree.get(), copy));
        EXPECT_EQ(Keys(tree.get()), Keys(copy));
        EXPECT_TRUE(CFEqual(kCFNumberNaN, Get(copy, "nan")));
    }
}

// Declared ahead of its definition because the comparison with libplist uses it before the binary
// and XML builders appear.
Bytes NestedXML(size_t depth);

// A random tree of every kind, with the edge values of each, nested up to `depth` levels.
// `fractions`: dates may hold fractions of a second.
CFPtr RandomTree(std::mt19937_64& random, int depth, bool fractions = true) {
    // Kinds 0 to 6 are leaves, 7 is an array and 8 a dictionary. At depth 0 just the leaves can be
    // drawn, and containers pass on depth - 1, so the recursion ends. The order of draws is part
    // of the test data: an extra draw changes all later trees of the same seed.
    const unsigned kind = static_cast<unsigned>(random() % (depth > 0 ? 9 : 7));
    switch (kind) {
        case 0: {
            // Pieces that need escaping, line breaks, and UTF-8 of two, three and four bytes.
            // Joining up to five of them puts such characters next to each other and at the ends
            // of a string.
            static const char* const kPieces[] = {"a",
                                                  "&",
                                                  "<",
                                                  ">",
                                                  "\"",
                                                  "'",
                                                  " ",
                                                  "\t",
                                                  "\r\n",
                                                  "]]>",
                                                  "\xC3\xA9",
                                                  "\xE2\x82\xAC",
                                                  "\xF0\x9F\x98\x80",
                                                  "key",
                                                  "0"};
            std::string text;
            for (unsigned n = static_cast<unsigned>(random() % 6); n > 0; --n) {
                text += kPieces[random() % (sizeof kPieces / sizeof *kPieces)];
            }
            return Str(text.c_str());
        }
        case 1:
            // Shifting by a random 0 to 63 bits spreads the magnitudes over all widths; without it
            // nearly every value would need a full eight bytes.
            return Int(static_cast<SInt64>(random() >> (random() % 64)) * (random() % 2 ? 1 : -1));
        case 2: {
            // Uses random bits as a double, which can give huge, tiny and non-finite values. Half
            // the time the value is replaced by one from the list, to make awkward cases such as
            // negative zero and the switch to exponent notation frequent.
            uint64_t bits = random();
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            const double kSpecial[] = {0.0, -0.0, 0.1, 1e16, 1e17, 5e-324, 1e21, -2.5, 100.0};
            if (random() % 2 != 0) value = kSpecial[random() % 9];
            return Real(value);
        }
        case 3:
            // The booleans are shared constants that nobody here created, so a reference is taken
            // for the owner to release later.
            return CFPtr(CFRetain(random() % 2 ? kCFBooleanTrue : kCFBooleanFalse));
        case 4: {
            // Lengths from 0 to 119 cover empty data, the three possible base64 endings and data
            // long enough for several lines.
            Bytes bytes(random() % 120);
            for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
            return Data(bytes);
        }
        case 5: {
            // Whole and fractional seconds from the year 1000 to 9999.
            const double first = -31589596800.0, last = 252423993599.0;
            // The remainder divided by its modulus lies in the range from 0 up to but not
            // including 1, so the result stays within the two bounds.
            const double at =
                first + static_cast<double>(random() % 1000000007) / 1000000007.0 * (last - first);
            // With fractions turned off the time is always rounded down to a whole second;
            // otherwise that happens about half the time.
            return Date(random() % 2 || !fractions ? std::floor(at) : at);
        }
        case 6:
            return Str("");
        case 7: {
            CFMutableArrayRef array =
                CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
            for (unsigned n = static_cast<unsigned>(random() % 5); n > 0; --n) {
                // The temporary owner lives until the end of this statement, by which time the
                // array holds its own reference.
                CFArrayAppendValue(array, RandomTree(random, depth - 1, fractions).get());
            }
            return CFPtr(array);
        }
        default: {
            CFMutableDictionaryRef dict =
                CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                          &kCFTypeDictionaryValueCallBacks);
            for (unsigned n = static_cast<unsigned>(random() % 5); n > 0; --n) {
                // Keys must be strings, so a leaf of another kind is replaced by "k". Several of
                // those in one dictionary fall on the same key and replace each other, which makes
                // the result smaller than the number drawn.
                CFPtr key = RandomTree(random, 0, fractions);
                if (CFGetTypeID(key.get()) != CFStringGetTypeID()) key = Str("k");
                CFDictionarySetValue(dict, key.get(),
                                     RandomTree(random, depth - 1, fractions).get());
            }
            return CFPtr(dict);
        }
    }
}

// libplist's own XML for what it reads from `bytes`.
std::string LibplistXML(const Bytes& bytes) {
    // An empty answer becomes a visible text, so a failed conversion cannot pass for equal content
    // and is easy to recognise in the failure message.
    const std::string text = qwplatform::testing::LibplistXML(bytes.data(), bytes.size());
    return text.empty() ? "(unreadable)" : text;
}

// Our XML writer is checked byte for byte against libplist's writer of the same content, over
// the sample and many random trees (escapes, UTF-8, reals, data lines at every depth, dates).
TEST(CFPropertyList, XMLBytesAreThoseLibplistWrites) {
    // Two fixed trees come first and 400 random ones follow. Being two, the fixed ones leave even
    // and odd positions matching the even and odd i of the loop below, which a later condition
    // depends on.
    std::vector<CFPtr> trees;
    trees.push_back(SampleTree());
    trees.push_back(Read(NestedXML(40), kCFPropertyListImmutable, nullptr));
    // A fixed seed gives the same trees on each run, so the index in a failure message is enough
    // to find the tree again.
    std::mt19937_64 random(20261227);
    // Whole seconds only in every other tree: libplist truncates the fractions of binary dates
    // before 2001 towards zero where XML dates round down.
    for (int i = 0; i < 400; ++i) trees.push_back(RandomTree(random, 1 + i % 12, i % 2 != 0));
    for (size_t i = 0; i < trees.size(); ++i) {
        SCOPED_TRACE(i);
        const Bytes ours = Write(trees[i].get(), kCFPropertyListXMLFormat_v1_0);
        ASSERT_FALSE(ours.empty());
        // libplist reads the bytes written here and writes them out again. Identical text means
        // that the bytes were understood and that the layout agrees, down to white space and
        // number format.
        EXPECT_EQ(LibplistXML(ours), std::string(ours.begin(), ours.end()));
        // The binary form holds the same content.
        if (i % 2 == 0) {
            // Reached just for even positions, whose trees have whole seconds. For the others the
            // binary form keeps a fraction that libplist would round differently from the XML
            // text.
            EXPECT_EQ(LibplistXML(Write(trees[i].get(), kCFPropertyListBinaryFormat_v1_0)),
                      std::string(ours.begin(), ours.end()));
        }
        CFPtr back = ReadData(ours, kCFPropertyListImmutable);
        ASSERT_TRUE(back);
        // Trees with fractional dates lose the fraction in XML and so differ from the original
        // after reading. For those it is enough that writing the result again gives the same text.
        EXPECT_TRUE(CFEqual(trees[i].get(), back.get()) ||
                    LibplistXML(Write(back.get(), kCFPropertyListXMLFormat_v1_0)) ==
                        std::string(ours.begin(), ours.end()));
    }
}

// A tree in which many leaves repeat one content (data, strings, numbers, dates), as writers
// that share equal objects meet them.
CFPtr RepetitiveTree() {
    // Makes 3000 small arrays from few distinct leaves: 7 data values, 2 texts, 5 numbers and 2
    // dates. Each leaf is a separately created object, so sharing has to be found by content.
    CFMutableArrayRef root = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (int i = 0; i < 3000; ++i) {
        CFPtr data = Data({1, 2, static_cast<uint8_t>(i % 7)});
        CFPtr text = Str(i % 3 != 0 ? "same" : "other");
        CFPtr number = Int(i % 5);
        CFPtr date = Date(i % 2 != 0 ? 12.5 : 3600.0);
        CFPtr inner = Array({data.get(), text.get(), number.get(), date.get()});
        CFArrayAppendValue(root, inner.get());
    }
    return CFPtr(root);
}

// Run as a helper process (the variable set): writes the repetitive tree in both forms to
// "<path>.xml" and "<path>.bin" and ends before any test runs.
const bool sWroteForAnotherProcess = [] {
    // This initialiser runs before main, and so before the test framework starts. Without the
    // variable it does nothing but answer false.
    const char* path = getenv("QW_PLIST_BYTES_OUT");
    if (path == nullptr) return false;
    CFPtr tree = RepetitiveTree();
    WriteFile(std::string(path) + ".xml", Write(tree.get(), kCFPropertyListXMLFormat_v1_0));
    WriteFile(std::string(path) + ".bin", Write(tree.get(), kCFPropertyListBinaryFormat_v1_0));
    std::fflush(nullptr);
    // Ends the process at once, without destructors or exit handlers. Buffered standard output
    // would be lost that way, which is why it is flushed on the line before.
    _exit(0);
}();

// The same tree always gives the same bytes, in both forms, whatever process writes it (a
// cache compared by content depends on it).
TEST(CFPropertyList, TwoProcessesWriteTheSameBytes) {
    (void)sWroteForAnotherProcess;
    // Holds the files of all three child runs, and is removed after the comparisons.
    const TempFolder folder;
    for (const char* run : {"a", "b", "c"}) {
        // Names this test program through its process number. The link /proc/self/exe would not
        // do, because inside the command it would mean the shell.
        const std::string command = "QW_PLIST_BYTES_OUT=" + folder.Path() + "/" + run + " /proc/" +
                                    std::to_string(getpid()) + "/exe";
        ASSERT_EQ(0, std::system(command.c_str()));
    }
    // Built again in this process, where addresses differ from those in the child processes. Bytes
    // that depended on addresses or on the order of a hash table would therefore differ.
    CFPtr tree = RepetitiveTree();
    const Bytes xml = Write(tree.get(), kCFPropertyListXMLFormat_v1_0);
    const Bytes binary = Write(tree.get(), kCFPropertyListBinaryFormat_v1_0);
    for (const char* run : {"a", "b", "c"}) {
        SCOPED_TRACE(run);
        EXPECT_EQ(xml, ReadFile(folder.Path() + "/" + run + ".xml"));
        const Bytes other = ReadFile(folder.Path() + "/" + run + ".bin");
        // The size is compared first to give a short message, and the contents as a plain truth
        // value, so that a mismatch does not print two long byte lists.
        EXPECT_EQ(binary.size(), other.size());
        EXPECT_TRUE(binary == other);
    }
    CFPtr back = ReadData(binary, kCFPropertyListImmutable);
    EXPECT_TRUE(CFEqual(tree.get(), back.get()));
}

TEST(CFPropertyList, DictionaryOrderSurvivesAFile) {
    // Keys in an order that is neither sorted nor hash order, nested too.
    CFMutableDictionaryRef root = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFPtr rootOwner(root);
    std::vector<std::string> order;
    for (int i = 0; i < 200; ++i) {
        // 7919 has no factor in common with 1000, so the 200 remainders are all different: k0,
        // k919, k838 and so on. A repeated key would make the expected list longer than the
        // dictionary.
        const std::string key = "k" + std::to_string((i * 7919) % 1000);
        order.push_back(key);
        CFPtr k = Str(key.c_str());
        CFPtr inner = Dict({{"zz", kCFBooleanTrue}, {"aa", kCFBooleanFalse}});
        CFDictionarySetValue(root, k.get(), inner.get());
    }
    const TempFolder folder;
    const std::string& dir = folder.Path();
    for (CFPropertyListFormat format : kFormats) {
        SCOPED_TRACE(format);
        const std::string path = dir + "/order.plist";
        WriteFile(path, Write(root, format));
        // Reads with mutable containers, so the order has to hold in dictionaries that can be
        // changed later.
        CFPtr back = ReadData(ReadFile(path), kCFPropertyListMutableContainers);
        ASSERT_TRUE(back);
        EXPECT_EQ(order, Keys(back.get()));
        // "k0" is the first key inserted. Its inner dictionary lists zz before aa, which sorting
        // would reverse.
        EXPECT_EQ((std::vector<std::string>{"zz", "aa"}), Keys(Get(back.get(), "k0")));
    }
}

TEST(CFPropertyList, MutabilityOptions) {
    CFPtr s = Str("text");
    CFPtr d = Data({1, 2});
    CFPtr list = Array({s.get(), d.get()});
    CFPtr tree = Dict({{"list", list.get()}, {"s", s.get()}, {"d", d.get()}});
    // One set of bytes serves all reads below. Each read must therefore give objects of its own,
    // since the tests change them.
    const Bytes bytes = Write(tree.get(), kCFPropertyListBinaryFormat_v1_0);
    for (CFOptionFlags options :
         {kCFPropertyListMutableContainers, kCFPropertyListMutableContainersAndLeaves}) {
        SCOPED_TRACE(options);
        std::vector<CFPtr> reads;
        reads.push_back(Read(bytes, options, nullptr));
        reads.push_back(ReadData(bytes, options));
        for (const CFPtr& back : reads) {
            ASSERT_TRUE(back);
            // The owner holds a pointer to const, so the cast is needed to reach the changing
            // calls. It is valid here because the read asked for mutable containers.
            auto root = static_cast<CFMutableDictionaryRef>(const_cast<void*>(back.get()));
            auto array = static_cast<CFMutableArrayRef>(const_cast<void*>(Get(root, "list")));
            CFArrayAppendValue(array, kCFBooleanTrue);
            // The inner list had two values, so an append gives 3. The root had three keys and one
            // new one gives 4.
            EXPECT_EQ(3, CFArrayGetCount(array));
            CFDictionarySetValue(root, CFSTR("new"), kCFBooleanTrue);
            EXPECT_EQ(4, CFDictionaryGetCount(root));
            // Strings and data accept changes just under this option; with mutable containers
            // alone, appending to a string aborts, as the death test below shows.
            if (options == kCFPropertyListMutableContainersAndLeaves) {
                CFStringAppend(static_cast<CFMutableStringRef>(const_cast<void*>(Get(root, "s"))),
                               CFSTR("!"));
                EXPECT_TRUE(CFEqual(CFSTR("text!"), Get(root, "s")));
                const UInt8 more = 3;
                CFDataAppendBytes(static_cast<CFMutableDataRef>(const_cast<void*>(Get(root, "d"))),
                                  &more, 1);
                EXPECT_EQ(3, CFDataGetLength(static_cast<CFDataRef>(Get(root, "d"))));
            }
        }
    }
    // After all the changes above the same bytes still read as the original tree.
    CFPtr plain = Read(bytes, kCFPropertyListImmutable, nullptr);
    ASSERT_TRUE(plain);
    EXPECT_TRUE(CFEqual(tree.get(), plain.get()));
    // An option this platform does not know is refused.
    std::string error;
    EXPECT_FALSE(ReadData(bytes, 7, &error));
    EXPECT_FALSE(error.empty());
}

TEST(CFPropertyListDeath, ImmutableReadRefusesChanges) {
    CFPtr s = Str("text");
    CFPtr list = Array({s.get()});
    CFPtr tree = Dict({{"list", list.get()}, {"s", s.get()}});
    CFPtr back =
        ReadData(Write(tree.get(), kCFPropertyListXMLFormat_v1_0), kCFPropertyListImmutable);
    ASSERT_TRUE(back);
    auto root = static_cast<CFMutableDictionaryRef>(const_cast<void*>(back.get()));
    // The empty pattern accepts any message; what counts is that the process dies. The inner list
    // is tried too, because immutability has to reach below the root.
    EXPECT_DEATH(CFDictionarySetValue(root, CFSTR("x"), kCFBooleanTrue), "");
    EXPECT_DEATH(
        CFArrayAppendValue(static_cast<CFMutableArrayRef>(const_cast<void*>(Get(root, "list"))),
                           kCFBooleanTrue),
        "");
    // The containers may change here but the string inside them may not, which separates the two
    // mutable options.
    CFPtr containers = ReadData(Write(tree.get(), kCFPropertyListXMLFormat_v1_0),
                                kCFPropertyListMutableContainers);
    EXPECT_DEATH(CFStringAppend(
                     static_cast<CFMutableStringRef>(const_cast<void*>(Get(containers.get(), "s"))),
                     CFSTR("!")),
                 "");
}

// Copies the sample under each option and checks that nothing is shared with the source
// containers. As elsewhere, the inner block ends before the live count is compared.
TEST(CFPropertyList, DeepCopyMakesNewObjects) {
    const long live = qwplatform::testing::LiveObjectCount();
    {
        CFPtr tree = SampleTree();
        const CFTypeRef list = Get(tree.get(), "array");
        // Remembered so that the check after each copy can show that the source list gained no
        // holder. A copy that kept a reference to it would raise this count.
        const CFIndex listCount = CFGetRetainCount(list);
        for (CFOptionFlags options : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                      kCFPropertyListMutableContainersAndLeaves}) {
            CFPtr copy(CFPropertyListCreateDeepCopy(kCFAllocatorDefault, tree.get(), options));
            ASSERT_TRUE(copy);
            EXPECT_EQ(1, CFGetRetainCount(copy.get()));
            EXPECT_TRUE(CFEqual(tree.get(), copy.get()));
            EXPECT_EQ(Keys(tree.get()), Keys(copy.get()));
            // Different addresses prove that the list and the string were made anew. This is
            // expected even for an immutable copy, where sharing would be possible.
            EXPECT_NE(list, Get(copy.get(), "array"));
            EXPECT_NE(Get(tree.get(), "string"), Get(copy.get(), "string"));
            EXPECT_EQ(listCount, CFGetRetainCount(list));
            // Numbers keep their creation type in a copy.
            EXPECT_EQ(kCFNumberSInt16Type,
                      CFNumberGetType(static_cast<CFNumberRef>(Get(copy.get(), "small"))));
            // Changes the copy and then looks at the source, whose list must still have its four
            // values.
            if (options != kCFPropertyListImmutable) {
                CFArrayAppendValue(
                    static_cast<CFMutableArrayRef>(const_cast<void*>(Get(copy.get(), "array"))),
                    kCFBooleanTrue);
                EXPECT_EQ(4, CFArrayGetCount(static_cast<CFArrayRef>(list)));
            }
        }
        // The null object is not a property-list kind, so the copy must fail as a whole. The live
        // count afterwards shows that partly built objects were released.
        CFPtr bad = Array({kCFNull});
        EXPECT_FALSE(
            CFPropertyListCreateDeepCopy(kCFAllocatorDefault, bad.get(), kCFPropertyListImmutable));
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

TEST(CFPropertyList, UnwritableTreesAnswerAnError) {
    // 0xD800 is the first half of a surrogate pair with no second half after it. It has no UTF-8
    // form, and building from characters is the way to get it into a string.
    const UniChar lone[] = {'a', 0xD800};
    CFPtr surrogate(CFStringCreateWithCharacters(kCFAllocatorDefault, lone, 2));
    // The explicit length keeps the NUL inside the string. XML cannot hold such a character.
    const UniChar withNul[] = {'a', 0, 'b'};
    CFPtr nul(CFStringCreateWithCharacters(kCFAllocatorDefault, withNul, 3));
    CFPtr one = Int(1);
    CFMutableDictionaryRef numberKey = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFPtr numberKeyOwner(numberKey);
    CFDictionarySetValue(numberKey, one.get(), one.get());
    CFMutableArrayRef cycle = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    // The array now holds a reference to itself, so its count cannot reach zero through a release
    // by the test until it has been emptied at the end.
    CFArrayAppendValue(cycle, cycle);
    CFPtr far = Date(std::numeric_limits<double>::infinity());
    CFPtr nullValue = Dict({{"x", kCFNull}});
    CFPtr surrogateArray = Array({surrogate.get()});
    CFPtr nulArray = Array({nul.get()});
    // Keys compared by address: two strings of one text.
    CFPtr k1 = Str("k");
    CFPtr k2 = Str("k");
    // Without callbacks the two equal texts are separate entries, which would become one key in a
    // file. The dictionary does not retain the strings; declared after them, its owner is
    // destroyed before theirs.
    CFMutableDictionaryRef byAddress =
        CFDictionaryCreateMutable(kCFAllocatorDefault, 0, nullptr, nullptr);
    CFPtr byAddressOwner(byAddress);
    CFDictionarySetValue(byAddress, k1.get(), kCFBooleanTrue);
    CFDictionarySetValue(byAddress, k2.get(), kCFBooleanFalse);
    ASSERT_EQ(2, CFDictionaryGetCount(byAddress));
    struct Case {
        const char* name;
        CFTypeRef plist;
    } cases[] = {{"null object", nullValue.get()},
                 {"number key", numberKey},
                 {"lone surrogate", surrogateArray.get()},
                 {"NUL in a string", nulArray.get()},
                 {"contains itself", cycle},
                 {"date out of range", far.get()},
                 {"one key text twice", byAddress}};
    for (const Case& c : cases) {
        for (CFPropertyListFormat format : kFormats) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(format));
            std::string error;
            // An empty result is how Write reports failure, and Write itself checks that an error
            // string came with it. Each tree must fail in both forms.
            EXPECT_TRUE(Write(c.plist, format, &error).empty());
            EXPECT_FALSE(error.empty());
        }
        EXPECT_EQ(nullptr, CFPropertyListCreateXMLData(kCFAllocatorDefault, c.plist)) << c.name;
    }
    std::string error;
    // Neither form writes a date that no reader takes back.
    CFPtr year10000 = Date(252423993600.0);
    // The time is the first second of the year 10000. Its message is compared exactly, so that a
    // refusal for some other reason does not count.
    for (CFPropertyListFormat format : kFormats) {
        error.clear();
        EXPECT_TRUE(Write(year10000.get(), format, &error).empty()) << format;
        EXPECT_EQ("date out of range", error) << format;
    }
    // The format is a known constant but not one this writer supports, so it must answer an error
    // instead of choosing another form.
    EXPECT_TRUE(Write(one.get(), kCFPropertyListOpenStepFormat, &error).empty());
    EXPECT_FALSE(error.empty());
    // Break the cycle so that the array can be freed.
    CFArrayRemoveAllValues(cycle);
    // Emptying the array dropped its reference to itself, so this release is the last one.
    CFRelease(cycle);
}

// ---- bad input ----

// A binary property list assembled object by object, with every trailer field settable.
struct BinaryList {
    // Each element is one object already encoded, and its index is the number by which others
    // refer to it.
    std::vector<Bytes> objects;
    // Goes just into the trailer. References inside the objects have to be encoded with the same
    // width by whoever builds them, otherwise the list is read wrongly.
    unsigned refSize = 1;
    unsigned offsetSize = 0;  // 0: smallest that fits
    uint64_t top = 0;
    int64_t objectCount = -1;       // -1: objects.size()
    int64_t offsetTable = -1;       // -1: where it is
    std::vector<uint64_t> offsets;  // empty: where the objects are

    // Lays out the eight-byte header, the objects, the offset table and a 32-byte trailer: six
    // zero bytes, two widths and three eight-byte numbers. With the default fields the result is
    // consistent, and a test makes it inconsistent by setting a field.
    Bytes Build() const {
        Bytes out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
        std::vector<uint64_t> at;
        for (const Bytes& object : objects) {
            at.push_back(out.size());
            out.insert(out.end(), object.begin(), object.end());
        }
        // Replaces the recorded positions after the objects have been written, so wrong offsets
        // leave the object bytes themselves as they are.
        if (!offsets.empty()) at = offsets;
        const uint64_t table = out.size();
        unsigned width = offsetSize;
        // The table starts after the last object, so a width that holds its position holds every
        // true offset: a table at 200 takes one byte, one at 300 takes two. Offsets set by hand
        // may need a larger width, given explicitly.
        if (width == 0) width = table < 256 ? 1 : table < 65536 ? 2 : 4;
        for (uint64_t offset : at) Put(out, offset, width);
        out.insert(out.end(), 6, 0);
        out.push_back(static_cast<uint8_t>(width));
        out.push_back(static_cast<uint8_t>(refSize));
        Put(out, objectCount < 0 ? objects.size() : static_cast<uint64_t>(objectCount), 8);
        Put(out, top, 8);
        Put(out, offsetTable < 0 ? table : static_cast<uint64_t>(offsetTable), 8);
        return out;
    }
    // Writes the highest byte first, as the format requires: 258 in four bytes becomes 00 00 01
    // 02. A width of 0 writes nothing.
    static void Put(Bytes& out, uint64_t value, unsigned width) {
        for (unsigned i = width; i-- > 0;) {
            // For widths above 8 the extra leading bytes are zero. Shifting a 64-bit value by 64
            // or more would be undefined, so that case is kept away from the shift.
            out.push_back(i < 8 ? static_cast<uint8_t>(value >> (8 * i)) : 0);
        }
    }
};

// Up to 14 references the count sits in the marker byte, so {1, 2} becomes A2 01 02. From 15 on
// the marker is AF and the count follows as an eight-byte integer object.
Bytes ArrayObject(const std::vector<uint64_t>& refs, unsigned refSize = 1) {
    Bytes out;
    if (refs.size() < 15) {
        out.push_back(static_cast<uint8_t>(0xA0 | refs.size()));
    } else {
        out = {0xAF, 0x13};
        BinaryList::Put(out, refs.size(), 8);
    }
    for (uint64_t ref : refs) BinaryList::Put(out, ref, refSize);
    return out;
}

// An object whose length field claims `count` units.
Bytes Claiming(uint8_t kind, uint64_t count) {
    // The marker says that a count follows, and one byte of content comes after it. Any larger
    // claim therefore runs past the object, which is what the length checks have to notice.
    Bytes out = {static_cast<uint8_t>(kind | 0x0F), 0x13};
    BinaryList::Put(out, count, 8);
    out.push_back(0);
    return out;
}

// Copies by length, so NUL bytes inside the text are kept.
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Opens and closes the given number of arrays with nothing in the innermost. The text is not
// indented, so its size grows in step with the depth.
Bytes NestedXML(size_t depth) {
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (size_t i = 0; i < depth; ++i) text += "<array>";
    for (size_t i = 0; i < depth; ++i) text += "</array>";
    return Text(text + "</plist>");
}

Bytes NestedBinary(size_t depth) {
    BinaryList list;
    // Two-byte references are needed because depths of 500 and 600 give object numbers above 255.
    list.refSize = 2;
    // Array i holds just object i + 1, and the last object is a boolean, so the whole list is a
    // single chain.
    for (size_t i = 0; i < depth; ++i) list.objects.push_back(ArrayObject({i + 1}, 2));
    list.objects.push_back({0x09});
    return list.Build();
}

// libplist's binary form of what it reads from `bytes` (our XML).
Bytes LibplistBinary(const Bytes& bytes) {
    const std::string binary = qwplatform::testing::LibplistBinary(bytes.data(), bytes.size());
    return Bytes(binary.begin(), binary.end());
}

// Our binary reader against libplist's writer: what libplist writes of a tree (its own layout,
// its sharing of equal objects) reads as the tree, in every mutability.
TEST(CFPropertyList, LibplistBinaryBytesReadAsTheirContent) {
    std::mt19937_64 random(31);
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        // Dates are kept to whole seconds, because the tree passes through XML on its way to
        // libplist and would lose fractions there.
        CFPtr tree = i == 0 ? SampleTree() : RandomTree(random, 1 + i % 10, false);
        const Bytes xml = Write(tree.get(), kCFPropertyListXMLFormat_v1_0);
        // The XML is the common source: this reading of it is compared with the reading of the
        // binary form that libplist makes from the same bytes.
        CFPtr expected = ReadData(xml, kCFPropertyListImmutable);
        ASSERT_TRUE(expected);
        const Bytes binary = LibplistBinary(xml);
        ASSERT_FALSE(binary.empty());
        for (CFOptionFlags option : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                     kCFPropertyListMutableContainersAndLeaves}) {
            CFPtr read = ReadData(binary, option);
            ASSERT_TRUE(read);
            EXPECT_TRUE(CFEqual(expected.get(), read.get()));
            // Equality does not cover the order of keys, so the result is also written out and
            // compared as text.
            EXPECT_EQ(std::string(xml.begin(), xml.end()),
                      LibplistXML(Write(read.get(), kCFPropertyListXMLFormat_v1_0)));
        }
    }
    // Forms our writer never uses: 4-byte reals, 16-byte integers, UTF-8 in an ASCII string.
    BinaryList list;
    // The array refers to a 4-byte real of 1.5, a 16-byte integer whose last two bytes 01 02 make
    // 258, and a two-byte string holding the UTF-8 of one letter. The expected XML below spells
    // out the same three values.
    list.objects = {ArrayObject({1, 2, 3}),
                    {0x22, 0x3F, 0xC0, 0x00, 0x00},
                    {0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x02},
                    {0x52, 0xC3, 0xA9}};
    CFPtr read = ReadData(list.Build(), kCFPropertyListImmutable);
    ASSERT_TRUE(read);
    CFPtr expected = ReadData(
        Text("<plist><array><real>1.5</real><integer>258</integer><string>\xC3\xA9</string>"
             "</array></plist>"),
        kCFPropertyListImmutable);
    EXPECT_TRUE(CFEqual(expected.get(), read.get()));
    EXPECT_EQ(LibplistXML(Write(expected.get(), kCFPropertyListXMLFormat_v1_0)),
              LibplistXML(list.Build()));
}

// Collects named inputs, then requires the same of each from both reading calls: null, an error
// text, an untouched format and no leaked object.
TEST(CFPropertyList, BadInputAnswersNullWithAnError) {
    CFPtr sample = SampleTree();
    const Bytes xml = Write(sample.get(), kCFPropertyListXMLFormat_v1_0);
    const Bytes binary = Write(sample.get(), kCFPropertyListBinaryFormat_v1_0);

    BinaryList good;
    // A small valid list: an array of the integer 5 and the string "a". Most of the cases below
    // copy it and spoil one thing.
    good.objects = {ArrayObject({1, 2}), {0x10, 0x05}, {0x51, 'a'}};
    const Bytes goodBytes = good.Build();
    // Shows that the starting point can be read, so that a refusal further down comes from the
    // change made to it.
    ASSERT_TRUE(ReadData(goodBytes, kCFPropertyListImmutable));

    std::vector<std::pair<std::string, Bytes>> cases;
    auto add = [&](const std::string& name, const Bytes& bytes) {
        cases.emplace_back(name, bytes);
    };
    add("empty", {});
    add("not a property list", Text("hello, world"));
    add("XML cut in half", Bytes(xml.begin(), xml.begin() + xml.size() / 2));
    add("binary cut in half", Bytes(binary.begin(), binary.begin() + binary.size() / 2));
    // The trailer is found from the end of the data, so losing five bytes shifts all of its
    // fields.
    add("binary without its last bytes", Bytes(binary.begin(), binary.end() - 5));
    add("header only", Text("bplist00"));
    add("mismatched tags", Text("<plist><dict><key>a</key><array></dict></plist>"));
    add("unknown element", Text("<plist><thing>1</thing></plist>"));
    add("key without value", Text("<plist><dict><key>a</key></dict></plist>"));
    add("value without key", Text("<plist><dict><true/></dict></plist>"));
    add("two top-level objects", Text("<plist><true/><false/></plist>"));
    add("element inside a string", Text("<plist><string>a<true/></string></plist>"));
    add("unclosed integer", Text("<plist><integer>12"));
    add("invalid UTF-8 string", Text("<plist><string>\xC3\x28</string></plist>"));
    add("invalid UTF-8 key", Text("<plist><dict><key>\xFF</key><true/></dict></plist>"));
    add("surrogate in UTF-8", Text("<plist><string>\xED\xA0\x80</string></plist>"));
    // Expanded in full the string would have just 3 × 10 × 10 = 300 characters, and the list must
    // be refused all the same.
    add("entity declarations",
        Text("<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\">"
             "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
             "<plist><string>&b;&b;&b;</string></plist>"));
    // Another test reads 500 levels successfully, so the depth limit lies between 500 and 600.
    add("XML nested too deeply", NestedXML(600));
    // At this depth a reader that called itself once per level without a limit could run out of
    // stack, so the refusal has to come early.
    add("XML nested far too deeply", NestedXML(200000));
    add("binary nested too deeply", NestedBinary(600));
    {
        BinaryList list = good;
        list.objects[1] = {0x77};
        add("unknown object type", list.Build());
    }
    {
        BinaryList list = good;
        list.objects[2] = {0x53, 'a', 0, 'b'};
        add("NUL in an ASCII string", list.Build());
        list.objects[2] = {0x62, 0, 'a', 0, 0};
        add("NUL in a UTF-16 string", list.Build());
        // ASCII strings are scanned a word at a time: a NUL in any word or in the tail.
        for (size_t at : {0, 7, 8, 15, 16}) {
            // The marker says that the length follows as a one-byte integer, here 17: two words of
            // eight bytes and a tail of one. Positions 0, 7, 8 and 15 are the ends of the two
            // words, and 16 is the tail.
            Bytes text = {0x5F, 0x10, 17};
            for (size_t i = 0; i < 17; ++i) text.push_back(i == at ? 0 : 'a' + i);
            list.objects[2] = text;
            add("NUL at " + std::to_string(at) + " of a long ASCII string", list.Build());
        }
        // The marker 33 introduces a date as an eight-byte floating-point number. NaN needs a
        // check of its own, because comparisons with a lower and an upper limit are both false for
        // it.
        list.objects[2] = {0x33, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0};
        add("date that is NaN", list.Build());
        list.objects[2] = {0x33, 0xFF, 0xF0, 0, 0, 0, 0, 0, 0};
        add("date at minus infinity", list.Build());
        list.objects[2] = {0x33, 0x7E, 0x37, 0xE4, 0x3C, 0x88, 0x00, 0x75, 0x9C};  // 1e300
        add("date far beyond the year 9999", list.Build());
        list.objects[2] = {0x33, 0xC2, 0x2D, 0x63, 0xC6, 0x22, 0x00, 0x00, 0x00};
        add("date before the year 1", list.Build());
        list.objects[2] = {0x61, 0xD8, 0x3D};
        add("lone high surrogate at the end", list.Build());
        // A high surrogate followed by an ordinary letter. A check that looked just at the end of
        // the string would miss this one.
        list.objects[2] = {0x62, 0xD8, 0x3D, 0x00, 0x61};
        add("high surrogate before a letter", list.Build());
        list.objects[2] = {0x62, 0x00, 0x61, 0xDE, 0x00};
        add("lone low surrogate", list.Build());
    }
    {
        // Two keys that differ only in a lone surrogate would read as one.
        BinaryList list;
        // A dictionary of two entries whose keys are objects 1 and 2 and which share the boolean
        // as value.
        list.objects = {
            {0xD2, 1, 2, 3, 3}, {0x61, 0xD8, 0x00}, {0x62, 0xD8, 0x01, 0x00, 0x6B}, {0x09}};
        add("lone surrogates in keys", list.Build());
    }
    {
        BinaryList list = good;
        list.objects[1] = {0x80, 0x01};
        add("keyed-archive UID", list.Build());
    }
    {
        BinaryList list = good;
        list.offsets = {8, 100000, 12};
        list.offsetSize = 4;
        add("object offset past the end", list.Build());
    }
    {
        BinaryList list = good;
        // Offset 3 is within the data but falls in the eight header bytes, where no object can
        // start. A check against the end alone would accept it.
        list.offsets = {8, 3, 12};
        add("object offset inside the header", list.Build());
    }
    {
        BinaryList list = good;
        list.offsetTable = int64_t{1} << 40;
        add("offset table past the end", list.Build());
    }
    {
        BinaryList list = good;
        // The count must be compared with the data that is there before memory is reserved for it.
        list.objectCount = int64_t{1} << 60;
        add("huge object count", list.Build());
    }
    {
        BinaryList list = good;
        // The list has objects 0 to 2, so 3 is the first number out of range.
        list.top = 3;
        add("top object out of range", list.Build());
    }
    {
        BinaryList list = good;
        list.objects[0] = ArrayObject({1, 9});
        add("reference out of range", list.Build());
    }
    {
        BinaryList list = good;
        list.refSize = 0;
        add("reference size 0", list.Build());
    }
    {
        BinaryList list = good;
        // The table entries get a leading zero byte and keep their correct values, so the width
        // itself is the one thing wrong.
        list.offsetSize = 9;
        add("offset size 9", list.Build());
    }
    {
        BinaryList list;
        // Object 0 refers to itself. Following references without remembering the current path
        // would not end.
        list.objects = {ArrayObject({0})};
        add("array holding itself", list.Build());
    }
    {
        BinaryList list;
        // The dictionary's value is an array that refers back to the dictionary, so the cycle
        // spans two kinds of container.
        list.objects = {{0xD1, 0x01, 0x02}, {0x51, 'k'}, ArrayObject({0})};
        add("cycle through a dictionary", list.Build());
    }
    // Tries the five kinds that carry a count: data, one-byte strings, two-byte strings, arrays
    // and dictionaries.
    for (uint8_t kind : {0x40, 0x50, 0x60, 0xA0, 0xD0}) {
        BinaryList list;
        list.objects = {Claiming(kind, uint64_t{1} << 40)};
        add("huge count of kind " + std::to_string(kind >> 4), list.Build());
        // With the largest 64-bit count, adding to it or multiplying it by an element size wraps
        // round to a smaller number, so a length check done after such arithmetic could pass.
        list.objects = {Claiming(kind, ~uint64_t{0})};
        add("maximal count of kind " + std::to_string(kind >> 4), list.Build());
    }
    {
        // Each array refers twice to the next: 2^40 objects once expanded.
        BinaryList list;
        // The input has 41 small objects and no cycle, so neither its size nor a cycle check stops
        // it. A limit on the number of expanded objects has to.
        for (uint64_t i = 0; i < 40; ++i) list.objects.push_back(ArrayObject({i + 1, i + 1}));
        list.objects.push_back({0x09});
        add("exponential sharing", list.Build());
    }
    {
        BinaryList list;
        list.objects = {{0x17, 1, 2}};  // an 8-byte integer with 2 bytes
        add("integer past the end", list.Build());
    }

    // Taken after the sample tree was built, so its objects are part of the starting number and
    // may stay alive.
    const long live = qwplatform::testing::LiveObjectCount();
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(ReadData(bytes, kCFPropertyListMutableContainersAndLeaves, &error));
        EXPECT_FALSE(error.empty());
        // Preset to a value that is no format, so the check below can tell whether a failed read
        // wrote to it.
        CFPropertyListFormat format = -1;
        EXPECT_FALSE(Read(bytes, kCFPropertyListImmutable, &format));
        EXPECT_EQ(-1, format);
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());

    // A null error pointer is allowed.
    CFPtr garbage = Data(Text("garbage"));
    EXPECT_EQ(nullptr, CFPropertyListCreateFromXMLData(kCFAllocatorDefault,
                                                       static_cast<CFDataRef>(garbage.get()),
                                                       kCFPropertyListImmutable, nullptr));
}

// Every truncation and many single-byte changes of both formats: each read answers an object or
// null with an error, and leaks nothing (the sanitizer build checks the memory).
TEST(CFPropertyList, DamagedBytesNeverCrash) {
    // A small tree that still contains each kind of value, so that damage at each position stays
    // affordable and reaches all the decoders.
    CFPtr s = Str("text \xC3\xA9");
    CFPtr n = Int(-123456789);
    CFPtr r = Real(2.5);
    CFPtr d = Data({1, 2, 3});
    CFPtr t = Date(12.5);
    CFPtr inner = Array({s.get(), n.get(), kCFBooleanTrue});
    CFPtr tree = Dict({{"s", s.get()},
                       {"n", n.get()},
                       {"r", r.get()},
                       {"d", d.get()},
                       {"t", t.get()},
                       {"a", inner.get()},
                       {"b", kCFBooleanFalse}});
    const long live = qwplatform::testing::LiveObjectCount();
    for (CFPropertyListFormat format : kFormats) {
        const Bytes good = Write(tree.get(), format);
        std::vector<Bytes> damaged;
        // Covers each length from 0 up to one byte short of the whole.
        for (size_t cut = 0; cut < good.size(); ++cut) {
            damaged.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
        }
        for (size_t at = 0; at < good.size(); ++at) {
            // With the increment below, each position gets five variants. In the binary form the
            // values hit both halves of marker bytes: 0F, for example, sets the low half, where
            // counts are kept.
            for (uint8_t value : {0x00, 0x0F, 0x7F, 0xFF}) {
                Bytes bytes = good;
                bytes[at] = value;
                damaged.push_back(bytes);
            }
            Bytes bytes = good;
            // Moves a byte to its neighbour value, such as a count or reference that is too large
            // by one. A byte of FF wraps to 0.
            ++bytes[at];
            damaged.push_back(bytes);
        }
        // And random changes of a few bytes, the same on every run.
        std::mt19937 random(12345);
        for (int i = 0; i < 3000; ++i) {
            Bytes bytes = good;
            const int changes = 1 + static_cast<int>(random() % 4);
            for (int c = 0; c < changes; ++c) {
                // The same position may be drawn twice, and a byte may get its old value, so some
                // of these inputs can turn out undamaged. The check below allows for that.
                bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
            }
            damaged.push_back(bytes);
        }
        for (const Bytes& bytes : damaged) {
            std::string error;
            CFPtr plist = ReadData(bytes, kCFPropertyListMutableContainersAndLeaves, &error);
            // Does not say which inputs must fail, since some changes give another valid list. It
            // requires just that an object and an error never come together or are both missing.
            EXPECT_EQ(plist == nullptr, !error.empty());
        }
    }
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
}

// Numbers, dates, data and booleans whose text does not parse are refused, not read as 0.
TEST(CFPropertyList, GarbledValueTextsAreRefused) {
    // 18446744073709551616 is 2^64, one more than the largest unsigned value, and
    // -9223372036854775809 is one below the smallest signed value. Both must be refused instead of
    // wrapping.
    const char* const bad[] = {
        "<integer>12abc</integer>", "<integer></integer>", "<integer/>", "<integer>--1</integer>",
        "<integer>0x</integer>", "<integer>18446744073709551616</integer>",
        "<integer>-9223372036854775809</integer>", "<integer>1.5</integer>", "<real>1.5x</real>",
        "<real></real>", "<real>e5</real>", "<real>1e</real>", "<real>nanx</real>",
        "<date>garbage</date>", "<date>2001-13-01T00:00:00Z</date>",
        "<date>2001-01-01T24:00:00Z</date>", "<date>2001-01-01</date>", "<date/>",
        "<data>!!!</data>", "<true>x</true>",
        // Comments and CDATA hide nothing from the check.
        "<integer><!---->12abc</integer>", "<integer>12<!---->abc</integer>",
        "<integer><![CDATA[12abc]]></integer>", "<real><!-- x -->1.5x</real>",
        "<date><![CDATA[xx]]></date>", "<date><!---->garbage</date>",
        "<data><![CDATA[!!!]]></data>", "<data>AAAA<!---->!!!</data>", "<true><![CDATA[x]]></true>",
        // Days that are not in the calendar, and the year 0.
        "<date>2001-02-31T00:00:00Z</date>", "<date>2001-02-29T00:00:00Z</date>",
        "<date>1900-02-29T00:00:00Z</date>", "<date>2001-04-31T00:00:00Z</date>",
        "<date>2001-01-00T00:00:00Z</date>", "<date>0000-01-01T00:00:00Z</date>",
        "<date>0000-12-31T23:59:59Z</date>"};
    for (const char* leaf : bad) {
        SCOPED_TRACE(leaf);
        std::string error;
        // The leaf is placed directly under the root element, so the failed value is the whole
        // list and cannot be dropped unnoticed from a container.
        EXPECT_FALSE(ReadData(Text(std::string("<plist>") + leaf + "</plist>"),
                              kCFPropertyListImmutable, &error));
        EXPECT_FALSE(error.empty());
    }
    {
        // Text after a NUL byte would be lost: such a list reads as nothing.
        static const char kNul[] = "<plist><string>ab\0\0cd</string></plist>";
        std::string error;
        // The size of the array minus its terminator keeps the NUL bytes in the middle; building
        // the text from the bare pointer would end at "ab".
        EXPECT_FALSE(
            ReadData(Text(std::string(kNul, sizeof kNul - 1)), kCFPropertyListImmutable, &error));
        EXPECT_FALSE(error.empty());
    }
    const struct {
        const char* leaf;
        // Integers are compared as doubles too. The values listed are either small or a power of
        // two, so the conversion is exact.
        double value;
    } good[] = {{"<integer> 12 </integer>", 12},
                {"<integer>+7</integer>", 7},
                {"<integer>0x10</integer>", 16},
                {"<integer>-9223372036854775808</integer>", -9223372036854775808.0},
                {"<integer>18446744073709551615</integer>", -1},  // the bits of -1
                {"<real>.5</real>", 0.5},
                {"<real>5.</real>", 5},
                {"<real> -2.5e-3 </real>", -2.5e-3},
                {"<real>1E3</real>", 1000},
                {"<real>+infinity</real>", std::numeric_limits<double>::infinity()},
                {"<real>-inf</real>", -std::numeric_limits<double>::infinity()},
                {"<real>1e999</real>", std::numeric_limits<double>::infinity()}};
    for (const auto& g : good) {
        SCOPED_TRACE(g.leaf);
        CFPtr number =
            ReadData(Text(std::string("<plist>") + g.leaf + "</plist>"), kCFPropertyListImmutable);
        ASSERT_TRUE(number);
        double value = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(number.get()), kCFNumberFloat64Type, &value);
        // Exact comparison is intended: a parser that is off in the last bit should fail.
        EXPECT_EQ(g.value, value);
    }
    // Stands apart from the table because NaN is not equal to itself as a double.
    CFPtr nan = ReadData(Text("<plist><real>NaN</real></plist>"), kCFPropertyListImmutable);
    EXPECT_TRUE(CFEqual(kCFNumberNaN, nan.get()));
    // Valid text split by comments or wrapped in CDATA reads as the whole text says.
    const struct {
        // Pairs a leaf broken up by comments, CDATA or processing instructions with the plain form
        // that must read the same. The last three dates have no split: they are the limits of what
        // is accepted, including a real 29 February.
        const char* leaf;
        const char* plain;
    } split[] = {
        {"<integer>1<!---->2</integer>", "<integer>12</integer>"},
        {"<integer><![CDATA[ 12 ]]></integer>", "<integer>12</integer>"},
        {"<integer>-<?pi x?>3</integer>", "<integer>-3</integer>"},
        {"<real>1<!-- half -->.5</real>", "<real>1.5</real>"},
        {"<date>2001-<!---->01-02T03:04:05Z</date>", "<date>2001-01-02T03:04:05Z</date>"},
        {"<date><![CDATA[2001-01-02T03:04:05Z]]></date>", "<date>2001-01-02T03:04:05Z</date>"},
        {"<data>QU<!---->JD</data>", "<data>QUJD</data>"},
        {"<data><![CDATA[QUJD]]></data>", "<data>QUJD</data>"},
        {"<true><!-- yes --></true>", "<true/>"},
        {"<string>a<!---->b<![CDATA[<c>]]></string>", "<string>ab&lt;c&gt;</string>"},
        {"<date>2000-02-29T00:00:00Z</date>", "<date>2000-02-29T00:00:00Z</date>"},
        {"<date>0001-01-01T00:00:00Z</date>", "<date>0001-01-01T00:00:00Z</date>"},
        {"<date>9999-12-31T23:59:59Z</date>", "<date>9999-12-31T23:59:59Z</date>"}};
    for (const auto& c : split) {
        SCOPED_TRACE(c.leaf);
        // Both forms are wrapped in an array, so the value is read as an element rather than as
        // the root.
        CFPtr read = ReadData(Text(std::string("<plist><array>") + c.leaf + "</array></plist>"),
                              kCFPropertyListImmutable);
        CFPtr plain = ReadData(Text(std::string("<plist><array>") + c.plain + "</array></plist>"),
                               kCFPropertyListImmutable);
        ASSERT_TRUE(read);
        ASSERT_TRUE(plain);
        EXPECT_TRUE(CFEqual(plain.get(), read.get()));
    }
    CFPtr data =
        ReadData(Text("<plist><data>\n\tQUJD\n\tRA==\n</data></plist>"), kCFPropertyListImmutable);
    ASSERT_TRUE(data);
    // Line breaks and tabs between the groups are skipped: QUJD decodes to three bytes and RA== to
    // one, four together.
    EXPECT_EQ(4, CFDataGetLength(static_cast<CFDataRef>(data.get())));
}

// A planted file whose dates one form cannot hold (the year 0 in XML, 1e300 seconds in a
// binary list) is refused when read, so that whatever reads can be written in both forms.
TEST(CFPropertyList, WhatIsReadCanBeWrittenInBothForms) {
    const std::string folder = std::string(QW_SOURCE_DIR) + "/fuzz/regressions/dictionary/";
    for (const char* name : {"date-year-0000.xml", "date-1e300.bplist"}) {
        SCOPED_TRACE(name);
        const Bytes bytes = ReadFile(folder + name);
        // A missing file reads as empty and would be refused as well, which would let the test
        // pass without having tested the date.
        ASSERT_FALSE(bytes.empty());
        std::string error;
        EXPECT_FALSE(ReadData(bytes, kCFPropertyListMutableContainersAndLeaves, &error));
        // The message has to mention the date, so that a refusal for some other reason does not
        // satisfy the test.
        EXPECT_NE(std::string::npos, error.find("date")) << error;
    }
    // The first and last moments of the years 1 to 9999 read and write in both forms.
    for (double at : {-63113904000.0, 252423993599.75}) {
        SCOPED_TRACE(at);
        CFPtr date = Date(at);
        const Bytes binary = Write(date.get(), kCFPropertyListBinaryFormat_v1_0);
        CFPtr back = ReadData(binary, kCFPropertyListImmutable);
        ASSERT_TRUE(back);
        // What was read from the binary form must also be writable as XML, the stricter of the two
        // in how it holds dates.
        EXPECT_FALSE(Write(back.get(), kCFPropertyListXMLFormat_v1_0).empty());
    }
}

// The last moments of the year 9999 and the first of the year 1 are written and read back in
// both forms; a moment outside those years is refused by both writers and both readers, so
// nothing is written that cannot be read.
TEST(CFPropertyList, DatesOfTheYears1To9999AreWrittenAndReadBackOthersRefused) {
    const struct {
        // Does double duty: it labels the case, and for whole seconds it is also the text placed
        // in the XML below.
        const char* name;
        double at;
        bool kept;
    } cases[] = {
        {"0001-01-01T00:00:00Z", -63113904000.0, true},
        {"half a second before the year 1", -63113904000.5, false},
        {"9999-12-31T00:00:00Z", 252423907200.0, true},
        {"9999-12-31T23:59:59Z", 252423993599.0, true},
        {"9999-12-31T23:59:59.75Z", 252423993599.75, true},
        {"10000-01-01T00:00:00Z", 252423993600.0, false},
        {"10001-01-01T00:00:00Z", 252423993600.0 + 366 * 86400.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFPtr date = Date(c.at);
        for (CFPropertyListFormat format : kFormats) {
            SCOPED_TRACE(format);
            std::string error;
            const Bytes bytes = Write(date.get(), format, &error);
            // A refused date must give the same message in both forms. There are no bytes to read
            // back, so the rest of the loop is skipped.
            if (!c.kept) {
                EXPECT_TRUE(bytes.empty());
                EXPECT_EQ("date out of range", error);
                continue;
            }
            CFPtr back = ReadData(bytes, kCFPropertyListImmutable, &error);
            ASSERT_TRUE(back) << error;
            ASSERT_EQ(CFDateGetTypeID(), CFGetTypeID(back.get()));
            // XML holds whole seconds, binary the exact time.
            const double expected =
                format == kCFPropertyListXMLFormat_v1_0 ? std::floor(c.at) : c.at;
            EXPECT_DOUBLE_EQ(expected, CFDateGetAbsoluteTime(static_cast<CFDateRef>(back.get())));
        }
        // The readers take the same dates: a binary list holding the exact time, and the XML
        // text of the whole second where it has four digits for the year.
        uint64_t bits = 0;
        // Copies the bits of the double, which Put then writes highest byte first, as a binary
        // date stores them. This tests the reader with times that the writer refuses.
        std::memcpy(&bits, &c.at, sizeof bits);
        BinaryList list;
        list.objects = {{0x33}};
        BinaryList::Put(list.objects[0], bits, 8);
        std::string error;
        EXPECT_EQ(c.kept, ReadData(list.Build(), kCFPropertyListImmutable, &error) != nullptr)
            << error;
        // Skips the times with a fraction, whose names are not usable as XML text. The five-digit
        // years do get here and must be refused.
        if (c.at == std::floor(c.at)) {
            const std::string text = c.name;
            const Bytes xml = Text("<plist><date>" + text + "</date></plist>");
            EXPECT_EQ(c.kept, ReadData(xml, kCFPropertyListImmutable, &error) != nullptr) << error;
        }
    }
}

TEST(CFPropertyList, DeepButBoundedNestingIsRead) {
    // 500 levels must work and 600 must not, as the test of bad input requires. Lowering the limit
    // below 500 breaks this test.
    for (const Bytes& bytes : {NestedXML(500), NestedBinary(500)}) {
        CFPtr plist = ReadData(bytes, kCFPropertyListImmutable);
        ASSERT_TRUE(plist);
        // And written back in both formats.
        for (CFPropertyListFormat format : kFormats) {
            // The temporary owner lasts until the comparison has been made, because it belongs to
            // the same full statement.
            EXPECT_TRUE(CFEqual(
                plist.get(), ReadData(Write(plist.get(), format), kCFPropertyListImmutable).get()));
        }
    }
}

TEST(CFPropertyList, TooManyObjectsAreRefused) {
    // Over four million objects: refused before libplist builds them, in both formats.
    const size_t count = (size_t{1} << 22) + 1;
    // The count is 2^22 + 1 = 4194305, and the array itself comes on top of that.
    std::string xml = "<plist><array>";
    for (size_t i = 0; i < count; ++i) xml += "<true/>";
    xml += "</array></plist>";
    std::string error;
    EXPECT_FALSE(ReadData(Text(xml), kCFPropertyListImmutable, &error));
    EXPECT_FALSE(error.empty());
    BinaryList list;
    // The file has just two objects, but the array refers to the second one over four million
    // times. The limit therefore has to count references and not the objects stored.
    list.objects = {ArrayObject(std::vector<uint64_t>(count, 1)), {0x09}};
    error.clear();
    EXPECT_FALSE(ReadData(list.Build(), kCFPropertyListImmutable, &error));
    EXPECT_FALSE(error.empty());
}

TEST(CFPropertyList, SharedObjectsInABinaryListAreExpanded) {
    // One string referred to by every element, as writers that unique values produce.
    BinaryList list;
    // A thousand references exceed the short form, so the array uses the separate count. One byte
    // per reference is enough, as the list has two objects.
    std::vector<uint64_t> refs(1000, 1);
    list.refSize = 1;
    list.objects = {ArrayObject(refs), {0x53, 'a', 'b', 'c'}};
    CFPtr plist = ReadData(list.Build(), kCFPropertyListImmutable);
    ASSERT_TRUE(plist);
    EXPECT_EQ(1000, CFArrayGetCount(static_cast<CFArrayRef>(plist.get())));
    EXPECT_TRUE(
        CFEqual(CFSTR("abc"), CFArrayGetValueAtIndex(static_cast<CFArrayRef>(plist.get()), 999)));
}

TEST(CFPropertyList, SharedObjectsStayApartWhereTheReadMayChangeThem) {
    // Two references to one string and two to one array holding it.
    BinaryList list;
    // Object 0 refers twice to the string and twice to the inner array, whose one element is that
    // same string. The string is thus reached by four paths.
    list.objects = {ArrayObject({1, 1, 2, 2}), {0x53, 'a', 'b', 'c'}, ArrayObject({1})};
    const Bytes bytes = list.Build();
    for (CFOptionFlags options : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                  kCFPropertyListMutableContainersAndLeaves}) {
        SCOPED_TRACE(options);
        CFPtr plist = ReadData(bytes, options);
        ASSERT_TRUE(plist);
        auto root = static_cast<CFArrayRef>(plist.get());
        ASSERT_EQ(4, CFArrayGetCount(root));
        // Removes the const so that the elements can be passed to the changing calls. Those are
        // used just under the options that allow them.
        auto at = [root](CFIndex i) { return const_cast<void*>(CFArrayGetValueAtIndex(root, i)); };
        EXPECT_TRUE(CFEqual(CFSTR("abc"), at(0)));
        EXPECT_TRUE(CFEqual(CFSTR("abc"), at(1)));
        if (options != kCFPropertyListImmutable) {
            // Elements 2 and 3 come from one stored array. Growing the first to two values must
            // leave the second at one, which shows that they became separate objects.
            CFArrayAppendValue(static_cast<CFMutableArrayRef>(at(2)), kCFBooleanTrue);
            EXPECT_EQ(2, CFArrayGetCount(static_cast<CFArrayRef>(at(2))));
            EXPECT_EQ(1, CFArrayGetCount(static_cast<CFArrayRef>(at(3))));
        }
        if (options == kCFPropertyListMutableContainersAndLeaves) {
            // Changes the string at position 0. Its twin at position 1 and the one inside the
            // array at position 3 must keep the old text.
            CFStringAppend(static_cast<CFMutableStringRef>(at(0)), CFSTR("!"));
            EXPECT_TRUE(CFEqual(CFSTR("abc!"), at(0)));
            EXPECT_TRUE(CFEqual(CFSTR("abc"), at(1)));
            EXPECT_TRUE(
                CFEqual(CFSTR("abc"), CFArrayGetValueAtIndex(static_cast<CFArrayRef>(at(3)), 0)));
        }
    }
}

// References of every width read alike; the one- and two-byte forms have paths of their own.
TEST(CFPropertyList, BinaryReferencesOfEveryWidthRead) {
    // Builds a dictionary whose key "a" holds an array of three: the integer 7, the string used as
    // the key, and whatever the last reference names. There are four objects, so 3 is valid and 4
    // is not.
    auto withRefs = [](unsigned width, uint64_t last) {
        BinaryList list;
        list.refSize = width;
        Bytes dict = {0xD1};
        BinaryList::Put(dict, 1, width);
        BinaryList::Put(dict, 2, width);
        list.objects = {dict, {0x51, 'a'}, ArrayObject({3, 1, last}, width), {0x10, 7}};
        return list.Build();
    };
    for (unsigned width = 1; width <= 8; ++width) {
        SCOPED_TRACE(width);
        CFPtr plist = ReadData(withRefs(width, 3), kCFPropertyListImmutable);
        ASSERT_TRUE(plist);
        EXPECT_EQ((std::vector<std::string>{"a"}), Keys(plist.get()));
        auto array = static_cast<CFArrayRef>(Get(plist.get(), "a"));
        ASSERT_EQ(3, CFArrayGetCount(array));
        EXPECT_TRUE(CFEqual(CFSTR("a"), CFArrayGetValueAtIndex(array, 1)));
        // Compares addresses: in an immutable read, two references to one stored integer give one
        // object.
        EXPECT_EQ(CFArrayGetValueAtIndex(array, 0), CFArrayGetValueAtIndex(array, 2));
        // Past the last object, also by a high byte alone.
        EXPECT_FALSE(ReadData(withRefs(width, 4), kCFPropertyListImmutable));
        if (width > 1) {
            // For a width of 2 this is 256, and with the 3 added the reference is 0103. A reader
            // that looked at the low byte alone would take it for the valid 3.
            const uint64_t high = uint64_t{1} << (8 * (width - 1));
            EXPECT_FALSE(ReadData(withRefs(width, high | 3), kCFPropertyListImmutable));
        }
    }
}

TEST(CFPropertyList, XMLWithAByteOrderMarkIsRead) {
    // The first three bytes are the UTF-8 byte order mark, which comes before the XML declaration
    // and must not be taken for content.
    CFPtr plist = ReadData(Text("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<plist version=\"1.0\"><string>x</string></plist>"),
                           kCFPropertyListImmutable);
    EXPECT_TRUE(CFEqual(CFSTR("x"), plist.get()));
}

TEST(CFPropertyList, RepeatedKeysKeepTheFirstPlaceAndTheLastValue) {
    BinaryList list;
    // The dictionary lists keys a, b, a and then values 1, 2, 3. The result has a first with the
    // value 3, and b second with 2.
    list.objects = {
        {0xD3, 1, 2, 1, 3, 4, 5}, {0x51, 'a'}, {0x51, 'b'}, {0x10, 1}, {0x10, 2}, {0x10, 3}};
    // The repeated key as a second string object of the same text.
    BinaryList twoObjects = list;
    // Reference 6 is the string appended on the next line. The repeat is now a different object
    // with the same text, so comparing object numbers would not find it.
    twoObjects.objects[0] = {0xD3, 1, 2, 6, 3, 4, 5};
    twoObjects.objects.push_back({0x51, 'a'});
    std::string xml =
        "<plist><dict><key>a</key><integer>1</integer><key>b</key><integer>2</integer>"
        "<key>a</key><integer>3</integer></dict></plist>";
    for (const Bytes& bytes : {list.Build(), twoObjects.Build(), Text(xml)}) {
        for (CFOptionFlags options : {kCFPropertyListImmutable, kCFPropertyListMutableContainers}) {
            CFPtr plist = ReadData(bytes, options);
            ASSERT_TRUE(plist);
            EXPECT_EQ((std::vector<std::string>{"a", "b"}), Keys(plist.get()));
            SInt64 a = 0;
            CFNumberGetValue(static_cast<CFNumberRef>(Get(plist.get(), "a")), kCFNumberSInt64Type,
                             &a);
            EXPECT_EQ(3, a);
        }
    }
}

// The XML form is read through libplist's tree and converted here; the binary form is read
// straight from its bytes by a reader of its own. Random trees, and a wide dictionary with
// repeated keys, read from both forms under every option must answer the same content in the
// same order (the XML written back from each read is byte for byte the same), and containers
// (leaves too where asked) must take changes.
TEST(CFPropertyList, XMLReadsAgreeWithBinaryReadsUnderEveryOption) {
    // Fixed seed and whole seconds: with fractions, the XML and the binary readings of a date
    // would rightly differ.
    std::mt19937_64 random(41);
    std::vector<CFPtr> trees;
    for (int i = 0; i < 60; ++i) trees.push_back(RandomTree(random, 4, false));
    std::string wide = "<plist><dict>";
    for (int i = 0; i < 400; ++i) {
        // 37 has no factor in common with 150, so each block of 150 steps uses all 150 keys once.
        // Keys come back after 150 steps, and the last value counts.
        wide += "<key>k" + std::to_string(i * 37 % 150) + "</key><array><integer>" +
                std::to_string(i) + "</integer><string>s" + std::to_string(i) + "</string></array>";
    }
    wide += "</dict></plist>";
    CFPtr wideTree = ReadData(Text(wide), kCFPropertyListImmutable);
    ASSERT_TRUE(wideTree);
    ASSERT_EQ(150, CFDictionaryGetCount(static_cast<CFDictionaryRef>(wideTree.get())));
    SInt64 last = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(
                         static_cast<CFArrayRef>(Get(wideTree.get(), "k0")), 0)),
                     kCFNumberSInt64Type, &last);
    EXPECT_EQ(300, last);  // k0 is written at i = 0, 150 and 300: its last value
    EXPECT_EQ("k0", Keys(wideTree.get())[0]);
    // Moves the owner into the list, after which the local variable is empty. The checks on the
    // wide tree therefore come before this line.
    trees.push_back(std::move(wideTree));
    for (const CFPtr& tree : trees) {
        const Bytes xml = Write(tree.get(), kCFPropertyListXMLFormat_v1_0);
        const Bytes binary = Write(tree.get(), kCFPropertyListBinaryFormat_v1_0);
        ASSERT_FALSE(xml.empty());
        ASSERT_FALSE(binary.empty());
        for (CFOptionFlags options : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                      kCFPropertyListMutableContainersAndLeaves}) {
            SCOPED_TRACE(options);
            CFPtr fromXML = ReadData(xml, options);
            CFPtr fromBinary = ReadData(binary, options);
            ASSERT_TRUE(fromXML);
            ASSERT_TRUE(fromBinary);
            EXPECT_TRUE(CFEqual(tree.get(), fromXML.get()));
            EXPECT_TRUE(CFEqual(fromBinary.get(), fromXML.get()));
            // Comparing the written bytes covers order as well as content, which CFEqual alone
            // would not for dictionaries.
            EXPECT_EQ(xml, Write(fromXML.get(), kCFPropertyListXMLFormat_v1_0));
            EXPECT_EQ(xml, Write(fromBinary.get(), kCFPropertyListXMLFormat_v1_0));
            if (options == kCFPropertyListImmutable) continue;
            // The random root can be of any kind, so the change that is tried depends on its type.
            // Numbers, dates, booleans and data are left without one here.
            const CFTypeID type = CFGetTypeID(fromXML.get());
            if (type == CFArrayGetTypeID()) {
                auto array = static_cast<CFMutableArrayRef>(const_cast<void*>(fromXML.get()));
                const CFIndex count = CFArrayGetCount(array);
                CFArrayAppendValue(array, kCFBooleanTrue);
                EXPECT_EQ(count + 1, CFArrayGetCount(array));
            } else if (type == CFDictionaryGetTypeID()) {
                auto dict = static_cast<CFMutableDictionaryRef>(const_cast<void*>(fromXML.get()));
                CFDictionarySetValue(dict, CFSTR("added key"), kCFBooleanTrue);
                EXPECT_EQ(kCFBooleanTrue, CFDictionaryGetValue(dict, CFSTR("added key")));
            } else if (type == CFStringGetTypeID() &&
                       options == kCFPropertyListMutableContainersAndLeaves) {
                auto string = static_cast<CFMutableStringRef>(const_cast<void*>(fromXML.get()));
                CFStringAppend(string, CFSTR("!"));
            }
        }
    }
}

// Past a few dozen keys the dictionary finds its keys through an index: repeated keys found
// there and before it keep the same first-place, last-value rule.
TEST(CFPropertyList, RepeatedKeysInALargeBinaryDictionary) {
    BinaryList list;
    const uint8_t keyCount = 40;
    const std::vector<uint8_t> keyRefs = [&] {
        // Object 0 is the dictionary, so key number k is object k + 1: reference 36 names "k35"
        // and reference 4 names "k03". Together that makes 42 entries.
        std::vector<uint8_t> refs;
        for (uint8_t k = 1; k <= keyCount; ++k) refs.push_back(k);
        refs.push_back(36);  // "k35" again
        refs.push_back(4);   // "k03" again
        return refs;
    }();
    const uint8_t entries = static_cast<uint8_t>(keyRefs.size());
    // The count of 42 does not fit into the marker, so it follows as a one-byte integer object.
    Bytes dict = {0xDF, 0x10, entries};
    dict.insert(dict.end(), keyRefs.begin(), keyRefs.end());
    // The values are the objects after the 40 keys: the first is object 41 and the last object 82,
    // and value v holds the number v.
    for (uint8_t v = 0; v < entries; ++v) dict.push_back(static_cast<uint8_t>(keyCount + 1 + v));
    list.objects.push_back(dict);
    std::vector<std::string> expected;
    for (uint8_t k = 0; k < keyCount; ++k) {
        const std::string name = "k" + std::to_string(k / 10) + std::to_string(k % 10);
        expected.push_back(name);
        list.objects.push_back({0x53, uint8_t(name[0]), uint8_t(name[1]), uint8_t(name[2])});
    }
    for (uint8_t v = 0; v < entries; ++v) list.objects.push_back({0x10, v});
    const Bytes bytes = list.Build();
    for (CFOptionFlags options : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                  kCFPropertyListMutableContainersAndLeaves}) {
        CFPtr plist = ReadData(bytes, options);
        ASSERT_TRUE(plist);
        EXPECT_EQ(expected, Keys(plist.get()));
        // The repeats are entries 40 and 41, so k35 ends with 40 and k03 with 41, while the keys
        // without a repeat keep their own number.
        for (const auto& [key, want] : std::vector<std::pair<const char*, SInt64>>{
                 {"k00", 0}, {"k03", 41}, {"k34", 34}, {"k35", 40}, {"k39", 39}}) {
            SInt64 value = -1;
            CFNumberGetValue(static_cast<CFNumberRef>(Get(plist.get(), key)), kCFNumberSInt64Type,
                             &value);
            EXPECT_EQ(want, value) << key;
        }
        if (options != kCFPropertyListImmutable) {
            auto mutableDict = static_cast<CFMutableDictionaryRef>(const_cast<void*>(plist.get()));
            // Sets a key that exists, which must not add an entry, and then a new one: 40 becomes
            // 41. Finding the old key shows that lookups still work after the repeats.
            CFDictionarySetValue(mutableDict, CFSTR("k03"), kCFBooleanTrue);
            CFDictionarySetValue(mutableDict, CFSTR("new"), kCFBooleanTrue);
            EXPECT_EQ(keyCount + 1, CFDictionaryGetCount(mutableDict));
            EXPECT_EQ(kCFBooleanTrue, Get(plist.get(), "k03"));
        }
    }
}

TEST(CFPropertyList, StreamLengthLimitsWhatIsRead) {
    CFPtr tree = Dict({{"a", kCFBooleanTrue}});
    for (CFPropertyListFormat format : kFormats) {
        Bytes bytes = Write(tree.get(), format);
        const CFIndex length = static_cast<CFIndex>(bytes.size());
        // Six extra bytes after the list. They would spoil both forms if they were read along with
        // it.
        bytes.insert(bytes.end(), {'j', 'u', 'n', 'k', '<', '<'});
        CFReadStreamRef stream =
            CFReadStreamCreateWithBytesNoCopy(kCFAllocatorDefault, bytes.data(),
                                              static_cast<CFIndex>(bytes.size()), kCFAllocatorNull);
        ASSERT_TRUE(CFReadStreamOpen(stream));
        CFPropertyListFormat seen = 0;
        // Passing the true length tells the reader where the list ends within the longer stream.
        CFPtr plist(CFPropertyListCreateFromStream(kCFAllocatorDefault, stream, length,
                                                   kCFPropertyListImmutable, &seen, nullptr));
        EXPECT_TRUE(CFEqual(tree.get(), plist.get()));
        EXPECT_EQ(format, seen);
        // The rest of the stream is still there.
        UInt8 rest[16];
        // Exactly the six extra bytes are left, so the reader took no more than it was told to.
        EXPECT_EQ(6, CFReadStreamRead(stream, rest, sizeof rest));
        CFRelease(stream);
        // Asking for everything, or for more than is left, reads the stream to its end.
        for (CFIndex asked : {CFIndex(0), length + 1}) {
            Bytes exact = Write(tree.get(), format);
            CFReadStreamRef whole = CFReadStreamCreateWithBytesNoCopy(
                kCFAllocatorDefault, exact.data(), static_cast<CFIndex>(exact.size()),
                kCFAllocatorNull);
            ASSERT_TRUE(CFReadStreamOpen(whole));
            CFPtr read(CFPropertyListCreateFromStream(kCFAllocatorDefault, whole, asked,
                                                      kCFPropertyListImmutable, nullptr, nullptr));
            EXPECT_TRUE(CFEqual(tree.get(), read.get()));
            EXPECT_EQ(0, CFReadStreamRead(whole, rest, sizeof rest));
            // A second read from the exhausted stream finds no bytes, which is an error and not an
            // empty list.
            EXPECT_EQ(nullptr,
                      CFPropertyListCreateFromStream(kCFAllocatorDefault, whole, 0,
                                                     kCFPropertyListImmutable, nullptr, nullptr));
            CFRelease(whole);
        }
    }
    // Streams never opened can be neither written nor read.
    CFWriteStreamRef unopened =
        CFWriteStreamCreateWithAllocatedBuffers(kCFAllocatorDefault, kCFAllocatorDefault);
    CFStringRef writeError = nullptr;
    // Writing to a stream that was not opened must answer 0 and give an error text, which then
    // belongs to the test.
    EXPECT_EQ(0, CFPropertyListWriteToStream(tree.get(), unopened, kCFPropertyListBinaryFormat_v1_0,
                                             &writeError));
    EXPECT_NE(nullptr, writeError);
    if (writeError != nullptr) CFRelease(writeError);
    CFRelease(unopened);
    const UInt8 bytes[] = "<plist><true/></plist>";
    // The size leaves out the terminating NUL of the literal, which is not part of the list.
    CFReadStreamRef closed = CFReadStreamCreateWithBytesNoCopy(kCFAllocatorDefault, bytes,
                                                               sizeof bytes - 1, kCFAllocatorNull);
    CFStringRef error = nullptr;
    EXPECT_EQ(nullptr, CFPropertyListCreateFromStream(kCFAllocatorDefault, closed, 0,
                                                      kCFPropertyListImmutable, nullptr, &error));
    EXPECT_NE(nullptr, error);
    if (error != nullptr) CFRelease(error);
    CFRelease(closed);
}

// One immutable tree written and read on several threads at once.
TEST(CFPropertyList, ThreadsShareAnImmutableTree) {
    CFPtr tree = SampleTree();
    // An immutable deep copy holds no mutable containers, so the threads share a tree that nothing
    // can change while they write it.
    CFPtr frozen(
        CFPropertyListCreateDeepCopy(kCFAllocatorDefault, tree.get(), kCFPropertyListImmutable));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is captured by value because the loop goes on changing it. The rest is
        // captured by reference, which holds since the threads are joined before these variables
        // end.
        threads.emplace_back([&, t] {
            const CFPropertyListFormat format = kFormats[t % 2];
            for (int i = 0; i < 50; ++i) {
                CFPtr back = ReadData(Write(frozen.get(), format), kCFPropertyListImmutable);
                // Counts failures in an atomic that is checked once after the join. The four
                // threads make 200 round trips, with two threads on each form.
                if (!back || !CFEqual(frozen.get(), back.get())) ++failures;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(0, failures.load());
}

// Reals are written and read the same under a locale whose decimal mark is a comma.
TEST(CFPropertyList, RealsIgnoreTheProcessLocale) {
    if (!cftest::SetCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma";
    char probe[16];
    // Makes sure that the comma is really in use for formatting. Without this the test could pass
    // under a locale that changes nothing.
    std::snprintf(probe, sizeof probe, "%.1f", 0.5);
    ASSERT_STREQ("0,5", probe);

    CFPtr half = Real(0.5);
    CFPtr tree = Array({half.get()});
    const Bytes xml = Write(tree.get(), kCFPropertyListXMLFormat_v1_0);
    const std::string text(xml.begin(), xml.end());
    EXPECT_NE(std::string::npos, text.find("<real>0.5</real>")) << text;
    CFPtr back = ReadData(xml, kCFPropertyListImmutable);
    EXPECT_TRUE(CFEqual(tree.get(), back.get()));
    // The locale belongs to the whole process, so it is set back for the tests that run later.
    setlocale(LC_ALL, "C");
}

}  // namespace

// Read immutable, arrays of a few values keep them in the array object itself: each size on
// either side of that answers the same to every reading call and copies alike.
TEST(CFPropertyList, ShortReadArraysAnswerLikeLongerOnes) {
    const char* const texts[] = {"zero", "one", "two", "three", "four"};
    // Lengths 0 to 4 cross the point at which elements stop being kept inside the array object.
    for (CFIndex count = 0; count <= 4; ++count) {
        SCOPED_TRACE(count);
        std::vector<CFPtr> items;
        std::vector<CFTypeRef> refs;
        for (CFIndex i = 0; i < count; ++i) {
            items.push_back(Str(texts[i]));
            refs.push_back(items.back().get());
        }
        CFPtr built(CFArrayCreate(nullptr, refs.data(), count, &kCFTypeArrayCallBacks));
        // Holds the array twice. The second occurrence is examined below, so a repeated array has
        // to answer like a first one.
        CFPtr tree = Array({built.get(), built.get()});
        CFPtr read =
            ReadData(Write(tree.get(), kCFPropertyListBinaryFormat_v1_0), kCFPropertyListImmutable);
        ASSERT_TRUE(read);
        ASSERT_TRUE(CFEqual(tree.get(), read.get()));
        auto array =
            static_cast<CFArrayRef>(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(read.get()), 1));
        EXPECT_TRUE(CFEqual(array, built.get()));
        EXPECT_TRUE(CFEqual(built.get(), array));
        ASSERT_EQ(count, CFArrayGetCount(array));
        // One slot more than needed, so that the pointer is valid even for a count of 0.
        std::vector<const void*> values(static_cast<size_t>(count) + 1, nullptr);
        CFArrayGetValues(array, CFRangeMake(0, count), values.data());
        for (CFIndex i = 0; i < count; ++i) {
            EXPECT_TRUE(CFEqual(refs[i], CFArrayGetValueAtIndex(array, i)));
            EXPECT_EQ(CFArrayGetValueAtIndex(array, i), values[i]);
            // The texts are all different, so the first match for an element is its own position.
            EXPECT_EQ(i, CFArrayGetFirstIndexOfValue(array, CFRangeMake(0, count), refs[i]));
        }
        CFPtr copy(CFArrayCreateMutableCopy(nullptr, 0, array));
        auto mutableCopy = static_cast<CFMutableArrayRef>(const_cast<void*>(copy.get()));
        // The mutable copy must be able to grow even if the original keeps its elements in fixed
        // space.
        CFArrayAppendValue(mutableCopy, kCFBooleanTrue);
        EXPECT_EQ(count + 1, CFArrayGetCount(mutableCopy));
        EXPECT_TRUE(CFEqual(array, CFPtr(CFArrayCreateCopy(nullptr, array)).get()));
        // The read array outlives the tree that held it.
        CFRetain(array);
        // Releases the whole tree while the test holds a reference to the inner array. The array
        // and its elements must stay readable until the matching release below.
        read.reset();
        EXPECT_EQ(count, CFArrayGetCount(array));
        if (count > 0) {
            EXPECT_TRUE(CFEqual(refs[0], CFArrayGetValueAtIndex(array, 0)));
        }
        CFRelease(array);
    }
}

// One-byte strings of every length around the reader's eight-byte steps, pure ASCII or with
// UTF-8 bytes in a later step, read as their text.
TEST(CFPropertyList, OneByteStringsOfEveryLengthReadAsTheirText) {
    std::vector<std::string> texts;
    // Lengths just below, at and just above 8 and 16, and others with and without a remainder,
    // cover the full steps and the tail.
    for (size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 24, 31}) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += static_cast<char>('A' + i % 26);
        texts.push_back(text);
    }
    // Nine ASCII bytes come first, so the two bytes of the letter are bytes 9 and 10. A check of
    // the first eight alone would take the string for pure ASCII.
    texts.push_back("abcdefghi\xC3\xA9jklmnop");  // U+00E9 in the second step
    texts.push_back("abcdefgh\x7F");              // DEL is ASCII
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        BinaryList list;
        // Uses the separate length even below 15, where a writer could put it in the marker. The
        // reader has to accept this longer form for short strings, including the empty one.
        Bytes string = {0x5F, 0x10, static_cast<uint8_t>(text.size())};
        string.insert(string.end(), text.begin(), text.end());
        list.objects = {string};
        // The two options give an immutable and a mutable string, which have to hold the same
        // text.
        for (CFOptionFlags options :
             {kCFPropertyListImmutable, kCFPropertyListMutableContainersAndLeaves}) {
            CFPtr read = ReadData(list.Build(), options);
            ASSERT_TRUE(read);
            EXPECT_TRUE(CFEqual(Str(text.c_str()).get(), read.get()));
        }
    }
}
