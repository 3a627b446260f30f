// SingletonDatabase: insertion, look-up and removal of process-wide instances.
#include "foundation/SingletonDatabase.h"

#include <utility>
#include <vector>

namespace {

// Keeps one instance per type name in a shared map and frees instances through the deleter stored
// beside them. Insert, Remove and Clear each update the map before any deleter runs, so a
// destructor that calls back in sees a settled map. An entry without a deleter is dropped but its
// instance is left alone.
void Free(const SingletonDatabase::AEntry& entry) {
    if (entry.deleter && entry.instance)
        entry.deleter(entry.instance);
}

} // namespace

SingletonDatabase::Map& SingletonDatabase::GetSingletons() {
    static Map* sSingletons = new Map(); // lives to the end of the process
    return *sSingletons;
}

void SingletonDatabase::Insert(const std::type_info& type, void* instance, Deleter deleter) {
    Map& singletons = GetSingletons();
    auto found = singletons.find(type.name());
    if (found == singletons.end()) {
        singletons.emplace(type.name(), AEntry{instance, deleter});
        return;
    }
    // Copied because the next line overwrites the entry. Storing the same instance again only
    // changes its deleter.
    const AEntry old = found->second;
    found->second = AEntry{instance, deleter};
    if (old.instance != instance)
        Free(old);
}

void* SingletonDatabase::Instance(const std::type_info& type) {
    Map& singletons = GetSingletons();
    auto found = singletons.find(type.name());
    return found == singletons.end() ? nullptr : found->second.instance;
}

void SingletonDatabase::Remove(const std::type_info& type) {
    Map& singletons = GetSingletons();
    auto found = singletons.find(type.name());
    if (found == singletons.end())
        return;
    const AEntry entry = found->second;
    singletons.erase(found); // first, so a destructor that looks itself up finds nothing
    Free(entry);
}

void SingletonDatabase::Clear() {
    Map& singletons = GetSingletons();
    // The entries are copied out so that a deleter may insert or remove without disturbing the
    // loop; whatever it inserts stays in the map.
    std::vector<AEntry> entries;
    entries.reserve(singletons.size());
    for (const auto& item : singletons)
        entries.push_back(item.second);
    singletons.clear();
    for (const AEntry& entry : entries)
        Free(entry);
}

namespace com_qw_dropwell_util_2_3_3 {

void ClearSingletonDatabase() { SingletonDatabase::Clear(); }

} // namespace com_qw_dropwell_util_2_3_3
