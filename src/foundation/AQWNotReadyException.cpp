// AQWNotReadyException's out-of-line destructor anchors its type information in the library.
#include "foundation/AQWNotReadyException.h"

namespace com_qw_dropwell_util_2_3_3 {

AQWNotReadyException::~AQWNotReadyException() = default;

}  // namespace com_qw_dropwell_util_2_3_3
