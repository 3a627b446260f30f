// AQWBadParameterException's out-of-line destructor anchors its type information in the library.
#include "foundation/AQWBadParameterException.h"

namespace com_qw_dropwell_util_2_3_3 {

AQWBadParameterException::~AQWBadParameterException() = default;

}  // namespace com_qw_dropwell_util_2_3_3
