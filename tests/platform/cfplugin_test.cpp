// Plug-ins: factories and types from Info.plist, instances from the fixture plug-in's factory,
// the IUnknown convention and the instance counters.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <gtest/gtest.h>

#include <cstring>

#include "platform/CFTestSupport.h"

namespace {

using qwplatform::testing::PlugInInstanceCount;

// Follows a plug-in from its folder to a live instance: opening it registers the factories its
// Info.plist declares, and asking for an instance by factory and type loads the code and calls the
// factory function. Registration is shared by the whole process, so the order in which plug-ins
// are opened decides who owns a factory id. Instances are handled through IUnknown, and a counter
// per factory id shows how many are alive.
const std::string kTestPlugIn = QW_BUILT_FIXTURES_DIR "/bundles/TestPlugIn.plugin";
const std::string kDuplicate = QW_FIXTURES_DIR "/bundles/Duplicate.plugin";

// The identifiers compare by value further on, so each test makes its own from text and releases
// it through the owner.
CFOwned<CFUUIDRef> UUID(const char* text) {
    return CFOwned<CFUUIDRef>(CFUUIDCreateFromString(nullptr, MakeString(text).get()));
}

const char* const kFactory = "3B0D2A51-7C4E-4F1A-9E21-550C618B7001";
const char* const kType = "3B0D2A51-7C4E-4F1A-9E21-550C618B7002";
// The test plug-in declares this factory for the type, but names a function that its code does not
// have.
const char* const kMissingFunctionFactory = "3B0D2A51-7C4E-4F1A-9E21-550C618B7003";

CFOwned<CFPlugInRef> OpenPlugIn(const std::string& path) {
    return CFOwned<CFPlugInRef>(CFPlugInCreate(nullptr, PathURL(path, true).get()));
}

TEST(CFPlugIn, FactoryCreatesACountedInstance) {
    CFOwned<CFPlugInRef> plugIn = OpenPlugIn(kTestPlugIn);
    ASSERT_TRUE(plugIn);
    EXPECT_EQ(plugIn.get(), CFPlugInGetBundle(plugIn.get()));
    EXPECT_EQ(CFBundleGetTypeID(), CFPlugInGetTypeID());
    // Opening a plug-in registers its factories without loading any code; the load waits for the
    // first instance.
    EXPECT_FALSE(CFBundleIsExecutableLoaded(plugIn.get()));

    CFOwned<CFUUIDRef> factory = UUID(kFactory);
    CFOwned<CFUUIDRef> type = UUID(kType);
    auto* instance =
        static_cast<IUnknown*>(CFPlugInInstanceCreate(nullptr, factory.get(), type.get()));
    ASSERT_NE(nullptr, instance) << qwplatform::testing::LastLoadError(plugIn.get());
    EXPECT_TRUE(CFBundleIsExecutableLoaded(plugIn.get()));
    EXPECT_EQ(1, PlugInInstanceCount(factory.get()));

    LPVOID same = nullptr;
    // Asking for IUnknown gives the same pointer and adds a reference, taking the count from 1 to
    // 2. That is why two releases follow, answering 1 and then 0.
    EXPECT_EQ(S_OK, instance->QueryInterface(CFUUIDGetUUIDBytes(IUnknownUUID), &same));
    EXPECT_EQ(static_cast<void*>(instance), same);
    // The pointer starts out non-null, so the null check below proves that a refused query clears
    // it.
    LPVOID other = &same;
    EXPECT_EQ(E_NOINTERFACE, instance->QueryInterface(CFUUIDGetUUIDBytes(factory.get()), &other));
    EXPECT_EQ(nullptr, other);
    EXPECT_EQ(1u, instance->Release());
    EXPECT_EQ(0u, instance->Release());
    EXPECT_EQ(0, PlugInInstanceCount(factory.get()));
}

TEST(CFPlugIn, NoInstanceWithoutARegisteredFactoryListingTheType) {
    CFOwned<CFUUIDRef> factory = UUID(kFactory);
    CFOwned<CFUUIDRef> type = UUID(kType);
    // Nothing registered yet.
    EXPECT_EQ(nullptr, CFPlugInInstanceCreate(nullptr, factory.get(), type.get()));
    CFOwned<CFPlugInRef> plugIn = OpenPlugIn(kTestPlugIn);
    ASSERT_TRUE(plugIn);
    // The factory does not list the type; the type's factory has no such function.
    EXPECT_EQ(nullptr, CFPlugInInstanceCreate(nullptr, factory.get(), factory.get()));
    CFOwned<CFUUIDRef> missing = UUID(kMissingFunctionFactory);
    EXPECT_EQ(nullptr, CFPlugInInstanceCreate(nullptr, missing.get(), type.get()));
    // Failed attempts must not leave a count behind for the factory that works.
    EXPECT_EQ(0, PlugInInstanceCount(factory.get()));
    // A second create of the same plug-in changes nothing and still works.
    CFOwned<CFPlugInRef> again = OpenPlugIn(kTestPlugIn);
    EXPECT_EQ(plugIn.get(), again.get());
    auto* instance =
        static_cast<IUnknown*>(CFPlugInInstanceCreate(nullptr, factory.get(), type.get()));
    ASSERT_NE(nullptr, instance);
    instance->Release();
}

TEST(CFPlugIn, AFactoryIdStaysWithItsFirstPlugIn) {
    CFOwned<CFPlugInRef> first = OpenPlugIn(kTestPlugIn);
    CFOwned<CFPlugInRef> duplicate = OpenPlugIn(kDuplicate);
    ASSERT_TRUE(first);
    ASSERT_TRUE(duplicate);
    CFOwned<CFUUIDRef> factory = UUID(kFactory);
    CFOwned<CFUUIDRef> type = UUID(kType);
    auto* instance =
        static_cast<IUnknown*>(CFPlugInInstanceCreate(nullptr, factory.get(), type.get()));
    ASSERT_NE(nullptr, instance);
    instance->Release();
    // The second plug-in declares the same factory id, but its code is never loaded, which shows
    // that the instance came from the first.
    EXPECT_FALSE(CFBundleIsExecutableLoaded(duplicate.get()));
}

TEST(CFPlugIn, TheFirstDeclarationWinsAlsoWhenItCannotLoad) {
    // The order is the reverse of the test before: the plug-in that cannot supply the factory is
    // opened first and takes the id.
    CFOwned<CFPlugInRef> duplicate = OpenPlugIn(kDuplicate);
    CFOwned<CFPlugInRef> real = OpenPlugIn(kTestPlugIn);
    CFOwned<CFUUIDRef> factory = UUID(kFactory);
    CFOwned<CFUUIDRef> type = UUID(kType);
    EXPECT_EQ(nullptr, CFPlugInInstanceCreate(nullptr, factory.get(), type.get()));
    // The failure does not fall back to the later plug-in, which could have made the instance and
    // stays unloaded.
    EXPECT_FALSE(CFBundleIsExecutableLoaded(real.get()));
}

TEST(CFPlugIn, BundlesWithoutFactoriesAreStillPlugInsAndCountersAreById) {
    CFOwned<CFPlugInRef> plain = OpenPlugIn(QW_FIXTURES_DIR "/bundles/Sample.bundle");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(OpenPlugIn(QW_FIXTURES_DIR "/bundles/Missing.plugin"));
    // No plug-in here declares this id. The counter works on the id alone: two adds and one remove
    // leave 1.
    CFOwned<CFUUIDRef> id = UUID("00000000-1111-2222-3333-444444444444");
    CFPlugInAddInstanceForFactory(id.get());
    CFPlugInAddInstanceForFactory(id.get());
    CFPlugInRemoveInstanceForFactory(id.get());
    EXPECT_EQ(1, PlugInInstanceCount(id.get()));
}

}  // namespace
