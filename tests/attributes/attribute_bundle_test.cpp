// Creating a manager from a driver bundle: the Info.plist keys, the empty answer on a failed
// load, and the QW9000 fixture read the way the driver's modules read it.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AttributeMgrTestSupport.h"
#include "AttributeTestSupport.h"
#include "attributes/AttributeMgrHelper.h"
#include "foundation/ABuffer.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::AAttributeLoadError;
using com_qw_dropwell_util_2_3_3::ABuffer;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::ATravineAttribLoadPolicy;
using com_qw_dropwell_util_2_3_3::AttributeMgrHelper;

// QW_FIXTURES_DIR has to be a macro that turns into a string, and the bundle is looked up below
// it.
const std::string kQW9000 = std::string(QW_FIXTURES_DIR) + "/bundles/QW9000.bundle";

// Entries go into the dict verbatim, after the identifier. Nothing is escaped, so a value holding
// & or < must arrive as an XML entity. An empty string gives a plist with neither XMLData nor
// Printers, which makes the loader use its default names.
std::string Plist(std::string const& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.qw.test.bundle</string>" +
           entries + "</dict></plist>\n";
}

// One full load of the fixture, with readers that turn an attribute path into a plain C++ value.
// The load runs in the constructor, so anything that steers it, such as the system version, has to
// be set before the object is created.
struct Loaded {
    explicit Loaded(
        ATravineAttribLoadPolicy::CodeBase codeBase = ATravineAttribLoadPolicy::kKestova)
        : policy(codeBase, false),
          mgr(AttributeMgrHelper::CreateAttributeMgr(BundleAt(kQW9000), kFullLoad, policy,
                                                     AQWString())) {}
    // Dereferences the manager without a check, so a test must assert that mgr is filled before it
    // calls this or the two readers below. A path that leads nowhere throws AQWNotFoundException,
    // which several tests expect.
    AAttribute* At(const char* path) const { return mgr.get()->GetAttribute(AAttributePath(path)); }
    std::string String(const char* path) const {
        AQWString value;
        At(path)->GetSimpleDataVal(value, true);
        return Text(value);
    }
    // The type of the local picks the GetSimpleDataVal overload, so the stored text comes back
    // converted to an int.
    int Integer(const char* path) const {
        int value = 0;
        At(path)->GetSimpleDataVal(value, true);
        return value;
    }
    // Must stay declared before mgr: members are initialised in declaration order, and the
    // initialiser of mgr passes the policy to CreateAttributeMgr. It is also destroyed after the
    // manager.
    ATravineAttribLoadPolicy policy;
    AttributeMgrHelper::AttributeMgrOwner mgr;
};

// The order is media first, then quality, the same order in which the resolution matrix lists its
// axes.
std::vector<AQWString> Coords(const char* a, const char* b) {
    return {AQWString(a), AQWString(b)};
}

TEST(AttributeBundle, InfoPlistKeysAndDefaults) {
    TempFolder folder;
    // XMLData names a folder below Contents/Resources, while the Printers value comes back as
    // written, with no folder put in front.
    folder.Write("Keys.bundle/Contents/Info.plist",
                 Plist("<key>XMLData</key><string>Attributes</string>"
                       "<key>Printers</key><string>Models/qw1.xml</string>"));
    // An XMLData of the wrong plist type counts as absent: the integer 3 yields the folder name
    // XMLData. The missing Printers key likewise yields the entry Printers.
    folder.Write("Defaults.bundle/Contents/Info.plist",
                 Plist("<key>XMLData</key><integer>3</integer>"));
    CFBundleRef keys = BundleAt(folder / "Keys.bundle");
    CFBundleRef defaults = BundleAt(folder / "Defaults.bundle");
    ASSERT_NE(nullptr, keys);
    ASSERT_NE(nullptr, defaults);
    // The answers hold resolved paths, and a temporary folder may sit behind a symbolic link (on
    // macOS /var leads to /private/var), so the expected prefix is resolved as well.
    std::string const real = std::filesystem::canonical(folder.Path()).string();
    EXPECT_EQ(real + "/Keys.bundle/Contents/Resources/Attributes",
              Text(AttributeMgrHelper::GetRootXMLData(keys)));
    EXPECT_EQ("Models/qw1.xml", Text(AttributeMgrHelper::GetLoadXMLEntry(keys)));
    EXPECT_EQ(real + "/Defaults.bundle/Contents/Resources/XMLData",
              Text(AttributeMgrHelper::GetRootXMLData(defaults)));
    EXPECT_EQ("Printers", Text(AttributeMgrHelper::GetLoadXMLEntry(defaults)));
    EXPECT_THROW(AttributeMgrHelper::GetRootXMLData(nullptr), AQWBadParameterException);
    CFRelease(keys);
    CFRelease(defaults);
}

TEST(AttributeBundle, XMLDataStaysInsideResources) {
    TempFolder folder;
    std::string const real = std::filesystem::canonical(folder.Path()).string();
    // First the plist value, then the folder expected below Resources. What counts is whether the
    // path climbs out on its way: Data/../../Contents goes down one, then up two, and is replaced
    // by the default. Data/../Other goes down, back up and down again, never above Resources, so
    // it is accepted. Absolute and empty values also get the default.
    const std::pair<const char*, const char*> rows[] = {
        {"../../../../../etc", "XMLData"},
        {"/etc", "XMLData"},
        {"", "XMLData"},
        {"..", "XMLData"},
        {"Data/../../Contents", "XMLData"},
        {"Data/../Other", "Data/../Other"},
        {"./Sub/Attributes", "./Sub/Attributes"},
    };
    int index = 0;
    for (auto const& row : rows) {
        // A bundle name per row keeps one row's plist from overwriting another's and puts the
        // row's index into the expected path.
        std::string const name = "B" + std::to_string(index++) + ".bundle";
        folder.Write(name + "/Contents/Info.plist",
                     Plist(std::string("<key>XMLData</key><string>") + row.first + "</string>"));
        CFBundleRef bundle = BundleAt(folder / name);
        ASSERT_NE(nullptr, bundle);
        // An accepted value is appended as written, so the .. and ./ parts are still in the
        // result.
        EXPECT_EQ(real + "/" + name + "/Contents/Resources/" + row.second,
                  Text(AttributeMgrHelper::GetRootXMLData(bundle)))
            << row.first;
        CFRelease(bundle);
    }
}

TEST(AttributeBundle, FailedLoadsAnswerAnEmptyOwner) {
    TempFolder folder;
    folder.Write("B.bundle/Contents/Info.plist", Plist(""));
    folder.Write("B.bundle/Contents/Resources/XMLData/Printers/a.xml",
                 "<a><i File=\"Common/missing.xml\"></i></a>");
    folder.Write("B.bundle/Contents/Resources/XMLData/Other/b.xml", "<b><c>1</c></b>");
    folder.Write("B.bundle/Contents/Resources/XMLData/Broken/c.xml", "<c>");
    CFBundleRef bundle = BundleAt(folder / "B.bundle");
    KeepAllPolicy policy;
    // Taken after the bundle exists, so the bundle itself is part of the baseline and only objects
    // left behind by the loads can change the count.
    const long live = qwplatform::testing::LiveObjectCount();
    // Four ways to fail: the empty entry falls back to Printers, where a.xml includes a file that
    // does not exist; Broken holds an unclosed element; Nowhere is no folder; and Other/none.xml
    // is a missing file in a folder that does exist.
    for (const char* entry : {"", "Broken", "Nowhere", "Other/none.xml"}) {
        auto owner =
            AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, AQWString(entry));
        EXPECT_FALSE(owner) << entry;
    }
    // The owners died at the end of their loop passes, so an equal count means the half-built
    // trees were released too.
    EXPECT_EQ(live, qwplatform::testing::LiveObjectCount());
    // The entry argument wins over the bundle's.
    auto other = AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, Str("Other"));
    ASSERT_TRUE(other);
    // The owner holds the sole reference; a higher count would keep the manager alive after the
    // owner is gone.
    EXPECT_EQ(1u, other.get()->GetRetainCount());
    EXPECT_NE(nullptr, other.get()->GetAttribute(AAttributePath("b c")));
    // No XML folder at all raises instead.
    EXPECT_THROW(AttributeMgrHelper::CreateAttributeMgr(nullptr, kFullLoad, policy, AQWString()),
                 AQWBadParameterException);
    CFRelease(bundle);
}

TEST(AttributeBundle, QW9000LoadsItsFilesInOrder) {
    Loaded l;
    ASSERT_TRUE(l.mgr);
    std::vector<std::string> files;
    for (unsigned int i = 0; i < l.mgr.get()->GetFilesCount(); ++i) {
        files.push_back(Text(l.mgr.get()->GetFileAtIndex(i)));
    }
    // Names are relative to the XML folder. The three Common files come before the second Printers
    // file, so included files are read before the entry folder's next file.
    EXPECT_EQ((std::vector<std::string>{"Printers/qw9000.xml", "Common/job-template.xml",
                                        "Common/media-sizes.xml", "Common/renderer.xml",
                                        "Printers/qw9000_photo.xml"}),
              files);
    // The answer is the file that supplied this element, here the third one read, and not the
    // first file of the load.
    EXPECT_EQ("Common/media-sizes.xml",
              Text(l.At("job-template custom PMPaperInfo iso-a4")->GetFirstFileForThisAttribute()));
    // The base model's file is read first and wins; the photo file adds what it lacks.
    EXPECT_EQ("QW 9000", l.String("ostrel printers qw9000 model-name"));
    EXPECT_EQ("QW9K", l.String("ostrel printers qw9000 serial-prefix"));
}

TEST(AttributeBundle, AFailedLoadKeepsItsReasonUntilTheNextLoad) {
    TempFolder folder;
    folder.Write("B.bundle/Contents/Info.plist", Plist(""));
    folder.Write("B.bundle/Contents/Resources/XMLData/Printers/a.xml",
                 "<a><i File=\"Common/missing.xml\"></i></a>");
    // The fault sits on the fourth line, counting the XML declaration as the first: e is opened
    // there but closed as d. That is where the expected line number 4 comes from.
    folder.Write("B.bundle/Contents/Resources/XMLData/Broken/c.xml",
                 "<?xml version=\"1.0\"?>\n<c>\n  <d>1</d>\n  <e>2</d>\n</c>\n");
    folder.Write("B.bundle/Contents/Resources/XMLData/Other/b.xml", "<b><c>1</c></b>");
    CFBundleRef bundle = BundleAt(folder / "B.bundle");
    KeepAllPolicy policy;

    // A malformed file: its path, the parser's line and its own message, the status.
    EXPECT_FALSE(AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, Str("Broken")));
    // All fields are checked before the next CreateAttributeMgr call, because that call replaces
    // the record.
    AAttributeLoadError const& broken = AttributeMgrHelper::GetLastLoadError();
    EXPECT_FALSE(broken.IsEmpty());
    EXPECT_NE(std::string::npos, broken.file.find("XMLData/Broken/c.xml")) << broken.file;
    EXPECT_EQ(4, broken.line);
    EXPECT_NE(std::string::npos, broken.message.find("at line 4")) << broken.message;
    EXPECT_EQ(AQWInternalException::kCode, broken.code);
    EXPECT_NE(std::string::npos, broken.ToString().find("c.xml, line 4: ")) << broken.ToString();

    // An include that is missing: the file named is the one that could not be read.
    EXPECT_FALSE(AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, AQWString()));
    AAttributeLoadError const& missing = AttributeMgrHelper::GetLastLoadError();
    EXPECT_NE(std::string::npos, missing.file.find("XMLData/Common/missing.xml")) << missing.file;
    // The missing file never reached the parser, so there is no line to report and 0 stands for
    // that.
    EXPECT_EQ(0, missing.line);
    EXPECT_NE(0, missing.code);
    EXPECT_FALSE(missing.message.empty());

    // An entry that does not exist names no file.
    EXPECT_FALSE(AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, Str("Nowhere")));
    EXPECT_TRUE(AttributeMgrHelper::GetLastLoadError().file.empty());
    // With no file to name, the nonzero code is what tells this failure from an empty record.
    EXPECT_NE(0, AttributeMgrHelper::GetLastLoadError().code);

    // A load that succeeds empties the record; each thread keeps its own.
    ASSERT_TRUE(AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, Str("Other")));
    EXPECT_TRUE(AttributeMgrHelper::GetLastLoadError().IsEmpty());
    EXPECT_FALSE(AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, Str("Broken")));
    bool otherThreadEmpty = false;
    // The new thread has run no load, so it must see an empty record although this thread has just
    // failed one. Joining before the flag is read keeps the two accesses from racing.
    std::thread([&] {
        otherThreadEmpty = AttributeMgrHelper::GetLastLoadError().IsEmpty();
    }).join();
    EXPECT_TRUE(otherThreadEmpty);
    EXPECT_EQ(4, AttributeMgrHelper::GetLastLoadError().line);
    CFRelease(bundle);
}

TEST(AttributeBundle, QW9000DiscoveryLoadKeepsOnlyMarkedData) {
    ATravineAttribLoadPolicy policy(ATravineAttribLoadPolicy::kKestova, false);
    auto mgr = AttributeMgrHelper::CreateAttributeMgr(BundleAt(kQW9000), kDiscoveryLoad, policy,
                                                      AQWString());
    ASSERT_TRUE(mgr);
    // Unmarked elements that include files are dropped, so their files are not read.
    EXPECT_EQ(2u, mgr.get()->GetFilesCount());
    AQWString name;
    mgr.get()
        ->GetAttribute(AAttributePath("ostrel printers qw9000-photo model-name"))
        ->GetSimpleDataVal(name, true);
    EXPECT_EQ("QW 9000 Photo", Text(name));
    EXPECT_EQ(3u, mgr.get()
                      ->GetAttribute(AAttributePath("ostrel printers qw9000-photo installed-pens"))
                      ->GetNumChildren(true));
    // Both this path and job-template exist after a full load, so the exceptions come from the
    // discovery filter and not from a misspelt path.
    EXPECT_THROW(mgr.get()->GetAttribute(AAttributePath("ostrel printers qw9000 defaults")),
                 AQWNotFoundException);
    EXPECT_THROW(mgr.get()->GetAttribute(AAttributePath("job-template")), AQWNotFoundException);
}

TEST(AttributeBundle, QW9000FiltersByPlatformAndCodeBase) {
    // Set before the load, since the elements for other systems are filtered out while the files
    // are read.
    qwplatform::testing::SetSystemVersion(0x1058);
    Loaded kestova;
    ASSERT_TRUE(kestova.mgr);
    EXPECT_EQ(8, kestova.Integer("ostrel printers qw9000 drytime-seconds"));
    EXPECT_EQ("PCL3-enhanced", kestova.String("ostrel printers qw9000 pdl-mode"));
    std::vector<AQWString> names;
    kestova.At("job-template custom PMPaperType")->GetChildNames(names);
    std::vector<std::string> media;
    for (auto const& n : names) media.push_back(Text(n));
    EXPECT_EQ((std::vector<std::string>{"bright-white", "brochure-glossy", "photo-glossy",
                                        "photo-matte", "plain"}),
              media);
    EXPECT_NE(nullptr, kestova.At("job-template custom QWPrintQualities max-dpi"));

    // A second load under the same system version, so the different pdl-mode and the missing
    // brochure-glossy are due to the code base alone.
    Loaded ostrel(ATravineAttribLoadPolicy::kOstrel);
    ASSERT_TRUE(ostrel.mgr);
    EXPECT_EQ("PCL3GUI", ostrel.String("ostrel printers qw9000 pdl-mode"));
    EXPECT_THROW(ostrel.At("job-template custom PMPaperType brochure-glossy"),
                 AQWNotFoundException);
}

TEST(AttributeBundle, QW9000OnAnOlderSystem) {
    // The counterpart of the previous test: with this version drytime-seconds is 12 instead of 8,
    // and max-dpi is not loaded.
    qwplatform::testing::SetSystemVersion(0x1049);
    Loaded l;
    ASSERT_TRUE(l.mgr);
    EXPECT_EQ(12, l.Integer("ostrel printers qw9000 drytime-seconds"));
    EXPECT_THROW(l.At("job-template custom QWPrintQualities max-dpi"), AQWNotFoundException);
    // A lookup without a cell of its own falls back to the wildcard cell instead of throwing. Cell
    // names join the coordinates with a dot, in axis order.
    EXPECT_EQ("_ANY_._ANY_", Text(l.At("renderer-info resolutions")
                                      ->GetMatrixCell(Coords("plain", "max-dpi"))
                                      ->GetName()));
}

TEST(AttributeBundle, QW9000ValuesThroughLinksAndKeywords) {
    Loaded l;
    ASSERT_TRUE(l.mgr);
    IAttributeMgr* mgr = l.mgr.get();
    // The photo model inherits from the base model through its link.
    EXPECT_EQ("QW 9000 Photo", l.String("ostrel printers qw9000-photo model-name"));
    EXPECT_EQ("QW 9000 Series & Photo", l.String("ostrel printers qw9000-photo nickname"));
    bool flag = false;
    l.At("ostrel printers qw9000-photo supports-auto-duplex")->GetSimpleDataVal(flag, true);
    EXPECT_TRUE(flag);
    l.At("ostrel printers qw9000-photo supports-borderless")->GetSimpleDataVal(flag, true);
    EXPECT_TRUE(flag);
    EXPECT_THROW(l.At("ostrel printers qw9000-photo ships-with-auto-duplexer"),
                 AQWNotFoundException);
    EXPECT_EQ(kAttribTypeArray, l.At("ostrel printers qw9000-photo installed-pens")->GetType(true));
    EXPECT_EQ(3u, l.At("ostrel printers qw9000-photo installed-pens")->GetNumChildren(true));

    // Two links in a row: the photo model's (inherited) resolution table is the matrix.
    AAttribute* table = l.At("ostrel printers qw9000-photo resolution-table");
    // With true the type is that of the matrix at the end of the links; with false it is that of
    // the link element itself, which has none.
    EXPECT_EQ(kAttribTypeMatrix, table->GetType(true));
    EXPECT_EQ(kAttribTypeNone, table->GetType(false));
    std::vector<AQWString> axes = table->GetMatrixAxes();
    ASSERT_EQ(2u, axes.size());
    EXPECT_EQ("media", Text(axes[0]));
    EXPECT_EQ("quality", Text(axes[1]));
    struct {
        const char* media;
        const char* quality;
        int horizontal;
    } const cells[] = {{"plain", "normal", 600},       {"plain", "best", 1200},
                       {"photo-glossy", "best", 1200}, {"photo-glossy", "draft", 1200},
                       {"plain", "max-dpi", 4800},     {"bright-white", "normal", 600}};
    for (auto const& c : cells) {
        AAttribute* cell = table->GetMatrixCell(Coords(c.media, c.quality));
        int dpi = 0;
        cell->GetNamedChild(Str("horizontal-res"), true)->GetSimpleDataVal(dpi, true);
        EXPECT_EQ(c.horizontal, dpi) << c.media << "." << c.quality;
    }
    // The lookups above use three media and four qualities, twelve possible pairs against six
    // stored elements, so a pair need not have an element of its own.
    EXPECT_EQ(6u, table->GetMatrixElements().size());

    // Paper sizes: floats, a linked margin block, booleans.
    double width = 0;
    l.At("job-template custom PMPaperInfo iso-a4 Physical-Width")->GetSimpleDataVal(width, true);
    // The width is in points: 210 mm / 25.4 * 72 gives 595.28 after rounding.
    EXPECT_DOUBLE_EQ(595.28, width);
    double top = 0;
    l.At("job-template custom PMPaperInfo iso-a4 margin-information Top-Margin")
        ->GetSimpleDataVal(top, true);
    EXPECT_DOUBLE_EQ(9.0, top);

    // PCL strings.
    struct {
        const char* path;
        // The reset string is written as two literals because a hex escape takes all hex digits
        // that follow, and E is one. The characters after the escape in the other rows are not hex
        // digits, so those need no split.
        std::string bytes;
    } const pcl[] = {
        {"renderer-info pcl-strings reset",
         "\x1b"
         "E"},
        {"renderer-info pcl-strings enter-pcl3gui", "\x1b%-12345X@PJL ENTER LANGUAGE=PCL3GUI\n"},
        {"renderer-info pcl-strings media-type-photo", "\x1b&l3M"},
        {"renderer-info pcl-strings raster-start", "\x1b*r1A"},
    };
    for (auto const& row : pcl) {
        ABuffer bytes;
        l.At(row.path)->GetSimpleDataVal(bytes, true);
        // Built from pointer and size, so the comparison covers the exact length and does not
        // depend on a terminating zero.
        EXPECT_EQ(row.bytes, std::string(reinterpret_cast<char const*>(bytes.data()), bytes.size()))
            << row.path;
    }

    // The photo model's defaults fill in from the model a keyword names, once registered.
    AAttribute* defaults = l.At("ostrel printers qw9000-photo defaults");
    // Until the keyword printer-root is registered the link has no target, and the NoThrow form
    // answers null where GetNamedChild would raise.
    EXPECT_EQ(nullptr, defaults->GetNamedChildNoThrow(Str("print-quality"), true));
    // A keyword link that found nothing is tried again: registered later, the keyword
    // gives the link its target.
    mgr->AddPathKey(Str("printer-root"), Str("ostrel printers qw9000"));
    // The same defaults pointer is used as before the registration: the link is resolved at
    // lookup, so the attribute need not be fetched again.
    EXPECT_NE(nullptr, defaults->GetNamedChildNoThrow(Str("print-quality"), true));
    // Registering it again replaces its value and resolves keyword links anew.
    mgr->AddPathKey(Str("printer-root"), Str("ostrel printers qw9000"));
    EXPECT_EQ("normal", l.String("ostrel printers qw9000-photo defaults print-quality"));
    // The photo model's own value wins over the linked one. The base model says plain, as the next
    // check shows, while print-quality above is filled in through the link.
    EXPECT_EQ("photo-glossy", l.String("ostrel printers qw9000-photo defaults media-type"));
    // A keyword between dollar signs is replaced by its registered path, so this reads ostrel
    // printers qw9000 defaults media-type.
    EXPECT_EQ("plain", l.String("$printer-root$ defaults media-type"));
}

}  // namespace
