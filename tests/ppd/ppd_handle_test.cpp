// The PPD text reader: header attributes, the embedded property list, filters and the
// bundle locations, checked against libcups's own reading of the same files.
#include "ppd/APPDHandle.h"

#include <PrintCore/Testing.h>
#include <cups/ppd.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/CF_auto_ptr.h"
#include "foundation/FileTestSupport.h"
#include "platform/PrintCoreTestSupport.h"

using com_qw_dropwell_util_2_3_3::APPDHandle;
using filetest::String;
using filetest::TempFolder;
using filetest::Text;
using filetest::Url;
using filetest::UrlText;
using filetest::WriteFile;

namespace {

// Feeds PPD text to APPDHandle and compares its answers with expected text, with libcups and with
// bundle folders built on disk. Header and embedded-list cases hand raw bytes to the two Create
// methods, while the other tests write or name a file, initialise a handle and ask its getters,
// which read the file on first use. CF values are turned into text by Describe so that one
// comparison covers strings, arrays and absence. A handle keeps what it has derived, so the bundle
// helpers build a fresh handle for each PPD they write. Fixtures come from the source tree; other
// files live in a TempFolder.
std::string const kFixtures = std::string(QW_FIXTURES_DIR) + "/ppd/";

// CFDataCreate copies the bytes, so the result outlives the string passed in. The length comes
// from size(), which lets inputs hold NUL bytes and invalid UTF-8.
CF_auto_ptr<CFDataRef> Bytes(std::string const& text) {
    return CF_auto_ptr<CFDataRef>(CFDataCreate(
        nullptr, reinterpret_cast<UInt8 const*>(text.data()), static_cast<CFIndex>(text.size())));
}

// The value as text: a string itself, an array as its strings joined by "|", absence as
// "(none)".
std::string Describe(CFTypeRef value) {
    // Absence has to be settled first, because CFGetTypeID may not be called on null.
    if (value == nullptr)
        return "(none)";
    if (CFGetTypeID(value) == CFStringGetTypeID())
        return String(static_cast<CFStringRef>(value));
    if (CFGetTypeID(value) == CFArrayGetTypeID()) {
        std::string joined;
        CFArrayRef const array = static_cast<CFArrayRef>(value);
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            if (i > 0)
                joined += "|";
            // Elements go through Describe again, so one that is not a string shows as "(other)".
            // The brackets keep a one-element array apart from a plain string: "[a]" against "a".
            // An empty array gives "[]".
            joined += Describe(CFArrayGetValueAtIndex(array, i));
        }
        return "[" + joined + "]";
    }
    return "(other)";
}

// The lookup does not retain the value, so the result is copied into a std::string while the
// dictionary is alive. The temporary key lives until the end of the full expression, which covers
// the lookup. The dictionary must not be null.
std::string Attribute(CFDictionaryRef attributes, std::string const& keyword) {
    return Describe(CFDictionaryGetValue(attributes, Text(keyword).get()));
}

// One question put to a whole PPD text. `value` is in the form Describe gives, so "(none)" means
// that the keyword is absent and "" that it is present with no value.
struct AHeaderCase {
    std::string text;
    std::string keyword;
    std::string value;
};

// Several rows repeat a text to ask about another keyword, since one row checks one lookup.
// Together they fix where a keyword ends, which quotes are stripped, which lines are skipped and
// which line ends the header.
TEST(PPDHandleHeader, LinesAsTheAttributeTable) {
    // A keyword stops at the first blank or colon, so "*PageSize Letter/US Letter:" is stored as
    // PageSize. Only an enclosing pair of quotes is removed: `"one" "two"` becomes `one" "two`,
    // and an unclosed quote stays. OpenUI and OpenGroup end the reading, but JCLOpenUI and
    // OpenGroupX do not. Invalid UTF-8 costs only its own line. The rows with a NUL pass the
    // length 18 (8 + 1 + 8 bytes and the literal's terminator), because a plain C string would end
    // at the first NUL.
    std::vector<AHeaderCase> const cases = {
        {"*NickName: \"A B\"\r\n", "NickName", "A B"},
        {"*NickName: plain words\n", "NickName", "plain words"},
        {"*PageSize Letter/US Letter: \"<</PageSize[612 792]>>\"\n", "PageSize",
         "<</PageSize[612 792]>>"},
        {"*PageSize Letter/US Letter: x\n", "PageSize Letter/US Letter", "(none)"},
        {"*%Comment: with a colon\n", "%Comment", "(none)"},
        {"*%Comment: with a colon\n", "Comment", "(none)"},
        {"*Open: \"no closing quote\n", "Open", "\"no closing quote"},
        {"*Two: \"one\" \"two\"\n", "Two", "one\" \"two"},
        {"*Tab: before\tafter\n", "Tab", "before"},
        {"*Lead:\t \"x\"\n", "Lead", "x"},
        {"*Empty:\n", "Empty", ""},
        {"*NoColon value\n", "NoColon", "(none)"},
        {"*Last: no line feed", "Last", "no line feed"},
        {"NoAsterisk: x\n", "NoAsterisk", "(none)"},
        {" *Indented: x\n", "Indented", "(none)"},
        // A value holding colons stays whole under the keyword before the first colon.
        {"*1284DeviceID: \"MFG:QW;MDL:QW 9000;CMD:QWRASTER;\"\n", "1284DeviceID",
         "MFG:QW;MDL:QW 9000;CMD:QWRASTER;"},
        {"*1284DeviceID: \"MFG:QW;MDL:QW 9000;\"\n", "1284DeviceID: \"MFG:QW;MDL", "(none)"},
        {"*Link: \"http://example.com:80/x\"\n", "Link", "http://example.com:80/x"},
        {"*Link: http://example.com/x\n", "Link", "http://example.com/x"},
        {"*cupsFilter: a\n*cupsFilter: b\n*cupsFilter: c\n", "cupsFilter", "[a|b|c]"},
        {"*JCLOpenUI *JCLMode: PickOne\n*After: seen\n", "JCLOpenUI", "PickOne"},
        {"*JCLOpenUI *JCLMode: PickOne\n*After: seen\n", "After", "seen"},
        {"*OpenGroupX: x\n*After: seen\n", "After", "seen"},
        {"*Before: b\n*OpenUI *A/A: PickOne\n*After: a\n", "Before", "b"},
        {"*Before: b\n*OpenUI *A/A: PickOne\n*After: a\n", "After", "(none)"},
        {"*Before: b\n*OpenUI *A/A: PickOne\n*After: a\n", "OpenUI", "(none)"},
        {"*OpenGroup: G/G\n*After: a\n", "After", "(none)"},
        {"*A: one\n*B: \"\xff\xfe\"\n*C: three\n", "C", "three"},
        {"*A: one\n*B: \"\xff\xfe\"\n*C: three\n", "B", "(none)"},
        {std::string("*A: one\n\0*B: two\n", 18), "B", "(none)"},
        {std::string("*A: one\n\0*B: two\n", 18), "A", "one"},
        {"*A: one\r\n*B: two\r\n", "B", "two"},
    };
    // The handle is never initialised: this method works on the data it is given, so one handle
    // serves all rows.
    APPDHandle handle;
    for (AHeaderCase const& c : cases) {
        CF_auto_ptr<CFMutableDictionaryRef> attributes(
            handle.CreateDictionaryWithPPDAttributes(Bytes(c.text).get()));
        // Attribute cannot take a null dictionary, so a failure here has to end the test rather
        // than be recorded and passed over.
        ASSERT_TRUE(attributes) << c.text;
        EXPECT_EQ(c.value, Attribute(attributes.get(), c.keyword)) << c.text;
    }
}

// The two readers differ on missing input: the header reader still returns a table, with no
// entries, while the embedded-list reader returns null.
TEST(PPDHandleHeader, EmptyOrNullTextGivesAnEmptyTable) {
    APPDHandle handle;
    // Kept in a named owner because the loop holds only the raw pointer from get().
    CF_auto_ptr<CFDataRef> const empty = Bytes("");
    // The cast gives both elements the type CFDataRef; with a bare nullptr the list's element type
    // could not be deduced.
    for (CFDataRef text : {static_cast<CFDataRef>(nullptr), empty.get()}) {
        CF_auto_ptr<CFMutableDictionaryRef> attributes(
            handle.CreateDictionaryWithPPDAttributes(text));
        ASSERT_TRUE(attributes);
        EXPECT_EQ(0, CFDictionaryGetCount(attributes.get()));
    }
    EXPECT_EQ(nullptr, handle.CreateDictionaryWithXMLAttributes(nullptr));
    EXPECT_EQ(nullptr, handle.CreateDictionaryWithXMLAttributes(empty.get()));
}

TEST(PPDHandleHeader, LongLinesStayFast) {
    // Long lines of many colons and blanks: the scan must stay linear enough for a PPD.
    std::string text = "*" + std::string(200000, ':') + "\n*" + std::string(200000, ' ') +
                       ":\n*Key" + std::string(50000, 'x') + ": v\n*Good: g\n";
    // Adds 200 lines of 4000 colons, 800,000 in total, so a scan that went back over the line at
    // each colon would show up as a very slow run. No time limit is asserted.
    for (int i = 0; i < 200; ++i)
        text += "*K" + std::to_string(i) + ": " + std::string(4000, ':') + "\n";
    APPDHandle handle;
    CF_auto_ptr<CFMutableDictionaryRef> attributes(
        handle.CreateDictionaryWithPPDAttributes(Bytes(text).get()));
    // Good comes after the three long lines, so finding it shows that none of them ended the
    // reading.
    EXPECT_EQ("g", Attribute(attributes.get(), "Good"));
    // The keyword ends at the first colon and the blank after it is dropped, which leaves a value
    // of 4000 colons; substr(1) removes one, hence 3999.
    EXPECT_EQ(std::string(3999, ':'), Attribute(attributes.get(), "K7").substr(1));
}

// Every header attribute of a fixture against libcups's reading of the same file.
void CheckAgainstLibcups(std::string const& path) {
    // The assertions below return only from this helper, so the calling test still goes on to its
    // next fixture.
    APPDHandle handle;
    ASSERT_EQ(0, handle.InitializeWithPPDFile(Url(path).get()));
    // Fills the handle's cached data, which is read directly below so that the complete table can
    // be walked rather than one keyword at a time.
    ASSERT_EQ(0, handle.ReadPPDContent());
    CFDictionaryRef const attributes = static_cast<CFDictionaryRef>(
        CFDictionaryGetValue(handle.GetCachedData(), CFSTR("AttributesKey")));
    ASSERT_NE(nullptr, attributes);
    // Without a minimum size, an almost empty table would pass the loop below with next to nothing
    // compared.
    ASSERT_GT(CFDictionaryGetCount(attributes), 5);

    ppd_file_t* const ppd = ppdOpenFile(path.c_str());
    ASSERT_NE(nullptr, ppd) << ppdErrorString(ppdLastError(nullptr));
    CFIndex const count = CFDictionaryGetCount(attributes);
    // CFDictionaryGetKeysAndValues writes one entry per pair into both buffers and does no bounds
    // check, so they must be sized from the count. Index i then names the same pair in both, and
    // the references stay owned by the dictionary.
    std::vector<CFTypeRef> keys(static_cast<std::size_t>(count));
    std::vector<CFTypeRef> values(static_cast<std::size_t>(count));
    CFDictionaryGetKeysAndValues(attributes, keys.data(), values.data());
    // The comparison runs one way: keywords in the handle's table must exist in libcups, but
    // keywords that only libcups knows are not reported.
    for (CFIndex i = 0; i < count; ++i) {
        std::string const keyword = String(static_cast<CFStringRef>(keys[i]));
        std::string expected;
        int found = 0;
        // ppdFindNextAttr continues from the position left in `ppd` by ppdFindAttr, so no other
        // search on `ppd` may come between the steps.
        for (ppd_attr_t* attr = ppdFindAttr(ppd, keyword.c_str(), nullptr); attr != nullptr;
             attr = ppdFindNextAttr(ppd, keyword.c_str(), nullptr)) {
            // Builds the same text as Describe: the separator is added from the second match on,
            // and a null value counts as "". Values a, b and c give "a|b|c".
            expected += (found++ > 0 ? "|" : "") + std::string(attr->value ? attr->value : "");
        }
        if (keyword == "PPD-Adobe")
            continue;  // libcups takes it as the file's signature, not as an attribute
        // A keyword seen once is a plain string in the table and a repeated one is an array, so
        // brackets are added only for two or more matches.
        if (found > 1)
            expected = "[" + expected + "]";
        EXPECT_LT(0, found) << path << ": " << keyword;
        EXPECT_EQ(expected, Describe(values[i])) << path << ": " << keyword;
    }
    ppdClose(ppd);
}

TEST(PPDHandleFixtures, HeaderAttributesAgreeWithLibcups) {
    CheckAgainstLibcups(kFixtures + "qw-sample.ppd");
    CheckAgainstLibcups(kFixtures + "qw-minimal.ppd");
}

// Initialising names the file only; the getters read it on demand, so no call to ReadPPDContent is
// needed here.
TEST(PPDHandleFixtures, SampleAnswers) {
    APPDHandle handle;
    ASSERT_EQ(0, handle.InitializeWithPPDFile(Url(kFixtures + "qw-sample.ppd").get()));
    EXPECT_EQ("2.3.3", Describe(handle.GetAttributeForKey(CFSTR("FileVersion"))));
    EXPECT_EQ("/Library/Printers/QW/Caches/QW9000.settings",
              Describe(handle.GetAttributeForKey(CFSTR("QWSettingsCache"))));
    EXPECT_EQ("(none)", Describe(handle.GetAttributeForKey(CFSTR("LateKeyword"))));
    EXPECT_EQ("(none)", Describe(handle.GetAttributeForKey(CFSTR("DefaultPageSize"))));
    CFArrayRef const filters = handle.GetFilters();
    ASSERT_NE(nullptr, filters);
    EXPECT_EQ(
        "[application/vnd.cups-raster 0 "
        "/Library/Printers/QW/QWDriver.plugin/Contents/MacOS/rastertoqw|"
        "application/vnd.cups-pdf 10 /Library/Printers/QW/QWDriver.plugin/Contents/MacOS/pdftoqw]",
        Describe(filters));
    // Compares pointers, not contents: a second call must return the same array object, which the
    // handle keeps and the caller does not release. The address dictionary is checked in the same
    // way further down.
    EXPECT_EQ(filters, handle.GetFilters());

    EXPECT_EQ("file:///Library/Printers/QW/QWDriver.plugin",
              Describe(handle.GetXMLAttributeForKey(CFSTR("Printer Module URL"))));
    CFDictionaryRef const address = handle.GetPrinterAddressDictionary();
    ASSERT_NE(nullptr, address);
    EXPECT_EQ("QW 9000", Describe(CFDictionaryGetValue(address, CFSTR("Printer Name"))));
    EXPECT_EQ(address, handle.GetPrinterAddressDictionary());
    EXPECT_EQ("ipp://192.168.1.20:631/ipp/print", Describe(handle.GetPrinterURIString()));
    // The bundles it names are not on this machine: no answer.
    EXPECT_EQ(nullptr, handle.CopyDriverBundleURL());
    EXPECT_EQ(nullptr, handle.CopyPDEBundleURL());
}

TEST(PPDHandleFixtures, MinimalAnswers) {
    APPDHandle handle;
    ASSERT_EQ(0, handle.InitializeWithPPDFile(Url(kFixtures + "qw-minimal.ppd").get()));
    // GetFilters gives an array even for a single filter, whereas GetAttributeForKey gives a plain
    // string for a keyword that occurs once.
    EXPECT_EQ("[application/vnd.cups-raster 0 rastertoqw]", Describe(handle.GetFilters()));
    // Present with an empty value, unlike PageSize on the next line, which is absent.
    EXPECT_EQ("", Describe(handle.GetAttributeForKey(CFSTR("QWSettingsCache"))));
    EXPECT_EQ("(none)", Describe(handle.GetAttributeForKey(CFSTR("PageSize"))));
    EXPECT_EQ(nullptr, handle.GetXMLAttributeForKey(CFSTR("Printer Module URL")));
    EXPECT_EQ(nullptr, handle.GetPrinterAddressDictionary());
    EXPECT_EQ(nullptr, handle.GetPrinterURIString());
    EXPECT_EQ(nullptr, handle.CopyDriverBundleURL());  // a filter without a path
    EXPECT_EQ(nullptr, handle.CopyPDEBundleURL());
}

// Puts the "*%XML:" prefix before each line of a property list and ends each with a line feed.
// "a\nb" becomes "*%XML:a\n*%XML:b\n"; a final line feed in the input adds no extra line, because
// start then equals the size.
std::string XMLLines(std::string const& plist) {
    std::string lines;
    std::size_t start = 0;
    while (start < plist.size()) {
        std::size_t end = plist.find('\n', start);
        // The last line may lack a line feed. Left at npos, end + 1 would wrap round to 0 and the
        // loop would start again from the beginning without end.
        if (end == std::string::npos)
            end = plist.size();
        lines += "*%XML:" + plist.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return lines;
}

std::string const kPlistHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
// Has no final line feed: XMLLines supplies one, and text that uses the tail without XMLLines has
// to add its own before the END marker.
std::string const kPlistTail = "</dict>\n</plist>";

TEST(PPDHandleEmbedded, MarkersAndPrefixes) {
    std::string const plist = kPlistHead + "<key>K</key><string>v</string>\n" + kPlistTail;
    struct ACase {
        std::string text;
        bool present;
    };
    // The refused rows are, in order: no START, no END, END before START, a list that does not
    // parse, an invalid byte after the block, and markers in lower case. The invalid byte loses
    // the complete list, although in the header reader such a byte costs only its line.
    std::vector<ACase> const cases = {
        {"*%APLWORKSET START\n" + XMLLines(plist) + "*%APLWORKSET END\n", true},
        {"*A: a\n*%APLWORKSET START\n" + XMLLines(plist) + "*%APLWORKSET END\n*B: b\n", true},
        // A line of the block without the prefix stays in the text.
        {"*%APLWORKSET START\n" + kPlistHead + XMLLines("<key>K</key><string>v</string>") +
             kPlistTail + "\n*%APLWORKSET END\n",
         true},
        {XMLLines(plist) + "*%APLWORKSET END\n", false},
        {"*%APLWORKSET START\n" + XMLLines(plist), false},
        {"*%APLWORKSET END\n*%APLWORKSET START\n" + XMLLines(plist), false},
        {"*%APLWORKSET START\n*%XML:<plist><dict><key>\n*%APLWORKSET END\n", false},
        {"*%APLWORKSET START\n" + XMLLines(plist) + "*%APLWORKSET END\n\xff", false},
        {"*%aplworkset start\n" + XMLLines(plist) + "*%aplworkset end\n", false},
    };
    APPDHandle handle;
    for (ACase const& c : cases) {
        CF_auto_ptr<CFPropertyListRef> embedded(
            handle.CreateDictionaryWithXMLAttributes(Bytes(c.text).get()));
        EXPECT_EQ(c.present, static_cast<bool>(embedded)) << c.text;
        if (embedded) {
            // The declared result is a general property list, so the type has to be confirmed
            // before the cast to a dictionary.
            ASSERT_EQ(CFDictionaryGetTypeID(), CFGetTypeID(embedded.get()));
            EXPECT_EQ("v", Describe(CFDictionaryGetValue(
                               static_cast<CFDictionaryRef>(embedded.get()), CFSTR("K"))));
        }
    }
}

// The first entry holds a string where the address needs data; the second is a data element that
// still yields no dictionary.
TEST(PPDHandleEmbedded, AddressThatIsNoDataOrNoListStoresNothing) {
    TempFolder folder;
    for (std::string const entry :
         {"<key>PC WSItem Address</key><string>ipp://x</string>",
          "<key>PC WSItem Address</key><data>bm90IGEgbGlzdA==</data>"}) {
        std::string const ppd = "*PPD-Adobe: \"4.3\"\n*%APLWORKSET START\n" +
                                XMLLines(kPlistHead + entry + "\n" + kPlistTail) +
                                "*%APLWORKSET END\n";
        WriteFile(folder / "a.ppd", ppd);
        APPDHandle handle;
        ASSERT_EQ(0, handle.InitializeWithPPDFile(Url(folder / "a.ppd").get()));
        // The raw entry is still answered, so the null results below come from turning it into an
        // address and not from failing to find the list.
        EXPECT_NE(nullptr, handle.GetXMLAttributeForKey(CFSTR("PC WSItem Address")));
        EXPECT_EQ(nullptr, handle.GetPrinterAddressDictionary());
        EXPECT_EQ(nullptr, handle.GetPrinterURIString());
        // Looks in the cache itself: a failed conversion must leave no entry that a later call
        // could take for an address.
        EXPECT_EQ(nullptr,
                  CFDictionaryGetValue(handle.GetCachedData(), CFSTR("PrinterAddress")));
    }
}

// A bundle folder in a temporary folder: <root>/<name>/Contents/MacOS/filter.
std::string MakeBundle(TempFolder const& root, std::string const& name, mode_t mode = 0755) {
    std::string const bundle = root / name;
    // mkdir creates one level at a time, so the order from the outside in matters.
    mkdir(bundle.c_str(), 0755);
    mkdir((bundle + "/Contents").c_str(), 0755);
    mkdir((bundle + "/Contents/MacOS").c_str(), 0755);
    WriteFile(bundle + "/Contents/MacOS/filter", "#!/bin/sh\n");
    // The mode given to mkdir is reduced by the process's umask: with 022, 0775 would become 0755
    // and the group-writable cases would test nothing. chmod sets the exact bits, and only on the
    // top folder.
    chmod(bundle.c_str(), mode);
    return bundle;
}

// Writes the text as d.ppd and asks a new handle for the driver bundle. A reused handle would go
// on answering from the PPD it read first. The copied URL carries its own reference and so
// outlives the handle.
CF_auto_ptr<CFURLRef> DriverURL(TempFolder const& folder, std::string const& ppd) {
    WriteFile(folder / "d.ppd", ppd);
    APPDHandle handle;
    handle.InitializeWithPPDFile(Url(folder / "d.ppd").get());
    return CF_auto_ptr<CFURLRef>(handle.CopyDriverBundleURL());
}

CF_auto_ptr<CFURLRef> PDEURL(TempFolder const& folder, std::string const& ppd) {
    WriteFile(folder / "p.ppd", ppd);
    APPDHandle handle;
    handle.InitializeWithPPDFile(Url(folder / "p.ppd").get());
    return CF_auto_ptr<CFURLRef>(handle.CopyPDEBundleURL());
}

// Wraps dictionary entries in a complete marked block that can be appended to header lines. The
// entries go in as raw XML, so a path placed in them must need no escaping.
std::string Embedded(std::string const& entries) {
    return "*%APLWORKSET START\n" + XMLLines(kPlistHead + entries + "\n" + kPlistTail) +
           "*%APLWORKSET END\n";
}

// The bundle is found by taking /Contents/MacOS/filter off the first filter's program; the second
// filter lies in no bundle and must not disturb the answer.
TEST(PPDHandleBundles, DriverFromAFilterInTheBundle) {
    TempFolder folder;
    std::string const bundle = MakeBundle(folder, "QW.plugin");
    CF_auto_ptr<CFURLRef> url = DriverURL(
        folder, "*cupsFilter: \"application/vnd.cups-raster 0 " + bundle +
                    "/Contents/MacOS/filter\"\n*cupsFilter: \"x 0 /elsewhere/filter\"\n");
    ASSERT_TRUE(url);
    EXPECT_EQ(UrlText(Url(bundle, true).get()), UrlText(url.get()));
}

TEST(PPDHandleBundles, DriverFilterRefusals) {
    TempFolder folder;
    std::string const bundle = MakeBundle(folder, "QW.plugin");
    std::string const groupWritable = MakeBundle(folder, "Group.plugin", 0775);
    std::string const otherWritable = MakeBundle(folder, "Other.plugin", 0757);
    // Plain has a MacOS folder but no Contents above it, so a check of the parent folder's name
    // alone would accept it.
    mkdir((folder / "Plain").c_str(), 0755);
    mkdir((folder / "Plain/MacOS").c_str(), 0755);
    symlink(groupWritable.c_str(), (folder / "Link.plugin").c_str());
    // The last two rows are edge cases of the path split: one ends in a slash and has no program
    // name, the other leaves nothing in front of /Contents to be the bundle.
    std::vector<std::string> const programs = {
        "Contents/MacOS/filter",                         // relative
        bundle + "/Contents/MacOS/../MacOS/filter",      // ".."
        bundle + "/Contents/./MacOS/filter",             // "."
        bundle + "/Contents//MacOS/filter",              // empty component
        bundle + "/Contents/Resources/filter",           // not in Contents/MacOS
        folder / "Plain/MacOS/filter",                   // no Contents
        folder / "Missing.plugin/Contents/MacOS/filter", // no such bundle
        groupWritable + "/Contents/MacOS/filter",
        otherWritable + "/Contents/MacOS/filter",
        folder / "Link.plugin/Contents/MacOS/filter",    // resolves to a writable one
        bundle + "/Contents/MacOS/",
        "/Contents/MacOS/filter",
    };
    for (std::string const& program : programs) {
        EXPECT_FALSE(DriverURL(folder, "*cupsFilter: \"a 0 " + program + "\"\n")) << program;
    }
    EXPECT_FALSE(DriverURL(folder, "*cupsFilter: \"nowhitespace\"\n"));
    // The path itself would be accepted; the line is refused because it has two fields where the
    // accepted form, such as "a 0 /path", has three.
    EXPECT_FALSE(DriverURL(folder, "*cupsFilter: \"one " + bundle + "/Contents/MacOS/filter\"\n"));
}

TEST(PPDHandleBundles, DriverFromTheEmbeddedList) {
    TempFolder folder;
    std::string const bundle = MakeBundle(folder, "QW.plugin");
    std::string const writable = MakeBundle(folder, "W.plugin", 0777);
    // This filter would be answered on its own, as the last check of the test shows, so a null
    // result with it in the PPD proves that the embedded entry decided.
    std::string const filter = "*cupsFilter: \"a 0 " + bundle + "/Contents/MacOS/filter\"\n";
    auto module = [&](std::string const& text) {
        return Embedded("<key>Printer Module URL</key><string>" + text + "</string>");
    };
    CF_auto_ptr<CFURLRef> url = DriverURL(folder, module("file://" + bundle));
    ASSERT_TRUE(url);
    EXPECT_EQ("file://" + bundle, UrlText(url.get()));
    // An entry that is refused does not fall back to the filters.
    std::vector<std::string> const refused = {
        bundle,  // no scheme
        "http://example.com" + bundle,
        "file://" + bundle + "/Contents/..",
        "file://" + bundle + "/Contents/%2E%2E",
        "file://" + folder.path() + "/./QW.plugin",
        "file://" + folder.path() + "/Missing.plugin",
        "file://" + writable,
        "file://otherhost" + bundle,
        "not a url",
    };
    for (std::string const& text : refused)
        EXPECT_FALSE(DriverURL(folder, filter + module(text))) << text;
    // An entry of the wrong type also counts as present and blocks the filters; only a list
    // without the key, on the next check, lets them answer.
    EXPECT_FALSE(DriverURL(folder, filter + Embedded("<key>Printer Module URL</key><integer>1"
                                                     "</integer>")));
    EXPECT_TRUE(DriverURL(folder, filter + Embedded("<key>Other</key><integer>1</integer>")));
}

TEST(PPDHandleBundles, DialogExtension) {
    TempFolder folder;
    std::string const pde = MakeBundle(folder, "QWPDE.plugin");
    std::string const writable = MakeBundle(folder, "W.plugin", 0775);
    CF_auto_ptr<CFURLRef> url = PDEURL(folder, "*APDialogExtension: \"" + pde + "\"\n");
    ASSERT_TRUE(url);
    EXPECT_EQ(UrlText(Url(pde).get()), UrlText(url.get()));
    // With the attribute repeated, the first value is used; the second names a group-writable
    // folder that would be refused.
    url = PDEURL(folder, "*APDialogExtension: \"" + pde + "\"\n*APDialogExtension: \"" +
                             writable + "\"\n");
    ASSERT_TRUE(url);
    EXPECT_EQ(UrlText(Url(pde).get()), UrlText(url.get()));

    // The last path exists but is a file inside the bundle, so existing is not enough: the value
    // has to name the bundle folder.
    for (std::string const& path :
         {writable, pde + "/..", pde + "/./", std::string("QWPDE.plugin"), folder / "Missing",
          pde + "/Contents/MacOS/filter"}) {
        EXPECT_FALSE(PDEURL(folder, "*APDialogExtension: \"" + path + "\"\n")) << path;
    }
    // The attribute, when there, decides even when it is refused.
    std::string const list = Embedded(
        "<key>Printing Dialog Extensions</key><array><string>file://" + pde +
        "</string></array>");
    EXPECT_FALSE(PDEURL(folder, "*APDialogExtension: \"" + writable + "\"\n" + list));

    url = PDEURL(folder, list);
    ASSERT_TRUE(url);
    EXPECT_EQ("file://" + pde, UrlText(url.get()));
    // A single string is accepted in place of an array of strings.
    url = PDEURL(folder, Embedded("<key>Printing Dialog Extensions</key><string>file://" + pde +
                                  "</string>"));
    ASSERT_TRUE(url);
    // Refused in turn: an empty array, a group-writable bundle, a path without a scheme, an
    // element that is not a string, a value that is neither array nor string, and a list without
    // the key.
    for (std::string const& entries :
         {std::string("<key>Printing Dialog Extensions</key><array/>"),
          "<key>Printing Dialog Extensions</key><array><string>file://" + writable +
              "</string></array>",
          "<key>Printing Dialog Extensions</key><array><string>" + pde + "</string></array>",
          std::string("<key>Printing Dialog Extensions</key><array><integer>1</integer></array>"),
          std::string("<key>Printing Dialog Extensions</key><integer>1</integer>"),
          std::string("<key>Other</key><string>x</string>")}) {
        EXPECT_FALSE(PDEURL(folder, Embedded(entries))) << entries;
    }
}

// Whether each of the three ways a PPD names a bundle answers it: the driver from a filter in
// its Contents/MacOS, the driver from the embedded module URL, the dialog extension's path.
std::vector<bool> AnsweredWays(TempFolder const& ppdFolder, std::string const& bundle) {
    // The entries of a braced list are evaluated from left to right, so the two DriverURL calls,
    // which both write d.ppd, do not overlap. Comparing the complete vector shows which of the
    // three ways differed.
    return {static_cast<bool>(DriverURL(
                ppdFolder, "*cupsFilter: \"a 0 " + bundle + "/Contents/MacOS/filter\"\n")),
            static_cast<bool>(DriverURL(
                ppdFolder,
                Embedded("<key>Printer Module URL</key><string>file://" + bundle + "</string>"))),
            static_cast<bool>(PDEURL(ppdFolder, "*APDialogExtension: \"" + bundle + "\"\n"))};
}

TEST(PPDHandleBundles, OnlyTrustedBundlesAreAnswered) {
    TempFolder folder;
    std::vector<bool> const all(3, true), none(3, false);
    std::string const bundle = MakeBundle(folder, "QW.plugin");
    // The baseline: an ordinary bundle is answered in all three ways, so the refusals below come
    // from the one thing each of them changes.
    EXPECT_EQ(all, AnsweredWays(folder, bundle));
    // A link to a trusted bundle is no trusted path: what it names can change.
    ASSERT_EQ(0, symlink(bundle.c_str(), (folder / "Planted.plugin").c_str()));
    EXPECT_EQ(none, AnsweredWays(folder, folder / "Planted.plugin"));
    // A world-writable folder above the bundle: anyone may rename the bundle away and put
    // their own in its place.
    mkdir((folder / "open").c_str(), 0700);
    // chmod is needed because the umask would strip the write bits from the mode given to mkdir.
    chmod((folder / "open").c_str(), 0777);
    std::string const inOpen = folder / "open/QW.plugin";
    // MakeBundle builds only directly below the TempFolder, so the bundle is moved in afterwards.
    // Renaming keeps its own mode of 0755, which leaves the parent folder as the only difference.
    ASSERT_EQ(0, rename(MakeBundle(folder, "Moved.plugin").c_str(), inOpen.c_str()));
    EXPECT_EQ(none, AnsweredWays(folder, inOpen));
    // A sticky one may be crossed: the bundle below it is the current user's.
    mkdir((folder / "sticky").c_str(), 0700);
    // The leading 1 in 01777 is the sticky bit: in such a folder an entry can be renamed or
    // removed only by its owner, the folder's owner or root.
    chmod((folder / "sticky").c_str(), 01777);
    std::string const inSticky = folder / "sticky/QW.plugin";
    ASSERT_EQ(0, rename(MakeBundle(folder, "Sticky.plugin").c_str(), inSticky.c_str()));
    EXPECT_EQ(all, AnsweredWays(folder, inSticky));
    // The code's own folder writable by others.
    std::string const openCode = MakeBundle(folder, "OpenCode.plugin");
    // The bundle folder itself stays 0755, so a refusal shows that the check also goes down to
    // Contents/MacOS, even for the dialog extension, whose path names only the bundle.
    chmod((openCode + "/Contents/MacOS").c_str(), 0777);
    EXPECT_EQ(none, AnsweredWays(folder, openCode));
}

TEST(PPDHandleBundles, AnotherUsersBundleIsNotAnswered) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a bundle to another user needs root";
    TempFolder folder;
    std::vector<bool> const none(3, false);
    std::string const theirs = MakeBundle(folder, "Theirs.plugin");
    ASSERT_TRUE(filetest::GiveToOtherUser(theirs));
    EXPECT_EQ(none, AnsweredWays(folder, theirs));
    std::string const theirContents = MakeBundle(folder, "Contents.plugin");
    // Only the inner folder changes hands while the bundle stays the current user's, so looking at
    // the owner of the top folder alone would not be enough.
    ASSERT_TRUE(filetest::GiveToOtherUser(theirContents + "/Contents"));
    EXPECT_EQ(none, AnsweredWays(folder, theirContents));
    // In a sticky folder another user may write, the current user's bundle is answered and
    // theirs is not.
    mkdir((folder / "sticky").c_str(), 0700);
    chmod((folder / "sticky").c_str(), 01777);
    std::string const mine = folder / "sticky/Mine.plugin";
    std::string const planted = folder / "sticky/Planted.plugin";
    ASSERT_EQ(0, rename(MakeBundle(folder, "A.plugin").c_str(), mine.c_str()));
    ASSERT_EQ(0, rename(MakeBundle(folder, "B.plugin").c_str(), planted.c_str()));
    ASSERT_TRUE(filetest::GiveToOtherUser(planted));
    EXPECT_EQ(std::vector<bool>(3, true), AnsweredWays(folder, mine));
    EXPECT_EQ(none, AnsweredWays(folder, planted));
}

TEST(PPDHandleCache, AnswersKeptAfterTheFileChanges) {
    TempFolder folder;
    std::string const path = folder / "c.ppd";
    WriteFile(path, "*NickName: \"First\"\n*cupsFilter: \"a 0 f\"\n" +
                        Embedded("<key>K</key><string>first</string>"));
    APPDHandle handle;
    ASSERT_EQ(0, handle.InitializeWithPPDFile(Url(path).get()));
    // These three questions come before the rewrite on purpose: the header, the filters and the
    // embedded list must each have been asked for once to be held by the handle.
    EXPECT_EQ("First", Describe(handle.GetAttributeForKey(CFSTR("NickName"))));
    EXPECT_EQ("[a 0 f]", Describe(handle.GetFilters()));
    EXPECT_EQ("first", Describe(handle.GetXMLAttributeForKey(CFSTR("K"))));
    WriteFile(path, "*NickName: \"Second\"\n*cupsFilter: \"b 0 g\"\n" +
                        Embedded("<key>K</key><string>second</string>"));
    EXPECT_EQ("First", Describe(handle.GetAttributeForKey(CFSTR("NickName"))));
    EXPECT_EQ("[a 0 f]", Describe(handle.GetFilters()));
    EXPECT_EQ("first", Describe(handle.GetXMLAttributeForKey(CFSTR("K"))));
    // Naming another file keeps what was derived from the first.
    WriteFile(folder / "other.ppd", "*NickName: \"Other\"\n");
    // Returns 0 although the cached answers stay in force, so code that needs the answers of
    // another PPD has to use a new handle.
    ASSERT_EQ(0, handle.InitializeWithPPDFile(Url(folder / "other.ppd").get()));
    EXPECT_EQ("First", Describe(handle.GetAttributeForKey(CFSTR("NickName"))));
}

TEST(PPDHandleCache, UnreadableFileIsTriedAgain) {
    TempFolder folder;
    std::string const path = folder / "late.ppd";
    APPDHandle handle;
    // Succeeds with no file at that path, because initialising does not open it; the error appears
    // only when the content is read.
    ASSERT_EQ(0, handle.InitializeWithPPDFile(Url(path).get()));
    EXPECT_EQ(ENOENT, handle.ReadPPDContent());
    EXPECT_EQ(nullptr, handle.GetAttributeForKey(CFSTR("NickName")));
    // A failed read must not store an empty table, or the lookup after the file is written would
    // find that table and never try again.
    EXPECT_EQ(nullptr, CFDictionaryGetValue(handle.GetCachedData(), CFSTR("AttributesKey")));
    WriteFile(path, "*NickName: \"Late\"\n");
    EXPECT_EQ("Late", Describe(handle.GetAttributeForKey(CFSTR("NickName"))));
}

TEST(PPDHandleCache, OversizedFileIsNotRead) {
    TempFolder folder;
    std::string const path = folder / "big.ppd";
    WriteFile(path, "*NickName: \"Big\"\n");
    // truncate extends the file with zero bytes to one byte over the limit. The NickName line at
    // the start stays readable, so only the size can be the reason for refusing it.
    ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(APPDHandle::kMaxPPDFileSize + 1)));
    APPDHandle handle;
    ASSERT_EQ(0, handle.InitializeWithPPDFile(Url(path).get()));
    EXPECT_EQ(EFBIG, handle.ReadPPDContent());
    EXPECT_EQ(nullptr, handle.GetAttributeForKey(CFSTR("NickName")));
}

// Without a file the getters return null instead of failing, and the two initialisers reject null
// with the same status that ReadPPDContent gives.
TEST(PPDHandleInit, NeverInitialised) {
    APPDHandle handle;
    EXPECT_EQ(-50, handle.InitializeWithPPDFile(nullptr));
    EXPECT_EQ(-50, handle.InitializeForPrinter(nullptr));
    EXPECT_EQ(-50, handle.ReadPPDContent());
    EXPECT_EQ(nullptr, handle.GetAttributeForKey(CFSTR("NickName")));
    EXPECT_EQ(nullptr, handle.GetXMLAttributeForKey(CFSTR("K")));
    EXPECT_EQ(nullptr, handle.GetPrinterAddressDictionary());
    EXPECT_EQ(nullptr, handle.GetPrinterURIString());
    EXPECT_EQ(nullptr, handle.GetFilters());
    EXPECT_EQ(nullptr, handle.CopyDriverBundleURL());
    EXPECT_EQ(nullptr, handle.CopyPDEBundleURL());
    // The cache dictionary exists even before initialising, since CFDictionaryGetCount needs a
    // real one, and the failed calls above must have left nothing in it.
    EXPECT_EQ(0, CFDictionaryGetCount(handle.GetCachedData()));
}

TEST(PPDHandleInit, ForPrinterThroughTheDescriptionCopy) {
    namespace pc = qwplatform::testing;
    APMOwned<PMPrinter> printer(
        pc::CreatePrinter({"P1", "QW 9000", "", kFixtures + "qw-sample.ppd"}));
    APMOwned<PMPrinter> none(pc::CreatePrinter({"P2", "QW 9000", "", ""}));
    APPDHandle handle;
    ASSERT_EQ(0, handle.InitializeForPrinter(printer.get()));
    // This differs from the name "QW 9000" given to the printer above, so the answer comes from
    // the PPD and not from the printer object.
    EXPECT_EQ("QW 9000 Photo", Describe(handle.GetAttributeForKey(CFSTR("NickName"))));
    EXPECT_EQ("ipp://192.168.1.20:631/ipp/print", Describe(handle.GetPrinterURIString()));
    APPDHandle other;
    EXPECT_EQ(kPMItemNotFound, other.InitializeForPrinter(none.get()));
    // After a failed initialisation the handle behaves like one that was never initialised.
    EXPECT_EQ(nullptr, other.GetAttributeForKey(CFSTR("NickName")));
    // Both printers are released by hand because their owners would otherwise let go only at the
    // end of the scope, after ResetPrintCore has run.
    printer.reset();
    none.reset();
    pc::ResetPrintCore();
}

}  // namespace
