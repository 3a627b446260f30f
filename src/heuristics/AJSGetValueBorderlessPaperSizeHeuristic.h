// AJSGetValueBorderlessPaperSizeHeuristic: while manual borderless printing is on
// ("QWManualBorderless" "true"), a paper size is handed out as its borderless twin among the
// logical paper sizes; a zero custom size first becomes the logical paper size.
#ifndef QW_HEURISTICS_AJSGETVALUEBORDERLESSPAPERSIZEHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALUEBORDERLESSPAPERSIZEHEURISTIC_H

#include <memory>

#include "heuristics/AJSGetValueHeuristic.h"
#include "heuristics/PaperSizesCache.h"

class AJSGetValueBorderlessPaperSizeHeuristic : public AJSGetValueHeuristic {
public:
    static AClassFactory<AJSGetValueBorderlessPaperSizeHeuristic> sFactory;

    // A new, empty cache; a clone gets one of its own as well.
    AJSGetValueBorderlessPaperSizeHeuristic();
    ~AJSGetValueBorderlessPaperSizeHeuristic() override;

protected:
    void ExecuteGetValue(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

private:
    std::unique_ptr<PaperSizesCache> fCache;
};

#endif
