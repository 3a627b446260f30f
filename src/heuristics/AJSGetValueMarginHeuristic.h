// AJSGetValueMarginHeuristic: carries three margin numbers of the printer description
// ("RollFeederMarginDelta", "MaxPrintSwathWidth", "TwoSidedSideMarginDelta") in its dictionary
// form and its clones; it hands every value on unchanged.
#ifndef QW_HEURISTICS_AJSGETVALUEMARGINHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALUEMARGINHEURISTIC_H

#include <CoreFoundation/CoreFoundation.h>

#include "foundation/ADictionary.h"
#include "heuristics/AJSGetValueHeuristic.h"

extern const CFStringRef kRollFeederMarginDeltaKey;    // "RollFeederMarginDelta"
extern const CFStringRef kMaxPrintSwathWidthKey;       // "MaxPrintSwathWidth"
extern const CFStringRef kTwoSidedSideMarginDeltaKey;  // "TwoSidedSideMarginDelta"

class AJSGetValueMarginHeuristic : public AJSGetValueHeuristic {
public:
    static AClassFactory<AJSGetValueMarginHeuristic> sFactory;

    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param);
    // Writes only the numbers that are not 0.
    com_qw_dropwell_util_2_3_3::ADictionary GetDictionary() const override;
    // An absent key leaves its number as it was.
    void ReadDictionary(com_qw_dropwell_util_2_3_3::ADictionary const& dictionary) override;

    // Stored as given, neither converted nor checked.
    void SetRollFeederBottomMarginDelta(int delta) { fRollFeederMarginDelta = delta; }
    void SetMaxPrintSwathWidth(int width) { fMaxPrintSwathWidth = width; }
    void SetTwoSidedSideMarginDelta(int delta) { fTwoSidedSideMarginDelta = delta; }

protected:
    void ExecuteGetValue(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

private:
    int fRollFeederMarginDelta = 0;
    int fMaxPrintSwathWidth = 0;
    int fTwoSidedSideMarginDelta = 0;
};

#endif
