// ACRKeyMapRegistryModel: the database of a class registry, an ordered map from the hash of
// a class name (with the name) to the factory registered under it.
#ifndef QW_RUNTIME_ACRKEYMAPREGISTRYMODEL_H
#define QW_RUNTIME_ACRKEYMAPREGISTRYMODEL_H

#include <atomic>
#include <cstdint>
#include <map>
#include <typeinfo>
#include <vector>

#include "runtime/ACRKeyMapRegistryModelRoot.h"

template <class K>
struct ACRKeyMapRegistryModel;

template <>
struct ACRKeyMapRegistryModel<char const* const> {
    // The hash of a name and the caller's pointer to it, never copied: keys are static
    // class-name strings that outlive their entries.
    struct AHashKey {
        // A null or empty name raises AQWBadParameterException.
        explicit AHashKey(char const* name);

        uint64_t fHash;
        char const* fName;
    };

    // Ordered by hash, then by the name's bytes: names that share a hash stay apart.
    struct AHashKeyLess {
        bool operator()(AHashKey const& a, AHashKey const& b) const;
    };

    // The entries of one family. The caller holds the family's light lock around every
    // operation but the destructor.
    class AFactoryContainer {
    public:
        AFactoryContainer() = default;
        AFactoryContainer(AFactoryContainer const&) = delete;
        AFactoryContainer& operator=(AFactoryContainer const&) = delete;
        // The unload sweep: each factory still entered sees Unregister(1); an exception it
        // raises is dropped and the sweep goes on.
        ~AFactoryContainer();

        // Enters factory under name. A name already entered keeps its entry and first name
        // pointer and takes the new factory. Raises AQWBadParameterException for a null
        // factory or a null or empty name, and leaves the database unchanged.
        void Register(char const* name, KeyClassFactoryProtocol* factory);
        // Removes the entry of name, whichever factory it holds; never raises.
        void Unregister(char const* name) noexcept;
        // Removes every entry that holds factory, so that none outlives it; never raises.
        void Forget(KeyClassFactoryProtocol const* factory) noexcept;
        // The factory entered under exactly this name, or null. Raises
        // AQWBadParameterException for a null or empty name.
        KeyClassFactoryProtocol* Find(char const* name) const;

        std::size_t Count() const { return fEntries.size(); }
        // The entered names as first registered, in key order.
        std::vector<char const*> GetNames() const;

    private:
        typedef std::map<AHashKey, KeyClassFactoryProtocol*, AHashKeyLess> AEntries;

        AEntries fEntries;
        // The entry Find answered last, tried first by the next Find: values are mostly made
        // in runs of one type. Cleared by every removal; a pointer, so that concurrent Finds
        // never see half of one.
        mutable std::atomic<AEntries::value_type const*> fLastFound{nullptr};
    };
};

#endif
