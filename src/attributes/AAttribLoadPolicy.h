// AAttribLoadPolicy: decides which parsed elements join the tree and how the trees of
// later files join the tree already loaded.
#ifndef QW_ATTRIBUTES_AATTRIBLOADPOLICY_H
#define QW_ATTRIBUTES_AATTRIBLOADPOLICY_H

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {
class AAttribute;
}

class AAttribLoadPolicy {
public:
    // Answers of GetMergeSourceChildAction.
    enum { kMergeIntoExisting = 0, kMoveOver = 1 };

    virtual ~AAttribLoadPolicy() {}
    virtual bool ShouldAddChild(com_qw_dropwell_util_2_3_3::AAttribute const& parent,
                                com_qw_dropwell_util_2_3_3::AAttribute const& child) const = 0;
    virtual bool ShouldAddChildToMap(com_qw_dropwell_util_2_3_3::AAttribute const& parent,
                                     com_qw_dropwell_util_2_3_3::AAttribute const& child) const = 0;
    // 0: merge into *existing; 1: move the child over; anything else leaves it in place.
    virtual int GetMergeSourceChildAction(
        com_qw_dropwell_util_2_3_3::AAttribute const& target,
        com_qw_dropwell_util_2_3_3::AAttribute const& sourceChild,
        com_qw_dropwell_util_2_3_3::AAttribute** existing) const = 0;
    virtual bool IsPlatformSupported(
        com_qw_dropwell_util_2_3_3::AQWString const& platforms) const = 0;

    // Called by the attribute manager before and after each load (also a failed one): a
    // policy may remember its answers between the two.
    virtual void BeginLoad() const {}
    virtual void EndLoad() const {}
};

#endif
