// Node values: simple kinds, arrays and picks from the available children, links followed or
// not, broken links, finding a child by value; the typed readers and variants reading nodes.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "attributes/FromAttribute.h"
#include "foundation/AQWExceptions.h"
#include "foundation/ATypeRegistry.h"
#include "foundation/VariantImpl.h"

namespace {

using namespace qwtest;
using namespace com_qw_dropwell_util_2_3_3;

AAttribVal Int(int value) {
    return AAttribVal(ToCFType(value).get());
}
AAttribVal Float(double value) {
    return AAttribVal(ToCFType(value).get());
}
AAttribVal String(char const* text) {
    return AAttribVal(ToCFType(text).get());
}

class NodeValues : public ::testing::Test {
protected:
    void SetUp() override {
        doc = ParseXML(ReadFixture("values.xml"), mgr, policy);
        ASSERT_NE(nullptr, doc);
        mgr.fRoot = doc.get();
    }
    AAttribute* Node(std::string const& name) {
        return doc->GetRelativeChild(AAttributePath(("values " + name).c_str()), false);
    }
    AAttribVal Value(std::string const& name, bool followLinks = true) {
        return Node(name)->GetValue(followLinks);
    }

    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    std::unique_ptr<AAttribute> doc;
};

TEST_F(NodeValues, SimpleKinds) {
    EXPECT_EQ(kAttribTypeNone, Value("untyped").fType);
    EXPECT_EQ(kAttribTypeNone, Value("matrix").fType);
    EXPECT_EQ(2.5, Value("f").GetFloat());
    EXPECT_EQ(-5, Value("i").GetInteger());
    EXPECT_EQ(0, Value("not-a-number").GetInteger());
    EXPECT_EQ("abc", Text(Value("s").GetString()));
    EXPECT_EQ("", Text(Value("empty-s").GetString()));
    EXPECT_TRUE(Value("b").GetBoolean());
    ABuffer bytes = Value("d").GetData();
    ASSERT_EQ(2u, bytes.size());
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ('A', bytes[1]);
    // The failures of the simple readers pass unchanged.
    EXPECT_THROW(Value("empty-i"), AQWNotReadyException);
    EXPECT_THROW(Value("yes"), AQWNotFoundException);
    EXPECT_THROW(Value("odd"), AQWNotFoundException);
    EXPECT_THROW(Value("bad-d"), AQWBadParameterException);
}

TEST_F(NodeValues, ArraysFromAvailableChildren) {
    EXPECT_TRUE(Value("mixed") ==
                AAttribVal(std::vector<AAttribVal>{Int(1), AAttribVal(), Int(2)}));
    EXPECT_TRUE(Value("hidden") == AAttribVal(std::vector<AAttribVal>{Int(1), Int(3)}));
    AAttribVal nested = Value("nested");
    ASSERT_EQ(2u, nested.GetArray().size());
    EXPECT_TRUE(nested.GetArray()[0] == AAttribVal(std::vector<AAttribVal>{String("n")}));
    EXPECT_TRUE(nested.GetArray()[1] == Float(1));

    // The unavailable child counts towards the limit; the list is appended to.
    std::vector<AAttribVal> out{String("before")};
    Node("hidden")->GetArray(out, true, 2);
    ASSERT_EQ(2u, out.size());
    EXPECT_TRUE(out[1] == Int(1));
    Node("hidden")->GetArray(out, true, 0);
    EXPECT_EQ(4u, out.size());
    Node("hidden")->GetArray(out, true, 99);
    EXPECT_EQ(6u, out.size());

    EXPECT_THROW(Node("s")->GetArray(out, true, 0), AQWNotReadyException);
    EXPECT_THROW(Node("untyped")->GetArray(out, true, 0), AQWNotReadyException);
    // A PICK node answers all its available children, the last one included.
    std::vector<AAttribVal> choices;
    Node("pick")->GetArray(choices, true, 0);
    EXPECT_EQ(3u, choices.size());
}

TEST_F(NodeValues, Picks) {
    AAttribVal pick = Value("pick");
    ASSERT_EQ(kAttribTypePick, pick.fType);
    EXPECT_TRUE(pick.GetPick().defaultVal() == String("b"));
    EXPECT_TRUE(pick.GetPick().values() == (std::vector<AAttribVal>{String("a"), String("b")}));

    ValuePick<AAttribVal> single = Node("single")->GetPick(true);
    EXPECT_TRUE(single.defaultVal() == String("x"));
    EXPECT_TRUE(single.values() == std::vector<AAttribVal>{String("x")});

    EXPECT_THROW(Value("unavailable-last"), AQWNotReadyException);
    EXPECT_THROW(Value("no-children"), AQWNotReadyException);
    EXPECT_THROW(Node("mixed")->GetPick(true), AQWNotReadyException);
    // The choices are read before the current value.
    EXPECT_THROW(Value("bad-choice"), AQWNotReadyException);
}

TEST_F(NodeValues, Links) {
    EXPECT_EQ(2.5, Value("to-float").GetFloat());
    EXPECT_EQ("ignored", Text(Value("to-float", false).GetString()));
    EXPECT_EQ(kAttribTypeArray, Value("to-array").fType);
    EXPECT_EQ(3u, Value("to-array").GetArray().size());
    // A linked array node has no value of its own once it is followed: the target's value.
    EXPECT_TRUE(Value("more") == Value("hidden"));
    // Not followed: only its own children.
    EXPECT_TRUE(Value("more", false) == AAttribVal(std::vector<AAttribVal>{String("own")}));
    // Through the link's children when an array is read from the node itself.
    std::vector<AAttribVal> all;
    Node("more")->GetArray(all, true, 0);
    EXPECT_EQ(3u, all.size());

    // A broken strong link raises once, then the node answers its own value.
    EXPECT_THROW(Value("broken"), AQWNotFoundException);
    EXPECT_EQ("own", Text(Value("broken").GetString()));

    // The value at a path below a node, keywords expanded.
    EXPECT_EQ(2, doc->GetValForChild(AAttributePath("values cards c2 id")).GetInteger());
    mgr.AddPathKey(Str("cards"), Str("values cards"));
    EXPECT_EQ(1, doc->GetValForChild(AAttributePath("$cards$ c1 id")).GetInteger());
    EXPECT_EQ(2.5, Node("f")->GetValForChild(AAttributePath()).GetFloat());
    EXPECT_THROW(doc->GetValForChild(AAttributePath("values cards c9 id")), AQWNotFoundException);
}

TEST_F(NodeValues, FindByValue) {
    AAttribute* cards = Node("cards");
    EXPECT_EQ(Node("cards c2"), cards->FindAttribByValue(AAttributePath("id"), Int(2)));
    // The unavailable first child is skipped, not searched.
    EXPECT_EQ(Node("cards c1"), cards->FindAttribByValue(AAttributePath("id"), Int(1)));
    EXPECT_THROW(cards->FindAttribByValue(AAttributePath("id"), Float(2.0)), AQWNotFoundException);
    EXPECT_THROW(cards->FindAttribByValue(AAttributePath("id"), Int(7)), AQWNotFoundException);
    // A child without the path ends the search before a later match.
    EXPECT_THROW(Node("gappy")->FindAttribByValue(AAttributePath("id"), Int(2)),
                 AQWNotFoundException);
    EXPECT_EQ(Node("gappy c1"),
              Node("gappy")->FindAttribByValue(AAttributePath("name"), String("one")));
    // The empty path compares each child's own value.
    EXPECT_EQ(Node("pick")->GetIndexedChild(1, true),
              Node("pick")->FindAttribByValue(AAttributePath(), String("b")));
    EXPECT_THROW(Node("no-children")->FindAttribByValue(AAttributePath(), String("b")),
                 AQWNotFoundException);
}

TEST_F(NodeValues, TypedReaders) {
    for (unsigned int flags : {0u, 1u, 0xFFFFFFFFu}) {
        AQWString text;
        FromAttribute(*Node("s"), text, flags);
        EXPECT_EQ("abc", Text(text));
        double number = 0;
        FromAttribute(*Node("to-float"), number, flags);
        EXPECT_EQ(2.5, number);
        int integer = 0;
        FromAttribute(*Node("i"), integer, flags);
        EXPECT_EQ(-5, integer);
        long long wide = 0;
        FromAttribute(*Node("i"), wide, flags);
        EXPECT_EQ(-5LL, wide);
        bool flag = false;
        FromAttribute(*Node("b"), flag, flags);
        EXPECT_TRUE(flag);
    }
    // Strict: nothing converts, and a failure leaves the output alone.
    int integer = 42;
    EXPECT_THROW(FromAttribute(*Node("s"), integer, 0), AQWNotReadyException);
    EXPECT_THROW(FromAttribute(*Node("f"), integer, 0), AQWNotReadyException);
    EXPECT_EQ(42, integer);
    double number = 4.5;
    EXPECT_THROW(FromAttribute(*Node("i"), number, 0), AQWNotReadyException);
    EXPECT_EQ(4.5, number);
    AQWString text("kept");
    EXPECT_THROW(FromAttribute(*Node("untyped"), text, 0), AQWNotReadyException);
    EXPECT_EQ("kept", Text(text));
    bool flag = false;
    EXPECT_THROW(FromAttribute(*Node("yes"), flag, 0), AQWNotFoundException);
    long long wide = 1;
    EXPECT_THROW(FromAttribute(*Node("b"), wide, 0), AQWNotReadyException);
    EXPECT_THROW(FromAttribute(*Node("broken"), text, 0), AQWNotFoundException);
}

TEST_F(NodeValues, ResolutionReader) {
    PMResolution res{1, 2};
    FromAttribute(*Node("res"), res, 0);
    EXPECT_EQ(600, res.hRes);
    EXPECT_EQ(300, res.vRes);
    PMResolution linked{0, 0};
    FromAttribute(*Node("linked-res"), linked, 7);
    EXPECT_EQ(600, linked.hRes);
    EXPECT_EQ(300, linked.vRes);

    PMResolution half{1, 2};
    EXPECT_THROW(FromAttribute(*Node("half-res"), half, 0), AQWNotFoundException);
    EXPECT_EQ(600, half.hRes);  // written before the second child was looked for
    EXPECT_EQ(2, half.vRes);
    PMResolution hidden{1, 2};
    EXPECT_THROW(FromAttribute(*Node("hidden-res"), hidden, 0), AQWNotFoundException);
    EXPECT_EQ(2, hidden.vRes);
    PMResolution integral{1, 2};
    EXPECT_THROW(FromAttribute(*Node("int-res"), integral, 0), AQWNotReadyException);
    EXPECT_EQ(1, integral.hRes);
    EXPECT_EQ(2, integral.vRes);
    EXPECT_THROW(FromAttribute(*Node("s"), integral, 0), AQWNotFoundException);
}

TEST_F(NodeValues, VariantsReadNodesInPlace) {
    variant_full_t integer = ATypeRegistry::Create("l");
    variant_full_t sharing(integer);
    integer.FromAttribute(*Node("i"), 3);
    EXPECT_EQ(-5, static_cast<VariantImpl<int>*>(sharing.GetImpl())->value());
    variant_full_t number = ATypeRegistry::Create("d");
    number.FromAttribute(*Node("to-float"), 0);
    EXPECT_EQ(2.5, static_cast<VariantImpl<double>*>(number.GetImpl())->value());
    variant_full_t flag = ATypeRegistry::Create("b");
    flag.FromAttribute(*Node("b"), 0);
    EXPECT_TRUE(static_cast<VariantImpl<bool>*>(flag.GetImpl())->value());
    variant_full_t text = ATypeRegistry::Create("unistring");
    text.FromAttribute(*Node("s"), 0);
    EXPECT_EQ("abc", Text(static_cast<VariantImpl<AQWString>*>(text.GetImpl())->value()));
    EXPECT_THROW(text.FromAttribute(*Node("i"), 0), AQWNotReadyException);
    EXPECT_EQ("abc", Text(static_cast<VariantImpl<AQWString>*>(text.GetImpl())->value()));

    variant_full_t empty;
    EXPECT_THROW(empty.FromAttribute(*Node("i"), 0), AQWNotReadyException);
    variant_full_t object = ATypeRegistry::Create("PCv");
    EXPECT_THROW(object.FromAttribute(*Node("i"), 0), AQWInternalException);
}

// The mended conversion: an ARRAY node with an untyped child has a value, but no form.
TEST_F(NodeValues, ArrayWithAnUntypedChildHasNoForm) {
    AAttribVal mixed = Value("mixed");
    EXPECT_THROW(mixed.GetCFType(), AQWBadParameterException);
    AutoResource<CFTypeRef> fine = Value("hidden").GetCFType();
    EXPECT_EQ(2, CFArrayGetCount(static_cast<CFArrayRef>(fine.get())));
}

}  // namespace

namespace {

// A value that reaches itself through the links of its children would be built without end:
// reading it raises instead, and the tree stays readable.
TEST(NodeValueCycles, ValuesThatReachThemselvesRaise) {
    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    std::unique_ptr<AAttribute> doc = ParseXML(
        "<r>"
        "<arr Type=\"ARRAY\"><e Type=\"INTEGER\">1</e><back Link=\"r arr\"></back></arr>"
        "<pick Type=\"PICK\"><c Type=\"STRING\">a</c><c Link=\"r wrap\"></c></pick>"
        "<wrap Type=\"ARRAY\"><p Link=\"r pick\"></p></wrap>"
        "<block><inner Link=\"r block\"></inner><x Type=\"INTEGER\">2</x></block>"
        "<fine Type=\"ARRAY\"><a Link=\"r arr e\"></a><b Link=\"r arr e\"></b></fine>"
        "</r>",
        mgr, policy);
    ASSERT_NE(nullptr, doc);
    mgr.fRoot = doc.get();
    auto at = [&](char const* path) { return doc->GetRelativeChild(AAttributePath(path), true); };
    for (int round = 0; round < 2; ++round) {
        EXPECT_THROW(at("r arr")->GetValue(true), AQWBadParameterException);
        EXPECT_THROW(at("r pick")->GetValue(true), AQWBadParameterException);
        EXPECT_THROW(at("r wrap")->GetValue(true), AQWBadParameterException);
        EXPECT_THROW(at("r")->GetChildValues(), AQWBadParameterException);
        EXPECT_THROW(at("r block")->GetChildValues(), AQWBadParameterException);
    }
    // Not followed, or reached twice side by side, is no cycle.
    EXPECT_EQ(2u, at("r arr")->GetValue(false).GetArray().size());
    EXPECT_TRUE(at("r fine")->GetValue(true) ==
                AAttribVal(std::vector<AAttribVal>{Int(1), Int(1)}));
    EXPECT_EQ(1, at("r arr e")->GetValue(true).GetInteger());
}

}  // namespace
