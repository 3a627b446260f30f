// CFPlugIn: bundles whose Info.plist declares factories and types, a process-wide factory
// table, instance creation through the factory function, and live-instance counters.
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFPlugIn.h>
#include <CoreFoundation/Testing.h>
#include <cxxabi.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CoreFoundation/CFBundle-private.h"
#include "CoreFoundation/CFRuntime-private.h"

// Registers the factories and types a bundle declares and creates instances by calling the named
// factory function in the bundle's code. CFPlugInCreate collects the two Info.plist dictionaries
// without the lock, then merges them into one process-wide set of tables under it.
// CFPlugInInstanceCreate looks the factory up under the same lock, lets the lock go, loads the
// code if needed and makes the call. A factory is found only after CFPlugInCreate has registered
// its bundle. The instance counters share the mutex but are otherwise independent.
const CFStringRef kCFPlugInFactoriesKey = CFSTR("CFPlugInFactories");
const CFStringRef kCFPlugInTypesKey = CFSTR("CFPlugInTypes");

using namespace qwplatform::detail;

namespace {

using ID = std::array<UInt8, 16>;

// Copies the 16 bytes into an array, which has the ordering that std::map keys need.
ID IDOf(CFUUIDRef uuid) {
    const CFUUIDBytes bytes = CFUUIDGetUUIDBytes(uuid);
    ID id;
    std::memcpy(id.data(), &bytes, id.size());
    return id;
}

// The id a UUID text names; false for anything else.
bool ParseID(CFTypeRef text, ID* id) {
    // Null, a value of another type and text that is no UUID end in false with *id unchanged.
    if (text == nullptr || CFGetTypeID(text) != CFStringGetTypeID()) return false;
    Owned<CFUUIDRef> uuid(CFUUIDCreateFromString(nullptr, static_cast<CFStringRef>(text)));
    if (!uuid) return false;
    *id = IDOf(uuid.get());
    return true;
}

struct Factory {
    CFPlugInRef plugIn;  // one reference, held by the table
    std::string function;
};

// The members are guarded by mutex, which is not recursive: a plug-in call made while holding it
// would deadlock.
struct Tables {
    std::mutex mutex;
    std::map<ID, Factory> factories;
    // Type id to the factories that can make it, in the order first listed.
    std::map<ID, std::vector<ID>> types;
    std::set<CFPlugInRef> registered;
    std::map<ID, long> instances;
};

Tables& TheTables() {
    static Tables* sTables = new Tables;  // never destroyed: instances may outlive statics
    return *sTables;
}

// What one Info.plist declares, gathered before the lock is taken. The failed flag records that
// memory ran out midway, so the lists may be incomplete.
struct Collected {
    std::vector<std::pair<ID, std::string>> factories;
    std::vector<std::pair<ID, std::vector<ID>>> types;
    bool failed = false;
};

// Apply-function callbacks (called from noexcept code): nothing may throw out of them.
void CollectFactories(const void* key, const void* value, void* context) noexcept {
    auto* collected = static_cast<Collected*>(context);
    try {
        ID id;
        // A malformed entry is skipped and the others still count.
        if (!ParseID(key, &id)) return;
        if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID()) return;
        std::string function;
        if (!StringToUTF8(static_cast<CFStringRef>(value), function, "CFPlugInCreate")) return;
        collected->factories.emplace_back(id, function);
    } catch (const std::bad_alloc&) {
        collected->failed = true;
    }
}

void CollectTypes(const void* key, const void* value, void* context) noexcept {
    auto* collected = static_cast<Collected*>(context);
    try {
        ID type;
        if (!ParseID(key, &type)) return;
        if (value == nullptr || CFGetTypeID(value) != CFArrayGetTypeID()) return;
        const auto array = static_cast<CFArrayRef>(value);
        std::vector<ID> factories;
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            ID factory;
            if (ParseID(CFArrayGetValueAtIndex(array, i), &factory)) factories.push_back(factory);
        }
        // Added even when no factory id was readable: the type is then known with an empty list,
        // and creating an instance of it gives null until some plug-in adds a factory.
        collected->types.emplace_back(type, std::move(factories));
    } catch (const std::bad_alloc&) {
        collected->failed = true;
    }
}

// The result is borrowed from the bundle, so callers must not release it. A value of another type
// reads as absent.
CFDictionaryRef DictionaryValue(CFBundleRef bundle, CFStringRef key) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, key);
    if (value == nullptr || CFGetTypeID(value) != CFDictionaryGetTypeID()) return nullptr;
    return static_cast<CFDictionaryRef>(value);
}

}  // namespace

namespace qwplatform::detail {

void ResetPlugIns() noexcept {
    // The factories are moved out under the lock and released after it, because a release can end
    // a bundle, which should not happen while the mutex is held.
    std::map<ID, Factory> factories;
    {
        Tables& tables = TheTables();
        std::lock_guard<std::mutex> lock(tables.mutex);
        factories.swap(tables.factories);
        tables.types.clear();
        tables.registered.clear();
        tables.instances.clear();
    }
    for (auto& entry : factories) CFRelease(entry.second.plugIn);
}

}  // namespace qwplatform::detail

extern "C" CFTypeID CFPlugInGetTypeID(void) noexcept {
    return CFBundleGetTypeID();
}

extern "C" CFPlugInRef CFPlugInCreate(CFAllocatorRef allocator, CFURLRef plugInURL) noexcept {
    CFBundleRef bundle = CFBundleCreate(allocator, plugInURL);
    if (bundle == nullptr) return nullptr;
    try {
        Tables& tables = TheTables();
        {
            std::lock_guard<std::mutex> lock(tables.mutex);
            // Quick way out for a bundle seen before. The lock is let go again so that Info.plist
            // is read without it.
            if (tables.registered.count(bundle) != 0) return bundle;
        }
        Collected collected;
        if (CFDictionaryRef factories = DictionaryValue(bundle, kCFPlugInFactoriesKey)) {
            CFDictionaryApplyFunction(factories, CollectFactories, &collected);
        }
        if (CFDictionaryRef types = DictionaryValue(bundle, kCFPlugInTypesKey)) {
            CFDictionaryApplyFunction(types, CollectTypes, &collected);
        }
        if (collected.failed) return bundle;  // a plug-in still; tried again next time
        std::lock_guard<std::mutex> lock(tables.mutex);
        // The insert checks again, since another thread may have registered the same bundle
        // between the two locks. The later one returns without merging its copy.
        if (!tables.registered.insert(bundle).second) return bundle;
        for (auto& factory : collected.factories) {
            if (tables.factories.count(factory.first) != 0) continue;  // first plug-in keeps it
            // One reference for this table entry, given back by ResetPlugIns.
            CFRetain(bundle);
            tables.factories.emplace(factory.first, Factory{bundle, std::move(factory.second)});
        }
        for (auto& type : collected.types) {
            std::vector<ID>& listed = tables.types[type.first];
            for (const ID& factory : type.second) {
                // Lists from several plug-ins merge without duplicates: a factory id already
                // present is passed over, a new one goes to the end.
                bool known = false;
                for (const ID& present : listed) known = known || present == factory;
                if (!known) listed.push_back(factory);
            }
        }
        return bundle;
    } catch (const std::bad_alloc&) {
        return bundle;  // a plug-in still, without its factories
    }
}

extern "C" CFBundleRef CFPlugInGetBundle(CFPlugInRef plugIn) noexcept {
    Require(plugIn, "CFPlugInGetBundle");
    // A plug-in and its bundle are one object here, and no reference is added.
    return plugIn;
}

extern "C" void* CFPlugInInstanceCreate(CFAllocatorRef allocator, CFUUIDRef factoryUUID,
                                        CFUUIDRef typeUUID) noexcept {
    Require(factoryUUID, "CFPlugInInstanceCreate");
    Require(typeUUID, "CFPlugInInstanceCreate");
    try {
        const ID factoryID = IDOf(factoryUUID);
        const ID typeID = IDOf(typeUUID);
        Owned<CFPlugInRef> plugIn;
        Owned<CFStringRef> function;
        {
            Tables& tables = TheTables();
            std::lock_guard<std::mutex> lock(tables.mutex);
            auto factory = tables.factories.find(factoryID);
            auto type = tables.types.find(typeID);
            if (factory == tables.factories.end() || type == tables.types.end()) return nullptr;
            // The factory must be registered and also be listed under the type; either alone gives
            // null.
            bool listed = false;
            for (const ID& id : type->second) listed = listed || id == factoryID;
            if (!listed) return nullptr;
            function.reset(CreateStringFromUTF8(factory->second.function));
            if (!function) return nullptr;
            // Retained before the lock is released, so a ResetPlugIns on another thread cannot
            // free the plug-in while its code is being loaded and called.
            CFRetain(factory->second.plugIn);
            plugIn.reset(factory->second.plugIn);
        }
        if (!CFBundleIsExecutableLoaded(plugIn.get()) && !CFBundleLoadExecutable(plugIn.get())) {
            return nullptr;
        }
        auto make = reinterpret_cast<CFPlugInFactoryFunction>(
            CFBundleGetFunctionPointerForName(plugIn.get(), function.get()));
        if (make == nullptr) return nullptr;
        // No lock is held here: the factory may call back into the plug-in calls.
        try {
            return make(allocator, typeUUID);
        } catch (abi::__forced_unwind&) {
            throw;
        } catch (...) {
            // An ordinary exception from the factory becomes a null instance.
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

extern "C" void CFPlugInAddInstanceForFactory(CFUUIDRef factoryID) noexcept {
    Require(factoryID, "CFPlugInAddInstanceForFactory");
    try {
        Tables& tables = TheTables();
        std::lock_guard<std::mutex> lock(tables.mutex);
        // An unknown id starts at 0. The count is only reported by PlugInInstanceCount; it does
        // not keep the plug-in loaded.
        ++tables.instances[IDOf(factoryID)];
    } catch (const std::bad_alloc&) {
    }
}

extern "C" void CFPlugInRemoveInstanceForFactory(CFUUIDRef factoryID) noexcept {
    Require(factoryID, "CFPlugInRemoveInstanceForFactory");
    try {
        Tables& tables = TheTables();
        std::lock_guard<std::mutex> lock(tables.mutex);
        --tables.instances[IDOf(factoryID)];
    } catch (const std::bad_alloc&) {
    }
}

namespace qwplatform::testing {

long PlugInInstanceCount(CFUUIDRef factoryID) {
    Require(factoryID, "PlugInInstanceCount");
    Tables& tables = TheTables();
    std::lock_guard<std::mutex> lock(tables.mutex);
    // Uses find, so that asking adds no entry; an id never counted gives 0.
    auto found = tables.instances.find(IDOf(factoryID));
    return found == tables.instances.end() ? 0 : found->second;
}

}  // namespace qwplatform::testing
