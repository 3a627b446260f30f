// AGraphVertex: out-of-line destructor anchoring the class.
#include "runtime/AGraphVertex.h"

namespace com_qw_dropwell_util_2_3_3 {

AGraphVertex::~AGraphVertex() = default;

} // namespace com_qw_dropwell_util_2_3_3
