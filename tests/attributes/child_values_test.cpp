// Values below a node: the five getters with defaults (only a not-found becomes the default),
// the nested dictionary of child values, and the map of the direct children's values.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AttributeTestSupport.h"
#include "foundation/ABuffer.h"
#include "foundation/AQWExceptions.h"

namespace {

using namespace qwtest;
using namespace com_qw_dropwell_util_2_3_3;

class ChildValues : public ::testing::Test {
protected:
    void SetUp() override {
        doc = ParseXML(ReadFixture("children.xml"), mgr, policy);
        ASSERT_NE(nullptr, doc);
        mgr.fRoot = doc.get();
    }
    AAttribute* Node(std::string const& path) {
        return doc->GetRelativeChild(AAttributePath(("top " + path).c_str()), true);
    }

    FakeAttributeMgr mgr;
    KeepAllPolicy policy;
    std::unique_ptr<AAttribute> doc;
};

ABuffer Bytes(std::string const& bytes) {
    return ABuffer(reinterpret_cast<unsigned char const*>(bytes.data()),
                   static_cast<unsigned int>(bytes.size()));
}

TEST_F(ChildValues, GettersAnswerValuesOrTheDefault) {
    AAttribute* settings = Node("settings");
    EXPECT_EQ(5, settings->GetIntegerValForChild(AAttributePath("width"), -1));
    EXPECT_EQ(5, settings->GetIntegerValForChild(AAttributePath("to-width"), -1));
    EXPECT_EQ(0.75, settings->GetChildFloatVal(AAttributePath("ratio"), -1));
    EXPECT_TRUE(settings->GetChildBooleanVal(AAttributePath("flag"), false));
    EXPECT_EQ("letter", Text(settings->GetStringValForChild(AAttributePath("name"), Str("d"))));
    EXPECT_TRUE(settings->GetChildDataVal(AAttributePath("blob"), ABuffer()) ==
                Bytes(std::string("\0\x7f", 2)));
    // An empty path reads the node itself; a path may start higher up with a keyword.
    EXPECT_EQ(3, Node("node")->GetIntegerValForChild(AAttributePath(), -1));
    mgr.AddPathKey(Str("set"), Str("top settings"));
    EXPECT_EQ(5, doc->GetIntegerValForChild(AAttributePath("$set$ width"), -1));

    // A broken strong link is a not-found the first time it is met; afterwards the node
    // answers its own value, here none.
    EXPECT_EQ(-1, settings->GetIntegerValForChild(AAttributePath("broken"), -1));
    EXPECT_THROW(settings->GetIntegerValForChild(AAttributePath("broken"), -1),
                 AQWNotReadyException);

    // Not found on the way: the default.
    for (char const* path : {"missing", "width deeper", "broken x", "odd", "$unknown$ width"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(-1, settings->GetIntegerValForChild(AAttributePath(path), -1));
        EXPECT_EQ(-2.5, settings->GetChildFloatVal(AAttributePath(path), -2.5));
        EXPECT_TRUE(settings->GetChildBooleanVal(AAttributePath(path), true));
        EXPECT_EQ("d", Text(settings->GetStringValForChild(AAttributePath(path), Str("d"))));
        ABuffer fallback = Bytes("fb");
        ABuffer answered = settings->GetChildDataVal(AAttributePath(path), fallback);
        EXPECT_EQ(fallback.data(), answered.data());  // the default's bytes, shared
    }
    // A BOOLEAN word outside the table is a not-found too.
    EXPECT_TRUE(settings->GetChildBooleanVal(AAttributePath("yes"), true));
    EXPECT_FALSE(settings->GetChildBooleanVal(AAttributePath("yes"), false));
    // Text that is no number gives 0, an empty STRING gives "", never the default.
    EXPECT_EQ(0, settings->GetIntegerValForChild(AAttributePath("count"), -1));
    EXPECT_EQ("", Text(settings->GetStringValForChild(AAttributePath("no-text"), Str("d"))));
}

TEST_F(ChildValues, GettersPassEveryOtherFailure) {
    AAttribute* settings = Node("settings");
    // Another kind, or no kind at all.
    EXPECT_THROW(settings->GetChildBooleanVal(AAttributePath("width"), true), AQWNotReadyException);
    EXPECT_THROW(settings->GetChildFloatVal(AAttributePath("width"), 1), AQWNotReadyException);
    EXPECT_THROW(settings->GetIntegerValForChild(AAttributePath("ratio"), 1), AQWNotReadyException);
    EXPECT_THROW(settings->GetStringValForChild(AAttributePath("flag"), Str("d")),
                 AQWNotReadyException);
    EXPECT_THROW(settings->GetChildDataVal(AAttributePath("name"), ABuffer()),
                 AQWNotReadyException);
    EXPECT_THROW(doc->GetIntegerValForChild(AAttributePath("top"), 1), AQWNotReadyException);
    // Empty texts and a broken escape.
    EXPECT_THROW(settings->GetChildBooleanVal(AAttributePath("blank"), true), AQWNotReadyException);
    EXPECT_THROW(settings->GetChildDataVal(AAttributePath("empty-data"), ABuffer()),
                 AQWNotReadyException);
    EXPECT_THROW(settings->GetChildDataVal(AAttributePath("bad-data"), ABuffer()),
                 AQWBadParameterException);
}

CFTypeRef Get(CFDictionaryRef dictionary, char const* key) {
    AQWString name(key);
    return CFDictionaryGetValue(dictionary, name.GetCFString());
}

TEST_F(ChildValues, DictionaryOfChildValues) {
    std::unique_ptr<ADictionary> values = Node("heuristic")->GetChildValues();
    ASSERT_NE(nullptr, values);
    CFDictionaryRef d = values->GetCFDictionary();
    // Simple leaves store their values, a DATA leaf nothing.
    EXPECT_EQ(9, CFDictionaryGetCount(d));
    EXPECT_EQ("PMPaperInfo", Text(AQWString(static_cast<CFStringRef>(Get(d, "setting")))));
    CFNumberRef weight = static_cast<CFNumberRef>(Get(d, "weight"));
    ASSERT_NE(nullptr, weight);
    EXPECT_EQ(kCFNumberSInt32Type, CFNumberGetType(weight));
    CFNumberRef tolerance = static_cast<CFNumberRef>(Get(d, "tolerance"));
    ASSERT_NE(nullptr, tolerance);
    EXPECT_EQ(kCFNumberDoubleType, CFNumberGetType(tolerance));
    EXPECT_EQ(static_cast<CFTypeRef>(kCFBooleanFalse), Get(d, "enabled"));
    EXPECT_EQ(nullptr, Get(d, "blob"));

    // Numbered children become an array of dictionaries, up to the first gap; other
    // children beside them are not looked at.
    CFArrayRef margins = static_cast<CFArrayRef>(Get(d, "margins"));
    ASSERT_NE(nullptr, margins);
    ASSERT_EQ(CFArrayGetTypeID(), CFGetTypeID(margins));
    ASSERT_EQ(2, CFArrayGetCount(margins));
    CFDictionaryRef first = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(margins, 0));
    EXPECT_EQ(1, CFDictionaryGetCount(first));
    EXPECT_NE(nullptr, Get(first, "top"));
    EXPECT_EQ(
        0, CFDictionaryGetCount(static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(margins, 1))));

    // A node with children nests; unavailable children are left out, links are followed.
    CFDictionaryRef limits = static_cast<CFDictionaryRef>(Get(d, "limits"));
    ASSERT_NE(nullptr, limits);
    EXPECT_EQ(1, CFDictionaryGetCount(limits));
    EXPECT_NE(nullptr, Get(limits, "max-copies"));
    CFDictionaryRef shared = static_cast<CFDictionaryRef>(Get(d, "shared"));
    ASSERT_NE(nullptr, shared);
    EXPECT_TRUE(CFEqual(limits, shared));
    CFDictionaryRef gone = static_cast<CFDictionaryRef>(Get(d, "gone"));
    ASSERT_NE(nullptr, gone);
    EXPECT_EQ(0, CFDictionaryGetCount(gone));
    // The ARRAY node has children: it nests as a dictionary of them.
    CFDictionaryRef list = static_cast<CFDictionaryRef>(Get(d, "list"));
    ASSERT_NE(nullptr, list);
    EXPECT_NE(nullptr, Get(list, "e"));

    std::unique_ptr<ADictionary> none = Node("leafless")->GetChildValues();
    EXPECT_EQ(0, CFDictionaryGetCount(none->GetCFDictionary()));
}

TEST_F(ChildValues, DictionaryFailsOnAnUnreadableChild) {
    // An empty DATA text fails even though a DATA leaf would store nothing.
    EXPECT_THROW(Node("empty-data-leaf")->GetChildValues(), AQWNotReadyException);
    // Children are visited by name: "bad-data" fails first.
    EXPECT_THROW(Node("settings")->GetChildValues(), AQWBadParameterException);
}

TEST_F(ChildValues, MapOfDirectChildren) {
    std::map<AQWString, AAttribVal> values;
    values[Str("stale")] = AAttribVal();
    AAttribute* derived = Node("derived");
    derived->GetChildrenValues(values);
    std::vector<std::string> keys;
    for (auto const& entry : values) keys.push_back(Text(entry.first));
    // Own children first: the first "a" wins over the second and over the link target's.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "list", "m"}), keys);
    EXPECT_EQ("first", Text(values[Str("a")].GetString()));
    EXPECT_EQ(2, values[Str("b")].GetInteger());
    EXPECT_EQ(kAttribTypeArray, values[Str("list")].fType);
    EXPECT_EQ(2u, values[Str("list")].GetArray().size());
    EXPECT_EQ(kAttribTypeNone, values[Str("m")].fType);

    // A failure keeps what was inserted before it.
    std::map<AQWString, AAttribVal> partial;
    // In index order: "yes" fails after five children were read.
    EXPECT_THROW(Node("settings")->GetChildrenValues(partial), AQWNotFoundException);
    EXPECT_EQ(5u, partial.size());
    EXPECT_FALSE(partial.empty());
    EXPECT_EQ(5, partial[Str("width")].GetInteger());
}

}  // namespace
