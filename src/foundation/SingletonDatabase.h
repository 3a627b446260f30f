// SingletonDatabase: the process-wide table of singleton instances keyed by type name, and
// SingletonHolder<T>, which makes a T once per process through it.
#ifndef QW_FOUNDATION_SINGLETONDATABASE_H
#define QW_FOUNDATION_SINGLETONDATABASE_H

#include <cstring>
#include <map>
#include <memory>
#include <typeinfo>

class SingletonDatabase {
public:
    // Frees one instance; each entry keeps the one that matches its instance's type.
    using Deleter = void (*)(void*);

    struct AEntry {
        void* instance;
        Deleter deleter; // null: the instance stays its inserter's
    };
    struct ANameOrder {
        bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
    };
    using Map = std::map<const char*, AEntry, ANameOrder>;

    // The map, made empty on first use and never freed.
    static Map& GetSingletons();
    // Stores the instance under the type's name. An instance it replaces is freed with its own
    // deleter (unless it is the same instance).
    static void Insert(const std::type_info& type, void* instance, Deleter deleter = nullptr);
    // The instance stored for the type, or null.
    static void* Instance(const std::type_info& type);
    // Frees the type's instance with its deleter and removes the entry.
    static void Remove(const std::type_info& type);
    // Frees every instance with its deleter and empties the map.
    static void Clear();
};

namespace com_qw_dropwell_util_2_3_3 {

void ClearSingletonDatabase();

} // namespace com_qw_dropwell_util_2_3_3

// The one T of the process, made with `new` on first use and freed (destructor included) only
// when the database removes or clears it.
template <class T>
class SingletonHolder {
public:
    static T* Instance() {
        if (void* stored = SingletonDatabase::Instance(typeid(T)))
            return static_cast<T*>(stored);
        std::unique_ptr<T> made(new T);
        SingletonDatabase::Insert(typeid(T), made.get(), &Delete);
        return made.release();
    }

private:
    static void Delete(void* instance) { delete static_cast<T*>(instance); }
};

#endif
