// Counted objects: ASharedObject<T> gives a concrete class T its reference count (AddRef,
// Release) and Clone; CreateSharedObject makes one without ever throwing; ASharedObjectPtr<T>
// is the handle that holds one reference. The count is a plain integer: one thread at a time.
#ifndef QW_CONTAINERS_ASHAREDOBJECT_H
#define QW_CONTAINERS_ASHAREDOBJECT_H

#include <cxxabi.h>

#include <cstdint>
#include <new>

template <class T>
class ASharedObject : public T {
public:
    ASharedObject() : T(), fCount(1) {}
    // One argument, T's own copy included (Clone copies through it).
    template <class A>
    explicit ASharedObject(A const& a) : T(a), fCount(1) {}
    template <class A, class B>
    ASharedObject(A const& a, B const& b) : T(a, b), fCount(1) {}
    ASharedObject(ASharedObject const&) = delete;
    ASharedObject& operator=(ASharedObject const&) = delete;
    ~ASharedObject() override {}

    int64_t AddRef() const override { return ++fCount; }
    // At zero the object deletes itself; the zero answered then only reports it is gone.
    int64_t Release() const override {
        const int64_t count = --fCount;
        if (count == 0) delete this;
        return count;
    }
    // A copy of the T part with a count of its own (1), or null when it cannot be made.
    virtual ASharedObject* Clone() const {
        try {
            return new (std::nothrow) ASharedObject(static_cast<T const&>(*this));
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            return nullptr;
        }
    }

private:
    mutable int64_t fCount;
};

// Each answers the new object with one reference for the caller, or null when memory runs out
// or T's constructor throws (the memory is given back, the exception dropped).
template <class T>
T* CreateSharedObject() {
    try {
        return new (std::nothrow) ASharedObject<T>();
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return nullptr;
    }
}

template <class T, class A>
T* CreateSharedObject(A const& a) {
    try {
        return new (std::nothrow) ASharedObject<T>(a);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return nullptr;
    }
}

template <class T, class A, class B>
T* CreateSharedObject(A const& a, B const& b) {
    try {
        return new (std::nothrow) ASharedObject<T>(a, b);
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
        return nullptr;
    }
}

// Holds one reference to a counted T (AddRef/Release), or nothing.
template <class T>
class ASharedObjectPtr {
public:
    // Only for the truth test: a handle converts to a Tester pointer and to nothing else.
    struct Tester {};

    ASharedObjectPtr() noexcept : fObject(nullptr) {}
    ASharedObjectPtr(ASharedObjectPtr const& other) noexcept : fObject(other.fObject) {
        if (fObject != nullptr) fObject->AddRef();
    }
    ASharedObjectPtr& operator=(ASharedObjectPtr const& other) noexcept {
        T* old = fObject;
        if (other.fObject != nullptr) other.fObject->AddRef();
        fObject = other.fObject;
        if (old != nullptr) old->Release();
        return *this;
    }
    ~ASharedObjectPtr() {
        if (fObject != nullptr) fObject->Release();
    }

    // Adopts the caller's reference to object (no AddRef), then releases what was held.
    void Reset(T* object) noexcept {
        T* old = fObject;
        fObject = object;
        if (old != nullptr) old->Release();
    }

    T* get() const noexcept { return fObject; }
    T* operator->() const noexcept { return fObject; }
    T& operator*() const noexcept { return *fObject; }

    // Null when empty, else the one address of this instance's Tester.
    operator Tester*() const noexcept { return fObject != nullptr ? TesterAddress() : nullptr; }

private:
    static Tester* TesterAddress() noexcept {
        static Tester sTester;
        return &sTester;
    }

    T* fObject;
};

#endif
