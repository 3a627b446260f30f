// InterfaceAcquireableTraits: acquire-and-release traits for the owners of COM-style
// interfaces, counted with AddRef / Release.
#ifndef QW_RUNTIME_INTERFACEACQUIREABLETRAITS_H
#define QW_RUNTIME_INTERFACEACQUIREABLETRAITS_H

// Null is ignored.
template <class I>
struct InterfaceAcquireableTraits {
    static void _Acquire(I* object) {
        if (object != nullptr) object->AddRef();
    }
    static void _Release(I* object) {
        if (object != nullptr) object->Release();
    }
    template <class Owner>
    static I* _Grab(Owner const& owner) {
        I* object = owner.get();
        _Acquire(object);
        return object;
    }
};

#endif
