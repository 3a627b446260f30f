// InitOnceDatabase: the process-wide set of initialised objects and the per-object slots.
#include "foundation/InitOnceDatabase.h"

namespace com_qw_dropwell_util_2_3_3 {

// Touching the containers here makes them older than every object, so they are destroyed after
// the last object at the end of the process.
InitOnceDatabase::InitOnceDatabase() {
    GetInitializedSet();
    GetStaticMap();
}

InitOnceDatabase::InitOnceDatabase(const InitOnceDatabase&) : InitOnceDatabase() {}

InitOnceDatabase::~InitOnceDatabase() { ClearInitialized(); }

void InitOnceDatabase::SetInitialized() const { GetInitializedSet().insert(this); }

bool InitOnceDatabase::IsInitialized() const { return GetInitializedSet().count(this) != 0; }

void InitOnceDatabase::ClearInitialized() const { GetInitializedSet().erase(this); }

std::set<InitOnceDatabase const*>& InitOnceDatabase::GetInitializedSet() {
    static std::set<InitOnceDatabase const*> sInitialized;
    return sInitialized;
}

std::map<InitOnceDatabase const*, void*>& InitOnceDatabase::GetStaticMap() {
    static std::map<InitOnceDatabase const*, void*> sStaticMap;
    return sStaticMap;
}

} // namespace com_qw_dropwell_util_2_3_3
