// ATypeRegistry: the variant types that can be created by tag ("l", "b", "d", "PCv",
// "unistring"), each with its readable type name; filled while the library loads.
#ifndef QW_FOUNDATION_ATYPEREGISTRY_H
#define QW_FOUNDATION_ATYPEREGISTRY_H

#include <map>
#include <string>
#include <vector>

#include "foundation/ADictionary.h"
#include "foundation/variant_full_t.h"

namespace com_qw_dropwell_util_2_3_3 {

class ATypeRegistry {
public:
    class ATypeBase {
    public:
        virtual ~ATypeBase();
        // The type's default value.
        virtual variant_full_t Create() const = 0;
        // The dictionary is not read: the same default value.
        virtual variant_full_t Create(ADictionary const& dictionary) const = 0;
        virtual std::string TypeTag() const = 0;
        virtual std::string TypeName() const = 0;
    };

    // Keyed by the tag's name; the descriptions live as long as the library.
    typedef std::map<std::string, ATypeBase*> TypeMap;

    static TypeMap const& GetTypeMap();
    static ATypeBase* FindTypeNoThrow(std::string const& tag);
    static bool IsTypeRegistered(std::string const& tag);
    // AQWNotFoundException for an unregistered tag.
    static ATypeBase* FindType(std::string const& tag);
    // Empties the list, then every tag in the map's order.
    static void GetRegisteredTypes(std::vector<std::string>& tags);
    // The exact type name ("SInt32" gives "l"); AQWNotFoundException when none matches.
    static std::string TypeTagFromName(std::string const& name);
    // "void" for "v", "(unknown type: <tag>)" for a tag not registered.
    static std::string TypeNameFromTag(std::string const& tag);
    // By tag, never by type name.
    static variant_full_t Create(std::string const& tag);
    static variant_full_t Create(std::string const& tag, ADictionary const& dictionary);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
