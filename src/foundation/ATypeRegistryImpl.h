// ATypeRegistryImpl: the registered descriptions (AType<T>), the map and the static object
// that fills it while the library loads.
#ifndef QW_FOUNDATION_ATYPEREGISTRYIMPL_H
#define QW_FOUNDATION_ATYPEREGISTRYIMPL_H

#include <string>

#include "foundation/ATypeRegistry.h"
#include "foundation/VariantImpl.h"

namespace com_qw_dropwell_util_2_3_3 {

class ATypeRegistryImpl {
public:
    template <class T>
    class AType : public ATypeRegistry::ATypeBase {
    public:
        explicit AType(std::string const& typeName) : fTypeName(typeName) {}
        // 0, false, 0.0, a null object or the empty string.
        variant_full_t Create() const override {
            variant_full_t value;
            variant_init(&value, T{});
            return value;
        }
        variant_full_t Create(ADictionary const&) const override { return Create(); }
        std::string TypeTag() const override { return TypeID<T>().name(); }
        std::string TypeName() const override { return fTypeName; }

    private:
        std::string fTypeName;
    };

    class ATypeRegInitializer {
    public:
        ATypeRegInitializer();
    };

    static ATypeRegistry::TypeMap sTypeMap;
    static ATypeRegInitializer sInitializer;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
