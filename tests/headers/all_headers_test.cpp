// Every public header of the library and of the platform stand-ins, included in this one unit
// (the list is made by all_headers.cmake): the build fails when two of them clash.
#include "AllPublicHeaders.inc"

#include <gtest/gtest.h>

namespace {

// The constants two subsystems share are one object, whichever header declares them.
TEST(AllHeaders, SharedConstantsAreOneObject) {
    using namespace com_qw_dropwell_util_2_3_3;
    EXPECT_GT(QW_PUBLIC_HEADER_COUNT, 200);  // the folders were found
    EXPECT_EQ(kCFCompareEqualTo,
              CFStringCompare(kJobSettingsCacheKey, CFSTR("QWSettingsCache"), 0));
}

}  // namespace
