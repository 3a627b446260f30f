// FilePathUtil: whole-file reads, POSIX paths, file-type tests by lstat, tree deletion,
// creation of folders and files with POSIX modes, and the machine-wide caches folder.
#ifndef QW_FOUNDATION_FILEPATHUTIL_H
#define QW_FOUNDATION_FILEPATHUTIL_H

#include <CoreFoundation/CoreFoundation.h>

#include <sys/stat.h>

#include <memory>

#include "foundation/CF_auto_ptr.h"

namespace com_qw_dropwell_util_2_3_3 {

class FilePathUtil {
public:
    // The whole resource as new data (the caller releases it), or null.
    static CFDataRef CreateDataFromURL(CFURLRef url);
    // The resource's existence property (a dangling link does not exist).
    static bool IsExistsAtURL(CFURLRef url);
    static CF_auto_ptr<CFURLRef> CreateURLForFileSystemPath(CFStringRef path,
                                                           unsigned char isFolder);
    // The POSIX path of the URL's absolute form.
    static CF_auto_ptr<CFStringRef> GetFileSystemPathForURL(CFURLRef url);
    // The POSIX path as NUL-terminated UTF-8; with `resolve`, links and dots resolved when the
    // path exists (else left as it is). Empty for a null URL or no path.
    static std::unique_ptr<char[]> GetUTF8FileSystemPathForURL(CFURLRef url,
                                                               unsigned char resolve);
    // lstat of the URL's path: 0, else the errno value; -1 for a null URL or no path.
    static int GetURLStatInfo(CFURLRef url, struct stat& info);
    // Whether lstat succeeds and the entry's file type (st_mode & S_IFMT) is `fileType`.
    static bool IsFSObjectExistsAtURL(CFURLRef url, unsigned short fileType);
    // A regular file or a symbolic link (to anything).
    static bool IsFileExistsAtURL(CFURLRef url);
    // A folder itself, never a link to one.
    static bool IsDirectoryExistsAtURL(CFURLRef url);
    static bool IsSymLinkExistsAtURL(CFURLRef url);
    // Deletes a file, a link (never what it points to) or a folder; with `recursive`, a
    // folder URL's whole tree, without ever following a link.
    static bool DeleteAtURL(CFURLRef url, unsigned char recursive);
    static CF_auto_ptr<CFArrayRef> GetURLFileDirectoryContent(CFURLRef url);
    static CF_auto_ptr<CFURLRef> SearchURLInDomainForType(int domain, unsigned int folderType,
                                                         unsigned char create);
    // The machine-wide caches folder ("/var/tmp" on 10.1.x); the system version is asked once.
    static CF_auto_ptr<CFURLRef> GetLocalCachesFolderURL();
    // A folder URL; missing parents are made on request with the search bit added to every
    // class that has a permission in `mode`. Mode 0 leaves the platform's default.
    static bool CreateDirectoryAtURL(CFURLRef url, unsigned char createParents, int mode);
    // A file URL; an existing file is left alone without data and replaced with it.
    static bool CreateFileAtURL(CFURLRef url, unsigned char createParents, int mode,
                                CFDataRef data);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
