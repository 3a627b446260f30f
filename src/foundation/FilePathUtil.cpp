// FilePathUtil: file-system helpers over the platform's URL and resource calls and lstat.
#include "foundation/FilePathUtil.h"

#include <CoreServices/CoreServices.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Answers questions about CFURLs and reads, creates and deletes what they name. The file-type
// tests turn the URL into an absolute POSIX path, then UTF-8, then call lstat, so a link is seen
// as itself and not as its target. Creating a file or folder first goes through EnsureParent,
// which may call CreateDirectoryAtURL again for each missing level, and ends in WriteResource. CF
// objects are held in CF_auto_ptr, so early returns release them. The cached system version is the
// only state kept between calls.
constexpr SInt32 kSystemVersion101 = 0x1010;
constexpr char kVarTmp[] = "/var/tmp";

// The system version, asked once and kept for the process (asked again while it is 0).
SInt32 sSystemVersion = 0;

SInt32 SystemVersion() {
    if (sSystemVersion == 0) {
        SInt32 version = 0;
        if (Gestalt(gestaltSystemVersion, &version) == noErr)
            sSystemVersion = version;
    }
    return sSystemVersion;
}

// lstat's file type of the URL's entry, or 0 when it cannot be examined.
mode_t FileType(CFURLRef url) {
    struct stat info;
    // A failed call leaves info unset, so it must not be read. The 0 returned matches none of the
    // S_IF types, which makes the callers' comparisons fail.
    if (FilePathUtil::GetURLStatInfo(url, info) != 0)
        return 0;
    return info.st_mode & S_IFMT;
}

// A properties dictionary holding the mode as a 32-bit number.
CF_auto_ptr<CFDictionaryRef> ModeProperties(int mode) {
    SInt32 const value = mode;
    CF_auto_ptr<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &value));
    if (!number)
        return CF_auto_ptr<CFDictionaryRef>();
    CFTypeRef keys[] = {kCFURLFilePOSIXMode};
    CFTypeRef values[] = {number.get()};
    // The type callbacks make the dictionary retain the number, so it outlives the local owner.
    return CF_auto_ptr<CFDictionaryRef>(CFDictionaryCreate(nullptr, keys, values, 1,
                                                           &kCFTypeDictionaryKeyCallBacks,
                                                           &kCFTypeDictionaryValueCallBacks));
}

// Writes data (or none) with the mode (when not 0); true on success with error code 0.
bool WriteResource(CFURLRef url, CFDataRef data, int mode) {
    CF_auto_ptr<CFDictionaryRef> properties;
    // Mode 0 leaves properties empty, and the write below then carries no mode at all.
    if (mode != 0) {
        properties = ModeProperties(mode);
        if (!properties)
            return false;
    }
    SInt32 error = 0;
    // The call's own result and the error code must both report success.
    return CFURLWriteDataAndPropertiesToResource(url, data, properties.get(), &error) &&
           error == 0;
}

// The search bit for every class that has a permission in `mode`.
int ParentMode(int mode) {
    int parent = mode;
    // Mode 0640 becomes 0750: owner and group gain the search bit, while others, with no
    // permission, gain nothing. Mode 0 stays 0.
    if (mode & 0700)
        parent |= 0100;
    if (mode & 070)
        parent |= 010;
    if (mode & 07)
        parent |= 01;
    return parent;
}

// The parent folder is there (a folder, or a link such as a folder reached through a
// symbolic link), or is made on request.
bool EnsureParent(CFURLRef url, unsigned char createParents, int mode) {
    CF_auto_ptr<CFURLRef> parent(CFURLCreateCopyDeletingLastPathComponent(nullptr, url));
    if (!parent)
        return false;
    mode_t const type = FileType(parent.get());
    if (type == S_IFDIR || type == S_IFLNK)
        return true;
    if (!createParents)
        return false;
    // This recursion climbs until a level exists, then makes folders from the top down. ParentMode
    // leaves its own result unchanged, so every level made gets the same mode.
    return FilePathUtil::CreateDirectoryAtURL(parent.get(), true, ParentMode(mode));
}

}  // namespace

CFDataRef FilePathUtil::CreateDataFromURL(CFURLRef url) {
    if (url == nullptr)
        return nullptr;
    CFDataRef data = nullptr;
    SInt32 error = 0;
    bool const ok =
        CFURLCreateDataAndPropertiesFromResource(nullptr, url, &data, nullptr, nullptr, &error);
    // Owned before the checks, so data handed back by a failed read is still released.
    CF_auto_ptr<CFDataRef> owner(data);
    if (!ok || error != 0)
        return nullptr;
    return owner.release();
}

bool FilePathUtil::IsExistsAtURL(CFURLRef url) {
    if (url == nullptr)
        return false;
    SInt32 error = 0;
    CF_auto_ptr<CFTypeRef> value(
        CFURLCreatePropertyFromResource(nullptr, url, kCFURLFileExists, &error));
    // The order matters: null is ruled out before CFGetTypeID, and the type is known before the
    // cast to CFBooleanRef.
    return error == 0 && value && CFGetTypeID(value.get()) == CFBooleanGetTypeID() &&
           CFBooleanGetValue(static_cast<CFBooleanRef>(value.get()));
}

CF_auto_ptr<CFURLRef> FilePathUtil::CreateURLForFileSystemPath(CFStringRef path,
                                                              unsigned char isFolder) {
    if (path == nullptr)
        return CF_auto_ptr<CFURLRef>();
    return CF_auto_ptr<CFURLRef>(
        CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, isFolder));
}

CF_auto_ptr<CFStringRef> FilePathUtil::GetFileSystemPathForURL(CFURLRef url) {
    if (url == nullptr)
        return CF_auto_ptr<CFStringRef>();
    // A URL relative to a base would otherwise yield only its relative part as the path.
    CF_auto_ptr<CFURLRef> absolute(CFURLCopyAbsoluteURL(url));
    if (!absolute)
        return CF_auto_ptr<CFStringRef>();
    return CF_auto_ptr<CFStringRef>(
        CFURLCopyFileSystemPath(absolute.get(), kCFURLPOSIXPathStyle));
}

std::unique_ptr<char[]> FilePathUtil::GetUTF8FileSystemPathForURL(CFURLRef url,
                                                                  unsigned char resolve) {
    CF_auto_ptr<CFStringRef> path = GetFileSystemPathForURL(url);
    if (!path)
        return nullptr;
    CFIndex const length = CFStringGetLength(path.get());
    if (length == 0)
        return nullptr;
    CFRange const all = CFRangeMake(0, length);
    CFIndex needed = 0;
    // The first pass has no buffer and only counts bytes. The result is the number of characters
    // converted, so anything but length means one could not be encoded. A path "/é" with a
    // composed é has length 2, needs 3 bytes and gets a buffer of 4.
    if (CFStringGetBytes(path.get(), all, kCFStringEncodingUTF8, 0, false, nullptr, 0,
                         &needed) != length)
        return nullptr;
    std::unique_ptr<char[]> bytes(new char[needed + 1]);
    CFIndex used = 0;
    if (CFStringGetBytes(path.get(), all, kCFStringEncodingUTF8, 0, false,
                         reinterpret_cast<UInt8*>(bytes.get()), needed, &used) != length)
        return nullptr;
    bytes[used] = '\0';
    if (!resolve)
        return bytes;
    // realpath allocates a buffer of the length it needs (PATH_MAX is 4096 here).
    char* const resolved = realpath(bytes.get(), nullptr);
    // A path that cannot be resolved, such as one that does not exist, is returned unresolved and
    // not as a failure.
    if (resolved == nullptr)
        return bytes;
    // realpath's buffer comes from malloc and must go to free, while the returned unique_ptr uses
    // delete[], hence the copy. "/private/tmp" takes 12 characters plus the NUL, so size is 13.
    std::size_t const size = std::strlen(resolved) + 1;
    std::unique_ptr<char[]> answer(new char[size]);
    std::memcpy(answer.get(), resolved, size);
    std::free(resolved);
    return answer;
}

int FilePathUtil::GetURLStatInfo(CFURLRef url, struct stat& info) {
    if (url == nullptr)
        return -1;
    std::unique_ptr<char[]> const path = GetUTF8FileSystemPathForURL(url, false);
    if (!path)
        return -1;
    if (lstat(path.get(), &info) != 0)
        return errno;
    return 0;
}

bool FilePathUtil::IsFSObjectExistsAtURL(CFURLRef url, unsigned short fileType) {
    // A fileType without type bits is refused, since it would otherwise equal the 0 that FileType
    // gives on failure.
    return FileType(url) == (fileType & S_IFMT) && (fileType & S_IFMT) != 0;
}

bool FilePathUtil::IsFileExistsAtURL(CFURLRef url) {
    // One lstat serves both comparisons, so they judge the same state of the entry.
    mode_t const type = FileType(url);
    return type == S_IFREG || type == S_IFLNK;
}

bool FilePathUtil::IsDirectoryExistsAtURL(CFURLRef url) { return FileType(url) == S_IFDIR; }

bool FilePathUtil::IsSymLinkExistsAtURL(CFURLRef url) { return FileType(url) == S_IFLNK; }

bool FilePathUtil::DeleteAtURL(CFURLRef url, unsigned char recursive) {
    if (url == nullptr)
        return false;
    mode_t const type = FileType(url);
    // Missing entries, sockets, pipes and devices are refused here.
    if (type != S_IFDIR && type != S_IFREG && type != S_IFLNK)
        return false;
    // Only a folder itself is walked: a folder URL naming a link removes the link alone.
    if (recursive && type == S_IFDIR && CFURLHasDirectoryPath(url)) {
        // The listing is taken in full before anything is deleted, and the children go before the
        // folder because a folder must be empty to be removed.
        CF_auto_ptr<CFArrayRef> entries = GetURLFileDirectoryContent(url);
        if (!entries)
            return false;
        CFIndex const count = CFArrayGetCount(entries.get());
        for (CFIndex i = 0; i < count; ++i) {
            auto const entry =
                static_cast<CFURLRef>(CFArrayGetValueAtIndex(entries.get(), i));
            // The array owns its entries, so the absolute copy gets its own owner.
            CF_auto_ptr<CFURLRef> absolute(entry != nullptr ? CFURLCopyAbsoluteURL(entry)
                                                            : nullptr);
            if (!absolute)
                return false;
            // A child is walked only if its URL has a directory path and its own lstat says
            // folder. The first failure stops the walk, and what was deleted before it stays
            // deleted.
            if (!DeleteAtURL(absolute.get(), CFURLHasDirectoryPath(absolute.get())))
                return false;
        }
    }
    SInt32 error = 0;
    return CFURLDestroyResource(url, &error) && error == 0;
}

CF_auto_ptr<CFArrayRef> FilePathUtil::GetURLFileDirectoryContent(CFURLRef url) {
    if (url == nullptr)
        return CF_auto_ptr<CFArrayRef>();
    SInt32 error = 0;
    CF_auto_ptr<CFTypeRef> value(
        CFURLCreatePropertyFromResource(nullptr, url, kCFURLFileDirectoryContents, &error));
    if (error != 0 || !value || CFGetTypeID(value.get()) != CFArrayGetTypeID())
        return CF_auto_ptr<CFArrayRef>();
    // release() passes the same reference on under the array type, with no extra retain or
    // release.
    return CF_auto_ptr<CFArrayRef>(static_cast<CFArrayRef>(value.release()));
}

CF_auto_ptr<CFURLRef> FilePathUtil::SearchURLInDomainForType(int domain,
                                                            unsigned int folderType,
                                                            unsigned char create) {
    FSRef folder;
    // The domain travels in the volume parameter, which is why it is cast to FSVolumeRefNum.
    if (FSFindFolder(static_cast<FSVolumeRefNum>(domain), folderType, create, &folder) != noErr)
        return CF_auto_ptr<CFURLRef>();
    return CF_auto_ptr<CFURLRef>(CFURLCreateFromFSRef(nullptr, &folder));
}

CF_auto_ptr<CFURLRef> FilePathUtil::GetLocalCachesFolderURL() {
    // The mask drops the last hex digit, so 0x1010 to 0x101F all match and 0x1020 does not. A
    // version of 0, left by a failed query, falls through to the folder search.
    if ((SystemVersion() & 0xFFF0) == kSystemVersion101) {
        CF_auto_ptr<CFStringRef> path(
            CFStringCreateWithCString(nullptr, kVarTmp, kCFStringEncodingUTF8));
        return CreateURLForFileSystemPath(path.get(), true);
    }
    return SearchURLInDomainForType(kLocalDomain, kCachedDataFolderType, false);
}

bool FilePathUtil::CreateDirectoryAtURL(CFURLRef url, unsigned char createParents, int mode) {
    if (url == nullptr || !CFURLHasDirectoryPath(url))
        return false;
    if (!EnsureParent(url, createParents, mode))
        return false;
    // An existing folder counts as success and keeps its mode; the mode argument is for new
    // folders.
    if (IsDirectoryExistsAtURL(url))
        return true;
    // The URL has a directory path, so writing empty but non-null data makes a folder.
    CF_auto_ptr<CFDataRef> empty(CFDataCreate(nullptr, nullptr, 0));
    return empty && WriteResource(url, empty.get(), mode);
}

bool FilePathUtil::CreateFileAtURL(CFURLRef url, unsigned char createParents, int mode,
                                   CFDataRef data) {
    if (url == nullptr || CFURLHasDirectoryPath(url))
        return false;
    if (!EnsureParent(url, createParents, mode))
        return false;
    // Without data an existing file or link is kept as it is, and its mode is not touched.
    if (data == nullptr && IsFileExistsAtURL(url))
        return true;
    // The data belongs to the caller, so a reference is added to balance the owner's release. The
    // empty data made below is already owned and needs none.
    CF_auto_ptr<CFDataRef> contents(data, true);
    if (!contents)
        contents.reset(CFDataCreate(nullptr, nullptr, 0));
    return contents && WriteResource(url, contents.get(), mode);
}

}  // namespace com_qw_dropwell_util_2_3_3
