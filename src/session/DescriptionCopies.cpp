#include "session/DescriptionCopies.h"

#include <fcntl.h>
#include <sys/stat.h>

#include "foundation/AFileDescriptor.h"
#include "foundation/ATrustedPath.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Which file an answer names and which folder holds it, by device and inode.
struct ACopyIdentity {
    dev_t folderDevice;
    ino_t folderInode;
    dev_t device;
    ino_t inode;
};

// The identity of the file at `path` when it may be removed: a regular file (not a link)
// with a single link, owned by root or the current user, in a trusted folder (ATrustedPath),
// so that no one else can put another file in its place before it is removed. Both are read
// from the descriptors that were checked.
bool IdentifyCopy(std::string const& path, ACopyIdentity* identity) {
    std::string folderPath, name;
    if (!ATrustedPath::SplitPath(path, &folderPath, &name)) return false;
    AFileDescriptor const folder = ATrustedPath::OpenFolder(folderPath);
    struct stat folderInfo;
    if (!folder.valid() || fstat(folder.get(), &folderInfo) != 0) return false;
    struct stat info;
    AFileDescriptor const file = ATrustedPath::OpenEntry(folder.get(), name, O_PATH, &info);
    if (!file.valid() || !S_ISREG(info.st_mode) || info.st_nlink != 1) return false;
    *identity = ACopyIdentity{folderInfo.st_dev, folderInfo.st_ino, info.st_dev, info.st_ino};
    return true;
}

}  // namespace

std::vector<std::string> DescriptionCopiesToRemove(std::string const& first,
                                                   std::string const& second) {
    std::vector<std::string> removable;
    if (first.empty() || second.empty() || first == second) return removable;
    ACopyIdentity one, two;
    if (!IdentifyCopy(first, &one) || !IdentifyCopy(second, &two)) return removable;
    // One file under two spellings (dots, doubled slashes, a bind mount) is no copy.
    if (one.device == two.device && one.inode == two.inode) return removable;
    // A copy step that fell back to the installed file on one call answers another folder.
    if (one.folderDevice != two.folderDevice || one.folderInode != two.folderInode)
        return removable;
    removable.push_back(first);
    removable.push_back(second);
    return removable;
}

}  // namespace com_qw_dropwell_util_2_3_3
