// AJSGetValueMacOSVersionHeuristic: hands out the value of its own setting that stands for the
// running system version: the setting's integer values are named "i" and the version as major
// times 10 plus minor ("i104" for 10.4). Without a value for the running version it takes the
// nearest newer one up to 10.3, the nearest older one from 10.4 on.
#ifndef QW_HEURISTICS_AJSGETVALUEMACOSVERSIONHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALUEMACOSVERSIONHEURISTIC_H

#include <MacTypes.h>

#include "heuristics/AJSGetValueHeuristic.h"
#include "values/ASettingValueResource.h"

class AJSGetValueMacOSVersionHeuristic : public AJSGetValueHeuristic {
public:
    static AClassFactory<AJSGetValueMacOSVersionHeuristic> sFactory;

    // major * 10 + minor of a binary-coded-decimal system version (0x1049 gives 104).
    static int VersionNumber(SInt32 systemVersion);

    // Finds the matching value once per heuristic: asks the system version and searches the
    // setting's values. Nothing is remembered when no value matches or the heuristic has no
    // job; a job without the setting raises AQWNotFoundException.
    void InitializeMatchingOSVersion();

    com_qw_dropwell_util_2_3_3::ASettingValueResource const& GetMatchingValue() const {
        return fMatchingValue;
    }

protected:
    // Replaces the value, an empty one too, by the matching value once one is found; until then
    // the value is handed back unchanged.
    void ExecuteGetValue(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

private:
    com_qw_dropwell_util_2_3_3::ASettingValueResource fMatchingValue;
};

#endif
