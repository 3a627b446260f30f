// ATrustedPath: the trust rule on planted links, folders others may write, sticky folders and
// other users' entries, and the descriptor answered being the one checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/ASafeFile.h"
#include "foundation/ATrustedPath.h"
#include "foundation/FileTestSupport.h"

namespace {

using com_qw_dropwell_util_2_3_3::AFileDescriptor;
using com_qw_dropwell_util_2_3_3::ASafeFile;
using com_qw_dropwell_util_2_3_3::ATrustedPath;
using filetest::TempFolder;
using filetest::WriteFile;

// <root>/<folder> with `mode` (set by chmod, whatever the umask) holding the file "f" (0644).
std::string FolderWithFile(TempFolder const& root, std::string const& folder, mode_t mode) {
    std::string const path = root / folder;
    mkdir(path.c_str(), 0700);
    WriteFile(path + "/f", "bytes");
    chmod((path + "/f").c_str(), 0644);
    chmod(path.c_str(), mode);
    return path;
}

TEST(TrustedPath, FilesAndFoldersOfTheCurrentUser) {
    TempFolder root;
    std::string const folder = FolderWithFile(root, "plain", 0755);
    std::string const sticky = FolderWithFile(root, "sticky", 01777);
    std::string const open = FolderWithFile(root, "open", 0777);
    std::string const group = FolderWithFile(root, "group", 0775);
    FolderWithFile(root, "inner", 0755);
    mkdir((folder + "/deeper").c_str(), 0755);
    WriteFile(folder + "/writable", "w");
    chmod((folder + "/writable").c_str(), 0666);
    ASSERT_EQ(0, symlink(folder.c_str(), (root / "linked").c_str()));
    ASSERT_EQ(0, symlink((folder + "/f").c_str(), (folder + "/link").c_str()));
    ASSERT_EQ(0, mkfifo((folder + "/fifo").c_str(), 0644));
    // A world-writable folder on the way: anyone can rename what is below it away.
    ASSERT_EQ(0, rename((root / "inner").c_str(), (open + "/inner").c_str()));
    struct Row {
        std::string path;
        bool file;    // IsTrustedFile
        bool folder;  // IsTrustedFolder
        int error;    // of OpenFile
    } const rows[] = {
        {folder + "/f", true, false, 0},
        {folder + "//./f", true, false, 0},
        {folder, false, true, EISDIR},
        {sticky + "/f", true, false, 0},  // crossed: the file below it is the user's
        {sticky, false, false, EISDIR},   // the folder itself others may write
        {open + "/f", false, false, EPERM},
        {open + "/inner/f", false, false, EPERM},
        {open + "/inner", false, false, EPERM},
        {group + "/f", false, false, EPERM},
        {folder + "/writable", false, false, EPERM},
        {root / "linked/f", false, false, ELOOP},  // a planted link on the way
        {root / "linked", false, false, ELOOP},
        {folder + "/link", false, false, ELOOP},
        {folder + "/fifo", false, false, EINVAL},
        {folder + "/missing", false, false, ENOENT},
        {folder + "/deeper/../f", false, false, EINVAL},
        {"plain/f", false, false, EINVAL},
    };
    alarm(20);  // a FIFO opened for reading would block
    for (Row const& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.file, ATrustedPath::IsTrustedFile(row.path));
        EXPECT_EQ(row.folder, ATrustedPath::IsTrustedFolder(row.path));
        int error = -1;
        AFileDescriptor const fd = ATrustedPath::OpenFile(row.path, &error);
        EXPECT_EQ(row.file, fd.valid());
        EXPECT_EQ(row.error, row.file ? 0 : error);
    }
}

// Entries of another user: only root can make them.
TEST(TrustedPath, EntriesOfAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
    TempFolder root;
    std::string const folder = FolderWithFile(root, "theirs", 0755);
    std::string const sticky = FolderWithFile(root, "sticky", 01777);
    std::string const mine = FolderWithFile(root, "mine", 0755);
    WriteFile(sticky + "/own", "mine");
    chmod((sticky + "/own").c_str(), 0644);
    ASSERT_TRUE(filetest::GiveToOtherUser(folder));
    ASSERT_TRUE(filetest::GiveToOtherUser(sticky + "/f"));
    ASSERT_TRUE(filetest::GiveToOtherUser(mine + "/f"));
    struct Row {
        std::string path;
        bool trusted;
    } const rows[] = {
        {folder + "/f", false},                           // a folder of theirs on the way
        {folder, false},         {sticky + "/f", false},  // their file in a sticky folder
        {sticky + "/own", true}, {mine + "/f", false},    // their file in a folder of mine
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(row.trusted,
                  ATrustedPath::IsTrustedFile(row.path) || ATrustedPath::IsTrustedFolder(row.path));
    }
    struct stat info;
    AFileDescriptor const opened = ATrustedPath::OpenFolder(sticky);
    ASSERT_TRUE(opened.valid());
    int error = 0;
    EXPECT_FALSE(ATrustedPath::OpenEntry(opened.get(), "f", O_PATH, &info, &error).valid());
    EXPECT_EQ(EPERM, error);
    EXPECT_TRUE(ATrustedPath::OpenEntry(opened.get(), "own", O_PATH, &info, &error).valid());
}

// The folder answered stays the one checked: swapping its path for a link afterwards changes
// nothing read or written through the descriptor.
TEST(TrustedPath, SwappedFolderAfterTheCheckIsNotFollowed) {
    TempFolder root;
    std::string const folder = FolderWithFile(root, "checked", 0755);
    std::string const elsewhere = FolderWithFile(root, "elsewhere", 0755);
    AFileDescriptor const opened = ATrustedPath::OpenFolder(folder);
    ASSERT_TRUE(opened.valid());
    ASSERT_EQ(0, rename(folder.c_str(), (root / "moved").c_str()));
    ASSERT_EQ(0, symlink(elsewhere.c_str(), folder.c_str()));
    UInt8 const bytes[] = {'n', 'e', 'w'};
    EXPECT_TRUE(ASafeFile::WriteAt(opened.get(), "g", bytes, sizeof bytes, 0644));
    EXPECT_EQ("new", filetest::ReadFile(root / "moved/g"));
    EXPECT_EQ(-1, filetest::ModeOf(elsewhere + "/g"));
    EXPECT_FALSE(ATrustedPath::IsTrustedFile(folder + "/f"));
}

TEST(TrustedPath, OverlongPathsAreRefusedBeforeTheWalk) {
    std::string components;
    for (std::size_t i = 0; i <= ATrustedPath::kMaxComponents; ++i) components += "/a";
    int error = 0;
    EXPECT_FALSE(ATrustedPath::OpenFolder(components, &error).valid());
    EXPECT_EQ(ENAMETOOLONG, error);
    EXPECT_FALSE(
        ATrustedPath::OpenFolder("/" + std::string(ATrustedPath::kMaxPathBytes, 'a'), &error)
            .valid());
    EXPECT_EQ(ENAMETOOLONG, error);
    EXPECT_TRUE(ATrustedPath::OpenFolder("/", &error).valid());
}

}  // namespace
