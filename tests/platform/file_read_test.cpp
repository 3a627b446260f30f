// Whole-file reads of the stand-ins: FIFOs and other non-regular files are refused without
// blocking (directly, through the URL calls, the XML parser and bundles), size limits hold,
// and a read stops at the size the file had when opened.
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/Testing.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <qwplatform/FileRead.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/CFTestSupport.h"
#include "platform/TempFolder.h"

namespace {

using namespace qwplatform::testing;

// Builds FIFOs, plain files and bundles in a temporary folder and reads them both directly, with
// ReadWholeFile and OpenRegularFile, and through the CoreFoundation calls. Direct reads answer 0
// or an errno value, and the tests start from known bytes to see whether a failed read changed
// them. The bundle tests check that an Info.plist that cannot be read leaves a usable bundle with
// an empty dictionary. All of them run under the fixture's alarm.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A read that blocks ends the test by the alarm's signal instead of hanging the run.
class FileRead : public ::testing::Test {
protected:
    // After 20 seconds SIGALRM ends the process, as its default action is to terminate.
    void SetUp() override { alarm(20); }
    // Cancels the pending alarm, which would otherwise go off during a later test.
    void TearDown() override { alarm(0); }
};

TEST_F(FileRead, NonRegularFilesAreRefusedWithoutBlocking) {
    ATempFolder temp;
    // Nothing ever opens this FIFO for writing, so an ordinary blocking open for reading would
    // wait forever.
    ASSERT_EQ(0, mkfifo((temp / "fifo").c_str(), 0666));
    // A known content that all three refused reads must leave in place.
    std::string bytes = "old";
    // The third argument is the size limit, here 1048576 bytes, so the refusal comes from the kind
    // of file and not from its size.
    EXPECT_EQ(EINVAL, qwplatform::ReadWholeFile((temp / "fifo").c_str(), 0, 1 << 20, &bytes));
    EXPECT_EQ(EISDIR, qwplatform::ReadWholeFile(temp.Path().c_str(), 0, 1 << 20, &bytes));
    EXPECT_EQ(EINVAL, qwplatform::ReadWholeFile("/dev/zero", 0, 1 << 20, &bytes));
    EXPECT_EQ("old", bytes);
    EXPECT_EQ(-1, qwplatform::OpenRegularFile((temp / "fifo").c_str(), 0));

    SInt32 error = 0;
    CFDataRef data = nullptr;
    EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(
        nullptr, PathURL(temp / "fifo", false).get(), &data, nullptr, nullptr, &error));
    // On failure no data object is handed out, so there is nothing to release.
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(EINVAL, error);

    CFXMLParserCallBacks callBacks = {};
    CFOwned<CFXMLParserRef> parser(CFXMLParserCreateWithDataFromURL(
        nullptr, PathURL(temp / "fifo", false).get(), 0, 1, &callBacks, nullptr));
    // Creating the parser may already fail for the FIFO; if it does not, the parse has to.
    if (parser) {
        EXPECT_FALSE(CFXMLParserParse(parser.get()));
    }
}

TEST_F(FileRead, FifoInfoPlistAndStringsTableCountAsAbsent) {
    ATempFolder temp;
    const std::string bundle = temp / "Fifo.bundle";
    std::filesystem::create_directories(bundle + "/Contents/Resources/en.lproj");
    ASSERT_EQ(0, mkfifo((bundle + "/Contents/Info.plist").c_str(), 0666));
    ASSERT_EQ(0,
              mkfifo((bundle + "/Contents/Resources/en.lproj/Localizable.strings").c_str(), 0666));
    CFOwned<CFBundleRef> made(CFBundleCreate(nullptr, PathURL(bundle, true).get()));
    ASSERT_TRUE(made);
    EXPECT_EQ(0, CFDictionaryGetCount(CFBundleGetInfoDictionary(made.get())));
    // With no strings table and no default value the lookup falls back to the key itself.
    EXPECT_EQ("Paper", TakeText(CFBundleCopyLocalizedString(made.get(), MakeString("Paper").get(),
                                                            nullptr, nullptr)));
}

TEST_F(FileRead, LimitsAreCheckedBeforeReading) {
    ATempFolder temp;
    WriteText(temp / "file", "0123456789");
    std::string bytes;
    // The limit is inclusive: 10 bytes pass with a limit of 10 and give EFBIG with a limit of 9.
    EXPECT_EQ(0, qwplatform::ReadWholeFile((temp / "file").c_str(), 0, 10, &bytes));
    EXPECT_EQ("0123456789", bytes);
    EXPECT_EQ(EFBIG, qwplatform::ReadWholeFile((temp / "file").c_str(), 0, 9, &bytes));
    // The text is left from the successful read; the refused one did not clear it.
    EXPECT_EQ("0123456789", bytes);

    // A sparse file far above the limit costs nothing.
    ASSERT_EQ(0, truncate((temp / "file").c_str(), off_t(1) << 40));
    // The size is now 2 to the power of 40, so the refusal must come from the reported size,
    // before any bytes are read.
    EXPECT_EQ(EFBIG, qwplatform::ReadWholeFile((temp / "file").c_str(), 0, 1 << 20, &bytes));
}

TEST_F(FileRead, InfoPlistAboveItsLimitCountsAsAbsent) {
    ATempFolder temp;
    // The padding is white space inside the dict, which adds no entries, so both bundles carry the
    // same single key and differ only in size.
    const auto make = [&](const std::string& name, std::size_t padding) {
        const std::string bundle = temp / name;
        std::filesystem::create_directories(bundle + "/Contents");
        WriteText(bundle + "/Contents/Info.plist",
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                      std::string(padding, ' ') +
                      "<key>CFBundleIdentifier</key><string>com.qw.big</string></dict></plist>\n");
        return CFOwned<CFBundleRef>(CFBundleCreate(nullptr, PathURL(bundle, true).get()));
    };
    CFOwned<CFBundleRef> small = make("Small.bundle", 1000);
    ASSERT_TRUE(small);
    EXPECT_EQ(1, CFDictionaryGetCount(CFBundleGetInfoDictionary(small.get())));
    // 5 times 1048576 spaces put the file over the limit, while the 1000 of the small bundle stay
    // under it.
    CFOwned<CFBundleRef> big = make("Big.bundle", 5u << 20);
    // Too large a plist does not stop the bundle from being created.
    ASSERT_TRUE(big);
    EXPECT_EQ(0, CFDictionaryGetCount(CFBundleGetInfoDictionary(big.get())));
}

TEST_F(FileRead, ReadStopsAtTheSizeTheFileHadWhenOpened) {
    // Files of /proc give their size as 0 and then yield bytes without end in the worst case.
    std::string bytes = "old";
    // The reported size of 0 means that nothing is read, yet the call succeeds and replaces the
    // old content with an empty string.
    ASSERT_EQ(0, qwplatform::ReadWholeFile("/proc/self/status", 0, 1 << 20, &bytes));
    EXPECT_EQ("", bytes);

    ATempFolder temp;
    WriteText(temp / "file", "abc");
    // A successful open returns a descriptor that the caller has to close.
    const int fd = qwplatform::OpenRegularFile((temp / "file").c_str(), O_NOFOLLOW);
    ASSERT_GE(fd, 0);
    // The overload for an open descriptor takes no open flags; the file's 3 bytes just meet the
    // limit.
    EXPECT_EQ(0, qwplatform::ReadWholeFile(fd, 3, &bytes));
    EXPECT_EQ("abc", bytes);
    close(fd);
    ASSERT_EQ(0, symlink((temp / "file").c_str(), (temp / "link").c_str()));
    // The target is a regular file within the limit, so it is the link itself that O_NOFOLLOW
    // refuses.
    EXPECT_EQ(ELOOP, qwplatform::ReadWholeFile((temp / "link").c_str(), O_NOFOLLOW, 3, &bytes));
}

}  // namespace
