// What the registry unload test and its module share: the module's interface kinds and
// its entry points, looked up with dlsym.
#ifndef QW_TESTS_RUNTIME_REGISTRY_UNLOAD_MODULE_H
#define QW_TESTS_RUNTIME_REGISTRY_UNLOAD_MODULE_H

#include "runtime/CreatableProtocol.h"

// A heuristic kind the module registers into the library's shared heuristic database.
class IUnloadKind : public com_qw_dropwell_util_2_3_3::CreatableProtocol {
public:
    virtual int Value() const = 0;
};

extern "C" {
typedef void (*UnloadObserver)(char const* event);
// Receives one event per Unregister call that the module's factories see.
typedef void (*UnloadModuleSetObserverProc)(UnloadObserver observer);
// Entries of the module's own database.
typedef unsigned long (*UnloadModuleEntryCountProc)();
// The value of a new object of the module's family, made by name (and released).
typedef int (*UnloadModuleCreateProc)(char const* name);
}

#endif
