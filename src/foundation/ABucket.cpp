// ABucket: copy-and-swap assignment and removal by name.
#include "foundation/ABucket.h"

namespace com_qw_dropwell_util_2_3_3 {

ABucket& ABucket::operator=(const ABucket& other) {
    ABucket copy(other);
    swap(copy);
    return *this;
}

void ABucket::swap(ABucket& other) { std::map<std::string, std::any>::swap(other); }

void ABucket::Remove(const std::string& name) { erase(name); }

} // namespace com_qw_dropwell_util_2_3_3
