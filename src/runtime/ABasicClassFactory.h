// ABasicClassFactory: the factory that makes objects of class X as its leaf class
// AObjectClass, which carries the counting and frees itself through QWGlobalFree.
#ifndef QW_RUNTIME_ABASICCLASSFACTORY_H
#define QW_RUNTIME_ABASICCLASSFACTORY_H

#include <cstddef>

#include "foundation/AQWInternalException.h"
#include "foundation/QWGlobalAlloc.h"
#include "runtime/AMutexAutoLock.h"
#include "runtime/ClassFactoryProtocol.h"

template <class X, class P>
class ABasicClassFactory : public P {
public:
    // The class of every object actually made.
    class AObjectClass final : public X {
    public:
        AObjectClass() = default;

        unsigned long Retain() override {
            return ThreadsModel::increment(&this->fRetainCount, &this->fCountLock);
        }

        unsigned long Release() override {
            const unsigned long count =
                ThreadsModel::decrement(&this->fRetainCount, &this->fCountLock);
            if (count == 0) {
                // Outside the lock: the object is finalised, destroyed and freed.
                this->Finalize();
                delete this;
            }
            return count;
        }

        unsigned long GetRetainCount() override {
            com_qw_dropwell_util_2_3_3::AMutexAutoLock<typename ThreadsModel::MutexType> lock(
                &this->fCountLock);
            return __atomic_load_n(&this->fRetainCount, __ATOMIC_ACQUIRE);
        }

        static void* operator new(std::size_t size) {
            void* memory = QWGlobalAlloc(size);
            if (memory == nullptr) {
                throw com_qw_dropwell_util_2_3_3::AQWInternalException();
            }
            return memory;
        }
        static void operator delete(void* memory) { QWGlobalFree(memory); }

        // The second construction step; a failure releases the new object.
        void Construct(void* param) {
            try {
                this->FinalConstruct(static_cast<typename X::ConstructParam>(param));
            } catch (...) {
                Release();
                throw;
            }
        }

    private:
        typedef typename X::ThreadsModelType ThreadsModel;
        ~AObjectClass() override = default;
    };

    // A new X with one reference, owned by the caller. Exceptions of the allocator, of X's
    // constructor and of FinalConstruct pass on, and nothing is left allocated.
    com_qw_dropwell_util_2_3_3::CreatableProtocol* Create(void* param) override {
        return CreateObject(param);
    }

    // The same without a factory object, for creation functions that use no registry.
    static X* CreateObject(void* param) {
        AObjectClass* object = new AObjectClass();
        object->Construct(param);
        return object;
    }

    void Unregister(int) override {}
};

#endif
