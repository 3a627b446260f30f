// AJSGetMarginsRangeHeuristic: hands out the integer value 0, 1 or 2 that tells in which of its
// configured margin ranges the margins of the paper size held by another setting fall: 1 when
// any margin lies in the first range, 2 when the bottom margin lies in the second, 0 otherwise.
#ifndef QW_HEURISTICS_AJSGETMARGINSRANGEHEURISTIC_H
#define QW_HEURISTICS_AJSGETMARGINSRANGEHEURISTIC_H

#include <CoreFoundation/CoreFoundation.h>

#include <vector>

#include "foundation/ADictionary.h"
#include "foundation/AQWString.h"
#include "heuristics/AJSGetValueHeuristic.h"

// The heuristic's dictionary entries: the paper setting's code name, the number of ranges and
// the bounds of range %d (numbered from 1).
extern const CFStringRef kGetMarginsRangePaperSettingNameKey;  // "PaperSettingName"
extern const CFStringRef kGetMarginsRangeRangesCountKey;       // "RangesCount"
extern const CFStringRef kGetMarginsRangeLowerBoundKey;        // "Range%dLowerBound"
extern const CFStringRef kGetMarginsRangeUpperBoundKey;        // "Range%dUpperBound"

class AJSGetMarginsRangeHeuristic : public AJSGetValueHeuristic {
public:
    static AClassFactory<AJSGetMarginsRangeHeuristic> sFactory;

    // A margin m lies in the range when lower <= m < upper, in points.
    class ARangeBounds {
    public:
        ARangeBounds(double lower, double upper) : fLower(lower), fUpper(upper) {}
        // The bounds of range i; a missing bound raises AQWNotFoundException, one that is no
        // number AQWNotReadyException.
        ARangeBounds(com_qw_dropwell_util_2_3_3::ADictionary const& dictionary, int i);

        void WriteToDictionary(com_qw_dropwell_util_2_3_3::ADictionary& dictionary, int i) const;

        bool Contains(double margin) const { return fLower <= margin && margin < fUpper; }
        double GetLower() const { return fLower; }
        double GetUpper() const { return fUpper; }

    private:
        double fLower;
        double fUpper;
    };

    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param);
    com_qw_dropwell_util_2_3_3::ADictionary GetDictionary() const override;
    // Without "PaperSettingName" the heuristic keeps no paper setting and no ranges. Ranges
    // 1 .. "RangesCount" with both bounds are read in order; a range with a missing bound is
    // passed over.
    void ReadDictionary(com_qw_dropwell_util_2_3_3::ADictionary const& dictionary) override;

    com_qw_dropwell_util_2_3_3::AQWString const& GetPaperSettingName() const {
        return fPaperSettingName;
    }
    std::vector<ARangeBounds> const& GetRanges() const { return fRanges; }

protected:
    void ExecuteGetValue(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) override;

private:
    int ComputeRange() const;

    com_qw_dropwell_util_2_3_3::AQWString fPaperSettingName;
    std::vector<ARangeBounds> fRanges;
};

#endif
