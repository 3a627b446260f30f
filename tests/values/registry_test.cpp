// The setting-value registry: creation by type name, the fallback to the base value,
// creation from a decoder and as a copy, and what a failing construction leaves behind.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "foundation/ADictionary.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "runtime/RegisteredClassKeys.h"
#include "values/ACRSettingValue.h"
#include "values/ADictionaryValueDecoder.h"
#include "values/ASettingValue.h"

using namespace com_qw_dropwell_util_2_3_3;

// The test process's own allocation pair replaces the library's, so that every byte a
// factory takes and gives back is counted.
namespace {
std::atomic<long> sAllocs{0};
std::atomic<long> sFrees{0};
}  // namespace

extern "C" void* QWGlobalAlloc(size_t size) {
    ++sAllocs;
    return ::operator new(size);
}

extern "C" void QWGlobalFree(void* pointer) {
    if (pointer == nullptr) return;
    ++sFrees;
    ::operator delete(pointer);
}

namespace {

// A value class whose construction fails in the way its test asks.
class AFailingValue : public ASettingValue {
public:
    static constexpr char kTypeName[] = "AFailingValueForTest";
    static AClassFactory<AFailingValue> sFactory;
    static int sFailWith;  // 0 none, 1 AQWNotFoundException, 2 AQWInternalException

    void FinalConstruct(AConstructParam* param) {
        ASettingValue::FinalConstruct(param);
        if (param != nullptr && param->fSource != nullptr &&
            dynamic_cast<AFailingValue const*>(param->fSource) == nullptr) {
            throw AQWInternalException();
        }
        if (sFailWith == 1) throw AQWNotFoundException();
        if (sFailWith == 2) throw AQWInternalException();
    }
    AQWString GetTypeName() const override { return AQWString(kTypeName); }
};
AFailingValue::AClassFactory<AFailingValue> AFailingValue::sFactory(AFailingValue::kTypeName);
int AFailingValue::sFailWith = 0;

// A second class to register under a name that is already taken.
class AReplacementValue : public ASettingValue {
public:
    static AClassFactory<AReplacementValue> sFactory;
    AQWString GetTypeName() const override { return AQWString("AReplacementValue"); }
};
AReplacementValue::AClassFactory<AReplacementValue> AReplacementValue::sFactory("ASettingValue");

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        sAllocs = 0;
        sFrees = 0;
    }
};

}  // namespace

TEST_F(RegistryTest, EveryClassOfTheSubsystemIsMadeByItsNameWithOneReference) {
    // The colour-profile class is registered by its own subsystem.
    int registered = 0;
    for (std::size_t i = 0; i < kSettingValueClassKeyCount; ++i) {
        const AQWString name(kSettingValueClassKeys[i]);
        if (name == AQWString("AColorSyncProfile")) continue;
        ISettingValue* value = ACRSettingValue::Create(kSettingValueClassKeys[i]);
        ASSERT_NE(value, nullptr) << kSettingValueClassKeys[i];
        EXPECT_TRUE(value->GetTypeName() == name) << kSettingValueClassKeys[i];
        EXPECT_EQ(value->GetRetainCount(), 1u);
        EXPECT_TRUE(value->GetCodeName().IsEmpty());
        EXPECT_TRUE(value->GetUserName().IsEmpty());
        EXPECT_EQ(value->Release(), 0u);
        ++registered;
    }
    EXPECT_EQ(registered, 9);
    EXPECT_EQ(sAllocs, 9);
    EXPECT_EQ(sFrees, 9);
}

// A null other value is never greater: no class raises or reads through it.
TEST_F(RegistryTest, NoValueIsLessThanNull) {
    for (std::size_t i = 0; i < kSettingValueClassKeyCount; ++i) {
        if (AQWString(kSettingValueClassKeys[i]) == AQWString("AColorSyncProfile")) continue;
        ISettingValue* value = ACRSettingValue::Create(kSettingValueClassKeys[i]);
        ASSERT_NE(value, nullptr) << kSettingValueClassKeys[i];
        bool less = true;
        EXPECT_NO_THROW(less = value->isLessThan(nullptr)) << kSettingValueClassKeys[i];
        EXPECT_FALSE(less) << kSettingValueClassKeys[i];
        EXPECT_FALSE(value->isEqual(nullptr)) << kSettingValueClassKeys[i];
        value->Release();
    }
}

TEST_F(RegistryTest, AnUnknownNameGivesTheBaseValueAndABadNameRaises) {
    ISettingValue* value = ACRSettingValue::Create("ANameNoClassRegisters");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->GetTypeName() == AQWString("ASettingValue"));
    EXPECT_NE(dynamic_cast<ASettingValue*>(value), nullptr);
    value->Release();
    EXPECT_THROW(ACRSettingValue::Create(""), AQWBadParameterException);
    EXPECT_THROW(ACRSettingValue::Create(nullptr), AQWBadParameterException);
    EXPECT_THROW(ACRSettingValue::CreateFromDecoder("", nullptr), AQWBadParameterException);
    EXPECT_EQ(sAllocs, sFrees);
}

TEST_F(RegistryTest, ADecoderWithoutCodeNameGivesNullAndLeaksNothing) {
    ADictionary dictionary;
    dictionary.SetData(AQWString("user-name"), AQWString("Plain"));
    ADictionaryValueDecoder decoder(dictionary);
    EXPECT_EQ(ACRSettingValue::CreateFromDecoder("ASettingValue", &decoder), nullptr);
    EXPECT_EQ(sAllocs, 1);
    EXPECT_EQ(sFrees, 1);

    dictionary.SetData(AQWString("code-name"), AQWString("plain-paper"));
    dictionary.RemoveItem(AQWString("user-name"));
    ISettingValue* value = ACRSettingValue::CreateFromDecoder("ASettingValue", &decoder);
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->GetCodeName() == AQWString("plain-paper"));
    EXPECT_TRUE(value->GetUserName() == AQWString("plain-paper"));
    EXPECT_TRUE(static_cast<ASettingValue*>(value)->IsRuntimeUserName());
    value->Release();
}

TEST_F(RegistryTest, ACopyIsSeparateAndAnEmptyCodeNameCopiesToNull) {
    auto* value = static_cast<ASettingValue*>(ACRSettingValue::Create("ASettingValue"));
    EXPECT_EQ(value->Copy(), nullptr);
    value->SetCodeName(AQWString("a"));
    value->SetUserName(AQWString("A"));
    auto* copy = static_cast<ASettingValue*>(ACRSettingValue::CreateCopy(value));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, value);
    EXPECT_EQ(copy->GetRetainCount(), 1u);
    EXPECT_TRUE(copy->GetUserName() == AQWString("A"));
    copy->SetCodeName(AQWString("b"));
    EXPECT_TRUE(value->GetCodeName() == AQWString("a"));
    copy->Release();
    value->Release();
    EXPECT_EQ(sAllocs, 3);
    EXPECT_EQ(sFrees, 3);
}

TEST_F(RegistryTest, AFailingFinalConstructFreesTheObjectAndItsExceptionReachesTheCaller) {
    AFailingValue::sFactory.Register();
    AFailingValue::sFailWith = 2;
    EXPECT_THROW(ACRSettingValue::Create(AFailingValue::kTypeName), AQWInternalException);
    EXPECT_EQ(sAllocs, 1);
    EXPECT_EQ(sFrees, 1);
    // A registered factory that raises "not found" is not replaced by the base value: a
    // setting must not end up holding a value of another type.
    AFailingValue::sFailWith = 1;
    EXPECT_THROW(ACRSettingValue::Create(AFailingValue::kTypeName), AQWNotFoundException);
    EXPECT_EQ(sAllocs, 2);
    EXPECT_EQ(sFrees, 2);
    AFailingValue::sFailWith = 0;
    ISettingValue* value = ACRSettingValue::Create(AFailingValue::kTypeName);
    EXPECT_NE(dynamic_cast<AFailingValue*>(value), nullptr);
    value->Release();
}

TEST_F(RegistryTest, ASourceOfAnotherClassIsRefusedAndFreed) {
    AFailingValue::sFactory.Register();
    ISettingValue* base = ACRSettingValue::Create("ASettingValue");
    static_cast<ASettingValue*>(base)->SetCodeName(AQWString("x"));
    ACRSettingValue::AConstructParam param = {nullptr, base};
    EXPECT_THROW(ACRSettingValue::CreateObject(AFailingValue::kTypeName, &param),
                 AQWInternalException);
    base->Release();
    EXPECT_EQ(sAllocs, 2);
    EXPECT_EQ(sFrees, 2);
}

TEST_F(RegistryTest, RegisteringANameAgainReplacesItsFactory) {
    AReplacementValue::sFactory.Register();
    ISettingValue* value = ACRSettingValue::Create("ASettingValue");
    EXPECT_TRUE(value->GetTypeName() == AQWString("AReplacementValue"));
    value->Release();
    // The fallback for unknown names now makes the replacement too.
    value = ACRSettingValue::Create("ANameNoClassRegisters");
    EXPECT_NE(dynamic_cast<AReplacementValue*>(value), nullptr);
    value->Release();
    // Unregistering removes the single entry: nothing is left to fall back to.
    AReplacementValue::sFactory.Unregister(0);
    EXPECT_THROW(ACRSettingValue::Create("ANameNoClassRegisters"), AQWNotFoundException);
}
