// AJSGetManualBorderlessStatusHeuristic: hands out the value of its own setting whose integer is
// the manual-borderless status of the selected physical paper size: 1 a standard borderless
// size, 2 no manual borderless printing for it, 3 a size with a borderless twin (0 without a
// job).
#ifndef QW_HEURISTICS_AJSGETMANUALBORDERLESSSTATUSHEURISTIC_H
#define QW_HEURISTICS_AJSGETMANUALBORDERLESSSTATUSHEURISTIC_H

#include <memory>

#include "heuristics/AJSGetValueHeuristic.h"
#include "heuristics/PaperSizesCache.h"

class AJSGetManualBorderlessStatusHeuristic : public AJSGetValueHeuristic {
public:
    static AClassFactory<AJSGetManualBorderlessStatusHeuristic> sFactory;

    // A new, empty cache; a clone gets one of its own as well.
    AJSGetManualBorderlessStatusHeuristic();
    ~AJSGetManualBorderlessStatusHeuristic() override;

protected:
    void ExecuteGetValue(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

private:
    // The status for the heuristic's job, which must not be null.
    int ComputeStatus(com_qw_dropwell_util_2_3_3::AJobSettings const& job);

    std::unique_ptr<PaperSizesCache> fCache;
};

#endif
