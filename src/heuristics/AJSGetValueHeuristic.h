// AJSGetValueHeuristic: the base of every GetValue heuristic. It keeps a heuristic from running
// into itself: a description can make a value depend on itself (a paper size replaced by the
// value of its own setting, two settings that read each other), and a heuristic asked again
// while its own Execute is still running further up the stack hands the value back unchanged.
#ifndef QW_HEURISTICS_AJSGETVALUEHEURISTIC_H
#define QW_HEURISTICS_AJSGETVALUEHEURISTIC_H

#include "engine/IJSGVHeuristic.h"
#include "heuristics/AJSBaseHeuristic.h"
#include "values/ASettingValueResource.h"

class AJSGetValueHeuristic : public AJSBaseHeuristic<IJSGVHeuristic> {
public:
    void Execute(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) final;

    // Whether this heuristic's Execute is running now.
    bool IsExecuting() const { return fExecuting; }

protected:
    AJSGetValueHeuristic() = default;
    ~AJSGetValueHeuristic() override = default;

    // What the class makes of the value; called by Execute outside a re-entry. A value it
    // puts in place of the given one is then answered as the heuristic's own setting's value
    // of that code name (the same class), where the setting has one: so the value handed out
    // is one of the setting's values and keeps the setting valid. A custom paper size, which
    // carries its own geometry, and a value the setting does not hold are handed out as made.
    virtual void ExecuteGetValue(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) = 0;

private:
    void AnswerOwnValue(com_qw_dropwell_util_2_3_3::ASettingValueResource& value) const;

    bool fExecuting = false;
};

#endif
