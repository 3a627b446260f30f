// IJSGAVVHeuristic: a GetAllValidValues heuristic; it may remove or change entries of the
// map from value reference to value that a setting is about to answer.
#ifndef QW_ENGINE_IJSGAVVHEURISTIC_H
#define QW_ENGINE_IJSGAVVHEURISTIC_H

#include <map>

#include "engine/IJSHeuristic.h"

class IJSGAVVHeuristic : public IJSHeuristic {
public:
    virtual void Execute(
        std::map<unsigned int, com_qw_dropwell_util_2_3_3::ASettingValueResource>& values) = 0;
};

#endif
