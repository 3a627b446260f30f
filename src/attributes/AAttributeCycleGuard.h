// AAttributeCycleGuard: marks a node whose value is being built on this thread, so that a
// value reaching itself through the links of its children raises instead of recursing
// without end, and so that values nested deeper than kMaxValueDepth (a depth that links can
// make without bound, beyond the XML's own nesting) raise instead of exhausting the stack.
#ifndef QW_ATTRIBUTES_AATTRIBUTECYCLEGUARD_H
#define QW_ATTRIBUTES_AATTRIBUTECYCLEGUARD_H

namespace com_qw_dropwell_util_2_3_3 {

class AAttribute;

class AAttributeCycleGuard {
public:
    // Values built inside one another on a thread, at most; far above real data.
    static constexpr unsigned int kMaxValueDepth = 128;

    // AQWBadParameterException when the node is already being built on this thread, or
    // kMaxValueDepth values are.
    explicit AAttributeCycleGuard(AAttribute const* node);
    ~AAttributeCycleGuard();
    AAttributeCycleGuard(AAttributeCycleGuard const&) = delete;
    AAttributeCycleGuard& operator=(AAttributeCycleGuard const&) = delete;

private:
    AAttribute const* fNode;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
