// Typed values, readers and child getters over the QW9000 fixture driver bundle, read the way
// the driver's modules read them: through the manager, links, includes and keywords.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AttributeMgrTestSupport.h"
#include "AttributeTestSupport.h"
#include "attributes/AttributeMgrHelper.h"
#include "attributes/FromAttribute.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWExceptions.h"
#include "foundation/ATypeRegistry.h"
#include "foundation/VariantImpl.h"

namespace {

using namespace qwtest;
using namespace com_qw_dropwell_util_2_3_3;

const std::string kQW9000 = std::string(QW_FIXTURES_DIR) + "/bundles/QW9000.bundle";

AAttribVal Int(int value) {
    return AAttribVal(ToCFType(value).get());
}
AAttribVal String(char const* text) {
    return AAttribVal(ToCFType(text).get());
}

class BundleValues : public ::testing::Test {
protected:
    BundleValues() : policy(ATravineAttribLoadPolicy::kKestova, false) {}
    void SetUp() override {
        qwplatform::testing::SetSystemVersion(0x1058);
        CFBundleRef bundle = BundleAt(kQW9000);
        ASSERT_NE(nullptr, bundle);
        mgr = AttributeMgrHelper::CreateAttributeMgr(bundle, kFullLoad, policy, AQWString());
        CFRelease(bundle);
        ASSERT_TRUE(mgr);
    }
    AAttribute* At(const char* path) const { return mgr.get()->GetAttribute(AAttributePath(path)); }
    AAttribute* Model() const { return At("ostrel printers qw9000"); }
    AAttribute* Photo() const { return At("ostrel printers qw9000-photo"); }

    ATravineAttribLoadPolicy policy;
    AttributeMgrHelper::AttributeMgrOwner mgr;
};

CFTypeRef Get(CFDictionaryRef dictionary, char const* key) {
    AQWString name(key);
    return CFDictionaryGetValue(dictionary, name.GetCFString());
}

TEST_F(BundleValues, TypedReadersOnModelFacts) {
    AQWString name;
    FromAttribute(*At("ostrel printers qw9000-photo model-name"), name, 0);
    EXPECT_EQ("QW 9000 Photo", Text(name));
    FromAttribute(*At("ostrel printers qw9000-photo nickname"), name, 0);  // inherited
    EXPECT_EQ("QW 9000 Series & Photo", Text(name));
    int dry = 0;
    FromAttribute(*At("ostrel printers qw9000 drytime-seconds"), dry, 0);
    EXPECT_EQ(8, dry);
    long long flush = 0;
    FromAttribute(*At("renderer-info raster-flush-buffer-size"), flush, 0);
    EXPECT_EQ(65536LL, flush);
    double inkLimit = 0;
    FromAttribute(*At("renderer-info ink-limit"), inkLimit, 0);
    EXPECT_EQ(2.75, inkLimit);
    bool duplex = false;
    FromAttribute(*At("ostrel printers qw9000-photo supports-auto-duplex"), duplex, 0);
    EXPECT_TRUE(duplex);
    EXPECT_THROW(FromAttribute(*At("renderer-info band-height"), inkLimit, 0),
                 AQWNotReadyException);

    // A variant created by tag reads the same node.
    variant_full_t band = ATypeRegistry::Create(ATypeRegistry::TypeTagFromName("SInt32"));
    band.FromAttribute(*At("renderer-info band-height"), 0);
    EXPECT_EQ(64, static_cast<VariantImpl<int>*>(band.GetImpl())->value());
}

TEST_F(BundleValues, Resolutions) {
    PMResolution base{0, 0};
    FromAttribute(*At("ostrel printers qw9000 device-resolution"), base, 0);
    EXPECT_EQ(600, base.hRes);
    EXPECT_EQ(600, base.vRes);
    // The photo model overrides the horizontal resolution; the vertical comes through its link.
    PMResolution photo{0, 0};
    FromAttribute(*At("ostrel printers qw9000-photo device-resolution"), photo, 0);
    EXPECT_EQ(1200, photo.hRes);
    EXPECT_EQ(600, photo.vRes);
    // Matrix cells hold integers: not a resolution this reader accepts.
    AAttribute* cell =
        At("renderer-info resolutions")->GetMatrixCell({AQWString("plain"), AQWString("normal")});
    PMResolution kept{1, 2};
    EXPECT_THROW(FromAttribute(*cell, kept, 0), AQWNotReadyException);
    EXPECT_EQ(1, kept.hRes);
    EXPECT_EQ(600, cell->GetIntegerValForChild(AAttributePath("horizontal-res"), 0));
}

TEST_F(BundleValues, ArraysAndPicks) {
    AAttribVal pens = At("ostrel printers qw9000-photo installed-pens")->GetValue(true);
    EXPECT_TRUE(pens ==
                AAttribVal(std::vector<AAttribVal>{String("K"), String("CMY"), String("KCM")}));
    AAttribVal copies = At("job-template custom QWCopiesRange")->GetValue(true);
    EXPECT_TRUE(copies == AAttribVal(std::vector<AAttribVal>{Int(1), Int(99)}));

    ValuePick<AAttribVal> duplex = At("job-template custom QWDuplexModes")->GetPick(true);
    EXPECT_TRUE(duplex.defaultVal() == String("none"));
    EXPECT_TRUE(duplex.values() == (std::vector<AAttribVal>{String("none"), String("long-edge"),
                                                            String("short-edge")}));
    // The photo model's own list leaves out its unavailable choice.
    ValuePick<AAttribVal> modes = Photo()->GetNamedChild(Str("color-modes"), true)->GetPick(true);
    EXPECT_TRUE(modes.defaultVal() == String("photo-color"));
    EXPECT_TRUE(modes.values() ==
                (std::vector<AAttribVal>{String("color"), String("photo-color")}));

    // A pick's form reads back as an equal pick, through a property list too.
    AAttribVal pick = At("ostrel printers qw9000 color-modes")->GetValue(true);
    ADictionary stored;
    stored.SetData(AQWString("color-modes"), pick.GetCFType().get());
    AutoResource<CFDataRef> bytes = stored.GetPropertyList(kCFPropertyListBinaryFormat_v1_0);
    ADictionary loaded = ADictionary::FromPropertyList(bytes.get());
    CFTypeRef read = nullptr;
    ASSERT_TRUE(loaded.GetData(AQWString("color-modes"), &read));
    EXPECT_TRUE(AAttribVal(read) == pick);

    // The media types are a PICK of untyped entries (each described by its children): their
    // value exists, but it has no CoreFoundation form.
    AAttribVal media = At("ostrel printers qw9000 media-types")->GetValue(true);
    ASSERT_EQ(kAttribTypePick, media.fType);
    EXPECT_EQ(kAttribTypeNone, media.GetPick().defaultVal().fType);
    EXPECT_THROW(media.GetCFType(), AQWBadParameterException);
    // The matrix has the empty value.
    EXPECT_EQ(kAttribTypeNone,
              Photo()->GetNamedChild(Str("resolution-table"), true)->GetValue(true).fType);
}

TEST_F(BundleValues, FindMediaByValue) {
    AAttribute* media = At("job-template custom PMPaperType");
    EXPECT_EQ(At("job-template custom PMPaperType photo-glossy"),
              media->FindAttribByValue(AAttributePath("PCL-Media-Type"), Int(3)));
    EXPECT_EQ(At("job-template custom PMPaperType plain"),
              media->FindAttribByValue(AAttributePath("PCL-Media-Type"), Int(0)));
    AAttribute* qualities = Model()->GetNamedChild(Str("print-qualities"), true);
    EXPECT_EQ(At("job-template custom QWPrintQualities best"),
              qualities->FindAttribByValue(AAttributePath("QWQualityMode"), Int(1)));
    EXPECT_THROW(media->FindAttribByValue(AAttributePath("PCL-Media-Type"), String("3")),
                 AQWNotFoundException);
    // Not every media type names a paper category: the search stops at the first without.
    EXPECT_THROW(media->FindAttribByValue(AAttributePath("Paper-Category"), String("none")),
                 AQWNotFoundException);
}

TEST_F(BundleValues, ChildGettersWithKeywords) {
    AAttribute* photo = Photo();
    EXPECT_EQ(150, photo->GetIntegerValForChild(AAttributePath("paper-handling max-sheets"), 0));
    EXPECT_EQ(15.5, photo->GetChildFloatVal(AAttributePath("paper-handling stack-height-mm"), 0));
    EXPECT_FALSE(photo->GetChildBooleanVal(AAttributePath("paper-handling has-rear-feed"), true));
    EXPECT_TRUE(photo->GetChildBooleanVal(AAttributePath("supports-borderless"), false));
    EXPECT_FALSE(Model()->GetChildBooleanVal(AAttributePath("supports-borderless"), false));
    // The photo model hides the duplexer fact: the default answers.
    EXPECT_TRUE(photo->GetChildBooleanVal(AAttributePath("ships-with-auto-duplexer"), true));
    EXPECT_EQ("Main Tray", Text(photo->GetStringValForChild(
                               AAttributePath("paper-handling tray-name"), Str("?"))));
    ABuffer command =
        photo->GetChildDataVal(AAttributePath("paper-handling feed-command"), ABuffer());
    EXPECT_EQ("\x1b&l1H",
              std::string(reinterpret_cast<char const*>(command.data()), command.size()));

    IAttributeMgr* manager = mgr.get();
    // Keywords name paths from the document.
    AAttribute* root = At("ostrel")->GetParent();
    EXPECT_EQ(-1,
              root->GetIntegerValForChild(AAttributePath("$printer-root$ drytime-seconds"), -1));
    manager->AddPathKey(Str("printer-root"), Str("ostrel printers qw9000"));
    EXPECT_EQ(8, root->GetIntegerValForChild(AAttributePath("$printer-root$ drytime-seconds"), -1));
    // Through two links to an INTEGER: read as a float, it is refused, not defaulted.
    EXPECT_THROW(root->GetChildFloatVal(
                     AAttributePath("$printer-root$ media-types plain PCL-Media-Type"), -1),
                 AQWNotReadyException);
}

TEST_F(BundleValues, HeuristicDescriptionAsDictionary) {
    std::unique_ptr<ADictionary> description =
        At("job-template custom heuristics AJSGetValidValuesPaperSourceHeuristic")
            ->GetChildValues();
    CFDictionaryRef d = description->GetCFDictionary();
    EXPECT_EQ(6, CFDictionaryGetCount(d));
    CFArrayRef sources = static_cast<CFArrayRef>(Get(d, "sources"));
    ASSERT_NE(nullptr, sources);
    ASSERT_EQ(2, CFArrayGetCount(sources));
    CFDictionaryRef photo = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(sources, 1));
    EXPECT_EQ("photo", Text(AQWString(static_cast<CFStringRef>(Get(photo, "name")))));
    double width = 0;
    FromCFType(Get(photo, "max-width"), &width);
    EXPECT_EQ(288, width);
    // A linked block reads as its target's children.
    CFDictionaryRef margins = static_cast<CFDictionaryRef>(Get(d, "margins"));
    ASSERT_NE(nullptr, margins);
    EXPECT_EQ(4, CFDictionaryGetCount(margins));

    // The paper handling block, with its numbered trays; the DATA fact stores nothing.
    std::unique_ptr<ADictionary> handling =
        Photo()->GetNamedChild(Str("paper-handling"), true)->GetChildValues();
    CFDictionaryRef h = handling->GetCFDictionary();
    EXPECT_EQ(nullptr, Get(h, "feed-command"));
    EXPECT_EQ(static_cast<CFTypeRef>(kCFBooleanFalse), Get(h, "has-rear-feed"));
    ASSERT_NE(nullptr, Get(h, "trays"));
    EXPECT_EQ(2, CFArrayGetCount(static_cast<CFArrayRef>(Get(h, "trays"))));

    // Round trip through the property-list form, checked by reading it back.
    AutoResource<CFDataRef> xml = handling->GetPropertyList(kCFPropertyListXMLFormat_v1_0);
    ADictionary back = ADictionary::FromPropertyList(xml.get());
    EXPECT_TRUE(CFEqual(h, back.GetCFDictionary()));
}

TEST_F(BundleValues, ModelFactsAsMap) {
    std::map<AQWString, AAttribVal> facts;
    Photo()->GetChildrenValues(facts);
    // Own facts shadow the base model's; untyped blocks and hidden facts stay out.
    EXPECT_EQ("QW 9000 Photo", Text(facts[Str("model-name")].GetString()));
    EXPECT_EQ("QW 9000 Series & Photo", Text(facts[Str("nickname")].GetString()));
    EXPECT_EQ(3u, facts[Str("installed-pens")].GetArray().size());
    EXPECT_TRUE(facts[Str("supports-borderless")].GetBoolean());
    EXPECT_EQ(0u, facts.count(Str("ships-with-auto-duplexer")));
    EXPECT_EQ(0u, facts.count(Str("defaults")));
    EXPECT_EQ(0u, facts.count(Str("paper-handling")));
    EXPECT_EQ("photo-color", Text(facts[Str("color-modes")].GetPick().defaultVal().GetString()));
    // Linked nodes enter with their target's kind: a pick of media and the matrix.
    EXPECT_EQ(kAttribTypePick, facts[Str("media-types")].fType);
    EXPECT_EQ(kAttribTypeNone, facts[Str("resolution-table")].fType);
    EXPECT_EQ(1u, facts.count(Str("resolution-table")));
    EXPECT_EQ(8, facts[Str("drytime-seconds")].GetInteger());
}

}  // namespace
