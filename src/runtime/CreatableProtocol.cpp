// The root interface's destructor and its refusing operator delete.
#include "runtime/CreatableProtocol.h"

#include <cstdlib>

namespace com_qw_dropwell_util_2_3_3 {

CreatableProtocol::~CreatableProtocol() = default;

void CreatableProtocol::operator delete(void*) {
    std::abort();
}

}  // namespace com_qw_dropwell_util_2_3_3
