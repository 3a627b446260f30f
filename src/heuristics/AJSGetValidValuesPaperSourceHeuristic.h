// AJSGetValidValuesPaperSourceHeuristic: while the job's physical paper size is custom, keeps
// in the paper source's pick only the sources that can take that size. A source's supported
// range of custom sizes is widened on every side by the tolerance (1.0 point here; the
// no-cover class uses 0.0); the tolerance is chosen by the class, never by a dictionary.
#ifndef QW_HEURISTICS_AJSGETVALIDVALUESPAPERSOURCEHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALIDVALUESPAPERSOURCEHEURISTIC_H

#include <PrintCore/PrintCore.h>

#include "heuristics/AJSGetValidValuesHeuristic.h"
#include "runtime/ACRJSHeuristicEnvir.h"

namespace com_qw_dropwell_util_2_3_3 {
class APaperSource;
class ASettingValueResource;
}  // namespace com_qw_dropwell_util_2_3_3

class AJSGetValidValuesPaperSourceHeuristic : public AJSGetValidValuesHeuristic {
public:
    AJSGetValidValuesPaperSourceHeuristic();

    // The base's names and job; a clone copies the tolerance of its prototype.
    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param);

    void Execute(ValuePick<unsigned int>& pick) override;

    // Whether the source takes a paper of that rectangle (points), with this tolerance: a
    // source with custom sizes and "media-sizes-validation-ignore" takes every size; else
    // width and height must lie within its range widened by the tolerance, bounds included.
    bool PaperSourceSupportsPaperSize(com_qw_dropwell_util_2_3_3::APaperSource const* source,
                                      PMRect const& paperRect) const;

    double GetTolerance() const { return fTolerance; }

    static AClassFactory<AJSGetValidValuesPaperSourceHeuristic> sFactory;

protected:
    explicit AJSGetValidValuesPaperSourceHeuristic(double tolerance);
    ~AJSGetValidValuesPaperSourceHeuristic() override = default;

private:
    // Whether the source of value accepts the paper (an all-zero rectangle: the source takes
    // custom sizes at all); a value that is no value accepts nothing.
    bool Accepts(com_qw_dropwell_util_2_3_3::ASettingValueResource const& value,
                 PMRect const& paperRect) const;

    // Points.
    double fTolerance;
};

#endif
