// AQWNotFoundException's out-of-line destructor anchors its type information in the library.
#include "foundation/AQWNotFoundException.h"

namespace com_qw_dropwell_util_2_3_3 {

AQWNotFoundException::~AQWNotFoundException() = default;

}  // namespace com_qw_dropwell_util_2_3_3
