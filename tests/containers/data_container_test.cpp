// The byte stores: memory, file and the zlib frame.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "containers/ADataContainer.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/AutoResource.h"
#include "foundation/CF_auto_ptr.h"
#include "foundation/FileTestSupport.h"

using namespace com_qw_dropwell_util_2_3_3;
using filetest::TempFolder;

namespace {

// Takes over the reference that CreateInstance returns without adding one, which is why a
// container held by one owner and one archive counts 2 in GettersAndCounts.
typedef AutoResource<IDataContainer*> ContainerOwner;

// The bytes are copied into a new CFData, and the returned pointer owns its one reference. Many
// calls pass Bytes(...).get() straight on. That temporary dies at the end of the statement, so a
// container that keeps the data must hold a reference or copy of its own.
CF_auto_ptr<CFDataRef> Bytes(std::vector<UInt8> const& bytes) {
    return CF_auto_ptr<CFDataRef>(
        CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size())));
}

CF_auto_ptr<CFDataRef> Bytes(std::string const& text) {
    return Bytes(std::vector<UInt8>(text.begin(), text.end()));
}

// Copies out of a pointer that CFData merely lends, so the vector may outlive the data object.
std::vector<UInt8> Vector(CFDataRef data) {
    UInt8 const* p = CFDataGetBytePtr(data);
    return std::vector<UInt8>(p, p + CFDataGetLength(data));
}

// Builds a frame by hand: the stated length in four bytes, highest first, then the stream as
// given. With 3 the shifts 24, 16, 8 and 0 yield 00 00 00 03. The stated length is not checked
// against the stream, which lets the tests make frames that lie.
std::vector<UInt8> Frame(std::uint32_t stated, std::vector<UInt8> const& stream) {
    std::vector<UInt8> frame;
    frame.reserve(stream.size() + 4);
    for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(UInt8(stated >> shift));
    for (UInt8 byte : stream) frame.push_back(byte);
    return frame;
}

std::vector<UInt8> Compressed(std::string const& text) {
    // compressBound gives the worst-case size, so the buffer is large enough for any input of this
    // length. compress then overwrites length with the size it really used, and the resize below
    // drops the unused tail.
    uLongf length = compressBound(text.size());
    std::vector<UInt8> out(length);
    compress(out.data(), &length, reinterpret_cast<Bytef const*>(text.data()), text.size());
    out.resize(length);
    return out;
}

// Turns a thrown AQWException into its code so that a test can compare it. A call that returns
// normally gives 1, which differs from the -43 the callers expect, so a missing exception fails
// the comparison. Exceptions of other types pass through to the test.
int CodeOf(std::function<void()> const& call) {
    try {
        call();
    } catch (AQWException const& e) {
        return e.GetCode();
    }
    return 1;
}

}  // namespace

TEST(DataContainerTest, MemoryKindHandsOutItsOwnObject) {
    ContainerOwner memory(ADataContainer::CreateInstance(nullptr));
    // A container created with null has nothing stored yet, and Pop reports that by throwing
    // instead of returning null.
    EXPECT_THROW(memory.get()->Pop(), AQWNotReadyException);
    CF_auto_ptr<CFMutableDataRef> data(CFDataCreateMutable(nullptr, 0));
    CFDataAppendBytes(data.get(), reinterpret_cast<UInt8 const*>("ab"), 2);
    memory.get()->Push(data.get());
    CF_auto_ptr<CFDataRef> first(memory.get()->Pop());
    CF_auto_ptr<CFDataRef> second(memory.get()->Pop());
    EXPECT_EQ(first.get(), data.get());
    EXPECT_EQ(second.get(), data.get());
    // The four references are the test's own, the container's, and one for each of the two Pop
    // results. Pop therefore hands its caller a reference to release.
    EXPECT_EQ(CFGetRetainCount(data.get()), 4);
    // Appending after the push shows that no copy was made: the length seen through first grows
    // from 2 to 3.
    CFDataAppendBytes(data.get(), reinterpret_cast<UInt8 const*>("c"), 1);
    EXPECT_EQ(CFDataGetLength(first.get()), 3);
}

TEST(DataContainerTest, PushNullChangesNothingOnEachKind) {
    TempFolder folder;
    CF_auto_ptr<CFDataRef> old = Bytes("old");
    ContainerOwner memory(ADataContainer::CreateInstance(old.get()));
    ContainerOwner archive(AArchiveDataContainer::CreateInstance(memory.get()));
    ContainerOwner file(
        AURLDataContainer::CreateInstance(filetest::Url(folder / "f.bin").get(), 0644));
    // This push replaces the "old" that memory was created with by its frame, so the frame has to
    // be popped after it to serve as the reference for the later check.
    archive.get()->Push(old.get());
    file.get()->Push(old.get());
    CF_auto_ptr<CFDataRef> frame(memory.get()->Pop());
    for (IDataContainer* container : {memory.get(), archive.get(), file.get()}) {
        EXPECT_THROW(container->Push(nullptr), AQWBadParameterException);
    }
    CF_auto_ptr<CFDataRef> after(memory.get()->Pop());
    // Compares pointers, not contents, so even replacing the stored object with an equal one would
    // fail here.
    EXPECT_EQ(after.get(), frame.get());
    CF_auto_ptr<CFDataRef> block(archive.get()->Pop());
    EXPECT_TRUE(CFEqual(block.get(), old.get()));
    EXPECT_EQ(filetest::ReadFile(folder / "f.bin"), "old");
}

TEST(DataContainerTest, FrameOfThreeBytesByteForByte) {
    ContainerOwner memory(ADataContainer::CreateInstance(nullptr));
    ContainerOwner archive(AArchiveDataContainer::CreateInstance(memory.get()));
    archive.get()->Push(Bytes("abc").get());
    CF_auto_ptr<CFDataRef> frame(memory.get()->Pop());
    // The first four bytes are the length of "abc", 3, in the order Frame writes them, and the
    // other eleven are the zlib stream. Comparing the entire frame fixes the stored format, so
    // changed compression settings that give other bytes also fail, even if the frame still pops.
    std::vector<UInt8> const expected = {0x00, 0x00, 0x00, 0x03, 0x78, 0x9C, 0x4B, 0x4C,
                                         0x4A, 0x06, 0x00, 0x02, 0x4D, 0x01, 0x27};
    EXPECT_EQ(Vector(frame.get()), expected);
}

TEST(DataContainerTest, RoundTripsOverMemoryAndOverAnArchive) {
    std::string block;
    // Gives a long text that is varied but the same on each run: it begins "0,919,838,", since 2 *
    // 7919 is 15838 and leaves 838.
    for (int i = 0; i < 5000; ++i) block += std::to_string(i * 7919 % 1000) + ",";
    CF_auto_ptr<CFDataRef> data = Bytes(block);
    ContainerOwner memory(ADataContainer::CreateInstance(nullptr));
    ContainerOwner inner(AArchiveDataContainer::CreateInstance(memory.get()));
    ContainerOwner outer(AArchiveDataContainer::CreateInstance(inner.get()));
    inner.get()->Push(data.get());
    CF_auto_ptr<CFDataRef> once(inner.get()->Pop());
    EXPECT_TRUE(CFEqual(once.get(), data.get()));
    // Both archives end in the same memory container, so this push overwrites the frame that the
    // inner push left there. The first round trip has to be checked before it.
    outer.get()->Push(data.get());
    CF_auto_ptr<CFDataRef> twice(outer.get()->Pop());
    EXPECT_TRUE(CFEqual(twice.get(), data.get()));
    // The inner layer holds a frame of the outer frame.
    CF_auto_ptr<CFDataRef> outerFrame(inner.get()->Pop());
    std::vector<UInt8> const stated = Vector(outerFrame.get());
    // Reads the length back highest byte first. The top byte is widened to 32 unsigned bits before
    // the shift, because a byte of 0x80 or more would otherwise be shifted into the sign bit of an
    // int.
    std::uint32_t const n =
        (std::uint32_t(stated[0]) << 24) | (stated[1] << 16) | (stated[2] << 8) | stated[3];
    // The inner layer gives back the outer frame, which states the block's length.
    EXPECT_EQ(n, block.size());
    // An empty block frames and pops as an empty block.
    outer.get()->Push(Bytes("").get());
    CF_auto_ptr<CFDataRef> empty(outer.get()->Pop());
    EXPECT_EQ(CFDataGetLength(empty.get()), 0);
}

TEST(DataContainerTest, EveryPopFailureOfCraftedFrames) {
    std::vector<UInt8> const good = Compressed("hello, frames");
    std::vector<UInt8> damaged = good;
    // One flip hits the middle of the compressed data and the other the last byte, which belongs
    // to the checksum closing a zlib stream. The damage is thus detectable even if the altered
    // data still inflates.
    damaged[good.size() / 2] ^= 0x5A;
    damaged[good.size() - 1] ^= 0xFF;
    // The length and stream are both right here, "hello, frames" being 13 bytes, so the one added
    // byte is the sole reason to refuse the frame.
    std::vector<UInt8> trailing = Frame(13, good);
    trailing.push_back(0);
    struct Case {
        char const* name;
        std::vector<UInt8> frame;
    } const cases[] = {
        {"empty", {}},
        {"three bytes", {0, 0, 0}},
        {"length only", {0, 0, 0, 3}},
        {"damaged stream", Frame(13, damaged)},
        {"inflates to fewer bytes", Frame(14, good)},
        {"inflates to more bytes", Frame(12, good)},
        {"unreachable length", Frame(0xFFFFFFF0u, good)},
        {"bytes after the stream", trailing},
        {"no zlib stream", Frame(3, {1, 2, 3, 4, 5})},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // The crafted frame goes straight into the memory container. Pushing it through the
        // archive would wrap it in a valid frame and hide the defect.
        ContainerOwner memory(ADataContainer::CreateInstance(Bytes(c.frame).get()));
        ContainerOwner archive(AArchiveDataContainer::CreateInstance(memory.get()));
        EXPECT_THROW(CF_auto_ptr<CFDataRef>(archive.get()->Pop()), AQWInternalException);
    }
    // The counterpart to the failures: the same stream with the true length 13 pops correctly, so
    // the cases above are refused for what was changed in them and not for how they were built.
    ContainerOwner memory(ADataContainer::CreateInstance(Bytes(Frame(13, good)).get()));
    ContainerOwner archive(AArchiveDataContainer::CreateInstance(memory.get()));
    CF_auto_ptr<CFDataRef> block(archive.get()->Pop());
    EXPECT_TRUE(CFEqual(block.get(), Bytes("hello, frames").get()));
}

TEST(DataContainerTest, LengthBoundsAreCheckedBeforeAnyAllocation) {
    // What is pushed can always be popped: no block beyond what a popped frame may hold.
    std::uint64_t const most = AArchiveDataContainer::kMaxFrameBlockLength;
    // The limit itself is allowed; the first refused length is one more.
    EXPECT_NO_THROW(AArchiveDataContainer::CheckBlockLength(most));
    // Besides the first length over the limit, this tries the largest that four bytes can state
    // and the first that they cannot. Cut to 32 bits, 1 << 32 would become 0 and pass as an empty
    // block, so the check must work on 64 bits.
    for (std::uint64_t length : {most + 1, std::uint64_t(0xFFFFFFFFu), std::uint64_t(1) << 32}) {
        EXPECT_THROW(AArchiveDataContainer::CheckBlockLength(length), AQWBadParameterException);
    }
    // A stream of 20 bytes never inflates to 4 GiB; the bound is far above real ratios.
    EXPECT_LT(AArchiveDataContainer::MaxInflatedLength(20), 0xFFFFFFF0u);
    // A run of zeros is close to the best case for deflate, at roughly a thousand to one. The
    // bound must still admit the full 1048576 bytes, or honest frames of very regular data would
    // be refused.
    std::string zeros(1 << 20, '\0');
    std::vector<UInt8> const stream = Compressed(zeros);
    EXPECT_GE(AArchiveDataContainer::MaxInflatedLength(stream.size()), zeros.size());
}

TEST(DataContainerTest, MissingPartsRaiseNotReady) {
    // Creation accepts a null storage, and a null URL below; the error is raised when Push or Pop
    // first needs the missing part.
    ContainerOwner archive(AArchiveDataContainer::CreateInstance(nullptr));
    EXPECT_THROW(archive.get()->Pop(), AQWNotReadyException);
    EXPECT_THROW(archive.get()->Push(Bytes("a").get()), AQWNotReadyException);
    ContainerOwner file(AURLDataContainer::CreateInstance(nullptr, 0644));
    EXPECT_THROW(file.get()->Pop(), AQWNotReadyException);
    EXPECT_THROW(file.get()->Push(Bytes("a").get()), AQWNotReadyException);
}

TEST(DataContainerTest, FileKindMakesFoldersAndModeDespiteTheUmask) {
    TempFolder folder;
    // Left to itself, this mask would cut the file mode 0644 to 0600 and the folder mode 0755 to
    // 0700. The modes expected below hold only if the store sets them regardless of the mask.
    filetest::Umask mask(077);
    std::string const path = folder / "a/b/stored.bin";
    ContainerOwner file(AURLDataContainer::CreateInstance(filetest::Url(path).get(), 0644));
    file.get()->Push(Bytes("stored").get());
    EXPECT_EQ(filetest::ModeOf(folder / "a"), 0755);
    EXPECT_EQ(filetest::ModeOf(folder / "a/b"), 0755);
    EXPECT_EQ(filetest::ModeOf(path), 0644);
    CF_auto_ptr<CFDataRef> back(file.get()->Pop());
    EXPECT_TRUE(CFEqual(back.get(), Bytes("stored").get()));
    // The new content is shorter than the old on purpose: writing over "stored" without dropping
    // its tail would leave "newred".
    file.get()->Push(Bytes("new").get());
    EXPECT_EQ(filetest::ReadFile(path), "new");
}

TEST(DataContainerTest, FileKindFailuresCarryTheFileCode) {
    TempFolder folder;
    ContainerOwner toFolder(
        AURLDataContainer::CreateInstance(filetest::Url(folder / "sub", true).get(), 0644));
    // The URL names a folder, so there is no file to write. CodeOf would give 1 if the push
    // succeeded quietly.
    EXPECT_EQ(CodeOf([&] { toFolder.get()->Push(Bytes("x").get()); }), -43);
    ContainerOwner missing(
        AURLDataContainer::CreateInstance(filetest::Url(folder / "none.bin").get(), 0644));
    EXPECT_EQ(CodeOf([&] { CF_auto_ptr<CFDataRef>(missing.get()->Pop()); }), -43);
    // A file where a folder belongs.
    filetest::WriteFile(folder / "plain", "x");
    // The path runs through "plain", a regular file, so the folder needed for f.bin cannot be made
    // there.
    ContainerOwner below(
        AURLDataContainer::CreateInstance(filetest::Url(folder / "plain/f.bin").get(), 0644));
    EXPECT_EQ(CodeOf([&] { below.get()->Push(Bytes("x").get()); }), -43);
}

TEST(DataContainerTest, LinkAtTheFileIsReplacedAndFifoRefused) {
    TempFolder folder;
    filetest::WriteFile(folder / "target", "target");
    ASSERT_EQ(symlink((folder / "target").c_str(), (folder / "link.bin").c_str()), 0);
    ContainerOwner linked(
        AURLDataContainer::CreateInstance(filetest::Url(folder / "link.bin").get(), 0644));
    // The link's target exists and is readable, so the failure comes from the link itself and not
    // from a missing file.
    EXPECT_EQ(CodeOf([&] { CF_auto_ptr<CFDataRef>(linked.get()->Pop()); }), -43);
    // Pushing replaces the directory entry instead of writing through the link, which leaves the
    // target's content as it was.
    linked.get()->Push(Bytes("mine").get());
    EXPECT_EQ(filetest::ReadFile(folder / "target"), "target");
    struct stat info;
    // lstat looks at the entry itself. stat would follow a remaining link and report the regular
    // file behind it, so the check would pass wrongly.
    ASSERT_EQ(lstat((folder / "link.bin").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(filetest::ReadFile(folder / "link.bin"), "mine");

    ASSERT_EQ(mkfifo((folder / "fifo.bin").c_str(), 0644), 0);
    ContainerOwner fifo(
        AURLDataContainer::CreateInstance(filetest::Url(folder / "fifo.bin").get(), 0644));
    // Nothing opens the writing end of this FIFO, so a plain blocking open for reading would hang
    // the test. Pop has to return with the error instead.
    EXPECT_EQ(CodeOf([&] { CF_auto_ptr<CFDataRef>(fifo.get()->Pop()); }), -43);
}

TEST(DataContainerTest, FileKindRefusesALinkOnTheWay) {
    TempFolder folder;
    std::string const elsewhere = folder / "elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    filetest::WriteFile(elsewhere + "/old.bin", "old");
    ASSERT_EQ(mkdir((folder / "intended").c_str(), 0755), 0);
    // Here the link stands for a folder in the middle of the path, so refusing a link at the last
    // name alone would not be enough.
    ASSERT_EQ(symlink(elsewhere.c_str(), (folder / "intended/sub").c_str()), 0);
    ContainerOwner pushed(AURLDataContainer::CreateInstance(
        filetest::Url(folder / "intended/sub/file.bin").get(), 0644));
    EXPECT_EQ(CodeOf([&] { pushed.get()->Push(Bytes("x").get()); }), -43);
    // ModeOf gives -1 for a path that does not exist, which shows that nothing was created behind
    // the link before the push failed.
    EXPECT_EQ(filetest::ModeOf(elsewhere + "/file.bin"), -1);
    // old.bin can be reached through the link, so -43 here is not caused by a missing file.
    ContainerOwner popped(AURLDataContainer::CreateInstance(
        filetest::Url(folder / "intended/sub/old.bin").get(), 0644));
    EXPECT_EQ(CodeOf([&] { CF_auto_ptr<CFDataRef>(popped.get()->Pop()); }), -43);
    // Nor below the link, where the folders to make begin.
    ContainerOwner deeper(AURLDataContainer::CreateInstance(
        filetest::Url(folder / "intended/sub/new/file.bin").get(), 0644));
    EXPECT_EQ(CodeOf([&] { deeper.get()->Push(Bytes("x").get()); }), -43);
    EXPECT_EQ(filetest::ModeOf(elsewhere + "/new"), -1);
}

// Folders made writable by others are sticky: a folder another user swaps for a link must not
// take the next store (of root, say) to a folder that user could not write.
TEST(DataContainerTest, FoldersOthersMayWriteAreStickyAndASwappedOneIsRefused) {
    TempFolder folder;
    // This mask would take the write bits of group and others away, turning 0666 into 0644, so the
    // expected modes again depend on the store setting them itself.
    filetest::Umask mask(022);
    struct ACase {
        int mode;
        // The folder mode follows from the file mode: whoever may read also gets search
        // permission, and write permission for group or others adds the sticky bit. So 0664
        // becomes 0775 and then 01775, while 0640 becomes 0750 without it.
        int folderMode;
    } const cases[] = {{0666, 01777}, {0664, 01775}, {0640, 0750}, {0600, 0700}};
    for (ACase const& c : cases) {
        char name[16];
        // The octal format names the folders after their modes, and the swap after the loop relies
        // on the first one being called m666.
        std::snprintf(name, sizeof name, "m%o", static_cast<unsigned>(c.mode));
        std::string const base = folder / name;
        ContainerOwner file(
            AURLDataContainer::CreateInstance(filetest::Url(base + "/a/f.bin").get(), c.mode));
        file.get()->Push(Bytes("x").get());
        EXPECT_EQ(filetest::ModeOf(base), c.folderMode) << c.mode;
        EXPECT_EQ(filetest::ModeOf(base + "/a"), c.folderMode) << c.mode;
        EXPECT_EQ(filetest::ModeOf(base + "/a/f.bin"), c.mode) << c.mode;
    }
    std::string const swapped = folder / "m666/a";
    std::string const target = folder / "target";
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    // Moves the folder made by the 0666 case aside and puts a link in its place. The link's target
    // is a real folder, so a store that followed it would succeed and leave f.bin there.
    ASSERT_EQ(rename(swapped.c_str(), (folder / "away").c_str()), 0);
    ASSERT_EQ(symlink(target.c_str(), swapped.c_str()), 0);
    ContainerOwner file(
        AURLDataContainer::CreateInstance(filetest::Url(swapped + "/f.bin").get(), 0666));
    EXPECT_EQ(CodeOf([&] { file.get()->Push(Bytes("y").get()); }), -43);
    EXPECT_EQ(filetest::ModeOf(target + "/f.bin"), -1);
}

TEST(DataContainerTest, GettersAndCounts) {
    TempFolder folder;
    CF_auto_ptr<CFURLRef> url = filetest::Url(folder / "f");
    ContainerOwner file(AURLDataContainer::CreateInstance(url.get(), 0600));
    EXPECT_TRUE(CFEqual(static_cast<AURLDataContainer*>(file.get())->GetURL(), url.get()));
    ContainerOwner memory(ADataContainer::CreateInstance(nullptr));
    ContainerOwner archive(AArchiveDataContainer::CreateInstance(memory.get()));
    EXPECT_EQ(static_cast<AArchiveDataContainer*>(archive.get())->GetStorage(), memory.get());
    // One reference belongs to the owner and one to the archive. GetStorage was called just before
    // and added none, so its result is borrowed.
    EXPECT_EQ(memory.get()->GetRetainCount(), 2u);
    // Retain and Release return the count after the change. The pair must balance, since the owner
    // and the archive still give up their own references at the end.
    EXPECT_EQ(memory.get()->Retain(), 3u);
    EXPECT_EQ(memory.get()->Release(), 2u);
}

namespace {

// A zlib stream of `size` zero bytes, made without holding them.
std::vector<UInt8> Zeros(std::size_t size) {
    // Zeroing the struct leaves the allocator hooks null, which makes zlib use its default ones.
    z_stream z{};
    deflateInit(&z, 9);
    std::vector<UInt8> const chunk(64 * 1024, 0);
    std::vector<UInt8> out;
    UInt8 buffer[64 * 1024];
    for (std::size_t done = 0;;) {
        std::size_t const now = std::min(chunk.size(), size - done);
        z.next_in = const_cast<Bytef*>(chunk.data());
        z.avail_in = static_cast<uInt>(now);
        done += now;
        // The last chunk is the one to carry Z_FINISH: for 8 MiB that is the 128th of 64 KiB. With
        // size 0 the first round already has done equal to size and finishes at once.
        int const flush = done == size ? Z_FINISH : Z_NO_FLUSH;
        int status = Z_OK;
        do {
            z.next_out = buffer;
            z.avail_out = sizeof buffer;
            status = deflate(&z, flush);
            out.insert(out.end(), buffer, buffer + (sizeof buffer - z.avail_out));
        } while (z.avail_out == 0);
        if (status == Z_STREAM_END) break;
    }
    deflateEnd(&z);
    return out;
}

// Linux counts ru_maxrss in KiB, hence the division. The value is a high-water mark for the whole
// process: it does not fall when memory is freed, and earlier tests and this test's own buffers
// count towards it.
long PeakMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

TEST(DataContainerTest, HostileFramesAreRefusedWithoutTheirStatedMemory) {
    std::vector<UInt8> noise(1 << 20);
    std::uint32_t seed = 37;
    // A fixed seed makes the noise the same on each run. The top byte is taken because the low
    // bits of such a generator repeat after short periods.
    for (UInt8& byte : noise) byte = static_cast<UInt8>((seed = seed * 1103515245u + 12345u) >> 24);
    std::vector<UInt8> shortened = Zeros(8u << 20);
    // Cutting 40 bytes removes the closing checksum and some of the data before it, so the stream
    // runs out before its end is reached.
    shortened.resize(shortened.size() - 40);
    struct Case {
        char const* name;
        std::vector<UInt8> frame;
    } const cases[] = {
        // 1 MiB of noise stating 1 GiB, and a real stream of 64 MiB: above what a frame holds.
        {"noise stating 1 GiB", Frame(1u << 30, noise)},
        {"64 MiB stated", Frame(64u << 20, Zeros(64u << 20))},
        // Within the cap: the buffer grows only with the output.
        {"noise stating 16 MiB", Frame(16u << 20, noise)},
        {"4 MiB stated as 1 MiB", Frame(1u << 20, Zeros(4u << 20))},
        {"stream ending early", Frame(8u << 20, shortened)},
    };
    // The 64 MiB case is a valid stream with its true length, refused for its size alone. Raising
    // the cap that far would make it pop, so the build stops here first.
    static_assert(AArchiveDataContainer::kMaxFrameBlockLength < (64u << 20), "64 MiB is refused");
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerOwner memory(ADataContainer::CreateInstance(Bytes(c.frame).get()));
        ContainerOwner archive(AArchiveDataContainer::CreateInstance(memory.get()));
        EXPECT_THROW(CF_auto_ptr<CFDataRef>(archive.get()->Pop()), AQWInternalException);
    }
    // The kept inputs of the stored-job target are refused alike.
    for (char const* name :
         {"frame-states-more-than-a-frame-may-hold", "frame-inflates-past-its-stated-length",
          "frame-of-noise-stating-sixteen-mib", "frame-whose-stream-ends-early"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(QW_SOURCE_DIR) + "/fuzz/regressions/stored_job/" + name,
                         std::ios::binary);
        std::vector<UInt8> const frame((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
        // A file that cannot be opened reads as empty, and Pop refuses an empty frame too. Without
        // this check a missing input would pass unnoticed; more than 4 bytes means there is
        // something after the length.
        ASSERT_GT(frame.size(), 4u);
        ContainerOwner memory(ADataContainer::CreateInstance(Bytes(frame).get()));
        ContainerOwner archive(AArchiveDataContainer::CreateInstance(memory.get()));
        EXPECT_THROW(CF_auto_ptr<CFDataRef>(archive.get()->Pop()), AQWInternalException);
    }
    // Sanitizers keep freed memory aside, so the peak is measured without them.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    EXPECT_LT(PeakMiB(), 100);
#else
    (void)PeakMiB;
#endif
}

TEST(DataContainerTest, ABlockBeyondTheCapIsRefusedWhenPushed) {
    std::uint32_t const n = AArchiveDataContainer::kMaxFrameBlockLength;
    ContainerOwner memory(ADataContainer::CreateInstance(nullptr));
    ContainerOwner archive(AArchiveDataContainer::CreateInstance(memory.get()));
    // The cap is widened before adding 1 so that the sum is not formed in 32 bits.
    std::vector<UInt8> bytes(std::size_t(n) + 1, 'q');
    EXPECT_THROW(archive.get()->Push(Bytes(bytes).get()), AQWBadParameterException);
    EXPECT_THROW(memory.get()->Pop(), AQWNotReadyException);  // nothing was written
    // Removing one byte brings the block to exactly the cap, which must be accepted and come back
    // at full length.
    bytes.pop_back();
    archive.get()->Push(Bytes(bytes).get());
    CF_auto_ptr<CFDataRef> block(archive.get()->Pop());
    EXPECT_EQ(static_cast<CFIndex>(n), CFDataGetLength(block.get()));
}

TEST(DataContainerTest, AFrameAtTheCapPopsWhole) {
    std::uint32_t const n = AArchiveDataContainer::kMaxFrameBlockLength;
    // The frame is built by hand, so Pop is tested at the cap independently of what Push writes.
    // Zeros compress so strongly that a limit derived from the stream's size must also admit this
    // ratio.
    ContainerOwner memory(ADataContainer::CreateInstance(Bytes(Frame(n, Zeros(n))).get()));
    ContainerOwner archive(AArchiveDataContainer::CreateInstance(memory.get()));
    CF_auto_ptr<CFDataRef> block(archive.get()->Pop());
    ASSERT_EQ(static_cast<CFIndex>(n), CFDataGetLength(block.get()));
    std::vector<UInt8> const bytes = Vector(block.get());
    // Looks for the first byte that is not zero; reaching the end means the content is right as
    // well as the length.
    EXPECT_EQ(bytes.end(), std::find_if(bytes.begin(), bytes.end(), [](UInt8 b) { return b; }));
}
