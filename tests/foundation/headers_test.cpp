// Every public foundation header compiles on its own and together with the others.
#include "foundation/AArray.h"
#include "foundation/ABuffer.h"
#include "foundation/ADictionary.h"
#include "foundation/AQWExceptions.h"
#include "foundation/AQWString.h"
#include "foundation/AutoResource.h"
#include "foundation/CFConversions.h"
#include "foundation/CF_auto_ptr.h"
#include "foundation/ParsePrettyFunction.h"
#include "foundation/QWGlobalAlloc.h"
#include "foundation/StringHash.h"
#include "foundation/ValuePick.h"
#include "foundation/refcounted_array.h"

#include <gtest/gtest.h>

namespace {

// The three tags share the value null, so they cannot be told apart by comparing them: a check for
// equality with kQWStringCategoryMutable would accept both immutable tags as well. Code that needs
// the category must learn it some other way.
TEST(FoundationHeaders, CategoryTagsAreNull) {
    using namespace com_qw_dropwell_util_2_3_3;
    EXPECT_EQ(nullptr, kQWStringCategoryImmutable);
    EXPECT_EQ(nullptr, kQWStringCategoryImmutableNoCopy);
    EXPECT_EQ(nullptr, kQWStringCategoryMutable);
}

}  // namespace
