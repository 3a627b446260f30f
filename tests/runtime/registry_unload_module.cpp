// A module that registers classes statically, in a family database of its own and in the
// library's heuristic database, and leaves three factories for its database's unload sweep.
#include "registry_unload_module.h"

#include "foundation/AQWInternalException.h"
#include "runtime/ACRJSHeuristic.h"

namespace {

UnloadObserver sObserver = nullptr;

void Report(char const* event) {
    if (sObserver != nullptr) {
        sObserver(event);
    }
}

class IUnloadThing : public com_qw_dropwell_util_2_3_3::CreatableProtocol {
public:
    virtual int Value() const = 0;
};

class AUnloadRoot
    : public ACreatable<IUnloadThing, void*, ALightLockThreadsModel>,
      public AKeyClassRegistry<AUnloadRoot, char const* const, ALightLockThreadsModel> {
public:
    static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer& CRGetClassFactoryDB1();
    static ALightMutex& CRGetCFDBMutex1();
};

// Factories outside the registration protocol: never destroyed before the database, so
// they are still entered when its destructor sweeps. Defined before anything that makes
// the database, they are destroyed after it.
class ALeftoverFactory : public KeyClassFactoryProtocol {
public:
    ALeftoverFactory(char const* key, char const* event, bool raises)
        : fKey(key), fEvent(event), fRaises(raises) {}
    com_qw_dropwell_util_2_3_3::CreatableProtocol* Create(void*) override { return nullptr; }
    void Unregister(int how) override {
        Report(how == 1 ? fEvent : "leftover unregistered without the sweep");
        if (fRaises) {
            throw com_qw_dropwell_util_2_3_3::AQWInternalException();
        }
    }
    void GetKey(char** key) override { *key = const_cast<char*>(fKey); }
    std::type_info const& GetRegistryKind() const override { return typeid(AUnloadRoot); }

    char const* fKey;
    char const* fEvent;
    bool fRaises;
};

ALeftoverFactory sLeftovers[] = {
    {"Left1", "sweep Left1", false},
    {"Left2", "sweep Left2, raising", true},
    {"Left3", "sweep Left3", false},
};

ACRKeyMapRegistryModel<char const* const>::AFactoryContainer& AUnloadRoot::CRGetClassFactoryDB1() {
    static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer sDB;
    return sDB;
}

ALightMutex& AUnloadRoot::CRGetCFDBMutex1() {
    static ALightMutex sLock = 0;
    return sLock;
}

// A registered factory that reports any Unregister it sees; the sweep must see none, since
// each one's destructor has removed its entry before the database goes.
template <class X>
class AReportingFactory : public AUnloadRoot::AClassFactory<X> {
public:
    explicit AReportingFactory(char const* key) : AUnloadRoot::AClassFactory<X>(key) {}
    void Unregister(int how) override {
        Report(how == 1 ? "registered factory swept" : "registered factory unregistered");
        AUnloadRoot::AClassFactory<X>::Unregister(how);
    }
};

class AUnloadOne : public AUnloadRoot {
public:
    int Value() const override { return 1; }
    static AReportingFactory<AUnloadOne> sFactory;
};

class AUnloadTwo : public AUnloadRoot {
public:
    int Value() const override { return 2; }
    static AReportingFactory<AUnloadTwo> sFactory;
};

AReportingFactory<AUnloadOne> AUnloadOne::sFactory("AUnloadOne");
AReportingFactory<AUnloadTwo> AUnloadTwo::sFactory("AUnloadTwo");

}  // namespace

class AUnloadHeuristic : public ACRJSHeuristic<IUnloadKind> {
public:
    int Value() const override { return 3; }
    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam*) {}
    static AClassFactory<AUnloadHeuristic> sFactory;
};

AUnloadHeuristic::AClassFactory<AUnloadHeuristic> AUnloadHeuristic::sFactory("AUnloadHeuristic");

namespace {

// The file's registrations, in order.
const bool sRegistered = [] {
    AUnloadOne::sFactory.Register();
    AUnloadTwo::sFactory.Register();
    AUnloadHeuristic::sFactory.Register();
    for (ALeftoverFactory& leftover : sLeftovers) {
        AUnloadRoot::CRRegister(leftover.fKey, &leftover);
    }
    return true;
}();

}  // namespace

extern "C" __attribute__((visibility("default"))) void UnloadModuleSetObserver(
    UnloadObserver observer) {
    sObserver = observer;
}

extern "C" __attribute__((visibility("default"))) unsigned long UnloadModuleEntryCount() {
    return AUnloadRoot::CRGetClassFactoryDB1().Count();
}

extern "C" __attribute__((visibility("default"))) int UnloadModuleCreate(char const* name) {
    com_qw_dropwell_util_2_3_3::CreatableProtocol* object =
        AUnloadRoot::CRCreateInstance(name, nullptr);
    const int value = static_cast<IUnloadThing*>(object)->Value();
    object->Release();
    return value;
}
