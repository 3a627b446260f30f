// Attribute types and the simple value readers: the "Type" words, links, the strict readers
// and their failures, and the DATA escapes.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "AttributeTestSupport.h"
#include "attributes/LookupInTable.h"
#include "foundation/ABuffer.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using com_qw_dropwell_util_2_3_3::ABuffer;
using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::AQWNotReadyException;

// Length comes from size(), not from a terminator, so zero bytes survive; DataEscapes compares
// results that consist of a single zero byte.
std::string Bytes(ABuffer const& buffer) {
    return std::string(reinterpret_cast<char const*>(buffer.data()), buffer.size());
}

TEST(AttributeTypes, LookupInTableFindsExactKeysOnly) {
    typedef std::pair<AQWString, int> Row;
    // Rows stand in ascending character order, upper case before lower case, and each value equals
    // its row index. The loop below compares against i, so a new row must keep both.
    const Row table[] = {{Str(""), 0}, {Str("A"), 1}, {Str("B"), 2}, {Str("a"), 3}, {Str("b"), 4}};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(i, LookupInTable(table[i].first, table, 5));
    // Every prefix of the table, including the empty one, answers only what it holds.
    EXPECT_THROW(LookupInTable(Str("A"), table, 0), AQWNotFoundException);
    // With a count of 2 the lookup may see "" and "A"; "B" sits at index 2, just past that end,
    // and must not be found although the array holds it.
    EXPECT_EQ(1, LookupInTable(Str("A"), table, 2));
    EXPECT_THROW(LookupInTable(Str("B"), table, 2), AQWNotFoundException);
    // The missing keys fall at different places in the order: " A" and "0" between "" and "A",
    // "AB" between "A" and "B", "Z" between "B" and "a", and "c" after the last row.
    for (const char* missing : {"c", "AB", " A", "0", "Z"}) {
        EXPECT_THROW(LookupInTable(Str(missing), table, 5), AQWNotFoundException) << missing;
    }
}

TEST(AttributeTypes, TypeWordsAndUntypedNodes) {
    Tree t(
        "<r><f Type=\"FLOAT\">1</f><i Type=\"INTEGER\">1</i><s Type=\"STRING\">x</s>"
        "<b Type=\"BOOLEAN\">Y</b><a Type=\"ARRAY\"></a><p Type=\"PICK\"></p>"
        "<d Type=\"DATA\">x</d><m Type=\"MATRIX\"></m><none>x</none><empty Type=\"\">x</empty>"
        "<lower Type=\"float\">1</lower><spaced Type=\"FLOAT \">1</spaced>"
        "<selfclosed Type=\"FLOAT\"/></r>");
    // An absent Type and an empty one both give kAttribTypeNone. So does the self-closed element
    // despite its FLOAT, while a and p, equally empty but with a separate end tag, keep their
    // types. Fixtures that need a typed empty node must use the long form.
    const std::pair<const char*, AttributeType> known[] = {
        {"r f", kAttribTypeFloat},         {"r i", kAttribTypeInteger},
        {"r s", kAttribTypeString},        {"r b", kAttribTypeBoolean},
        {"r a", kAttribTypeArray},         {"r p", kAttribTypePick},
        {"r d", kAttribTypeData},          {"r m", kAttribTypeMatrix},
        {"r none", kAttribTypeNone},       {"r empty", kAttribTypeNone},
        {"r selfclosed", kAttribTypeNone}, {"r", kAttribTypeNone}};
    for (auto const& row : known) {
        // No node here has a link, so both flag values must agree.
        EXPECT_EQ(row.second, t.At(row.first)->GetType(false)) << row.first;
        EXPECT_EQ(row.second, t.At(row.first)->GetType(true)) << row.first;
    }
    EXPECT_EQ(kAttribTypeNone, t.doc->GetType(true));
    // An unknown word raises when the type is asked for, not while parsing: the tree above was
    // built with both nodes in it. Case and a trailing space count.
    EXPECT_THROW(t.At("r lower")->GetType(false), AQWNotFoundException);
    EXPECT_THROW(t.At("r spaced")->GetType(true), AQWNotFoundException);
    EXPECT_EQ(kAttribTypeMatrix, AAttribute::LookupTypeCode(Str("MATRIX")));
    EXPECT_THROW(AAttribute::LookupTypeCode(Str("Matrix")), AQWNotFoundException);
}

TEST(AttributeTypes, TypeFollowsTheWholeLinkChain) {
    Tree t(
        "<r><target Type=\"FLOAT\">2.5</target>"
        "<middle Type=\"STRING\" Link=\"r target\">x</middle>"
        "<outer Type=\"BOOLEAN\" Link=\"r middle\">Y</outer>"
        "<broken Type=\"STRING\" Link=\"r nowhere\">x</broken>"
        "<weak Type=\"STRING\" WeakLink=\"r nowhere\">x</weak></r>");
    // Each node in the chain has a different type, so the answer shows which one was asked: STRING
    // would mean the walk stopped at middle after one hop, FLOAT that it reached target.
    EXPECT_EQ(kAttribTypeFloat, t.At("r outer")->GetType(true));
    EXPECT_EQ(kAttribTypeBoolean, t.At("r outer")->GetType(false));
    EXPECT_EQ(kAttribTypeString, t.At("r middle")->GetType(false));
    // A broken strong link raises once; afterwards the node's own type counts.
    EXPECT_THROW(t.At("r broken")->GetType(true), AQWNotFoundException);
    // The same call as before with another result, so the order matters: an earlier read of this
    // node that follows links would use up the one failure.
    EXPECT_EQ(kAttribTypeString, t.At("r broken")->GetType(true));
    // A weak link to the same missing target does not raise, even on the first read.
    EXPECT_EQ(kAttribTypeString, t.At("r weak")->GetType(true));
    // With links followed type and text both come from the end of the chain.
    bool flag = false;
    EXPECT_THROW(t.At("r outer")->GetSimpleDataVal(flag, true), AQWNotReadyException);
    double number = 0;
    t.At("r outer")->GetSimpleDataVal(number, true);
    EXPECT_DOUBLE_EQ(2.5, number);
    // Unfollowed, outer answers with its own BOOLEAN and "Y"; flag started as false, so the change
    // is visible.
    t.At("r outer")->GetSimpleDataVal(flag, false);
    EXPECT_TRUE(flag);
}

TEST(AttributeTypes, SimpleReadersConvertOnlyTheirOwnType) {
    Tree t(
        "<r><f Type=\"FLOAT\">-12.75</f><i Type=\"INTEGER\">-42</i>"
        "<s Type=\"STRING\">  QW 9000 &amp; Photo  </s><es Type=\"STRING\"></es>"
        "<fabc Type=\"FLOAT\">abc</fabc><iabc Type=\"INTEGER\">abc</iabc>"
        "<y Type=\"BOOLEAN\">y</y><N Type=\"BOOLEAN\">N</N>"
        "<untyped>7</untyped><ef Type=\"FLOAT\"></ef><ei Type=\"INTEGER\"></ei>"
        "<eb Type=\"BOOLEAN\"></eb><ed Type=\"DATA\"></ed><bad Type=\"HEX\">1</bad></r>");
    double d = 0;
    int i = 0;
    AQWString s;
    bool b = false;
    t.At("r f")->GetSimpleDataVal(d, false);
    EXPECT_DOUBLE_EQ(-12.75, d);
    t.At("r i")->GetSimpleDataVal(i, true);
    EXPECT_EQ(-42, i);
    t.At("r s")->GetSimpleDataVal(s, false);
    EXPECT_EQ("  QW 9000 & Photo  ", Text(s));
    // Empty text is a valid STRING, whereas empty FLOAT, INTEGER, BOOLEAN and DATA nodes raise
    // further down.
    t.At("r es")->GetSimpleDataVal(s, false);
    EXPECT_TRUE(s.IsEmpty());
    // Text that is no number reads as zero without raising. d still holds -12.75 from the first
    // read, so 0.0 proves the reader wrote it; i does the same job with -42 below.
    t.At("r fabc")->GetSimpleDataVal(d, false);
    EXPECT_EQ(0.0, d);
    t.At("r iabc")->GetSimpleDataVal(i, false);
    EXPECT_EQ(0, i);
    t.At("r y")->GetSimpleDataVal(b, false);
    EXPECT_TRUE(b);
    t.At("r N")->GetSimpleDataVal(b, false);
    EXPECT_FALSE(b);

    // Failures leave the output as it was.
    d = 3.5;
    i = 9;
    s = Str("kept");
    b = true;
    ABuffer data(reinterpret_cast<unsigned char const*>("old"), 3);
    // The first five calls ask for a type the node does not have, the next four meet empty text;
    // both raise AQWNotReadyException. An unknown type word raises AQWNotFoundException instead.
    EXPECT_THROW(t.At("r i")->GetSimpleDataVal(d, false), AQWNotReadyException);
    EXPECT_THROW(t.At("r f")->GetSimpleDataVal(i, false), AQWNotReadyException);
    EXPECT_THROW(t.At("r untyped")->GetSimpleDataVal(s, false), AQWNotReadyException);
    EXPECT_THROW(t.At("r i")->GetSimpleDataVal(b, false), AQWNotReadyException);
    EXPECT_THROW(t.At("r s")->GetSimpleDataVal(data, false), AQWNotReadyException);
    EXPECT_THROW(t.At("r ef")->GetSimpleDataVal(d, false), AQWNotReadyException);
    EXPECT_THROW(t.At("r ei")->GetSimpleDataVal(i, false), AQWNotReadyException);
    EXPECT_THROW(t.At("r eb")->GetSimpleDataVal(b, false), AQWNotReadyException);
    EXPECT_THROW(t.At("r ed")->GetSimpleDataVal(data, false), AQWNotReadyException);
    EXPECT_THROW(t.At("r bad")->GetSimpleDataVal(s, false), AQWNotFoundException);
    EXPECT_EQ(3.5, d);
    EXPECT_EQ(9, i);
    EXPECT_EQ("kept", Text(s));
    EXPECT_TRUE(b);
    EXPECT_EQ("old", Bytes(data));
}

TEST(AttributeTypes, BooleanWordsAreExact) {
    for (const char* word : {"yes", "true", "1", " Y", "Y ", "YY", "no"}) {
        Tree t(std::string("<r><b Type=\"BOOLEAN\">") + word + "</b></r>");
        // Starting from true catches a reader that takes "no" for false or clears the output
        // before it raises.
        bool b = true;
        EXPECT_THROW(t.At("r b")->GetSimpleDataVal(b, false), AQWNotFoundException) << word;
        EXPECT_TRUE(b);
    }
}

TEST(AttributeTypes, DataEscapes) {
    // A backslash not followed by a lower-case x stays as it is, so in the text \\x41 the first
    // one is kept and the second starts an escape, giving \A. Digits stop at the first non-hex
    // character, but four characters are still consumed: \x4GH gives 0x04, drops G and keeps H.
    // Zero bytes are built with a count because a "\0" literal would convert to an empty string,
    // and "\x1b" is split from "E" because E would count as another hex digit.
    const std::pair<const char*, std::string> cases[] = {
        {"A\\x41B", "AAB"},
        {"\\x4", std::string(1, '\x04')},
        {"\\xZZ", std::string(1, '\0')},
        {"\\x", std::string(1, '\0')},
        {"\\X41", "\\X41"},
        {"\\\\x41", "\\A"},
        {"\\x1bE",
         "\x1b"
         "E"},
        {"\\xfF\\x0a", "\xff\n"},
        {"\\x4GH", "\x04H"},  // the escape always takes four characters
        {"a\\nb", "a\\nb"},
        {"&#x141;", "A"},  // above U+00FF only the low byte stays
    };
    for (auto const& row : cases) {
        Tree t(std::string("<r><d Type=\"DATA\">") + row.first + "</d></r>");
        ABuffer out;
        t.At("r d")->GetSimpleDataVal(out, false);
        EXPECT_EQ(row.second, Bytes(out)) << row.first;
    }
    // CDATA and references join the text before decoding.
    Tree joined("<r><d Type=\"DATA\">\\x1b<![CDATA[&l3M]]>&amp;\\x4</d></r>");
    ABuffer out;
    joined.At("r d")->GetSimpleDataVal(out, false);
    // The bytes come from four pieces: the escape 0x1b, the CDATA text &l3M, the reference as &,
    // and \x4 cut short by the end of the text as 0x04.
    EXPECT_EQ("\x1b&l3M&\x04", Bytes(out));

    Tree trailing("<r><d Type=\"DATA\">AB\\</d></r>");
    ABuffer kept(reinterpret_cast<unsigned char const*>("old"), 3);
    // The text ends in a lone backslash. AB before it is decodable, yet kept must still hold
    // "old", so no partial result may reach the output.
    EXPECT_THROW(trailing.At("r d")->GetSimpleDataVal(kept, false), AQWBadParameterException);
    EXPECT_EQ("old", Bytes(kept));
}

}  // namespace
