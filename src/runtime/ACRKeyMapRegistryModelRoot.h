// ACRKeyMapRegistryModelRoot: the factory interface of registries keyed by a class name.
#ifndef QW_RUNTIME_ACRKEYMAPREGISTRYMODELROOT_H
#define QW_RUNTIME_ACRKEYMAPREGISTRYMODELROOT_H

#include <typeinfo>

#include "runtime/ClassFactoryProtocol.h"

template <class K>
struct ACRKeyMapRegistryModelRoot {
    class KeyClassFactoryProtocol : public ClassFactoryProtocol {
    public:
        // Stores the registered name in *key when key is not null.
        virtual void GetKey(char** key) = 0;
        // The family root the factory's class belongs to. Families may share one database
        // (the heuristic kinds do), and creation for one family refuses another's classes.
        virtual std::type_info const& GetRegistryKind() const = 0;
    };
};

typedef ACRKeyMapRegistryModelRoot<char const* const>::KeyClassFactoryProtocol
    KeyClassFactoryProtocol;

#endif
