// Plug-in manager: registering the fixture plug-ins, factory ownership between plug-ins,
// instance creation, and the counting of instance factories.
#include <gtest/gtest.h>

#include <CoreFoundation/Testing.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CF_auto_ptr.h"
#include "runtime/APluginInstance.h"
#include "runtime/APluginInstanceFactory.h"
#include "runtime/APluginManager.h"
#include "runtime/CriticalRegion.h"

using com_qw_dropwell_util_2_3_3::APluginManager;

namespace {

constexpr char kHost[] = QW_BUILT_FIXTURES_DIR "/bundles/RegistriesHost.bundle";

// All fixture ids share their first fifteen bytes and differ only in the last, so FixtureID(0x01)
// and FixtureID(0x02) are distinct keys that a comparison must read to the end to tell apart.
CFUUIDBytes FixtureID(UInt8 last) {
    return CFUUIDBytes{0x5A, 0x0F, 0x6B, 0x10, 0x2C, 0x3D, 0x4E, 0x5F,
                       0x8A, 0x9B, 0x0C, 0x1D, 0x2E, 0x3F, 0x4A, last};
}
const CFUUIDBytes kAlphaOnly = FixtureID(0x01);
// Both Alpha and Beta declare this id, so whichever plug-in registers first owns it and the other
// registers one factory fewer.
const CFUUIDBytes kShared = FixtureID(0x02);
const CFUUIDBytes kBetaOnly = FixtureID(0x03);
const CFUUIDBytes kDeltaOnly = FixtureID(0x04);
const CFUUIDBytes kType = FixtureID(0x10);

// The returned owner holds the reference from the Create call. Tests pass Text(...).get() straight
// into a call, which works because the temporary owner lives until the end of that full
// expression; the raw pointer must not be kept longer.
CF_auto_ptr<CFStringRef> Text(std::string const& text) {
    return CF_auto_ptr<CFStringRef>(
        CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8));
}

// The final true marks the path as a folder without consulting the disk, so a path that does not
// exist still gives a URL and the failure is left to the manager to report.
CF_auto_ptr<CFURLRef> FolderURL(std::string const& path) {
    return CF_auto_ptr<CFURLRef>(CFURLCreateWithFileSystemPath(
        kCFAllocatorDefault, Text(path).get(), kCFURLPOSIXPathStyle, true));
}

CF_auto_ptr<CFURLRef> PlugInURL(char const* name) {
    return FolderURL(std::string(kHost) + "/Contents/PlugIns/" + name + ".plugin");
}

CF_auto_ptr<CFPlugInRef> PlugIn(char const* name) {
    return CF_auto_ptr<CFPlugInRef>(CFPlugInCreate(kCFAllocatorDefault, PlugInURL(name).get()));
}

CF_auto_ptr<CFStringRef> IDText(CFUUIDBytes bytes) {
    CF_auto_ptr<CFUUIDRef> id(CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, bytes));
    return CF_auto_ptr<CFStringRef>(CFUUIDCreateString(kCFAllocatorDefault, id.get()));
}

// The plug-in that owns the stored factory of id, or null.
CFPlugInRef OwnerOf(APluginManager& manager, CFUUIDBytes id) {
    // GetFactory lends its pointer without adding a reference, so there is nothing to release on
    // the early returns.
    IInstanceFactory* factory = manager.GetFactory(id);
    if (factory == nullptr) {
        return nullptr;
    }
    void* answered = nullptr;
    // A successful QueryInterface adds a reference, which the Release below gives back. The
    // plug-in is then answered without a reference of its own, so callers should only compare it
    // with one they hold.
    if (FAILED(factory->QueryInterface(kIPluginInstanceFactoryIID, &answered))) {
        return nullptr;
    }
    auto* pluginFactory = static_cast<IPluginInstanceFactory*>(answered);
    CFPlugInRef plugin = pluginFactory->GetPlugin();
    pluginFactory->Release();
    return plugin;
}

// The reference count of an interface, read with a balanced AddRef / Release.
template <class I>
ULONG CountOf(I* object) {
    // With a count of 2, AddRef makes it 3 and Release answers 2. The caller must already hold a
    // live reference, and the answer means something only while no other thread changes the count.
    object->AddRef();
    return object->Release();
}

TEST(PluginManagerTest, RegisteringAPlugInTwiceAnswersItsFactoriesThenZero) {
    APluginManager manager;
    // The two are kAlphaOnly and kShared, both free in a new manager.
    EXPECT_EQ(manager.RegisterPluginByURL(PlugInURL("Alpha").get()), 2);
    EXPECT_EQ(manager.RegisterPluginByURL(PlugInURL("Alpha").get()), 0);
    CF_auto_ptr<CFPlugInRef> alpha = PlugIn("Alpha");
    // Registering by object meets the same record as registering by URL, so this too adds nothing
    // and answers 0 rather than an error.
    EXPECT_EQ(manager.RegisterPlugin(alpha.get()), 0);
    // Pointers can be compared here because creating the plug-in again for the same URL answers
    // the same CFPlugIn object the manager met.
    EXPECT_EQ(OwnerOf(manager, kAlphaOnly), alpha.get());
    EXPECT_EQ(OwnerOf(manager, kShared), alpha.get());

    EXPECT_EQ(manager.RegisterPluginByURL(nullptr), E_INVALIDARG);
    EXPECT_EQ(manager.RegisterPlugin(nullptr), E_INVALIDARG);
    // The URL itself is valid, but no plug-in can be made from it; that gets the same answer as a
    // null URL.
    EXPECT_EQ(manager.RegisterPluginByURL(PlugInURL("Missing").get()), E_INVALIDARG);
}

TEST(PluginManagerTest, APlugInWithoutFactoriesIsNotRecorded) {
    APluginManager manager;
    EXPECT_EQ(manager.RegisterPluginByURL(PlugInURL("Gamma").get()), E_NOTIMPL);
    // The repeated call is the real check: a recorded plug-in would answer 0 the second time, as
    // Alpha does.
    EXPECT_EQ(manager.RegisterPluginByURL(PlugInURL("Gamma").get()), E_NOTIMPL);
    // What the owner held before is replaced.
    CF_auto_ptr<CFArrayRef> ids(CFArrayCreate(kCFAllocatorDefault, nullptr, 0, &kCFTypeArrayCallBacks));
    // ids goes in holding an empty but non-null array, so finding it null afterwards shows that
    // the call cleared it.
    EXPECT_EQ(APluginManager::CheckPluginForAvailableFactories(PlugIn("Gamma").get(), ids), 0);
    EXPECT_FALSE(ids);
    // A null plug-in counts as having no factories here, whereas RegisterPlugin answers
    // E_INVALIDARG for it.
    EXPECT_EQ(APluginManager::CheckPluginForAvailableFactories(nullptr, ids), 0);
}

TEST(PluginManagerTest, AFactoryIdOwnedByAnotherPlugInFails) {
    APluginManager manager;
    CF_auto_ptr<CFPlugInRef> alpha = PlugIn("Alpha");
    CF_auto_ptr<CFPlugInRef> beta = PlugIn("Beta");
    // Alpha has to go first, since the expectations below depend on it owning kShared.
    ASSERT_EQ(manager.RegisterPlugin(alpha.get()), 2);
    // The shared id stays Alpha's; Beta's other id registers, and Beta is recorded.
    EXPECT_EQ(manager.RegisterPlugin(beta.get()), 1);
    EXPECT_EQ(manager.RegisterPlugin(beta.get()), 0);
    EXPECT_EQ(OwnerOf(manager, kShared), alpha.get());
    EXPECT_EQ(OwnerOf(manager, kBetaOnly), beta.get());

    // The same id gives E_FAIL for a plug-in that does not own it and S_OK for its owner, so
    // repeating one's own registration is harmless.
    EXPECT_EQ(manager.RegisterPluginInstanceFactory(beta.get(), IDText(kShared).get()), E_FAIL);
    EXPECT_EQ(manager.RegisterPluginInstanceFactory(alpha.get(), IDText(kShared).get()), S_OK);
    EXPECT_EQ(manager.GetPluginFactory(beta.get(), nullptr), nullptr);
    // A factory is stored under this id, but it is Alpha's. The null therefore comes from the
    // ownership check, not from a missing entry.
    EXPECT_EQ(manager.GetPluginFactory(beta.get(), CF_auto_ptr<CFUUIDRef>(CFUUIDCreateFromUUIDBytes(
                                                       kCFAllocatorDefault, kShared))
                                                       .get()),
              nullptr);
}

// A factory that could not be stored is a failure, not a success.
TEST(PluginManagerTest, RegisteringAFactoryThatIsNotStoredFails) {
    APluginManager manager;
    const CFUUIDBytes unused = FixtureID(0x09);
    EXPECT_EQ(manager.RegisterPluginInstanceFactory(nullptr, IDText(unused).get()), E_FAIL);
    // The failed registration must leave no entry behind under the id.
    EXPECT_EQ(manager.GetFactory(unused), nullptr);
    CF_auto_ptr<CFPlugInRef> delta = PlugIn("Delta");
    EXPECT_EQ(manager.RegisterPluginInstanceFactory(delta.get(), Text("not-a-factory-id").get()),
              E_FAIL);
    // These failures must not mark Delta as recorded, or the full registration below would answer
    // 0 instead of 1.
    EXPECT_EQ(manager.RegisterPluginInstanceFactory(delta.get(), nullptr), E_FAIL);
    // Delta declares a malformed id beside a good one: the good one counts.
    EXPECT_EQ(manager.RegisterPlugin(delta.get()), 1);
    EXPECT_EQ(OwnerOf(manager, kDeltaOnly), delta.get());
}

TEST(PluginManagerTest, FoldersAndBundlesRegisterEveryEntry) {
    APluginManager manager;
    CF_auto_ptr<CFBundleRef> host(CFBundleCreate(kCFAllocatorDefault, FolderURL(kHost).get()));
    ASSERT_TRUE(host);
    // Alpha 2, Beta 1 (the shared id is Alpha's), Delta 1, Gamma none.
    EXPECT_EQ(manager.RegisterBundlePlugins(host.get()), 4);
    // Each recorded plug-in now adds 0. Gamma, which answers E_NOTIMPL when registered alone, does
    // not turn the total into an error.
    EXPECT_EQ(manager.RegisterBundlePlugins(host.get()), 0);
    EXPECT_EQ(manager.RegisterBundlePlugins(nullptr), E_INVALIDARG);
    EXPECT_EQ(manager.RegisterPluginsByURL(nullptr), E_INVALIDARG);
    // A folder that cannot be found is E_NOTIMPL, while the existing but empty folder below is a
    // plain 0.
    EXPECT_EQ(manager.RegisterPluginsByURL(FolderURL(std::string(kHost) + "/Missing").get()),
              E_NOTIMPL);

    // This must be a writable array, not a pointer to a literal: mkdtemp replaces the X characters
    // in place, and pattern then holds the real path.
    char pattern[] = "/tmp/qw-plugins-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    EXPECT_EQ(manager.RegisterPluginsByURL(FolderURL(pattern).get()), 0);
    rmdir(pattern);
}

TEST(PluginManagerTest, InstanceFactoriesCreateThePlugInsInstances) {
    APluginManager manager;
    ASSERT_EQ(manager.RegisterPluginByURL(PlugInURL("Alpha").get()), 2);

    AInstanceFactoryResource factory;
    // The call puts a reference of its own into factory, separate from the one the manager keeps
    // for its entry.
    ASSERT_EQ(manager.GetInstanceFactory(kAlphaOnly, factory), S_OK);
    ASSERT_TRUE(factory);
    EXPECT_EQ(CountOf(factory.get()), 2u);  // the manager's and ours

    void* instance = nullptr;
    ASSERT_EQ(factory.get()->CreateInstance(kType, &instance), S_OK);
    ASSERT_NE(instance, nullptr);
    // Asked for the type, the instance kept one reference: ours.
    EXPECT_EQ(static_cast<IUnknown*>(instance)->Release(), 0u);

    // A type the factory does not make.
    instance = &manager;
    // instance enters as a non-null pointer, so the null checked next proves that a failing
    // CreateInstance clears its output.
    EXPECT_EQ(factory.get()->CreateInstance(kAlphaOnly, &instance), E_NOTIMPL);
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(factory.get()->CreateInstance(kType, nullptr), E_INVALIDARG);

    // Nothing under an id: E_NOTIMPL, and the owner is emptied.
    EXPECT_EQ(manager.GetInstanceFactory(kBetaOnly, factory), E_NOTIMPL);
    EXPECT_FALSE(factory);
}

TEST(PluginManagerTest, QueryInterfaceAnswersTheFactoryWithOneMoreReference) {
    // The new factory comes with one reference, which belongs to the caller and is given back by
    // the last Release.
    IPluginInstanceFactory* factory = APluginInstanceFactory_LocalFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(CountOf(factory), 1u);

    const CFUUIDBytes offered[] = {CFUUIDGetUUIDBytes(IUnknownUUID), kIPluginInstanceFactoryIID,
                                   kIInstanceFactoryIID};
    for (const CFUUIDBytes& iid : offered) {
        void* answered = nullptr;
        ASSERT_EQ(factory->QueryInterface(iid, &answered), S_OK);
        // All three ids answer the very same address. OwnerOf depends on this kind of answer when
        // it casts the void pointer back to an interface.
        EXPECT_EQ(answered, static_cast<void*>(factory));
        EXPECT_EQ(CountOf(factory), 2u);
        EXPECT_EQ(static_cast<IUnknown*>(answered)->Release(), 1u);
    }
    // Starting from a non-null value makes the later null check meaningful.
    void* answered = factory;
    EXPECT_EQ(factory->QueryInterface(kType, &answered), E_NOINTERFACE);
    EXPECT_EQ(answered, nullptr);
    EXPECT_EQ(factory->QueryInterface(kType, nullptr), E_INVALIDARG);

    // Not set up: no instance.
    AUnknownResource instance;
    EXPECT_EQ(factory->CreatePluginInstance(kType, instance), E_NOTIMPL);
    EXPECT_EQ(factory->Release(), 0u);
}

TEST(PluginManagerTest, SetupHappensOnce) {
    IPluginInstanceFactory* factory = APluginInstanceFactory_LocalFactory();
    ASSERT_NE(factory, nullptr);
    CF_auto_ptr<CFPlugInRef> alpha = PlugIn("Alpha");
    CF_auto_ptr<CFPlugInRef> beta = PlugIn("Beta");
    CF_auto_ptr<CFUUIDRef> first(CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kAlphaOnly));
    CF_auto_ptr<CFUUIDRef> second(CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kBetaOnly));
    // The two rejected calls must not use up the single setup, because the valid one after them
    // still has to succeed.
    EXPECT_EQ(factory->SetupPluginFactory(nullptr, first.get()), E_INVALIDARG);
    EXPECT_EQ(factory->SetupPluginFactory(alpha.get(), nullptr), E_INVALIDARG);
    EXPECT_EQ(factory->SetupPluginFactory(alpha.get(), first.get()), S_OK);
    // The refused second setup leaves the first plug-in and id in place, as the next two checks
    // confirm.
    EXPECT_EQ(factory->SetupPluginFactory(beta.get(), second.get()), E_FAIL);
    EXPECT_EQ(factory->GetPlugin(), alpha.get());
    // CFEqual compares the ids by value, so this holds whether the factory kept this object or an
    // equal one.
    EXPECT_TRUE(CFEqual(static_cast<APluginInstanceFactory*>(factory)->GetFactoryID(),
                        first.get()));
    EXPECT_EQ(factory->Release(), 0u);
}

TEST(PluginManagerTest, SetFactoryKeepsOneReferencePerEntry) {
    // Both factories are created outside the block so that they outlive the manager and their
    // counts can be read after its destructor has run.
    IPluginInstanceFactory* one = APluginInstanceFactory_LocalFactory();
    IPluginInstanceFactory* two = APluginInstanceFactory_LocalFactory();
    {
        APluginManager manager;
        manager.SetFactory(kAlphaOnly, one);
        EXPECT_EQ(CountOf(one), 2u);
        // Replacing an entry releases the old factory and references the new one: one goes from 2
        // to 1, two from 1 to 2.
        manager.SetFactory(kAlphaOnly, two);
        EXPECT_EQ(CountOf(one), 1u);
        EXPECT_EQ(CountOf(two), 2u);
        EXPECT_EQ(manager.GetFactory(kAlphaOnly), two);
        // A null id is ignored both when storing and when looking up, so no reference is taken.
        manager.SetFactory(static_cast<CFUUIDRef>(nullptr), one);
        EXPECT_EQ(CountOf(one), 1u);
        EXPECT_EQ(manager.GetFactory(static_cast<CFUUIDRef>(nullptr)), nullptr);
        // Not set up, so not stored.
        manager.SetPluginFactory(nullptr, nullptr, one);
        EXPECT_EQ(CountOf(one), 1u);
    }
    // The manager's destructor released its entry, leaving the test's own reference.
    EXPECT_EQ(CountOf(two), 1u);
    EXPECT_EQ(one->Release(), 0u);
    EXPECT_EQ(two->Release(), 0u);
}

TEST(PluginManagerTest, APlugInInstanceAssociatesOnce) {
    CF_auto_ptr<CFUUIDRef> id(CFUUIDCreateFromUUIDBytes(kCFAllocatorDefault, kBetaOnly));
    {
        APluginInstance instance;
        EXPECT_TRUE(instance.AssociateWithFactory(kBetaOnly));
        EXPECT_FALSE(instance.AssociateWithFactory(kBetaOnly));
        // Still 1 after two calls: the refused association did not count the instance again.
        EXPECT_EQ(qwplatform::testing::PlugInInstanceCount(id.get()), 1);
    }
    // Leaving the block destroyed the instance, which must withdraw it from the count.
    EXPECT_EQ(qwplatform::testing::PlugInInstanceCount(id.get()), 0);
}

// References to one factory taken and dropped from several registered threads.
TEST(PluginManagerTest, FactoryCountsHoldUnderSeveralThreads) {
    IPluginInstanceFactory* factory = APluginInstanceFactory_LocalFactory();
    ASSERT_NE(factory, nullptr);
    // This thread registers before any worker starts and unregisters after all have been joined;
    // each worker does the same around its own loop.
    __qw_register_thread();
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([factory] {
            __qw_register_thread();
            // Six threads make 5000 balanced pairs each, 30000 in all. A single lost update would
            // leave the count off, and the final Release would not answer 0. The test's own
            // reference keeps the factory alive throughout.
            for (int i = 0; i < 5000; ++i) {
                void* answered = nullptr;
                factory->QueryInterface(kIInstanceFactoryIID, &answered);
                static_cast<IUnknown*>(answered)->Release();
            }
            __qw_unregister_thread();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    __qw_unregister_thread();
    EXPECT_EQ(factory->Release(), 0u);
}

}  // namespace
