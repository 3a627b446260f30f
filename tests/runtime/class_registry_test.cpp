// Class-registry framework: counting, the construction protocol, registration and lookup,
// the kinds sharing one database, and creation from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotFoundException.h"
#include "foundation/AQWString.h"
#include "foundation/StringHash.h"
#include "runtime/ACRJSHeuristic.h"
#include "runtime/ACRJSInitFunctionBase.h"
#include "runtime/ACRSettingValueBase.h"
#include "runtime/CriticalRegion.h"
#include "runtime/RegisteredClassKeys.h"

using com_qw_dropwell_util_2_3_3::AQWBadParameterException;
using com_qw_dropwell_util_2_3_3::AQWInternalException;
using com_qw_dropwell_util_2_3_3::AJobSettings;
using com_qw_dropwell_util_2_3_3::AQWNotFoundException;
using com_qw_dropwell_util_2_3_3::AQWString;
using com_qw_dropwell_util_2_3_3::CreatableProtocol;

// The test process's own allocation pair replaces the library's, so that every byte a
// factory takes and gives back is counted (and an allocation can be made to fail).
namespace {
// Atomic because the thread test below allocates and frees from eight threads at once. SetUp
// zeroes this counter and sFrees, so a test sees only the traffic it caused itself.
std::atomic<long> sAllocs{0};
std::atomic<long> sFrees{0};
std::atomic<bool> sAllocAnswersNull{false};
}  // namespace

// A refused request returns before the counter moves, so sAllocs counts only blocks really handed
// out and can be compared directly with sFrees.
extern "C" void* QWGlobalAlloc(size_t size) {
    if (sAllocAnswersNull) {
        return nullptr;
    }
    ++sAllocs;
    return ::operator new(size);
}

// A null pointer is ignored and not counted; otherwise sFrees could exceed sAllocs without any
// block having been returned.
extern "C" void QWGlobalFree(void* pointer) {
    if (pointer == nullptr) {
        return;
    }
    ++sFrees;
    ::operator delete(pointer);
}

namespace {

// A family of its own, with its own database.
class ITestThing : public CreatableProtocol {
public:
    virtual int Value() const = 0;
};

// Passed as the construction parameter. fFailFinalConstruct makes AThingOne raise after its
// constructor has finished, which is a different failure from a constructor that raises.
struct ATestParam {
    int fValue;
    bool fFailFinalConstruct;
};

// Joins the object side (ACreatable) with the registry side (AKeyClassRegistry). The database and
// its lock are statics inside this class's own functions, so the classes derived from it share one
// registry that is separate from the library's. Being function-local, the database is built on
// first use and does not depend on the initialization order of other source files.
class ATestRoot : public ACreatable<ITestThing, ATestParam*, ALightLockThreadsModel>,
                  public AKeyClassRegistry<ATestRoot, char const* const, ALightLockThreadsModel> {
public:
    static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer& CRGetClassFactoryDB1() {
        static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer sDB;
        return sDB;
    }
    // The lock is a plain word, and zero means free. The tests read it directly after a refused
    // call, since a word left non-zero would block the next caller once threads are registered.
    static ALightMutex& CRGetCFDBMutex1() {
        static ALightMutex sLock = 0;
        return sLock;
    }
};

std::atomic<int> sLiveThings{0};
// SetUp does not reset this counter or sLiveThings. Two tests expect exactly one finalization, so
// they hold only when each test runs in a process of its own; in a shared process the second would
// see 2.
std::atomic<int> sFinalized{0};

class AThingOne : public ATestRoot {
public:
    AThingOne() { ++sLiveThings; }
    ~AThingOne() override { --sLiveThings; }
    int Value() const override { return fValue; }
    // Second stage of construction, run on a complete object. A null parameter is allowed and
    // gives the value 1, so 1 from CreateValue means "made by AThingOne without a parameter".
    void FinalConstruct(ATestParam* param) {
        if (param != nullptr && param->fFailFinalConstruct) {
            throw AQWInternalException();
        }
        fValue = param == nullptr ? 1 : param->fValue;
    }
    // Counts the step that belongs to the last release. It also runs when FinalConstruct has
    // raised, because that object is undone by releasing it.
    void Finalize() { ++sFinalized; }

    static AClassFactory<AThingOne> sFactory;

private:
    int fValue = 0;
};

// Answers a fixed 2, so a test can tell from the value alone which factory an entry holds: 1 for
// AThingOne, 2 for this class. It declares no FinalConstruct or Finalize and so relies on the
// inherited ones.
class AThingTwo : public ATestRoot {
public:
    int Value() const override { return 2; }
    static AClassFactory<AThingTwo> sFactory;
};

// Its constructor raises.
class AThingBroken : public ATestRoot {
public:
    // The object never becomes complete, so C++ runs no destructor for AThingBroken itself, and
    // the factory has to give the memory back.
    AThingBroken() { throw AQWBadParameterException(); }
    int Value() const override { return -1; }
};

// Building a factory does not put it in the database; only Register() does. The tests therefore
// start with an empty database and register just what they need, which their exact Count() checks
// depend on.
AThingOne::AClassFactory<AThingOne> AThingOne::sFactory("AThingOne");
AThingTwo::AClassFactory<AThingTwo> AThingTwo::sFactory("AThingTwo");

// Creates, reads and drops the only reference, so no object outlives the call. The name must
// belong to the ATestRoot family, because the downcast is unchecked. When creation raises, there
// is nothing to release and the exception passes through.
int CreateValue(char const* name, ATestParam* param = nullptr) {
    CreatableProtocol* object = ATestRoot::CRCreateInstance(name, param);
    const int value = static_cast<ITestThing*>(object)->Value();
    object->Release();
    return value;
}

class ClassRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        sAllocs = 0;
        sFrees = 0;
    }
};

// The count goes 1, 2, 1, 0, and Retain and Release each answer the new value. Destruction,
// finalization and the free must all wait for the step to 0. The single allocation at the end also
// shows that registering takes no memory through QWGlobalAlloc.
TEST_F(ClassRegistryTest, CountsFromOneAndLastReleaseDestroysAndFrees) {
    AThingOne::sFactory.Register();
    ATestParam param{7, false};
    CreatableProtocol* object = ATestRoot::CRCreateInstance("AThingOne", &param);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<ITestThing*>(object)->Value(), 7);
    EXPECT_EQ(object->GetRetainCount(), 1u);
    EXPECT_EQ(object->Retain(), 2u);
    EXPECT_EQ(object->GetRetainCount(), 2u);
    EXPECT_EQ(object->Release(), 1u);
    EXPECT_EQ(sLiveThings, 1);
    EXPECT_EQ(sFrees, 0);
    EXPECT_EQ(sFinalized, 0);
    // From here on the object is gone, so the checks below read only the global counters and never
    // the pointer.
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(sLiveThings, 0);
    EXPECT_EQ(sFinalized, 1);
    EXPECT_EQ(sAllocs, 1);
    EXPECT_EQ(sFrees, 1);
}

TEST_F(ClassRegistryTest, FailedConstructionLeavesNothingBehind) {
    AThingOne::sFactory.Register();
    // The constructor succeeds and FinalConstruct raises, so a complete object has to be undone:
    // its destructor brings sLiveThings back to 0 and its one block is freed.
    ATestParam failing{0, true};
    EXPECT_THROW(ATestRoot::CRCreateInstance("AThingOne", &failing), AQWInternalException);
    EXPECT_EQ(sLiveThings, 0);
    EXPECT_EQ(sFinalized, 1);  // released, so finalised, before the exception went on
    EXPECT_EQ(sAllocs, 1);
    EXPECT_EQ(sFrees, 1);

    // A constructor that raises: the memory goes back, no destructor runs.
    ABasicClassFactory<AThingBroken, ClassFactoryProtocol> broken;
    // The counters run on from the case above, so one more allocation and one more free make 2 and
    // 2. The factory is used directly, without a name or a registry entry.
    EXPECT_THROW(broken.Create(nullptr), AQWBadParameterException);
    EXPECT_EQ(sAllocs, 2);
    EXPECT_EQ(sFrees, 2);

    // An allocator that answers null.
    sAllocAnswersNull = true;
    // With no memory there is no object to undo, so sFrees must stay at 2. The null answer has to
    // become an exception before a constructor could run on it.
    EXPECT_THROW(ATestRoot::CRCreateInstance("AThingOne", nullptr), AQWInternalException);
    // The flag acts on the whole process; left set, it would make later allocations through this
    // pair fail as well.
    sAllocAnswersNull = false;
    EXPECT_EQ(sFrees, 2);
}

// Null and empty names are errors of the caller, while a well-formed name without an entry is "not
// found". The near misses (other case, trailing space, shorter prefix) show that a name must match
// exactly and in full.
TEST_F(ClassRegistryTest, CreationRefusesBadAndUnknownNames) {
    AThingOne::sFactory.Register();
    struct Case {
        char const* name;
        bool badParameter;
    };
    const Case cases[] = {
        {nullptr, true}, {"", true}, {"AThingThree", false}, {"athingone", false},
        {"AThingOne ", false}, {"AThing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name == nullptr ? "(null)" : c.name);
        if (c.badParameter) {
            EXPECT_THROW(ATestRoot::CRCreateInstance(c.name, nullptr), AQWBadParameterException);
        } else {
            EXPECT_THROW(ATestRoot::CRCreateInstance(c.name, nullptr), AQWNotFoundException);
        }
    }
    // Each refusal comes before memory is taken, so six failed creations leave the counter at 0.
    EXPECT_EQ(sAllocs, 0);
    // The registry lock is free again after every failure.
    EXPECT_EQ(ATestRoot::CRGetCFDBMutex1(), 0);
    EXPECT_EQ(CreateValue("AThingOne"), 1);
}

TEST_F(ClassRegistryTest, RegisteringAgainReplacesTheFactoryAndKeepsTheFirstName) {
    // Two arrays guarantee equal text at different addresses, which two equal string literals
    // would not. The address then tells which of the two names the entry has kept.
    char first[] = "Shared";
    char second[] = "Shared";
    ATestRoot::CRRegister(first, &AThingOne::sFactory);
    ATestRoot::CRRegister(second, &AThingTwo::sFactory);
    auto& db = ATestRoot::CRGetClassFactoryDB1();
    ASSERT_EQ(db.Count(), 1u);
    // EXPECT_EQ on char pointers compares addresses, not text, so an entry that had switched to
    // the second array would fail here although both read "Shared".
    EXPECT_EQ(db.GetNames().front(), first);
    // The value 2 comes from AThingTwo: the factory was replaced although the key was not.
    EXPECT_EQ(CreateValue("Shared"), 2);

    // Null factory, null or empty name: refused, database unchanged, lock free.
    EXPECT_THROW(ATestRoot::CRRegister("Other", nullptr), AQWBadParameterException);
    EXPECT_THROW(ATestRoot::CRRegister(nullptr, &AThingOne::sFactory), AQWBadParameterException);
    EXPECT_THROW(ATestRoot::CRRegister("", &AThingOne::sFactory), AQWBadParameterException);
    EXPECT_EQ(db.Count(), 1u);
    EXPECT_EQ(ATestRoot::CRGetCFDBMutex1(), 0);
}

// With 'a' = 97, 'b' = 98 and 'R' = 82, both names come to 1650. The ASSERT guards the premise: if
// the hash changes and the names no longer collide, the rest of the test would prove nothing.
TEST_F(ClassRegistryTest, NamesSharingAHashAreDifferentKeys) {
    // 16 * 'a' + 'b' == 16 * 'b' + 'R'.
    ASSERT_EQ(StringHash("ab"), StringHash("bR"));
    ATestRoot::CRRegister("ab", &AThingOne::sFactory);
    // Only "ab" is registered, and the lookup of "bR" arrives at the same hash. A lookup that
    // trusted the hash alone would create an AThingOne here, so the text has to be compared too.
    EXPECT_THROW(ATestRoot::CRCreateInstance("bR", nullptr), AQWNotFoundException);
    EXPECT_EQ(sAllocs, 0);

    ATestRoot::CRRegister("bR", &AThingTwo::sFactory);
    EXPECT_EQ(CreateValue("ab"), 1);
    EXPECT_EQ(CreateValue("bR"), 2);
    // Removing one of two colliding names must take out that entry only; the next two lines check
    // both sides.
    ATestRoot::CRUnregister("bR");
    EXPECT_EQ(CreateValue("ab"), 1);
    EXPECT_THROW(ATestRoot::CRCreateInstance("bR", nullptr), AQWNotFoundException);
}

TEST_F(ClassRegistryTest, UnregistrationRules) {
    auto& db = ATestRoot::CRGetClassFactoryDB1();
    AThingOne::sFactory.Register();
    ASSERT_TRUE(AThingOne::sFactory.IsRegistered());

    // Unknown, null or empty names change nothing and raise nothing.
    ATestRoot::CRUnregister("AThingTwo");
    ATestRoot::CRUnregister(nullptr);
    ATestRoot::CRUnregister("");
    EXPECT_EQ(db.Count(), 1u);

    // Unregister(1) only marks the factory; the entry stays until someone removes it.
    AThingOne::sFactory.Unregister(1);
    // IsRegistered answers from the factory's own mark, not from the database, so the two can
    // differ: here it says false while the entry still exists.
    EXPECT_FALSE(AThingOne::sFactory.IsRegistered());
    EXPECT_EQ(db.Count(), 1u);
    ATestRoot::CRUnregister("AThingOne");
    EXPECT_EQ(db.Count(), 0u);

    // Any other value removes the entry too; a second call does nothing.
    AThingOne::sFactory.Register();
    AThingTwo::sFactory.Register();
    AThingOne::sFactory.Unregister(0);
    EXPECT_EQ(db.Count(), 1u);
    // The name now belongs to another factory. AThingOne::sFactory is already marked as
    // unregistered, so its second Unregister(0) must not remove by name, or it would delete
    // AThingTwo's entry. The value 2 shows that the entry survived.
    ATestRoot::CRRegister("AThingOne", &AThingTwo::sFactory);
    AThingOne::sFactory.Unregister(0);
    EXPECT_EQ(CreateValue("AThingOne"), 2);

    // A registered name is removed whichever factory its entry holds.
    ATestRoot::CRUnregister("AThingOne");
    EXPECT_THROW(ATestRoot::CRCreateInstance("AThingOne", nullptr), AQWNotFoundException);

    // A factory's destructor removes its entry; one whose registration raised is not
    // registered and its destructor leaves the database alone.
    {
        ATestRoot::AClassFactory<AThingOne> scoped("Scoped");
        scoped.Register();
        // A second name for the same factory, which itself knows only "Scoped". The destructor
        // therefore has to remove entries by factory and not just by its own name; otherwise
        // "Alias" would go on pointing at a destroyed object.
        ATestRoot::CRRegister("Alias", &scoped);
        EXPECT_EQ(CreateValue("Scoped"), 1);
        ATestRoot::AClassFactory<AThingOne> unnamed("");
        // The refusal must leave the factory unmarked. Locals are destroyed in reverse order, so
        // this factory's destructor runs while "Scoped" and "Alias" are still in the database.
        EXPECT_THROW(unnamed.Register(), AQWBadParameterException);
        EXPECT_FALSE(unnamed.IsRegistered());
    }
    EXPECT_THROW(ATestRoot::CRCreateInstance("Scoped", nullptr), AQWNotFoundException);
    EXPECT_THROW(ATestRoot::CRCreateInstance("Alias", nullptr), AQWNotFoundException);
    EXPECT_EQ(db.Count(), 1u);  // AThingTwo
    char* key = nullptr;
    AThingTwo::sFactory.GetKey(&key);
    EXPECT_STREQ(key, "AThingTwo");
    // A null destination is accepted, and nothing is written.
    AThingTwo::sFactory.GetKey(nullptr);
}

// Each lookup follows the one before it: a name just found must answer what its entry holds
// now, after it is replaced, removed or forgotten, and never for a different name.
TEST_F(ClassRegistryTest, EveryLookupAnswersTheDatabaseAsItIsNow) {
    ACRKeyMapRegistryModel<char const* const>::AFactoryContainer db;
    KeyClassFactoryProtocol* const one = &AThingOne::sFactory;
    KeyClassFactoryProtocol* const two = &AThingTwo::sFactory;
    // kUnregister goes by name and ignores the factory; kForget goes by factory and ignores the
    // name.
    enum Step { kFind, kRegister, kUnregister, kForget };
    struct Case {
        Step step;
        char const* name;
        KeyClassFactoryProtocol* factory;  // registered or forgotten; for kFind, the answer
    };
    // Same text as the literal at another address, so a hit must not depend on the pointer being
    // the same.
    char copy[] = "Alpha";
    // "Alph" and "Alphab" come right after a hit on "Alpha", and "bR" shares its hash with the
    // registered "ab"; all three must miss. Later "Alpha" and "bR" both hold `two`, so one kForget
    // removes both. Since "ab" was unregistered earlier, the final kRegister leaves "Alpha" as the
    // only entry.
    const Case cases[] = {
        {kRegister, "Alpha", one}, {kRegister, "ab", one},       {kFind, "Alpha", one},
        {kFind, copy, one},        {kFind, "Alph", nullptr},     {kFind, "Alphab", nullptr},
        {kFind, "bR", nullptr},    {kRegister, "Alpha", two},    {kFind, "Alpha", two},
        {kFind, "ab", one},        {kRegister, "bR", two},       {kFind, "bR", two},
        {kFind, "ab", one},        {kUnregister, "ab", nullptr}, {kFind, "ab", nullptr},
        {kFind, "bR", two},        {kFind, "Alpha", two},        {kForget, nullptr, two},
        {kFind, "Alpha", nullptr}, {kFind, "bR", nullptr},       {kRegister, "Alpha", one},
        {kFind, "Alpha", one},
    };
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(i++);
        switch (c.step) {
            case kFind:
                // Find answers null for a name without an entry; it is CRCreateInstance that turns
                // this into AQWNotFoundException.
                EXPECT_EQ(db.Find(c.name), c.factory);
                break;
            case kRegister:
                db.Register(c.name, c.factory);
                break;
            case kUnregister:
                db.Unregister(c.name);
                break;
            case kForget:
                db.Forget(c.factory);
                break;
        }
    }
    EXPECT_EQ(db.Count(), 1u);
    // After a hit, bad names are still refused.
    EXPECT_THROW(db.Find(nullptr), AQWBadParameterException);
    EXPECT_THROW(db.Find(""), AQWBadParameterException);
    db.Forget(one);
}

// Two heuristic kinds: one database, each kind creating only its own classes.
class IKindA : public CreatableProtocol {
public:
    virtual char Kind() const = 0;
};
class IKindB : public CreatableProtocol {
public:
    // Differs from IKindA in its virtual function, so using an IKindA object through this
    // interface would call the wrong function. That is why a kind has to refuse the other's
    // classes.
    virtual int Twice(int) const = 0;
};

class AKindAThing : public ACRJSHeuristic<IKindA> {
public:
    char Kind() const override { return 'A'; }
    // Copies the parameter, so a test can still see what arrived after the factory's own parameter
    // is gone. It dereferences without a check: this class must be created with a non-null
    // parameter.
    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param) { fParam = *param; }
    ACRJSHeuristicEnvir::AConstructParam fParam{};
    static AClassFactory<AKindAThing> sFactory;
};
AKindAThing::AClassFactory<AKindAThing> AKindAThing::sFactory("AKindAThing");

TEST_F(ClassRegistryTest, HeuristicKindsShareOneDatabaseButCreateOnlyTheirOwnClasses) {
    auto& shared = ACRJSHeuristicBase<ALightLockThreadsModel>::__CRGetClassFactoryDB1();
    // The library's own heuristics are registered at load.
    const auto loaded = shared.Count();
    AKindAThing::sFactory.Register();
    EXPECT_EQ(&ACRJSHeuristic<IKindA>::CRGetClassFactoryDB1(), &shared);
    EXPECT_EQ(&ACRJSHeuristic<IKindB>::CRGetClassFactoryDB1(), &shared);
    EXPECT_EQ(shared.Count(), loaded + 1);

    // Another kind finds the name in the shared database and still refuses it.
    EXPECT_THROW(ACRJSHeuristic<IKindB>::CRCreateInstance("AKindAThing", nullptr),
                 AQWNotFoundException);
    // The kind is checked before memory is taken, so the refused class was never constructed.
    EXPECT_EQ(sAllocs, 0);

    // Supplies a non-null address that can be recognized again. The test only compares the pointer
    // and never reads through it.
    int marker = 0;
    ACRJSHeuristicEnvir::AConstructParam param{nullptr, nullptr, nullptr,
                                               reinterpret_cast<IJSHeuristic const*>(&marker)};
    CreatableProtocol* object = ACRJSHeuristic<IKindA>::CRCreateInstance("AKindAThing", &param);
    // CRCreateInstance answers the common base, so the cast goes down through the kind's interface
    // to the concrete class.
    auto* thing = static_cast<AKindAThing*>(static_cast<IKindA*>(object));
    EXPECT_EQ(thing->Kind(), 'A');
    EXPECT_EQ(thing->fParam.fPrototype, param.fPrototype);
    EXPECT_EQ(object->Release(), 0u);
}

TEST_F(ClassRegistryTest, HeuristicCreatePassesItsParameterAndRefusesBadInput) {
    AKindAThing::sFactory.Register();
    const AQWString name("AKindAThing");
    const AQWString setting("QWPaperType");
    int jobSettingsStandIn = 0;
    // The test needs only a non-null address here, to find it again in the construction parameter.
    auto* jobSettings = reinterpret_cast<AJobSettings*>(&jobSettingsStandIn);

    IKindA* created = ACRJSHeuristic<IKindA>::Create(name, setting, jobSettings);
    ASSERT_NE(created, nullptr);
    auto* thing = static_cast<AKindAThing*>(created);
    // Addresses are compared, not text: the parameter points at the caller's strings, which must
    // therefore stay alive while the object uses them.
    EXPECT_EQ(thing->fParam.fName, &name);
    EXPECT_EQ(thing->fParam.fSettingCodeName, &setting);
    EXPECT_EQ(thing->fParam.fJobSettings, jobSettings);
    EXPECT_EQ(thing->fParam.fPrototype, nullptr);
    EXPECT_EQ(created->GetRetainCount(), 1u);
    EXPECT_EQ(created->Release(), 0u);

    EXPECT_THROW(ACRJSHeuristic<IKindA>::Create(name, setting, nullptr), AQWBadParameterException);
    EXPECT_THROW(ACRJSHeuristic<IKindA>::Create(AQWString(""), setting, jobSettings),
                 AQWBadParameterException);
    EXPECT_THROW(ACRJSHeuristic<IKindA>::Create(AQWString("AKindBThing"), setting, jobSettings),
                 AQWNotFoundException);
    EXPECT_THROW(ACRJSHeuristic<IKindB>::Create(name, setting, jobSettings), AQWNotFoundException);
    // Of the five Create calls only the first took memory; the other four were refused before an
    // allocation.
    EXPECT_EQ(sAllocs, 1);
    EXPECT_EQ(sFrees, 1);
}

TEST_F(ClassRegistryTest, RegisteredKeysHashApartInEachDatabase) {
    struct Table {
        char const* const* keys;
        std::size_t count;
        ACRKeyMapRegistryModel<char const* const>::AFactoryContainer* db;
    };
    const Table tables[] = {
        {kHeuristicClassKeys, kHeuristicClassKeyCount,
         &ACRJSHeuristicBase<ALightLockThreadsModel>::__CRGetClassFactoryDB1()},
        {kSettingValueClassKeys, kSettingValueClassKeyCount,
         &ACRSettingValueBase::CRGetClassFactoryDB1()},
        {kInitFunctionClassKeys, kInitFunctionClassKeyCount,
         &ACRJSInitFunctionBase::CRGetClassFactoryDB1()},
    };
    // Pins the size of the three key lists together, so a class key added or dropped has to be
    // acknowledged here.
    EXPECT_EQ(kHeuristicClassKeyCount + kSettingValueClassKeyCount + kInitFunctionClassKeyCount,
              48u);
    for (const Table& table : tables) {
        // A new set for each table, because only keys within one database must hash apart. The set
        // drops equal values, so a collision or a key listed twice makes it smaller than the
        // table.
        std::set<uint64_t> hashes;
        for (std::size_t i = 0; i < table.count; ++i) {
            hashes.insert(StringHash(table.keys[i]));
        }
        EXPECT_EQ(hashes.size(), table.count);
    }
    EXPECT_NE(&ACRSettingValueBase::CRGetClassFactoryDB1(),
              &ACRJSInitFunctionBase::CRGetClassFactoryDB1());
}

// Threads create, retain and release through the registry while others register and
// unregister factories of their own; the maps and counts must stay whole.
TEST_F(ClassRegistryTest, RegistryAndCountsHoldUnderSeveralThreads) {
    AThingOne::sFactory.Register();
    AThingTwo::sFactory.Register();
    // Registered before the other threads start, so the critical regions are already switched on
    // when they first touch the registry.
    __qw_register_thread();  // this thread shares the objects too
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> failures{0};
    // This first reference is held until after the join, so the count cannot reach 0 however the
    // Retain and Release calls of the threads interleave.
    CreatableProtocol* shared = ATestRoot::CRCreateInstance("AThingOne", nullptr);
    std::vector<std::thread> threads;
    static char const* const kOwnNames[kThreads] = {"T0", "T1", "T2", "T3",
                                                    "T4", "T5", "T6", "T7"};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, shared, &failures] {
            __qw_register_thread();
            // Each thread has a factory and a name of its own, so no thread removes another's
            // entry; what they contend for is the common map.
            ATestRoot::AClassFactory<AThingTwo> own(kOwnNames[t]);
            for (int i = 0; i < kRounds; ++i) {
                own.Register();
                CreatableProtocol* object =
                    ATestRoot::CRCreateInstance(i % 2 ? "AThingOne" : "AThingTwo", nullptr);
                object->Retain();
                shared->Retain();
                // The object is private to this thread, so its answers must be exactly 1 and then
                // 0. Failures are only counted here and checked once after the join.
                if (object->Release() != 1 || object->Release() != 0) {
                    ++failures;
                }
                shared->Release();
                if (CreateValue(kOwnNames[t]) != 2) {
                    ++failures;
                }
                own.Unregister(0);
            }
            __qw_unregister_thread();
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(shared->GetRetainCount(), 1u);
    EXPECT_EQ(shared->Release(), 0u);
    EXPECT_EQ(ATestRoot::CRGetClassFactoryDB1().Count(), 2u);
    // Each round creates two objects, one here and one in CreateValue: 8 * 2000 * 2 = 32000, plus
    // the shared one. As many blocks must have come back.
    EXPECT_EQ(sAllocs.load(), sFrees.load());
    EXPECT_EQ(sLiveThings, 0);
    // Given back last. A thread's own factory is destroyed after that thread has unregistered, and
    // this registration keeps the regions switched on until then.
    __qw_unregister_thread();
}

}  // namespace
