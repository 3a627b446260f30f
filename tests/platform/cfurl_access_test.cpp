// URL resource calls: existence, length, mode, folder listings, reads, writes and destruction.
#include <CoreFoundation/CoreFoundation.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/CFTestSupport.h"
#include "platform/TempFolder.h"

namespace {

// Runs the URL resource calls against real files, folders, links and a FIFO in a temporary folder,
// then checks the result through plain POSIX calls and streams, so that the code under test does
// not vouch for itself. Small helpers build the inputs, read back contents and modes, and wrap
// property reads so the value is owned and the error code is returned beside it. Expected failures
// are checked by their errno value where one is defined. Some tests change the umask or the
// current folder, which belong to the whole process.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as empty text, so the checks compare against contents that
// are not empty.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// lstat reports on a link itself and not on its target. The failure value 0xFFFF is larger than
// the mask 07777, so it can never equal a real mode.
mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0xFFFF;
}

// The bytes are copied into the data object, so a temporary string may be passed in.
CFOwned<CFDataRef> Data(const std::string& bytes) {
    return CFOwned<CFDataRef>(CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                           static_cast<CFIndex>(bytes.size())));
}

// The dictionary's callbacks retain the number, so it stays alive after the local owner lets go at
// the end of this function.
CFOwned<CFDictionaryRef> ModeProperties(SInt32 mode) {
    CFOwned<CFNumberRef> number(CFNumberCreate(nullptr, kCFNumberSInt32Type, &mode));
    const void* keys[] = {kCFURLFilePOSIXMode};
    const void* values[] = {number.get()};
    return CFOwned<CFDictionaryRef>(CFDictionaryCreate(nullptr, keys, values, 1,
                                                       &kCFTypeDictionaryKeyCallBacks,
                                                       &kCFTypeDictionaryValueCallBacks));
}

// Property of a path, and its error code.
CFOwned<CFTypeRef> Property(const std::string& path, bool folder, CFStringRef key, SInt32* error) {
    CFOwned<CFURLRef> url = PathURL(path, folder);
    return CFOwned<CFTypeRef>(CFURLCreatePropertyFromResource(nullptr, url.get(), key, error));
}

TEST(CFURLAccess, ListingIsInByteOrderAndMarksFoldersButNeverLinks) {
    ATempFolder temp;
    // The last name is not valid UTF-8. The file is created all the same, and the expected listing
    // leaves it out.
    for (const char* name : {"b", "a", "B", "_x", "Z", "caf\xC3\xA9", "\xFF-not-utf8"}) {
        WriteText(temp / name, "x");
    }
    ASSERT_EQ(0, mkdir((temp / "dir").c_str(), 0755));
    ASSERT_EQ(0, symlink((temp / "dir").c_str(), (temp / "link").c_str()));
    // The starting value is one the call should not produce, so a zero afterwards shows that
    // success was written and not left over.
    SInt32 error = 99;
    CFOwned<CFTypeRef> listing = Property(temp.Path(), true, kCFURLFileDirectoryContents, &error);
    ASSERT_TRUE(listing);
    EXPECT_EQ(0, error);
    ASSERT_EQ(CFArrayGetTypeID(), CFGetTypeID(listing.get()));
    const auto array = static_cast<CFArrayRef>(listing.get());
    std::vector<std::string> texts;
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
        texts.push_back(URLText(static_cast<CFURLRef>(CFArrayGetValueAtIndex(array, i))));
    }
    const std::string base = "file://" + temp.Path() + "/";
    // The order is by byte value and not by language: "B" (0x42), "Z" (0x5A), "_" (0x5F), then "a"
    // (0x61). Nine entries exist and eight are listed. The folder ends in a slash, but the link to
    // it does not, because the listing looks at the link itself.
    const std::vector<std::string> expected = {base + "B",    base + "Z",   base + "_x",
                                               base + "a",    base + "b",   base + "caf%C3%A9",
                                               base + "dir/", base + "link"};
    EXPECT_EQ(expected, texts);

    // An empty folder gives an empty array, which callers can tell from the null of a failure.
    CFOwned<CFTypeRef> empty = Property(temp / "dir", true, kCFURLFileDirectoryContents, &error);
    ASSERT_TRUE(empty);
    EXPECT_EQ(0, CFArrayGetCount(static_cast<CFArrayRef>(empty.get())));
    EXPECT_FALSE(Property(temp / "missing", true, kCFURLFileDirectoryContents, &error));
    EXPECT_EQ(ENOENT, error);
    // The URL says folder but the path is a regular file, so the listing fails with ENOTDIR and
    // does not come back empty.
    EXPECT_FALSE(Property(temp / "a", true, kCFURLFileDirectoryContents, &error));
    EXPECT_EQ(ENOTDIR, error);
}

TEST(CFURLAccess, ExistenceLengthAndMode) {
    ATempFolder temp;
    WriteText(temp / "file", "12345");
    // The mode is set explicitly because the umask may have removed bits when the file was
    // created.
    ASSERT_EQ(0, chmod((temp / "file").c_str(), 0640));
    ASSERT_EQ(0, symlink((temp / "gone").c_str(), (temp / "dangling").c_str()));
    SInt32 error = 99;
    // False covers both a missing property and a property that says no; the error code tells the
    // two apart.
    const auto exists = [&](const std::string& path) {
        CFOwned<CFTypeRef> value = Property(path, false, kCFURLFileExists, &error);
        return value && CFBooleanGetValue(static_cast<CFBooleanRef>(value.get()));
    };
    EXPECT_TRUE(exists(temp / "file"));
    EXPECT_TRUE(exists(temp.Path()));
    // Existence follows links, so a link whose target is missing counts as not there.
    EXPECT_FALSE(exists(temp / "dangling"));
    EXPECT_FALSE(exists(temp / "missing"));
    // The code is from the last call, the one for the missing file: absence is an ordinary answer
    // here and not an error.
    EXPECT_EQ(0, error);

    CFOwned<CFTypeRef> length = Property(temp / "file", false, kCFURLFileLength, &error);
    ASSERT_TRUE(length);
    SInt64 bytes = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(length.get()), kCFNumberSInt64Type, &bytes);
    EXPECT_EQ(5, bytes);
    // A folder has no length of its own to report, so the call gives EISDIR and no number.
    EXPECT_FALSE(Property(temp.Path(), true, kCFURLFileLength, &error));
    EXPECT_EQ(EISDIR, error);

    CFOwned<CFTypeRef> mode = Property(temp / "file", false, kCFURLFilePOSIXMode, &error);
    ASSERT_TRUE(mode);
    SInt32 bits = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(mode.get()), kCFNumberSInt32Type, &bits);
    EXPECT_EQ(0640, bits);

    // Only local file URLs name resources.
    CFOwned<CFURLRef> http = StringURL("http://host/file");
    EXPECT_EQ(nullptr,
              CFURLCreatePropertyFromResource(nullptr, http.get(), kCFURLFileExists, &error));
    EXPECT_EQ(kCFURLUnknownError, error);
}

TEST(CFURLAccess, WritingReplacesInPlaceAndAppliesModesDespiteUmask) {
    ATempFolder temp;
    // This mask strips all group and other bits: 0755 would become 0700 on creation. Finding the
    // full mode afterwards shows that it is applied in a separate step.
    const mode_t old = umask(077);
    SInt32 error = 99;
    CFOwned<CFURLRef> folder = PathURL(temp / "made", true);
    // Null data with a folder URL creates the folder. Repeating it below on the existing folder
    // also succeeds.
    EXPECT_TRUE(CFURLWriteDataAndPropertiesToResource(folder.get(), nullptr,
                                                      ModeProperties(0755).get(), &error));
    EXPECT_EQ(0, error);
    EXPECT_EQ(0755u, ModeOf(temp / "made"));
    EXPECT_TRUE(CFURLWriteDataAndPropertiesToResource(folder.get(), nullptr, nullptr, &error));

    const std::string path = temp / "made/file";
    CFOwned<CFURLRef> file = PathURL(path, false);
    EXPECT_TRUE(CFURLWriteDataAndPropertiesToResource(file.get(), Data("a longer text").get(),
                                                      ModeProperties(0666).get(), &error));
    EXPECT_EQ(0666u, ModeOf(path));
    struct stat before {};
    ASSERT_EQ(0, stat(path.c_str(), &before));
    // The new text is shorter than the 13 bytes already there, so a write that did not cut the
    // file first would leave the old tail behind "short".
    EXPECT_TRUE(
        CFURLWriteDataAndPropertiesToResource(file.get(), Data("short").get(), nullptr, &error));
    umask(old);
    EXPECT_EQ("short", ReadText(path));
    struct stat after {};
    ASSERT_EQ(0, stat(path.c_str(), &after));
    EXPECT_EQ(before.st_ino, after.st_ino);  // in place, never renamed over

    // Null data changes only the mode.
    EXPECT_TRUE(CFURLWriteDataAndPropertiesToResource(file.get(), nullptr,
                                                      ModeProperties(0600).get(), &error));
    EXPECT_EQ(0600u, ModeOf(path));
    EXPECT_EQ("short", ReadText(path));

    CFDataRef read = nullptr;
    EXPECT_TRUE(CFURLCreateDataAndPropertiesFromResource(nullptr, file.get(), &read, nullptr,
                                                         nullptr, &error));
    // The owner takes the data before the check, so it is released even when the check ends the
    // test.
    CFOwned<CFDataRef> owned(read);
    ASSERT_NE(nullptr, read);
    // The bytes carry no terminating zero, so the length has to be passed along.
    EXPECT_EQ("short", std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(read)),
                                   static_cast<std::size_t>(CFDataGetLength(read))));
}

TEST(CFURLAccess, WritesRefuseLinksAndOtherKinds) {
    ATempFolder temp;
    WriteText(temp / "target", "keep");
    ASSERT_EQ(0, symlink((temp / "target").c_str(), (temp / "link").c_str()));
    // Opening a FIFO for writing normally blocks until a reader appears, and none does here. The
    // write must come back with an error and not hang.
    ASSERT_EQ(0, mkfifo((temp / "fifo").c_str(), 0666));
    SInt32 error = 0;
    CFOwned<CFURLRef> link = PathURL(temp / "link", false);
    // The last path part is a link, so the write is refused with ELOOP and the file behind it
    // keeps its text.
    EXPECT_FALSE(
        CFURLWriteDataAndPropertiesToResource(link.get(), Data("x").get(), nullptr, &error));
    EXPECT_EQ(ELOOP, error);
    EXPECT_EQ("keep", ReadText(temp / "target"));
    CFOwned<CFURLRef> fifo = PathURL(temp / "fifo", false);
    EXPECT_FALSE(
        CFURLWriteDataAndPropertiesToResource(fifo.get(), Data("x").get(), nullptr, &error));
    EXPECT_NE(0, error);
    // A file where a folder is asked for, and a path below a regular file.
    CFOwned<CFURLRef> notFolder = PathURL(temp / "target", true);
    EXPECT_FALSE(CFURLWriteDataAndPropertiesToResource(notFolder.get(), nullptr, nullptr, &error));
    CFOwned<CFURLRef> below = PathURL(temp / "target/x", false);
    EXPECT_FALSE(
        CFURLWriteDataAndPropertiesToResource(below.get(), Data("x").get(), nullptr, &error));
    EXPECT_EQ(ENOTDIR, error);
    // Reading a folder or a missing file gives no data.
    CFDataRef data = nullptr;
    CFOwned<CFURLRef> folder = PathURL(temp.Path(), true);
    // A failed read must leave the data pointer null, since callers decide by it whether there is
    // something to release.
    EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(nullptr, folder.get(), &data, nullptr,
                                                          nullptr, &error));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(EISDIR, error);
    CFOwned<CFURLRef> missing = PathURL(temp / "missing", false);
    EXPECT_FALSE(CFURLCreateDataAndPropertiesFromResource(nullptr, missing.get(), &data, nullptr,
                                                          nullptr, &error));
    EXPECT_EQ(ENOENT, error);
}

TEST(CFURLAccess, RelativeURLsNameFilesBelowTheFolderCurrentAtCreation) {
    ATempFolder temp;
    ASSERT_EQ(0, chdir(temp.Path().c_str()));
    // The relative URL takes the current folder as its base now. The move to "/" comes before the
    // write, so the file lands in the temporary folder only if that base was fixed at creation.
    CFOwned<CFURLRef> relative = PathURL("made here", false);
    ASSERT_EQ(0, chdir("/"));
    SInt32 error = 99;
    EXPECT_TRUE(
        CFURLWriteDataAndPropertiesToResource(relative.get(), Data("x").get(), nullptr, &error));
    EXPECT_EQ("x", ReadText(temp / "made here"));
    // A relative text without base names no file.
    CFOwned<CFURLRef> loose = StringURL("made%20here");
    EXPECT_FALSE(
        CFURLWriteDataAndPropertiesToResource(loose.get(), Data("x").get(), nullptr, &error));
    EXPECT_EQ(kCFURLUnknownError, error);
}

// Shared between the test and its thread. It lives on the test's stack, which is enough because
// the test joins the thread before leaving. The flag stays false if the thread is unwound before
// the read returns.
struct CancelledRead {
    std::string path;
    bool readDone = false;
};

// File calls such as open and read are cancellation points, so with a request pending an
// unprotected read would end the thread in the middle. The flag is set only when the call returns
// with success.
void* ReadWithCancelPending(void* context) {
    auto* job = static_cast<CancelledRead*>(context);
    pthread_cancel(pthread_self());  // pending until the next cancellation point
    CFOwned<CFURLRef> url = PathURL(job->path, false);
    CFDataRef data = nullptr;
    job->readDone = CFURLCreateDataAndPropertiesFromResource(nullptr, url.get(), &data, nullptr,
                                                             nullptr, nullptr);
    if (data != nullptr) CFRelease(data);
    // Released before the thread ends below, so the URL does not depend on cleanup during
    // cancellation.
    url.reset();
    // The pending request takes effect here, so the return after it is not reached. The join then
    // sees PTHREAD_CANCELED, which also proves that the request was still waiting after the read.
    pthread_testcancel();
    return nullptr;
}

TEST(CFURLAccess, FileCallsNeverUnwindForACancellation) {
    ATempFolder temp;
    WriteText(temp / "file", "data");
    CancelledRead job{temp / "file"};
    pthread_t thread;
    ASSERT_EQ(0, pthread_create(&thread, nullptr, ReadWithCancelPending, &job));
    void* result = nullptr;
    ASSERT_EQ(0, pthread_join(thread, &result));
    EXPECT_EQ(PTHREAD_CANCELED, result);
    EXPECT_TRUE(job.readDone);  // the read completed; the thread ended at pthread_testcancel
}

TEST(CFURLAccess, DestroyRemovesLinksNotTargetsAndOnlyEmptyFolders) {
    ATempFolder temp;
    ASSERT_EQ(0, mkdir((temp / "full").c_str(), 0755));
    WriteText(temp / "full/inside", "x");
    ASSERT_EQ(0, symlink((temp / "full").c_str(), (temp / "link").c_str()));
    SInt32 error = 0;
    // The folder flag puts a slash after the link's name, and a path ending like that normally
    // leads through to the target. The link itself has to go while the folder behind it keeps its
    // file.
    EXPECT_TRUE(CFURLDestroyResource(PathURL(temp / "link", true).get(), &error));
    EXPECT_EQ("x", ReadText(temp / "full/inside"));
    EXPECT_FALSE(CFURLDestroyResource(PathURL(temp / "full", true).get(), &error));
    EXPECT_EQ(ENOTEMPTY, error);
    // The order matters: the folder could not be removed while this file was in it, and can be
    // once the file is gone.
    EXPECT_TRUE(CFURLDestroyResource(PathURL(temp / "full/inside", false).get(), &error));
    EXPECT_TRUE(CFURLDestroyResource(PathURL(temp / "full", true).get(), &error));
    EXPECT_EQ(0, error);
    EXPECT_FALSE(CFURLDestroyResource(PathURL(temp / "full", true).get(), &error));
    EXPECT_EQ(ENOENT, error);
}

}  // namespace
