// AFunctionRegistry<F>: handler functions filed under ticket keys. Keys are compared literally
// (unit by unit, case-sensitive): keys that differ only in letter case are different keys.
#ifndef QW_TICKETS_AFUNCTIONREGISTRY_H
#define QW_TICKETS_AFUNCTIONREGISTRY_H

#include <map>

#include "foundation/AQWExceptions.h"
#include "foundation/AQWString.h"

struct AFunctionRegistryKeyOrder {
    bool operator()(com_qw_dropwell_util_2_3_3::AQWString const& left,
                    com_qw_dropwell_util_2_3_3::AQWString const& right) const {
        return left.Compare(right, 0) < 0;
    }
};

template <class F>
class AFunctionRegistry {
public:
    AFunctionRegistry() = default;
    AFunctionRegistry(AFunctionRegistry const&) = delete;
    AFunctionRegistry& operator=(AFunctionRegistry const&) = delete;
    virtual ~AFunctionRegistry() = default;

    // Files f under key, replacing what was filed there.
    void Register(com_qw_dropwell_util_2_3_3::AQWString const& key, F f) {
        fFunctions[key] = std::move(f);
    }

    bool IsRegistered(com_qw_dropwell_util_2_3_3::AQWString const& key) const {
        return fFunctions.find(key) != fFunctions.end();
    }

    // A copy of the function under key; a key without one raises AQWNotFoundException.
    F Lookup(com_qw_dropwell_util_2_3_3::AQWString const& key) const {
        auto found = fFunctions.find(key);
        if (found == fFunctions.end()) throw com_qw_dropwell_util_2_3_3::AQWNotFoundException();
        return found->second;
    }

private:
    std::map<com_qw_dropwell_util_2_3_3::AQWString, F, AFunctionRegistryKeyOrder> fFunctions;
};

#endif
