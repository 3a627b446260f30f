// FilePathUtil: file types by lstat (sockets are neither files nor folders), UTF-8 paths and
// their resolution, tree deletion that never follows a link, folders and files with modes.
#include "foundation/FilePathUtil.h"

#include "foundation/FileTestSupport.h"

#include <CoreServices/CoreServices.h>
#include <CoreServices/Testing.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using com_qw_dropwell_util_2_3_3::FilePathUtil;
using filetest::ModeOf;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::Url;
using filetest::WriteFile;
namespace fs = std::filesystem;

// A listening Unix socket at the path, closed and removed with the object.
class Socket {
public:
    // Binding is what creates the entry in the file system, and that is enough for lstat to report
    // a socket; nothing ever connects to it.
    explicit Socket(std::string const& path) : fFD(socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the last byte is left out of the copy, so the name stays
        // terminated even when cut short.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // A path that does not fit is refused, since its shortened form would bind somewhere else.
        // The size check comes before bind for that reason.
        fBound = fFD >= 0 && path.size() < sizeof address.sun_path &&
                 bind(fFD, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Socket() {
        // A negative descriptor means that socket() failed and there is nothing to close.
        if (fFD >= 0)
            close(fFD);
    }
    // A copy would close the same descriptor twice.
    Socket(Socket const&) = delete;
    Socket& operator=(Socket const&) = delete;
    // The constructor does not report failure itself, so a test has to ask here before it relies
    // on the entry.
    bool bound() const { return fBound; }

private:
    int fFD;
    bool fBound = false;
};

TEST(FilePathUtil, TellsFileTypesByLstat) {
    TempFolder temp;
    WriteFile(temp / "file", "x");
    fs::create_directory(temp / "folder");
    fs::create_symlink(temp / "file", temp / "link-to-file");
    fs::create_directory_symlink(temp / "folder", temp / "link-to-folder");
    // The target is never created, so lstat succeeds on this link while a call that follows it
    // would fail.
    fs::create_symlink(temp / "missing", temp / "dangling");
    ASSERT_EQ(0, mkfifo((temp / "fifo").c_str(), 0600));
    Socket const socket(temp / "sock");
    ASSERT_TRUE(socket.bound());

    struct Case {
        char const* name;
        // Zero on success, otherwise the errno value itself, such as ENOENT for a name that is not
        // there.
        int stat;  // GetURLStatInfo
        // lstat sees the link, not its target, so a link counts as a file even when it leads to a
        // folder. Such a row has both file and link set, and never folder.
        bool file, folder, link;
    } const cases[] = {
        {"file", 0, true, false, false},
        {"folder", 0, false, true, false},
        {"link-to-file", 0, true, false, true},
        {"link-to-folder", 0, true, false, true},
        {"dangling", 0, true, false, true},
        {"fifo", 0, false, false, false},
        {"sock", 0, false, false, false},
        {"missing", ENOENT, false, false, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        CF_auto_ptr<CFURLRef> const url = Url(temp / c.name);
        struct stat info;
        EXPECT_EQ(c.stat, FilePathUtil::GetURLStatInfo(url.get(), info));
        EXPECT_EQ(c.file, FilePathUtil::IsFileExistsAtURL(url.get()));
        EXPECT_EQ(c.folder, FilePathUtil::IsDirectoryExistsAtURL(url.get()));
        EXPECT_EQ(c.link, FilePathUtil::IsSymLinkExistsAtURL(url.get()));
    }
    // The type asked for is compared whole, not as a mask of bits.
    CF_auto_ptr<CFURLRef> const sock = Url(temp / "sock");
    EXPECT_TRUE(FilePathUtil::IsFSObjectExistsAtURL(sock.get(), S_IFSOCK));
    // S_IFSOCK is 0140000, which holds the bits of both S_IFDIR (0040000) and S_IFREG (0100000). A
    // test by mask would therefore take this socket for a folder and for a regular file.
    EXPECT_FALSE(FilePathUtil::IsFSObjectExistsAtURL(sock.get(), S_IFDIR));
    EXPECT_FALSE(FilePathUtil::IsFSObjectExistsAtURL(sock.get(), S_IFREG));
    CF_auto_ptr<CFURLRef> const fifo = Url(temp / "fifo");
    EXPECT_TRUE(FilePathUtil::IsFSObjectExistsAtURL(fifo.get(), S_IFIFO));

    struct stat info;
    // A null URL answers -1, which cannot be confused with an errno value, as those are positive.
    EXPECT_EQ(-1, FilePathUtil::GetURLStatInfo(nullptr, info));
    EXPECT_FALSE(FilePathUtil::IsFileExistsAtURL(nullptr));
    // The existence property follows links: a dangling link does not exist.
    EXPECT_TRUE(FilePathUtil::IsExistsAtURL(Url(temp / "link-to-file").get()));
    // The same link passes IsFileExistsAtURL in the table above, so the two questions are not
    // interchangeable.
    EXPECT_FALSE(FilePathUtil::IsExistsAtURL(Url(temp / "dangling").get()));
    EXPECT_FALSE(FilePathUtil::IsExistsAtURL(nullptr));
}

TEST(FilePathUtil, PathsAsUtf8AndResolved) {
    TempFolder temp;
    fs::create_directory(temp / "real");
    fs::create_directory_symlink(temp / "real", temp / "alias");
    // C3 A9 is the UTF-8 form of one accented letter. The same bytes are expected back below, so a
    // result split into a plain letter and a combining accent would fail.
    WriteFile(temp / "real/caf\xC3\xA9.txt", "x");

    // With false the link stays in the path; with true, below, alias is replaced by real.
    auto const plain = FilePathUtil::GetUTF8FileSystemPathForURL(
        Url(temp / "alias/caf\xC3\xA9.txt").get(), false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(temp / "alias/caf\xC3\xA9.txt", plain.get());
    auto const resolved = FilePathUtil::GetUTF8FileSystemPathForURL(
        Url(temp / "alias/caf\xC3\xA9.txt").get(), true);
    ASSERT_TRUE(resolved);
    EXPECT_EQ(temp / "real/caf\xC3\xA9.txt", resolved.get());
    // A path that does not resolve stays as it is.
    auto const missing =
        FilePathUtil::GetUTF8FileSystemPathForURL(Url(temp / "alias/none").get(), true);
    ASSERT_TRUE(missing);
    // Even the alias part, which could be resolved by itself, is left alone when the last name is
    // missing.
    EXPECT_EQ(temp / "alias/none", missing.get());
    EXPECT_FALSE(FilePathUtil::GetUTF8FileSystemPathForURL(nullptr, true));

    // A resolved path far longer than 1,024 bytes.
    std::string deep = temp / "real";
    std::string const part(200, 'd');
    // Eight levels of a slash and 200 letters add 8 * 201 = 1608 bytes, while each single name
    // stays under the usual limit of 255. The levels are made one by one because create_directory
    // makes no parents.
    for (int i = 0; i < 8; ++i) {
        deep += "/" + part;
        fs::create_directory(deep);
    }
    // Cuts off the leading real folder and puts the alias in its place, so the same deep folder is
    // reached through the link.
    std::string const viaAlias = temp / "alias" + deep.substr((temp / "real").size());
    auto const long_ = FilePathUtil::GetUTF8FileSystemPathForURL(Url(viaAlias, true).get(), true);
    ASSERT_TRUE(long_);
    EXPECT_GT(std::strlen(long_.get()), 1600u);
    EXPECT_EQ(deep, long_.get());

    CF_auto_ptr<CFStringRef> const path =
        FilePathUtil::GetFileSystemPathForURL(Url(temp / "real/", true).get());
    // The slash that marks a folder URL is not part of the path returned.
    EXPECT_EQ(temp / "real", filetest::String(path.get()));
    EXPECT_FALSE(FilePathUtil::GetFileSystemPathForURL(nullptr));
    EXPECT_FALSE(FilePathUtil::CreateURLForFileSystemPath(nullptr, false));
}

TEST(FilePathUtil, RecursiveDeletionNeverFollowsLinks) {
    TempFolder temp;
    fs::create_directories(temp / "outside/kept");
    WriteFile(temp / "outside/kept/keep.txt", "keep");
    WriteFile(temp / "outside.txt", "keep");
    fs::create_directories(temp / "tree/sub/deeper");
    WriteFile(temp / "tree/a.txt", "a");
    WriteFile(temp / "tree/sub/b.txt", "b");
    WriteFile(temp / "tree/sub/deeper/c.txt", "c");
    // One link leads to a folder and one to a file, both outside the tree, so following either
    // would destroy something checked below.
    fs::create_directory_symlink(temp / "outside", temp / "tree/sub/to-folder");
    fs::create_symlink(temp / "outside.txt", temp / "tree/to-file");

    EXPECT_TRUE(FilePathUtil::DeleteAtURL(Url(temp / "tree", true).get(), true));
    // symlink_status does not follow links, so a link left behind would still be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "tree")));
    EXPECT_EQ("keep", ReadFile(temp / "outside/kept/keep.txt"));
    EXPECT_EQ("keep", ReadFile(temp / "outside.txt"));

    // A folder URL naming a link to a folder removes the link alone.
    fs::create_directory_symlink(temp / "outside", temp / "alias");
    // A folder URL ends in a slash, and lstat on a path ending that way follows the link. The
    // deletion must act on the name without it, or it would empty the outside folder.
    EXPECT_TRUE(FilePathUtil::DeleteAtURL(Url(temp / "alias", true).get(), true));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp / "alias")));
    EXPECT_EQ("keep", ReadFile(temp / "outside/kept/keep.txt"));

    // Without the recursive flag a folder that is not empty stays.
    EXPECT_FALSE(FilePathUtil::DeleteAtURL(Url(temp / "outside", true).get(), false));
    EXPECT_TRUE(fs::exists(temp / "outside/kept/keep.txt"));
    // A single file needs no recursive flag.
    EXPECT_TRUE(FilePathUtil::DeleteAtURL(Url(temp / "outside.txt").get(), false));
    EXPECT_FALSE(fs::exists(temp / "outside.txt"));
    // Deleting what is not there counts as failure, not as work already done.
    EXPECT_FALSE(FilePathUtil::DeleteAtURL(Url(temp / "none").get(), true));
    EXPECT_FALSE(FilePathUtil::DeleteAtURL(nullptr, true));
}

TEST(FilePathUtil, CreatesFoldersWithModesDespiteTheUmask) {
    TempFolder temp;
    // Under this mask a plain mkdir with 0640 would leave 0600, so the modes below hold only if
    // they are set apart from creation.
    filetest::Umask const mask(077);
    CF_auto_ptr<CFURLRef> const leaf = Url(temp / "p1/p2/leaf", true);
    // Without the flag a missing parent is an error, and the failed call leaves no part of the
    // chain behind.
    EXPECT_FALSE(FilePathUtil::CreateDirectoryAtURL(leaf.get(), false, 0640));
    EXPECT_FALSE(fs::exists(temp / "p1"));
    ASSERT_TRUE(FilePathUtil::CreateDirectoryAtURL(leaf.get(), true, 0640));
    // The leaf gets exactly the mode asked for, even though 0640 has no search bit.
    EXPECT_EQ(0640, ModeOf(temp / "p1/p2/leaf"));
    // Parents need search permission to be passed through, so whoever may read also gets execute:
    // 6 becomes 7, 4 becomes 5 and 0 stays 0, turning 0640 into 0750.
    EXPECT_EQ(0750, ModeOf(temp / "p1/p2"));
    EXPECT_EQ(0750, ModeOf(temp / "p1"));
    // A folder already there is a success, so callers may repeat the request.
    EXPECT_TRUE(FilePathUtil::CreateDirectoryAtURL(leaf.get(), false, 0640));

    ASSERT_TRUE(FilePathUtil::CreateDirectoryAtURL(Url(temp / "q/r", true).get(), true, 0604));
    // Each class is treated by itself: 0604 becomes 0705, and the group, which had nothing, gains
    // nothing.
    EXPECT_EQ(0705, ModeOf(temp / "q"));

    // A parent reached through a link to a folder is there; a regular file is not.
    fs::create_directory_symlink(temp / "p1", temp / "alias");
    EXPECT_TRUE(FilePathUtil::CreateDirectoryAtURL(Url(temp / "alias/new", true).get(), false,
                                                   0700));
    EXPECT_TRUE(fs::is_directory(temp / "p1/new"));
    WriteFile(temp / "plain", "x");
    EXPECT_FALSE(FilePathUtil::CreateDirectoryAtURL(Url(temp / "plain/new", true).get(), true,
                                                    0700));
    // The URL must be marked as a folder; one without the closing slash is refused even when
    // parents may be created.
    EXPECT_FALSE(FilePathUtil::CreateDirectoryAtURL(Url(temp / "not-a-folder-url").get(), true,
                                                    0700));
    EXPECT_FALSE(FilePathUtil::CreateDirectoryAtURL(nullptr, true, 0700));
}

TEST(FilePathUtil, CreatesFilesKeepingOrReplacingContents) {
    TempFolder temp;
    filetest::Umask const mask(077);
    UInt8 const bytes[] = {'n', 'e', 'w'};
    CF_auto_ptr<CFDataRef> const data(CFDataCreate(nullptr, bytes, sizeof bytes));

    CF_auto_ptr<CFURLRef> const file = Url(temp / "d1/d2/file.txt");
    // Null data still creates the file, empty, and the missing parents get the widened form of its
    // mode, 0705 for 0604.
    ASSERT_TRUE(FilePathUtil::CreateFileAtURL(file.get(), true, 0604, nullptr));
    EXPECT_EQ("", ReadFile(temp / "d1/d2/file.txt"));
    EXPECT_EQ(0604, ModeOf(temp / "d1/d2/file.txt"));
    EXPECT_EQ(0705, ModeOf(temp / "d1"));

    WriteFile(temp / "d1/d2/file.txt", "old");
    // On an existing file null data means leave the contents alone, whereas the call with data
    // below replaces them.
    EXPECT_TRUE(FilePathUtil::CreateFileAtURL(file.get(), false, 0604, nullptr));
    EXPECT_EQ("old", ReadFile(temp / "d1/d2/file.txt"));
    EXPECT_TRUE(FilePathUtil::CreateFileAtURL(file.get(), false, 0604, data.get()));
    EXPECT_EQ("new", ReadFile(temp / "d1/d2/file.txt"));

    // The returned data belongs to the caller, so the owner takes it over without another retain.
    CF_auto_ptr<CFDataRef> const whole(FilePathUtil::CreateDataFromURL(file.get()));
    ASSERT_TRUE(whole);
    EXPECT_TRUE(CFEqual(data.get(), whole.get()));
    EXPECT_EQ(nullptr, FilePathUtil::CreateDataFromURL(Url(temp / "none").get()));

    // Never written through a link.
    WriteFile(temp / "target", "target");
    fs::create_symlink(temp / "target", temp / "link");
    // Refused outright: the link is neither followed nor replaced.
    EXPECT_FALSE(FilePathUtil::CreateFileAtURL(Url(temp / "link").get(), false, 0, data.get()));
    EXPECT_EQ("target", ReadFile(temp / "target"));

    // The parent is missing and the flag forbids making it.
    EXPECT_FALSE(FilePathUtil::CreateFileAtURL(Url(temp / "missing/file").get(), false, 0,
                                               data.get()));
    // A folder URL cannot name a file, whatever the flag says.
    EXPECT_FALSE(FilePathUtil::CreateFileAtURL(Url(temp / "folder", true).get(), true, 0,
                                               data.get()));
    EXPECT_FALSE(FilePathUtil::CreateFileAtURL(nullptr, true, 0, data.get()));
}

TEST(FilePathUtil, CachesFolderIsTheLocalDomainsAndTheVersionIsAskedOnce) {
    TempFolder temp;
    qwplatform::testing::SetFolder(kLocalDomain, kCachedDataFolderType, temp.path());
    // The counter is cleared so that the check below sees just the two lookups made in this test.
    qwplatform::testing::ResetGestaltCallCount();
    CF_auto_ptr<CFURLRef> const caches = FilePathUtil::GetLocalCachesFolderURL();
    ASSERT_TRUE(caches);
    EXPECT_EQ("file://" + temp.path() + "/", filetest::UrlText(caches.get()));
    EXPECT_TRUE(FilePathUtil::GetLocalCachesFolderURL());
    // Two lookups but one system query: the version is remembered after it has been obtained.
    EXPECT_EQ(1, qwplatform::testing::GestaltCallCount());

    qwplatform::testing::SetFolderMissing(kLocalDomain, kCachedDataFolderType);
    // The folder is looked up afresh on each call, unlike the version, so its removal shows at
    // once.
    EXPECT_FALSE(FilePathUtil::GetLocalCachesFolderURL());
    EXPECT_FALSE(FilePathUtil::SearchURLInDomainForType(kLocalDomain, 0x6E6F6E65, false));
}

TEST(FilePathUtil, CachesFolderOfTenOneIsVarTmp) {
    // Gestalt packs the version into hexadecimal digits: 0x1015 reads as 10.1.5.
    qwplatform::testing::SetSystemVersion(0x1015);
    // With no caches folder to find, the answer below can come only from the fixed path for this
    // system.
    qwplatform::testing::SetFolderMissing(kLocalDomain, kCachedDataFolderType);
    CF_auto_ptr<CFURLRef> const caches = FilePathUtil::GetLocalCachesFolderURL();
    EXPECT_EQ("file:///var/tmp/", filetest::UrlText(caches.get()));
}

TEST(FilePathUtil, FailedVersionQueryIsAskedAgain) {
    TempFolder temp;
    qwplatform::testing::SetFolder(kLocalDomain, kCachedDataFolderType, temp.path());
    qwplatform::testing::SetGestaltFailure(-1);
    qwplatform::testing::ResetGestaltCallCount();
    // A failed version query does not fail the call; the ordinary folder lookup is used.
    EXPECT_TRUE(FilePathUtil::GetLocalCachesFolderURL());
    qwplatform::testing::ClearGestaltFailure();
    qwplatform::testing::SetSystemVersion(0x1012);
    // The caches folder is still set, so /var/tmp shows that the new version, 10.1.2, was really
    // read.
    EXPECT_EQ("file:///var/tmp/", filetest::UrlText(FilePathUtil::GetLocalCachesFolderURL().get()));
    // One failed query and one repeated: a failure is not remembered, or the second call would
    // have kept the first answer.
    EXPECT_EQ(2, qwplatform::testing::GestaltCallCount());
}

}  // namespace
