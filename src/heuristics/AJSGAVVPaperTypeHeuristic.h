// AJSGAVVPaperTypeHeuristic: erases every placeholder medium (code name beginning with
// "dummy-") from the paper type's map of all values.
#ifndef QW_HEURISTICS_AJSGAVVPAPERTYPEHEURISTIC_H
#define QW_HEURISTICS_AJSGAVVPAPERTYPEHEURISTIC_H

#include "heuristics/AJSGetAllValidValuesHeuristic.h"

class AJSGAVVPaperTypeHeuristic : public AJSGetAllValidValuesHeuristic {
public:
    void Execute(
        std::map<unsigned int, com_qw_dropwell_util_2_3_3::ASettingValueResource>& values) override;

    static AClassFactory<AJSGAVVPaperTypeHeuristic> sFactory;
};

#endif
