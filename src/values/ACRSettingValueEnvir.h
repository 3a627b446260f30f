// ACRSettingValueEnvir: the construction parameter the value registry hands to a new value.
#ifndef QW_VALUES_ACRSETTINGVALUEENVIR_H
#define QW_VALUES_ACRSETTINGVALUEENVIR_H

class ISettingValue;
class ISettingValueDecoder;

namespace com_qw_dropwell_util_2_3_3 {

class ACRSettingValueEnvir {
public:
    // A null parameter leaves the new value empty. A decoder makes it read itself; else a
    // source (of the same class) makes it a copy.
    struct AConstructParam {
        ISettingValueDecoder const* fDecoder;
        ISettingValue const* fSource;
    };
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
