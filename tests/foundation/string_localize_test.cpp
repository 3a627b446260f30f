// AQWString::Localize against the shared fixture bundle, and the main bundle.
#include <gtest/gtest.h>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>

#include <string>

#include "foundation/AQWString.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Looks up keys in a fixture bundle, passed explicitly or installed as the main bundle, and checks
// that a key without a translation comes back unchanged. The main bundle is process-wide state, so
// its test sets it before each lookup.
const char kSample[] = QW_FIXTURES_DIR "/bundles/Sample.bundle";

CFBundleRef SampleBundle() {
    const AQWString path(kSample);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path.GetCFString(),
                                                 kCFURLPOSIXPathStyle, true);
    // The caller owns the returned bundle and must release it; the url is released here.
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return bundle;
}

TEST(AQWStringLocalize, FromTheGivenBundle) {
    CFBundleRef bundle = SampleBundle();
    ASSERT_NE(nullptr, bundle);
    EXPECT_STREQ("Paper (en)", AQWString("Paper").Localize(bundle).GetCString());
    EXPECT_STREQ("Ink (base)", AQWString("Ink").Localize(bundle).GetCString());
    const AQWString missing("Nothing here");
    const AQWString answered = missing.Localize(bundle);
    EXPECT_STREQ("Nothing here", answered.GetCString());
    // A count of 1 means the answer is the sole holder of its text, so the reference obtained by
    // the lookup was not leaked.
    EXPECT_EQ(1, CFGetRetainCount(AQWString("Paper").Localize(bundle).GetCFString()));
    CFRelease(bundle);
}

TEST(AQWStringLocalize, NullBundleMeansTheMainBundle) {
    qwplatform::testing::SetMainBundlePath(kSample);
    EXPECT_STREQ("Paper (en)", AQWString("Paper").Localize(nullptr).GetCString());
    // With no bundle to ask, the key itself is the answer.
    qwplatform::testing::SetNoMainBundle();
    EXPECT_STREQ("Paper", AQWString("Paper").Localize(nullptr).GetCString());
}

}  // namespace
