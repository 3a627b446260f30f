// ACRJSHeuristicEnvir: what a heuristic is constructed with.
#ifndef QW_RUNTIME_ACRJSHEURISTICENVIR_H
#define QW_RUNTIME_ACRJSHEURISTICENVIR_H

namespace com_qw_dropwell_util_2_3_3 {
class AQWString;
class AJobSettings;
}  // namespace com_qw_dropwell_util_2_3_3

class IJSHeuristic;

class ACRJSHeuristicEnvir {
public:
    // Passed by pointer to a heuristic factory's Create and on to FinalConstruct.
    struct AConstructParam {
        // The registered class name the heuristic is created under.
        com_qw_dropwell_util_2_3_3::AQWString const* fName;
        // The setting the heuristic belongs to.
        com_qw_dropwell_util_2_3_3::AQWString const* fSettingCodeName;
        // Not owned.
        com_qw_dropwell_util_2_3_3::AJobSettings* fJobSettings;
        // Null except when cloning: the heuristic to copy.
        IJSHeuristic const* fPrototype;
    };
};

#endif
