// AQWTimeoutException's out-of-line destructor anchors its type information in the library.
#include "foundation/AQWTimeoutException.h"

namespace com_qw_dropwell_util_2_3_3 {

AQWTimeoutException::~AQWTimeoutException() = default;

}  // namespace com_qw_dropwell_util_2_3_3
