// AGraphEdge: out-of-line destructor anchoring the class.
#include "runtime/AGraphEdge.h"

namespace com_qw_dropwell_util_2_3_3 {

AGraphEdge::~AGraphEdge() = default;

} // namespace com_qw_dropwell_util_2_3_3
