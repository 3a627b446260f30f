// The class-registry database: entries keyed by name hash and name, and the unload sweep.
#include "runtime/ACRKeyMapRegistryModel.h"

#include <cstring>
#include <iterator>

#include "foundation/AQWBadParameterException.h"
#include "foundation/StringHash.h"

// Maps class names to factories in an ordered map whose keys compare by hash first and by the
// name's bytes second. Registration, removal by name and lookup build a key from the caller's
// string, so the check for bad names sits in the key's constructor. Find leaves a pointer to the
// map entry it found, and removals clear that pointer before they erase.
typedef ACRKeyMapRegistryModel<char const* const> Model;

Model::AHashKey::AHashKey(char const* name) : fHash(0), fName(name) {
    if (name == nullptr || name[0] == '\0') {
        throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    }
    fHash = StringHash(name);
}

bool Model::AHashKeyLess::operator()(AHashKey const& a, AHashKey const& b) const {
    if (a.fHash != b.fHash) {
        return a.fHash < b.fHash;
    }
    return std::strcmp(a.fName, b.fName) < 0;
}

Model::AFactoryContainer::~AFactoryContainer() {
    for (auto& entry : fEntries) {
        if (entry.second == nullptr) {
            continue;
        }
        try {
            // The argument 1 makes an AClassFactory only drop its registered flag; with another
            // value it would erase its entry from the map this loop is walking.
            entry.second->Unregister(1);
            entry.second = nullptr;
        } catch (...) {
            // Dropped: the remaining entries are still swept.
        }
    }
}

void Model::AFactoryContainer::Register(char const* name, KeyClassFactoryProtocol* factory) {
    if (factory == nullptr) {
        throw com_qw_dropwell_util_2_3_3::AQWBadParameterException();
    }
    const AHashKey key(name);
    auto found = fEntries.lower_bound(key);
    if (found != fEntries.end() && !AHashKeyLess()(key, found->first)) {
        // fLastFound can stay as it is: it points at the entry, so the next Find reads the new
        // factory through it.
        found->second = factory;
        return;
    }
    fEntries.emplace_hint(found, key, factory);
}

void Model::AFactoryContainer::Unregister(char const* name) noexcept {
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    fLastFound.store(nullptr, std::memory_order_relaxed);
    try {
        fEntries.erase(AHashKey(name));
    } catch (...) {
        // Nothing changes and nothing is raised.
    }
}

void Model::AFactoryContainer::Forget(KeyClassFactoryProtocol const* factory) noexcept {
    fLastFound.store(nullptr, std::memory_order_relaxed);
    for (auto entry = fEntries.begin(); entry != fEntries.end();) {
        entry = entry->second == factory ? fEntries.erase(entry) : std::next(entry);
    }
}

KeyClassFactoryProtocol* Model::AFactoryContainer::Find(char const* name) const {
    AEntries::value_type const* const last = fLastFound.load(std::memory_order_acquire);
    // A hit needs no hash. A null or empty name matches no entry and falls through to AHashKey,
    // which raises.
    if (last != nullptr && name != nullptr && std::strcmp(last->first.fName, name) == 0) {
        return last->second;
    }
    const auto found = fEntries.find(AHashKey(name));
    if (found == fEntries.end()) {
        return nullptr;
    }
    // Map nodes do not move when others are inserted, so the pointer holds until a removal.
    fLastFound.store(&*found, std::memory_order_release);
    return found->second;
}

std::vector<char const*> Model::AFactoryContainer::GetNames() const {
    std::vector<char const*> names;
    names.reserve(fEntries.size());
    for (const auto& entry : fEntries) {
        names.push_back(entry.first.fName);
    }
    return names;
}
