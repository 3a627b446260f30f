// AQWInternalException's out-of-line destructor anchors its type information in the library.
#include "foundation/AQWInternalException.h"

namespace com_qw_dropwell_util_2_3_3 {

AQWInternalException::~AQWInternalException() = default;

}  // namespace com_qw_dropwell_util_2_3_3
