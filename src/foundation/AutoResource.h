// Owners of one reference: acquire-and-release traits for CoreFoundation objects and for
// reference-counted interfaces, AutoResource with its adapter, MemberResource and
// VectorElementResource.
#ifndef QW_FOUNDATION_AUTORESOURCE_H
#define QW_FOUNDATION_AUTORESOURCE_H

#include <CoreFoundation/CoreFoundation.h>

#include <utility>

// Interfaces of the class-registry family: Retain and Release of the object. Null is
// ignored.
template <class T>
struct AcquireableTraits {
    static void _Acquire(T object) {
        if (object != nullptr) object->Retain();
    }
    static void _Release(T object) {
        if (object != nullptr) object->Release();
    }
    template <class Owner>
    static T _Grab(Owner const& owner) {
        T object = owner.get();
        _Acquire(object);
        return object;
    }
};

// CoreFoundation references: CFRetain and CFRelease. Null is ignored.
template <class T>
struct CFAcquireableTraitsBase {
    static void _Acquire(T object) {
        if (object != nullptr) CFRetain(object);
    }
    static void _Release(T object) {
        if (object != nullptr) CFRelease(object);
    }
    template <class Owner>
    static T _Grab(Owner const& owner) {
        T object = owner.get();
        _Acquire(object);
        return object;
    }
};

#define QW_CF_ACQUIREABLE(Type) \
    template <>                 \
    struct AcquireableTraits<Type> : CFAcquireableTraitsBase<Type> {}

QW_CF_ACQUIREABLE(CFTypeRef);
QW_CF_ACQUIREABLE(CFStringRef);
QW_CF_ACQUIREABLE(CFMutableStringRef);
QW_CF_ACQUIREABLE(CFArrayRef);
QW_CF_ACQUIREABLE(CFMutableArrayRef);
QW_CF_ACQUIREABLE(CFDictionaryRef);
QW_CF_ACQUIREABLE(CFMutableDictionaryRef);
QW_CF_ACQUIREABLE(CFDataRef);
QW_CF_ACQUIREABLE(CFMutableDataRef);
QW_CF_ACQUIREABLE(CFNumberRef);
QW_CF_ACQUIREABLE(CFBooleanRef);
QW_CF_ACQUIREABLE(CFURLRef);
QW_CF_ACQUIREABLE(CFUUIDRef);
QW_CF_ACQUIREABLE(CFBundleRef);
QW_CF_ACQUIREABLE(CFReadStreamRef);
QW_CF_ACQUIREABLE(CFWriteStreamRef);
QW_CF_ACQUIREABLE(CFDateRef);
QW_CF_ACQUIREABLE(CFNullRef);
QW_CF_ACQUIREABLE(CFXMLNodeRef);
QW_CF_ACQUIREABLE(CFXMLParserRef);

#undef QW_CF_ACQUIREABLE

// Carries one reference from a function to its caller; whoever receives it owns it.
template <class T, class Traits = AcquireableTraits<T>>
class AutoResourceAdapter {
public:
    explicit AutoResourceAdapter(T object) noexcept : fObject(object) {}
    AutoResourceAdapter(AutoResourceAdapter&& other) noexcept : fObject(other.fObject) {
        other.fObject = nullptr;
    }
    AutoResourceAdapter(AutoResourceAdapter const&) = delete;
    AutoResourceAdapter& operator=(AutoResourceAdapter const&) = delete;
    ~AutoResourceAdapter() { Traits::_Release(fObject); }

    T get() const noexcept { return fObject; }
    // Hands the reference over.
    T release() noexcept {
        T object = fObject;
        fObject = nullptr;
        return object;
    }

private:
    T fObject;
};

// Owns one reference, released when the owner dies. Moves hand the reference over;
// copying is spelled explicitly (AutoResource(other.get(), true)).
template <class T, class Traits = AcquireableTraits<T>>
class AutoResource {
public:
    typedef T element_type;

    AutoResource() noexcept : fObject(nullptr) {}
    // Takes over the caller's reference, or adds one when `acquire`.
    explicit AutoResource(T object, bool acquire = false) : fObject(object) {
        if (acquire) Traits::_Acquire(fObject);
    }
    AutoResource(AutoResourceAdapter<T, Traits>&& adapter) noexcept
        : fObject(adapter.release()) {}
    AutoResource(AutoResource&& other) noexcept : fObject(other.release()) {}
    AutoResource(AutoResource const&) = delete;
    ~AutoResource() { Traits::_Release(fObject); }

    AutoResource& operator=(AutoResource&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    AutoResource& operator=(AutoResourceAdapter<T, Traits>&& adapter) noexcept {
        reset(adapter.release());
        return *this;
    }
    AutoResource& operator=(AutoResource const&) = delete;

    T get() const noexcept { return fObject; }
    explicit operator bool() const noexcept { return fObject != nullptr; }

    // Takes the new object (acquired first when asked), then releases the old one, so that
    // resetting to the object held keeps it alive.
    void reset(T object = nullptr, bool acquire = false) {
        if (acquire) Traits::_Acquire(object);
        T old = fObject;
        fObject = object;
        Traits::_Release(old);
    }

    // Hands the reference over; the owner is empty afterwards.
    T release() noexcept {
        T object = fObject;
        fObject = nullptr;
        return object;
    }

    // The held object with one more reference, owned by the receiver.
    operator AutoResourceAdapter<T, Traits>() const {
        return AutoResourceAdapter<T, Traits>(Traits::_Grab(*this));
    }

private:
    T fObject;
};

// An AutoResource kept as a class member.
template <class T, class Traits = AcquireableTraits<T>>
class MemberResource : public AutoResource<T, Traits> {
public:
    using AutoResource<T, Traits>::AutoResource;
    using AutoResource<T, Traits>::operator=;
};

// An owner that lives in standard containers: copies and assignments acquire the other's
// object, so both hold it.
template <class T, class Traits = AcquireableTraits<T>>
class VectorElementResource {
public:
    VectorElementResource() noexcept : fObject(nullptr) {}
    explicit VectorElementResource(T object, bool acquire = false) : fObject(object) {
        if (acquire) Traits::_Acquire(fObject);
    }
    VectorElementResource(VectorElementResource const& other) : fObject(other.fObject) {
        Traits::_Acquire(fObject);
    }
    VectorElementResource(VectorElementResource&& other) noexcept : fObject(other.fObject) {
        other.fObject = nullptr;
    }
    ~VectorElementResource() { Traits::_Release(fObject); }

    VectorElementResource& operator=(VectorElementResource const& other) {
        T object = other.fObject;
        Traits::_Acquire(object);
        T old = fObject;
        fObject = object;
        Traits::_Release(old);
        return *this;
    }
    VectorElementResource& operator=(VectorElementResource&& other) noexcept {
        if (this != &other) {
            T old = fObject;
            fObject = other.fObject;
            other.fObject = nullptr;
            Traits::_Release(old);
        }
        return *this;
    }

    T get() const noexcept { return fObject; }
    bool operator<(VectorElementResource const& other) const { return fObject < other.fObject; }
    bool operator==(VectorElementResource const& other) const {
        return fObject == other.fObject;
    }

private:
    T fObject;
};

#endif
