// ATypeRegistry: lookups by tag and by type name, creation by tag, and the registration of
// the five creatable types at load.
#include "foundation/ATypeRegistry.h"

#include "foundation/AQWNotFoundException.h"
#include "foundation/ATypeRegistryImpl.h"

namespace com_qw_dropwell_util_2_3_3 {

ATypeRegistry::ATypeBase::~ATypeBase() = default;

// The map is defined before the object that fills it: both live in this file, so the map is
// built first.
ATypeRegistry::TypeMap ATypeRegistryImpl::sTypeMap;

namespace {

template <class T>
void Register(char const* typeName) {
    const std::string tag = TypeID<T>().name();
    if (ATypeRegistry::IsTypeRegistered(tag)) return;
    // One description per type, kept as long as the library.
    static ATypeRegistryImpl::AType<T> sType(typeName);
    ATypeRegistryImpl::sTypeMap.emplace(sType.TypeTag(), &sType);
}

}  // namespace

ATypeRegistryImpl::ATypeRegInitializer::ATypeRegInitializer() {
    // A failure ends the registration quietly; the types entered so far stay.
    try {
        Register<int>("SInt32");
        Register<bool>("bool");
        Register<double>("double");
        Register<CFTypeRef>("CFTypeRef");
        Register<AQWString>("AQWString");
    } catch (...) {
    }
}

ATypeRegistryImpl::ATypeRegInitializer ATypeRegistryImpl::sInitializer;

ATypeRegistry::TypeMap const& ATypeRegistry::GetTypeMap() {
    return ATypeRegistryImpl::sTypeMap;
}

ATypeRegistry::ATypeBase* ATypeRegistry::FindTypeNoThrow(std::string const& tag) {
    TypeMap const& map = GetTypeMap();
    TypeMap::const_iterator found = map.find(tag);
    return found != map.end() ? found->second : nullptr;
}

bool ATypeRegistry::IsTypeRegistered(std::string const& tag) {
    return FindTypeNoThrow(tag) != nullptr;
}

ATypeRegistry::ATypeBase* ATypeRegistry::FindType(std::string const& tag) {
    ATypeBase* type = FindTypeNoThrow(tag);
    if (type == nullptr) throw AQWNotFoundException();
    return type;
}

void ATypeRegistry::GetRegisteredTypes(std::vector<std::string>& tags) {
    tags.clear();
    for (auto const& entry : GetTypeMap()) tags.push_back(entry.first);
}

std::string ATypeRegistry::TypeTagFromName(std::string const& name) {
    for (auto const& entry : GetTypeMap()) {
        if (entry.second->TypeName() == name) return entry.first;
    }
    throw AQWNotFoundException();
}

std::string ATypeRegistry::TypeNameFromTag(std::string const& tag) {
    ATypeBase* type = FindTypeNoThrow(tag);
    if (type != nullptr) return type->TypeName();
    if (tag == TypeID<void>().name()) return "void";
    return "(unknown type: " + tag + ")";
}

variant_full_t ATypeRegistry::Create(std::string const& tag) {
    return FindType(tag)->Create();
}

variant_full_t ATypeRegistry::Create(std::string const& tag, ADictionary const& dictionary) {
    return FindType(tag)->Create(dictionary);
}

}  // namespace com_qw_dropwell_util_2_3_3
