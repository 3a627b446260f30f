// AJSGAVVColorModesLeopardHeuristic: from Mac OS X 10.5 on, erases the colour mode managed by
// the application ("application-managed") from the map of colour modes when ColorSync
// matching ("colorsync") is offered too. The system version is read once, when the heuristic
// is made by name or from a dictionary; a clone takes its prototype's answer.
#ifndef QW_HEURISTICS_AJSGAVVCOLORMODESLEOPARDHEURISTIC_H
#define QW_HEURISTICS_AJSGAVVCOLORMODESLEOPARDHEURISTIC_H

#include "heuristics/AJSGetAllValidValuesHeuristic.h"
#include "runtime/ACRJSHeuristicEnvir.h"

class AJSGAVVColorModesLeopardHeuristic : public AJSGetAllValidValuesHeuristic {
public:
    AJSGAVVColorModesLeopardHeuristic() : fIsLeopardOrLater(false) {}

    // The base's names and job, then the flag: a clone's from its prototype, else from the
    // system version ('sysv'), true from 10.5.0 on; a failed query leaves it false.
    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param);

    void Execute(
        std::map<unsigned int, com_qw_dropwell_util_2_3_3::ASettingValueResource>& values) override;

    bool IsLeopardOrLater() const { return fIsLeopardOrLater; }

    static AClassFactory<AJSGAVVColorModesLeopardHeuristic> sFactory;

private:
    bool fIsLeopardOrLater;
};

#endif
