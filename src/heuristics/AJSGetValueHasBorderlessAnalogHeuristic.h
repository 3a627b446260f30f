// AJSGetValueHasBorderlessAnalogHeuristic: hands out "true" or "false": whether the selected
// physical paper size ("QWSelectedPhysicalPaperSize") has a borderless twin among the logical
// paper sizes.
#ifndef QW_HEURISTICS_AJSGETVALUEHASBORDERLESSANALOGHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALUEHASBORDERLESSANALOGHEURISTIC_H

#include <memory>

#include "heuristics/AJSGetValueHeuristic.h"
#include "heuristics/PaperSizesCache.h"

class AJSGetValueHasBorderlessAnalogHeuristic : public AJSGetValueHeuristic {
public:
    static AClassFactory<AJSGetValueHasBorderlessAnalogHeuristic> sFactory;

    // A new, empty cache; a clone gets one of its own as well.
    AJSGetValueHasBorderlessAnalogHeuristic();
    ~AJSGetValueHasBorderlessAnalogHeuristic() override;

protected:
    void ExecuteGetValue(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

private:
    std::unique_ptr<PaperSizesCache> fCache;
};

#endif
