// The Printing Manager hands out a printer's description file either as a copy made for the
// call or, on some print systems, as the installed file itself. A copy shows itself by being a
// new file on every call; only such a file may be removed once it has been read.
#ifndef QW_SESSION_DESCRIPTIONCOPIES_H
#define QW_SESSION_DESCRIPTIONCOPIES_H

#include <string>
#include <vector>

namespace com_qw_dropwell_util_2_3_3 {

// Of the paths two calls answered for one printer, those that may be removed: both when they
// name two different files (by device and inode) in one folder (by device and inode), each a
// regular file (not a link) with a single link, owned by root or the current user, in a
// trusted folder (ATrustedPath); otherwise none.
std::vector<std::string> DescriptionCopiesToRemove(std::string const& first,
                                                   std::string const& second);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
