// AJSGetValidValuesDuplexHeuristicBase: the common part of the heuristics that keep two-sided
// printing away from a custom paper size the two-sided paper path cannot take. The size
// constraint is a range, not a rectangle: top is the minimum height, left the minimum width,
// bottom the maximum height, right the maximum width, all in 1/2400 inch. A new heuristic
// restricts nothing (0 to 2^64) until its dictionary or its prototype gives bounds.
#ifndef QW_HEURISTICS_AJSGETVALIDVALUESDUPLEXHEURISTICBASE_H
#define QW_HEURISTICS_AJSGETVALIDVALUESDUPLEXHEURISTICBASE_H

#include <CoreFoundation/CoreFoundation.h>
#include <PrintCore/PrintCore.h>

#include "foundation/ADictionary.h"
#include "heuristics/AJSGetValidValuesHeuristic.h"
#include "runtime/ACRJSHeuristicEnvir.h"

// Dictionary keys of the four bounds, in 1/2400 inch.
extern const CFStringRef kSizeConstraintKeyTop;     // "SizeConstraintMinHeight"
extern const CFStringRef kSizeConstraintKeyLeft;    // "SizeConstraintMinWidth"
extern const CFStringRef kSizeConstraintKeyRight;   // "SizeConstraintMaxWidth"
extern const CFStringRef kSizeConstraintKeyBottom;  // "SizeConstraintMaxHeight"

class AJSGetValidValuesDuplexHeuristicBase : public AJSGetValidValuesHeuristic {
public:
    PMRect GetSizeConstraint() const { return fSizeConstraint; }
    void SetSizeConstraint(PMRect constraint) { fSizeConstraint = constraint; }

    // The base's names and job; a clone copies the bounds of its prototype.
    void FinalConstruct(ACRJSHeuristicEnvir::AConstructParam* param);

    // "HeuristicName" and all four bounds as real numbers.
    com_qw_dropwell_util_2_3_3::ADictionary GetDictionary() const override;
    // The name as the base reads it, then each bound whose key is present, read as a double
    // whatever the number's type; a key whose value is not a number raises
    // AQWNotReadyException. A bound that is not a number (NaN) is kept as read; it puts no
    // size outside.
    void ReadDictionary(com_qw_dropwell_util_2_3_3::ADictionary const& dictionary) override;

protected:
    AJSGetValidValuesDuplexHeuristicBase();
    ~AJSGetValidValuesDuplexHeuristicBase() override = default;

    // Steps every duplex heuristic begins with: the job's physical paper size, when it holds
    // a value that is a custom size, is written to paperRect (points) and true answered.
    // Without a job, AQWNotReadyException.
    bool GetCustomPaperRect(PMRect& paperRect) const;
    // Whether a paper of that rectangle (points) lies outside the constraint; a bound met
    // exactly is inside.
    bool IsOutside(PMRect const& paperRect) const;
    // The first value reference, in ascending order, of the heuristic's own setting (its
    // values with heuristics on) whose code name is codeName; 0 when there is none.
    unsigned int FindOwnValue(CFStringRef codeName) const;
    // Erases reference from the pick's list (its first occurrence) when the list holds it;
    // a default that named it becomes the first remaining element, or 0 when none remains.
    // With keepLast, a list that holds the reference alone is left as it is.
    static bool Erase(ValuePick<unsigned int>& pick, unsigned int reference, bool keepLast);
    // The decision of the value classes: the first value named codeName is erased from the
    // pick when the custom size lies outside (its value found before the paper is measured).
    void EraseWhenOutside(ValuePick<unsigned int>& pick, CFStringRef codeName, bool keepLast) const;
    // The decision of the enabled-state classes: when the first listed state is
    // "mutable-enabled" and the custom size lies outside (the paper measured before the
    // state is looked for), the pick becomes the single state "mutable-disabled", when the
    // setting has one.
    void DisableWhenOutside(ValuePick<unsigned int>& pick) const;

private:
    PMRect fSizeConstraint;
};

#endif
