// ASafeFile on its own: what a read refuses and why, links at the path's end, and writes that
// replace a link or a file beside it without touching what a link names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "foundation/ASafeFile.h"
#include "foundation/FileTestSupport.h"

namespace {

using com_qw_dropwell_util_2_3_3::ASafeFile;
using filetest::ModeOf;
using filetest::ReadFile;
using filetest::TempFolder;
using filetest::WriteFile;

std::string Text(CFDataRef data) {
    return std::string(reinterpret_cast<char const*>(CFDataGetBytePtr(data)),
                       static_cast<std::size_t>(CFDataGetLength(data)));
}

TEST(SafeFile, ReadsAnswerWhyTheyFailed) {
    alarm(20);  // a read that blocks ends the test
    TempFolder folder;
    WriteFile(folder / "file", "text");
    ASSERT_EQ(0, symlink((folder / "file").c_str(), (folder / "link").c_str()));
    ASSERT_EQ(0, mkfifo((folder / "fifo").c_str(), 0666));
    struct Row {
        std::string name;
        std::size_t limit;
        bool followLinks;
        int error;
    } const rows[] = {
        {"file", 4, false, 0},  {"file", 3, false, EFBIG},  {"link", 4, false, ELOOP},
        {"link", 4, true, 0},   {"fifo", 4, false, EINVAL}, {"missing", 4, false, ENOENT},
        {"", 4, false, EISDIR},
    };
    for (Row const& row : rows) {
        int error = -1;
        CF_auto_ptr<CFDataRef> const data =
            ASafeFile::Read(folder / row.name, row.limit, &error, row.followLinks);
        EXPECT_EQ(row.error, error) << row.name;
        EXPECT_EQ(row.error == 0, static_cast<bool>(data)) << row.name;
        if (data) {
            EXPECT_EQ("text", Text(data.get()));
        }
    }
}

// The whole file, read from its start whatever the descriptor's offset, byte for byte: empty,
// small, and larger than a page many times over with every byte value in it.
TEST(SafeFile, ReadsTakeTheWholeFileFromItsStart) {
    TempFolder folder;
    std::string large(3 * 65536 + 17, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 + i / 251);
    std::string const texts[] = {"", "t", "text", large};
    for (std::string const& text : texts) {
        WriteFile(folder / "file", text);
        CF_auto_ptr<CFDataRef> const byPath = ASafeFile::Read(folder / "file", large.size());
        ASSERT_TRUE(byPath) << text.size();
        EXPECT_EQ(text, Text(byPath.get()));
        int const fd = open((folder / "file").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (!text.empty()) {
            ASSERT_EQ(1, lseek(fd, 1, SEEK_SET));
        }
        int error = -1;
        CF_auto_ptr<CFDataRef> const opened = ASafeFile::ReadOpened(fd, text.size(), &error);
        EXPECT_EQ(0, error);
        ASSERT_TRUE(opened) << text.size();
        EXPECT_EQ(text, Text(opened.get()));
        // One byte under the size is refused before reading.
        if (!text.empty()) {
            EXPECT_FALSE(ASafeFile::ReadOpened(fd, text.size() - 1, &error));
            EXPECT_EQ(EFBIG, error);
        }
        close(fd);
    }
    int const folderFd = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    int error = -1;
    EXPECT_FALSE(ASafeFile::ReadOpened(folderFd, 100, &error));
    EXPECT_EQ(EISDIR, error);
    close(folderFd);
}

TEST(SafeFile, WritesReplaceALinkAndNeverWriteThroughIt) {
    TempFolder folder;
    WriteFile(folder / "target", "keep");
    ASSERT_EQ(0, symlink((folder / "target").c_str(), (folder / "file").c_str()));
    UInt8 const bytes[] = {'n', 'e', 'w'};
    EXPECT_TRUE(ASafeFile::Write(folder / "file", bytes, sizeof bytes, 0640));
    EXPECT_EQ("keep", ReadFile(folder / "target"));
    EXPECT_EQ("new", ReadFile(folder / "file"));
    EXPECT_EQ(0640, ModeOf(folder / "file"));
    struct stat info;
    ASSERT_EQ(0, lstat((folder / "file").c_str(), &info));
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_FALSE(ASafeFile::Write(folder / "missing-folder/file", bytes, sizeof bytes, 0644));
    EXPECT_FALSE(ASafeFile::Write("relative", bytes, sizeof bytes, 0644));
}

}  // namespace
