#include "session/DescriptionCopies.h"

#include <sys/stat.h>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

bool IsLoneRegularFile(std::string const& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) return false;
    return S_ISREG(info.st_mode) && info.st_nlink == 1;
}

}  // namespace

std::vector<std::string> DescriptionCopiesToRemove(std::string const& first,
                                                   std::string const& second) {
    std::vector<std::string> removable;
    if (first.empty() || second.empty() || first == second) return removable;
    if (IsLoneRegularFile(first)) removable.push_back(first);
    if (IsLoneRegularFile(second)) removable.push_back(second);
    return removable;
}

}  // namespace com_qw_dropwell_util_2_3_3
