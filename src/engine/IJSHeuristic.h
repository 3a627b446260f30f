// IJSHeuristic: what every heuristic offers the engine, whatever its kind: its registered
// class name, the setting it serves, its job and its dictionary form.
#ifndef QW_ENGINE_IJSHEURISTIC_H
#define QW_ENGINE_IJSHEURISTIC_H

#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"
#include "runtime/CreatableProtocol.h"

namespace com_qw_dropwell_util_2_3_3 {
class AJobSettings;
class ASettingValueResource;
}  // namespace com_qw_dropwell_util_2_3_3

class IJSHeuristic : public com_qw_dropwell_util_2_3_3::CreatableProtocol {
public:
    virtual void SetName(com_qw_dropwell_util_2_3_3::AQWString const& name) = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString const& GetName() const = 0;
    virtual void SetSettingCodeName(com_qw_dropwell_util_2_3_3::AQWString const& codeName) = 0;
    virtual com_qw_dropwell_util_2_3_3::AQWString const& GetSettingCodeName() const = 0;
    // Not owned.
    virtual void SetJobSettings(com_qw_dropwell_util_2_3_3::AJobSettings* job) = 0;
    virtual com_qw_dropwell_util_2_3_3::AJobSettings* GetJobSettings() const = 0;
    virtual com_qw_dropwell_util_2_3_3::ADictionary GetDictionary() const = 0;
    virtual void ReadDictionary(com_qw_dropwell_util_2_3_3::ADictionary const& dictionary) = 0;
};

#endif
