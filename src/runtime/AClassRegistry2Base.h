// AClassRegistry2Base: the static registry operations of a family root R over its
// database and light lock, and AClassFactory, the registered factory of one class.
//
// R supplies two accessors, each creating its static on the first call:
//   static ACRKeyMapRegistryModel<char const* const>::AFactoryContainer& CRGetClassFactoryDB1();
//   static ALightMutex& CRGetCFDBMutex1();
//
// A source file registers its classes from one static initialiser, in order:
//   AThing::AClassFactory<AThing> AThing::sFactory("AThing");
//   namespace { const bool sRegistered = (AThing::sFactory.Register(), true); }
// Each factory's destructor removes its entry when the code is unloaded.
#ifndef QW_RUNTIME_ACLASSREGISTRY2BASE_H
#define QW_RUNTIME_ACLASSREGISTRY2BASE_H

#include <type_traits>
#include <typeinfo>

#include "foundation/AQWNotFoundException.h"
#include "runtime/ACRKeyMapRegistryModel.h"
#include "runtime/AClassRegistry2Root.h"
#include "runtime/ALightLockThreadsModel.h"
#include "runtime/AMutexAutoLock.h"

struct CRRegistryModelTag {};
struct CRKeyMapRegistryModelTag : CRRegistryModelTag {};

template <class R, class ThreadsModel = ALightLockThreadsModel,
          class Model = ACRKeyMapRegistryModel<char const* const>,
          class Tag = CRKeyMapRegistryModelTag>
class AClassRegistry2Base : public AClassRegistry2Root<R> {
protected:
    typedef com_qw_dropwell_util_2_3_3::AMutexAutoLock<typename ThreadsModel::MutexType> Lock;

public:
    // Enters factory under name, replacing a factory entered under the same name. Raises
    // AQWBadParameterException for a null factory or a null or empty name.
    static void CRRegister(char const* name, KeyClassFactoryProtocol* factory) {
        Lock lock(&R::CRGetCFDBMutex1());
        R::CRGetClassFactoryDB1().Register(name, factory);
    }

    // Removes the entry of name, if any; never raises.
    static void CRUnregister(char const* name) noexcept {
        Lock lock(&R::CRGetCFDBMutex1());
        R::CRGetClassFactoryDB1().Unregister(name);
    }

    // A new object of the class registered under exactly this name, with one reference for
    // the caller. A null or empty name raises AQWBadParameterException; a name without a
    // factory of this family raises AQWNotFoundException; Create's exceptions pass on.
    static com_qw_dropwell_util_2_3_3::CreatableProtocol* CRCreateInstance(char const* name,
                                                                           void* param) {
        KeyClassFactoryProtocol* factory = nullptr;
        {
            Lock lock(&R::CRGetCFDBMutex1());
            factory = R::CRGetClassFactoryDB1().Find(name);
            if (factory != nullptr && factory->GetRegistryKind() != typeid(R)) {
                factory = nullptr;
            }
        }
        if (factory == nullptr) {
            throw com_qw_dropwell_util_2_3_3::AQWNotFoundException();
        }
        // Outside the registry lock: construction takes the object's own lock.
        return factory->Create(param);
    }

    // The factory of class X, one static X::sFactory per registered class. The key is a
    // string that outlives the factory; it is never copied.
    template <class X, class P = KeyClassFactoryProtocol>
    class AClassFactory : public AClassRegistry2Root<R>::template AClassFactoryRoot<X, P> {
        static_assert(std::is_base_of<R, X>::value, "a registered class derives from its root");

    public:
        explicit AClassFactory(char const* key) : fRegistered(false), fKey(key) {
            // Made before this factory is complete, the database and lock are destroyed
            // after it: its destructor can still unregister.
            R::CRGetCFDBMutex1();
            R::CRGetClassFactoryDB1();
        }
        AClassFactory(AClassFactory const&) = delete;
        AClassFactory& operator=(AClassFactory const&) = delete;

        // Removes its key's entry when registered, and any entry that still holds it (one
        // entered under another name through CRRegister), so that no entry dangles.
        ~AClassFactory() override {
            Lock lock(&R::CRGetCFDBMutex1());
            if (fRegistered) {
                fRegistered = false;
                R::CRGetClassFactoryDB1().Unregister(fKey);
            }
            R::CRGetClassFactoryDB1().Forget(this);
        }

        // A registration that raises leaves the factory unregistered.
        void Register() {
            if (fRegistered) {
                return;
            }
            CRRegister(fKey, this);
            fRegistered = true;
        }

        void Unregister(int how) override {
            if (!fRegistered) {
                return;
            }
            fRegistered = false;
            if (how != 1) {
                CRUnregister(fKey);
            }
        }

        void GetKey(char** key) override {
            if (key != nullptr) {
                *key = const_cast<char*>(fKey);
            }
        }

        std::type_info const& GetRegistryKind() const override { return typeid(R); }

        bool IsRegistered() const { return fRegistered; }

    private:
        bool fRegistered;
        char const* fKey;
    };
};

#endif
