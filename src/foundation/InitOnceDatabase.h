// InitOnceDatabase: a base for objects that must be initialised once; it records, by object
// address, which objects have been.
#ifndef QW_FOUNDATION_INITONCEDATABASE_H
#define QW_FOUNDATION_INITONCEDATABASE_H

#include <map>
#include <set>

namespace com_qw_dropwell_util_2_3_3 {

class InitOnceDatabase {
public:
    InitOnceDatabase();
    InitOnceDatabase(const InitOnceDatabase& other);
    InitOnceDatabase& operator=(const InitOnceDatabase&) { return *this; }
    // Clears the object's mark, so that a later object at the same address starts unmarked.
    ~InitOnceDatabase();

    void SetInitialized() const;
    bool IsInitialized() const;
    void ClearInitialized() const;

    // Addresses of the objects marked initialised.
    static std::set<InitOnceDatabase const*>& GetInitializedSet();
    // One pointer slot per object, for the objects' own use.
    static std::map<InitOnceDatabase const*, void*>& GetStaticMap();
};

} // namespace com_qw_dropwell_util_2_3_3

#endif
