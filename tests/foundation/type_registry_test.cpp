// ATypeRegistry and the type tags: names, order, lookups both ways and creation by tag.
#include <CoreFoundation/CoreFoundation.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ABuffer.h"
#include "foundation/AQWExceptions.h"
#include "foundation/ATypeRegistry.h"
#include "foundation/VariantImpl.h"

namespace {

using namespace com_qw_dropwell_util_2_3_3;

TEST(TypeTags, NamesAreStablePointers) {
    struct Row {
        ATypeInfo tag;
        char const* name;
    };
    const Row rows[] = {
        {TypeID<signed char>(), "Sc"},
        {TypeID<unsigned char>(), "Uc"},
        {TypeID<short>(), "s"},
        {TypeID<unsigned short>(), "Us"},
        {TypeID<int>(), "l"},
        {TypeID<unsigned int>(), "Ul"},
        {TypeID<long long>(), "x"},
        {TypeID<unsigned long long>(), "Ux"},
        {TypeID<bool>(), "b"},
        {TypeID<double>(), "d"},
        {TypeID<void>(), "v"},
        {TypeID<CFTypeRef>(), "PCv"},
        {TypeID<void*>(), "Pv"},
        {TypeID<CFDataRef>(), "PC8__CFData"},
        {TypeID<CFMutableDataRef>(), "P8__CFData"},
        {TypeID<CFArrayRef>(), "PC9__CFArray"},
        {TypeID<CFMutableArrayRef>(), "P9__CFArray"},
        {TypeID<CFStringRef>(), "PC10__CFString"},
        {TypeID<CFMutableStringRef>(), "P10__CFString"},
        {TypeID<CFDictionaryRef>(), "PC14__CFDictionary"},
        {TypeID<CFMutableDictionaryRef>(), "P14__CFDictionary"},
        {TypeID<CFBooleanRef>(), "cf_boolean"},
        {TypeID<PMResolution>(), "PMResolution"},
        {TypeID<PMRect>(), "PMRect"},
        {TypeID<PMRect*>(), "PPMRect"},
        {TypeID<PMTicketRef>(), "POpaquePMTicketRef"},
        {TypeID<std::string>(), "basic_string_char"},
        {TypeID<AQWString>(), "unistring"},
        {TypeID<ADictionary>(), "ADictionary"},
        {TypeID<AArray>(), "AArray"},
        {TypeID<ABuffer>(), "ABuffer"},
        {TypeID<AAttribVal>(), "AAttribVal"},
        {TypeID<std::vector<AAttribVal>>(), "vector_AAttribVal"},
    };
    for (Row const& row : rows) {
        ASSERT_NE(nullptr, row.tag.name());
        EXPECT_STREQ(row.name, row.tag.name());
    }
    // One pointer per type, every call; distinct types have distinct tags.
    EXPECT_EQ(ATypeNameHolder<int>().GetTypeName(), ATypeNameHolder<int>().GetTypeName());
    for (Row const& a : rows) {
        for (Row const& b : rows) {
            if (&a == &b) continue;
            EXPECT_NE(a.tag, b.tag) << a.name << " " << b.name;
        }
    }
    // A pick of attribute values shares the tag of the attribute value.
    EXPECT_EQ(TypeID<AAttribVal>(), TypeID<ValuePick<AAttribVal>>());
}

TEST(TypeRegistry, RegisteredInMapOrder) {
    std::vector<std::string> tags{"stale"};
    ATypeRegistry::GetRegisteredTypes(tags);
    EXPECT_EQ((std::vector<std::string>{"PCv", "b", "d", "l", "unistring"}), tags);
    EXPECT_EQ(5u, ATypeRegistry::GetTypeMap().size());
}

TEST(TypeRegistry, TagsAndTypeNames) {
    struct Row {
        char const* tag;
        char const* name;
    };
    const Row rows[] = {{"l", "SInt32"},
                        {"b", "bool"},
                        {"d", "double"},
                        {"PCv", "CFTypeRef"},
                        {"unistring", "AQWString"}};
    for (Row const& row : rows) {
        EXPECT_TRUE(ATypeRegistry::IsTypeRegistered(row.tag));
        EXPECT_EQ(row.name, ATypeRegistry::TypeNameFromTag(row.tag));
        EXPECT_EQ(row.tag, ATypeRegistry::TypeTagFromName(row.name));
        EXPECT_EQ(row.tag, ATypeRegistry::FindType(row.tag)->TypeTag());
        EXPECT_EQ(row.name, ATypeRegistry::FindType(row.tag)->TypeName());
        // A tag is not a type name, nor the other way round.
        EXPECT_THROW(ATypeRegistry::TypeTagFromName(row.tag), AQWNotFoundException);
        EXPECT_FALSE(ATypeRegistry::IsTypeRegistered(row.name));
    }
    EXPECT_EQ("void", ATypeRegistry::TypeNameFromTag("v"));
    EXPECT_EQ("void", GetTypeName(TypeID<void>()));
    EXPECT_EQ("SInt32", GetTypeName(TypeID<int>()));
    EXPECT_EQ("(unknown type: x)", ATypeRegistry::TypeNameFromTag("x"));
    EXPECT_EQ("(unknown type: ABuffer)", GetTypeName(TypeID<ABuffer>()));
    EXPECT_EQ(nullptr, ATypeRegistry::FindTypeNoThrow("x"));
    EXPECT_THROW(ATypeRegistry::FindType("x"), AQWNotFoundException);
    EXPECT_THROW(ATypeRegistry::TypeTagFromName("sint32"), AQWNotFoundException);
}

TEST(TypeRegistry, CreateByTagGivesDefaults) {
    ADictionary ignored;
    ignored.SetData(AQWString("value"), 7);
    for (bool withDictionary : {false, true}) {
        auto create = [&](char const* tag) {
            return withDictionary ? ATypeRegistry::Create(tag, ignored)
                                  : ATypeRegistry::Create(tag);
        };
        variant_full_t i = create("l");
        ASSERT_EQ(TypeID<int>(), i.type());
        EXPECT_EQ(0, static_cast<VariantImpl<int>*>(i.GetImpl())->value());
        variant_full_t b = create("b");
        ASSERT_EQ(TypeID<bool>(), b.type());
        EXPECT_FALSE(static_cast<VariantImpl<bool>*>(b.GetImpl())->value());
        variant_full_t d = create("d");
        ASSERT_EQ(TypeID<double>(), d.type());
        EXPECT_EQ(0.0, static_cast<VariantImpl<double>*>(d.GetImpl())->value());
        variant_full_t p = create("PCv");
        ASSERT_EQ(TypeID<CFTypeRef>(), p.type());
        EXPECT_EQ(nullptr, static_cast<VariantImpl<CFTypeRef>*>(p.GetImpl())->value());
        variant_full_t s = create("unistring");
        ASSERT_EQ(TypeID<AQWString>(), s.type());
        EXPECT_EQ(0u, static_cast<VariantImpl<AQWString>*>(s.GetImpl())->value().Length());
        // Each creation is a value of its own.
        EXPECT_NE(i.GetImpl(), create("l").GetImpl());
    }
    EXPECT_THROW(ATypeRegistry::Create("SInt32"), AQWNotFoundException);
    EXPECT_THROW(ATypeRegistry::Create("AQWString", ignored), AQWNotFoundException);
    EXPECT_THROW(ATypeRegistry::Create("ABuffer"), AQWNotFoundException);
}

}  // namespace
