// AAttributeCycleGuard: marks a node whose value is being built on this thread, so that a
// value reaching itself through the links of its children raises instead of recursing
// without end.
#ifndef QW_ATTRIBUTES_AATTRIBUTECYCLEGUARD_H
#define QW_ATTRIBUTES_AATTRIBUTECYCLEGUARD_H

namespace com_qw_dropwell_util_2_3_3 {

class AAttribute;

class AAttributeCycleGuard {
public:
    // AQWBadParameterException when the node is already being built on this thread.
    explicit AAttributeCycleGuard(AAttribute const* node);
    ~AAttributeCycleGuard();
    AAttributeCycleGuard(AAttributeCycleGuard const&) = delete;
    AAttributeCycleGuard& operator=(AAttributeCycleGuard const&) = delete;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
