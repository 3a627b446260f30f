// Unloading code that registered classes: each factory removes its own entry, and the
// database's destructor sweeps what is left, each leftover seeing Unregister(1) once.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "foundation/AQWNotFoundException.h"
#include "registry_unload_module.h"
#include "runtime/ACRJSHeuristic.h"

namespace {

std::vector<std::string> sEvents;

void Record(char const* event) {
    sEvents.emplace_back(event);
}

template <class F>
F Lookup(void* module, char const* name) {
    void* symbol = dlsym(module, name);
    EXPECT_NE(symbol, nullptr) << name;
    return reinterpret_cast<F>(symbol);
}

TEST(RegistryUnloadTest, UnloadRemovesEveryEntryAndSweepsTheLeftovers) {
    auto& heuristics = ACRJSHeuristicBase<ALightLockThreadsModel>::__CRGetClassFactoryDB1();
    const std::size_t heuristicsBefore = heuristics.Count();

    void* module = dlopen(QW_REGISTRY_UNLOAD_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto setObserver = Lookup<UnloadModuleSetObserverProc>(module, "UnloadModuleSetObserver");
    auto entryCount = Lookup<UnloadModuleEntryCountProc>(module, "UnloadModuleEntryCount");
    auto create = Lookup<UnloadModuleCreateProc>(module, "UnloadModuleCreate");

    // Loading registered two classes and three leftovers in the module's own database, and
    // one heuristic in the library's.
    EXPECT_EQ(entryCount(), 5u);
    EXPECT_EQ(create("AUnloadOne"), 1);
    EXPECT_EQ(create("AUnloadTwo"), 2);
    EXPECT_EQ(heuristics.Count(), heuristicsBefore + 1);
    com_qw_dropwell_util_2_3_3::CreatableProtocol* heuristic =
        ACRJSHeuristic<IUnloadKind>::CRCreateInstance("AUnloadHeuristic", nullptr);
    EXPECT_EQ(static_cast<IUnloadKind*>(heuristic)->Value(), 3);
    EXPECT_EQ(heuristic->Release(), 0u);

    setObserver(&Record);
    ASSERT_EQ(dlclose(module), 0);
    EXPECT_EQ(dlopen(QW_REGISTRY_UNLOAD_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "the module stayed loaded";

    // In key order; the raising leftover did not stop the sweep. The registered factories
    // had removed their entries already, so the sweep reached none of them.
    const std::vector<std::string> expected = {"sweep Left1", "sweep Left2, raising",
                                               "sweep Left3"};
    EXPECT_EQ(sEvents, expected);

    EXPECT_EQ(heuristics.Count(), heuristicsBefore);
    EXPECT_THROW(ACRJSHeuristic<IUnloadKind>::CRCreateInstance("AUnloadHeuristic", nullptr),
                 com_qw_dropwell_util_2_3_3::AQWNotFoundException);
}

}  // namespace
