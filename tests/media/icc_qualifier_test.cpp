// ICC-profile qualifiers: the documented examples, every id both ways, distinct ColorSync
// ids, ids out of range, texts that are no qualifier.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/AQWExceptions.h"
#include "media/AICCProfileQualifier.h"

namespace {

using com_qw_dropwell_util_2_3_3::AICCProfileQualifier;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::AQWString;

// Checks the mapping between integer profile ids and their text qualifiers in both directions, and
// the ColorSync id derived from a qualifier. Fixed examples pin exact values, a sweep over the
// whole id range looks for collisions, and the remaining cases probe the range's edges and
// malformed text. Encoding raises on a bad id, while decoding answers -1 for bad text.
std::string Text(AQWString const& string) {
    return string.GetCString();
}

TEST(ICCQualifier, DocumentedExamples) {
    const std::string last = std::string(36, 'z') + "yx";
    // The last character is one of 60 symbols, digits, then A to Z, then a to x, and ids with n
    // prefix letters start at 30 * n * (n + 1). For 1000, n is 5 and the start is 900; the
    // remaining 100 is 60 + 40, so y takes the first place and symbol 40 is e, giving yzzzze. A
    // colorSyncID of 0 skips that check.
    struct ACase {
        int id;
        std::string qualifier;
        UInt32 colorSyncID;
    } const cases[] = {
        {0, "0", 282},      {10, "A", 333},     {59, "x", 498},         {60, "z0", 696},
        {119, "zx", 984},   {120, "y0", 693},   {179, "yx", 0},         {180, "zz0", 1232},
        {240, "yz0", 1229}, {300, "zy0", 1228}, {1000, "yzzzze", 3993}, {44459, last, 99693},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.id);
        const AQWString qualifier = AICCProfileQualifier::FromProfileID(c.id);
        EXPECT_EQ(c.qualifier, Text(qualifier));
        EXPECT_EQ(c.id, AICCProfileQualifier::ToProfileID(qualifier));
        if (c.colorSyncID != 0) {
            EXPECT_EQ(c.colorSyncID, AICCProfileQualifier::ColorSyncProfileID(qualifier));
        }
    }
}

TEST(ICCQualifier, EveryIdRoundTripsWithADistinctColorSyncId) {
    std::set<UInt32> colorSyncIDs;
    UInt32 lowest = ~0u, highest = 0;
    for (int id = 0; id <= AICCProfileQualifier::kMaxProfileID; ++id) {
        const AQWString qualifier = AICCProfileQualifier::FromProfileID(id);
        // ASSERT ends the sweep at the first bad id, so one broken rule does not print thousands
        // of failures.
        ASSERT_EQ(id, AICCProfileQualifier::ToProfileID(qualifier)) << Text(qualifier);
        ASSERT_LE(qualifier.Length(), AICCProfileQualifier::kMaxLength);
        const UInt32 colorSyncID = AICCProfileQualifier::ColorSyncProfileID(qualifier);
        ASSERT_TRUE(colorSyncIDs.insert(colorSyncID).second) << id;
        lowest = std::min(lowest, colorSyncID);
        highest = std::max(highest, colorSyncID);
    }
    EXPECT_EQ(282u, lowest);
    EXPECT_EQ(99732u, highest);
}

TEST(ICCQualifier, IdsOutOfRangeRaise) {
    // -1 and 44460 are the nearest neighbours of the valid range 0 to 44459.
    for (int id : {-1, 44460, INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(id);
        EXPECT_THROW(AICCProfileQualifier::FromProfileID(id), AQWInternalException);
    }
}

TEST(ICCQualifier, TextsOutsideTheGrammarAnswerMinusOne) {
    const UniChar loneSurrogate[] = {'z', 0xD800};
    // The low byte of 0x0130 is 0x30, the digit 0, so a decoder that cut units down to bytes would
    // read z0 and answer 60.
    const UniChar wideLast[] = {'z', 0x0130};  // a capital I with a dot: not in the alphabet
    struct ACase {
        const char* why;
        AQWString text;
    } const cases[] = {
        {"empty", AQWString("")},
        {"a prefix letter alone", AQWString("z")},
        {"a sign letter alone", AQWString("y")},
        {"last character outside the alphabet", AQWString("z!")},
        {"last character a prefix letter", AQWString("zz")},
        {"two sign letters", AQWString("yy0")},
        {"a symbol inside the prefix", AQWString("a0")},
        {"a space", AQWString(" 0")},
        {"too long", AQWString((std::string(38, 'z') + "0").c_str())},
        {"a letter outside ASCII", AQWString("z\xC3\xA9")},
        {"a unit that is no character", AQWString(loneSurrogate, 2)},
        {"a wide unit", AQWString(wideLast, 2)},
    };
    for (const ACase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(-1, AICCProfileQualifier::ToProfileID(c.text));
    }
    // The longest qualifiers still decode.
    EXPECT_EQ(30 * 37 * 38,
              AICCProfileQualifier::ToProfileID(AQWString((std::string(37, 'z') + "0").c_str())));
}

}  // namespace
