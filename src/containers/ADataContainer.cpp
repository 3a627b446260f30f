/*
 * Stores a block of bytes in memory, in a file or compressed inside another store, each behind the
 * same Push and Pop. Push replaces what was there, and Pop hands the caller a reference to
 * release, leaving the content in place for the next Pop. The file store turns its URL into a
 * path, opens the folder component by component and then works relative to that descriptor. The
 * archive store puts the uncompressed length before a zlib stream, passes the frame to the wrapped
 * store, and on the way back checks that length before inflating. A store without its data, URL or
 * wrapped store raises AQWNotReadyException when it is needed.
 */
#include "containers/ADataContainer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "foundation/AFileDescriptor.h"
#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/ASafeFile.h"
#include "foundation/ATrustedPath.h"
#include "foundation/CF_auto_ptr.h"
#include "foundation/FilePathUtil.h"
#include "runtime/ABasicClassFactory.h"
#include "runtime/ClassFactoryProtocol.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

constexpr OstrelError kFileError = -43;

[[noreturn]] void ThrowFileError() { throw AQWException(kFileError, nullptr, __LINE__, __FILE__); }

// The search bit for every class that has a permission in `mode`, and the sticky bit when
// group or others may write: no one may then remove or replace what another user made in it.
mode_t FolderMode(int mode) {
    mode_t folder = static_cast<mode_t>(mode) & 07777;
    if (folder & 0700) folder |= 0100;
    if (folder & 070) folder |= 010;
    if (folder & 07) folder |= 01;
    if (folder & (S_IWGRP | S_IWOTH)) folder |= S_ISVTX;
    return folder;
}

// The folder of the absolute `path`, walked from "/" one component at a time, each opened
// relative to the one above without following a link. With `create`, a missing folder is
// made with mkdirat and given `mode` by fchmod on its own descriptor (the umask does not
// narrow it). Invalid when a component is a link or no folder, or cannot be opened or made.
AFileDescriptor OpenFileFolder(std::string const& path, bool create, mode_t mode) {
    std::string folderPath, name;
    if (!ATrustedPath::SplitPath(path, &folderPath, &name) || folderPath[0] != '/')
        return AFileDescriptor();
    // O_PATH asks for no read permission on a folder, so the walk can cross folders that the
    // process may search but not list.
    AFileDescriptor folder(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::string::size_type start = 1;
    while (folder.valid() && start < folderPath.size()) {
        // For the folder path "/a/b" the first round takes "a" and sets start to 3; the second
        // finds no further slash, takes "b" and sets start to 5, past the end.
        std::string::size_type slash = folderPath.find('/', start);
        if (slash == std::string::npos) slash = folderPath.size();
        std::string const component = folderPath.substr(start, slash - start);
        start = slash + 1;
        // A doubled slash yields an empty component; openat would fail on it with ENOENT and, with
        // `create`, lead to a pointless mkdirat.
        if (component.empty() || component == ".") continue;
        // O_NOFOLLOW guards only the last component of a path, which is why each call is given a
        // single component.
        int const flags = O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        AFileDescriptor next(openat(folder.get(), component.c_str(), O_PATH | flags));
        if (!next.valid() && errno == ENOENT && create) {
            // The folder starts with 0700 so that no one else can enter it before fchmod sets the
            // final mode. It is then opened with O_RDONLY because fchmod does not work on an
            // O_PATH descriptor.
            if (mkdirat(folder.get(), component.c_str(), 0700) == 0) {
                // The folder opened must be the one made: in a folder others may write, another
                // user could have put their own in its place, which root's fchmod would change.
                next.reset(openat(folder.get(), component.c_str(), O_RDONLY | flags));
                struct stat info;
                if (next.valid() && (fstat(next.get(), &info) != 0 || info.st_uid != geteuid() ||
                                     fchmod(next.get(), mode) != 0))
                    next.reset();
            } else if (errno == EEXIST) {
                // Someone else made the folder between the failed openat and mkdirat. It is opened
                // like any existing folder, and its mode is left alone.
                next.reset(openat(folder.get(), component.c_str(), O_PATH | flags));
            }
        }
        // After a failed step this makes `folder` invalid, which ends the loop and becomes the
        // answer.
        folder = std::move(next);
    }
    if (!folder.valid()) return folder;
    // Read access lets a write flush the folder and clear its leftovers; a folder that may
    // only be searched is written through its path descriptor.
    AFileDescriptor readable(openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A conditional expression is not moved from implicitly, so both branches need std::move to
    // hand over the descriptor.
    return readable.valid() ? std::move(readable) : std::move(folder);
}

// The regular file at `path`, opened for reading without following a link anywhere on the
// way (or, when `trustedOnly`, only a trusted one: ATrustedPath).
AFileDescriptor OpenFileToRead(std::string const& path, bool trustedOnly) {
    if (trustedOnly) return ATrustedPath::OpenFile(path);
    std::string folderPath, name;
    if (!ATrustedPath::SplitPath(path, &folderPath, &name)) return AFileDescriptor();
    AFileDescriptor const folder = OpenFileFolder(path, false, 0);
    if (!folder.valid()) return AFileDescriptor();
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO; the type check
    // below then turns it away. That check uses the open descriptor, so it concerns the very file
    // that is read.
    AFileDescriptor file(
        openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info;
    if (!file.valid() || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return AFileDescriptor();
    return file;
}

// Gives an empty string when the URL yields no path; Push and Pop both turn that into the file
// error.
std::string PathOf(CFURLRef url) {
    std::unique_ptr<char[]> path = FilePathUtil::GetUTF8FileSystemPathForURL(url, false);
    return path ? std::string(path.get()) : std::string();
}

// The value 300 becomes the bytes 0, 0, 1, 44, whatever the byte order of the machine.
void WriteBigEndian32(UInt8* bytes, std::uint32_t value) {
    bytes[0] = static_cast<UInt8>(value >> 24);
    bytes[1] = static_cast<UInt8>(value >> 16);
    bytes[2] = static_cast<UInt8>(value >> 8);
    bytes[3] = static_cast<UInt8>(value);
}

std::uint32_t ReadBigEndian32(UInt8 const* bytes) {
    // Each byte is widened to 32 unsigned bits before the shift; a plain UInt8 would become a
    // signed int, and 128 or more shifted by 24 would reach its sign bit.
    return (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
           (std::uint32_t(bytes[2]) << 8) | std::uint32_t(bytes[3]);
}

}  // namespace

// --- ADataContainer

IDataContainer* ADataContainer::CreateInstance(CFDataRef data) {
    ADataContainerConstructParam param{data};
    return ABasicClassFactory<ADataContainer, ClassFactoryProtocol>::CreateObject(&param);
}

ADataContainer::~ADataContainer() {
    if (fData != nullptr) CFRelease(fData);
}

// The parameter block is a local of CreateInstance, so the object keeps its own reference to the
// data and not the block. Null data is allowed and leaves the store empty until the first Push.
void ADataContainer::FinalConstruct(ADataContainerConstructParam* param) {
    CFDataRef const data = param != nullptr ? param->fData : nullptr;
    // Retaining before releasing matters when the object already held is given again: released
    // first, it could be freed while still needed.
    if (data != nullptr) CFRetain(data);
    if (fData != nullptr) CFRelease(fData);
    fData = data;
}

void ADataContainer::Push(CFDataRef data) {
    if (data == nullptr) throw AQWBadParameterException();
    // No bytes are copied, so if the caller pushes a mutable data object and changes it later, Pop
    // gives the changed bytes.
    CFRetain(data);
    if (fData != nullptr) CFRelease(fData);
    fData = data;
}

CFDataRef ADataContainer::Pop() const {
    if (fData == nullptr) throw AQWNotReadyException();
    CFRetain(fData);
    return fData;
}

// --- AURLDataContainer

IDataContainer* AURLDataContainer::CreateInstance(CFURLRef url, int mode) {
    // fTrustedOnly is left to its default of false here.
    AURLDataContainerConstructParam param{url, mode};
    return ABasicClassFactory<AURLDataContainer, ClassFactoryProtocol>::CreateObject(&param);
}

IDataContainer* AURLDataContainer::CreateTrustedInstance(CFURLRef url, int mode) {
    // The flag affects Pop alone; Push walks and writes in the same way for both kinds of
    // container.
    AURLDataContainerConstructParam param{url, mode, true};
    return ABasicClassFactory<AURLDataContainer, ClassFactoryProtocol>::CreateObject(&param);
}

AURLDataContainer::~AURLDataContainer() {
    if (fURL != nullptr) CFRelease(fURL);
}

void AURLDataContainer::FinalConstruct(AURLDataContainerConstructParam* param) {
    CFURLRef const url = param != nullptr ? param->fURL : nullptr;
    if (url != nullptr) CFRetain(url);
    if (fURL != nullptr) CFRelease(fURL);
    fURL = url;
    fMode = param != nullptr ? param->fMode : 0;
    fTrustedOnly = param != nullptr && param->fTrustedOnly;
}

// The URL is lent without a retain, so the caller must not release it and may use it only while
// the container lives.
CFURLRef AURLDataContainer::GetURL() const {
    if (fURL == nullptr) throw AQWNotReadyException();
    return fURL;
}

void AURLDataContainer::Push(CFDataRef data) {
    if (data == nullptr) throw AQWBadParameterException();
    CFURLRef const url = GetURL();
    if (CFURLHasDirectoryPath(url)) ThrowFileError();
    std::string const path = PathOf(url);
    // Refusing a trailing slash also ensures that the file name cut out below is not empty.
    if (path.empty() || path[0] != '/' || path.back() == '/') ThrowFileError();
    // Only the permission, set-id and sticky bits are kept: 0100600 becomes 0600, and a mode of 0
    // becomes 0644, whose missing folders are then made with 0755.
    mode_t const mode = fMode != 0 ? static_cast<mode_t>(fMode) & 07777 : 0644;
    ANoCancellation noCancellation;
    AFileDescriptor const folder = OpenFileFolder(path, true, FolderMode(static_cast<int>(mode)));
    if (!folder.valid()) ThrowFileError();
    std::string const name = path.substr(path.rfind('/') + 1);
    // The file is named relative to the open folder, so the path is not walked a second time and a
    // folder renamed in the meantime cannot redirect the write.
    if (!ASafeFile::WriteAt(folder.get(), name, CFDataGetBytePtr(data),
                            static_cast<std::size_t>(CFDataGetLength(data)), mode))
        ThrowFileError();
}

CFDataRef AURLDataContainer::Pop() const {
    CFURLRef const url = GetURL();
    std::string const path = PathOf(url);
    if (path.empty()) ThrowFileError();
    ANoCancellation noCancellation;
    AFileDescriptor const file = OpenFileToRead(path, fTrustedOnly);
    if (!file.valid()) ThrowFileError();
    // Reads through the descriptor already checked, not by name again, with kMaxFileSize as the
    // limit.
    CF_auto_ptr<CFDataRef> data = ASafeFile::ReadOpened(file.get(), kMaxFileSize);
    if (!data) ThrowFileError();
    return data.release();
}

// --- AArchiveDataContainer

IDataContainer* AArchiveDataContainer::CreateInstance(IDataContainer* storage) {
    AArchiveContainerConstructParam param{storage};
    return ABasicClassFactory<AArchiveDataContainer, ClassFactoryProtocol>::CreateObject(&param);
}

AArchiveDataContainer::~AArchiveDataContainer() {
    if (fStorage != nullptr) fStorage->Release();
}

void AArchiveDataContainer::FinalConstruct(AArchiveContainerConstructParam* param) {
    IDataContainer* const storage = param != nullptr ? param->fStorage : nullptr;
    // As in the other stores, the new object is retained before the old one is released, in case
    // both are the same.
    if (storage != nullptr) storage->Retain();
    if (fStorage != nullptr) fStorage->Release();
    fStorage = storage;
}

IDataContainer* AArchiveDataContainer::GetStorage() const {
    if (fStorage == nullptr) throw AQWNotReadyException();
    return fStorage;
}

void AArchiveDataContainer::CheckBlockLength(std::uint64_t length) {
    // The second bound is the tighter one: 33,554,432 bytes pass and one more is refused. Every
    // accepted length therefore fits the four-byte header.
    if (length >= kMaxBlockSize || length > kMaxFrameBlockLength) {
        throw AQWBadParameterException();
    }
}

std::uint64_t AArchiveDataContainer::MaxInflatedLength(std::uint64_t streamLength) {
    // Deflate never expands by more than 1032 to 1; the header and check add six bytes.
    return streamLength * 1032u + 64u;
}

void AArchiveDataContainer::Push(CFDataRef data) {
    if (data == nullptr) throw AQWBadParameterException();
    IDataContainer* const storage = GetStorage();
    CFIndex const length = CFDataGetLength(data);
    if (length < 0) throw AQWBadParameterException();
    CheckBlockLength(static_cast<std::uint64_t>(length));
    uLong const n = static_cast<uLong>(length);
    // compressBound gives the worst case for n bytes, so compress cannot run out of room even on
    // data that does not shrink.
    uLong const bound = compressBound(n);
    CF_auto_ptr<CFMutableDataRef> frame(
        CFDataCreateMutable(nullptr, static_cast<CFIndex>(bound + 4)));
    if (!frame) throw AQWInternalException();
    CFDataSetLength(frame.get(), static_cast<CFIndex>(bound + 4));
    // CFDataSetLength reports nothing, so the length is read back before compress writes into the
    // buffer.
    if (CFDataGetLength(frame.get()) != static_cast<CFIndex>(bound + 4)) {
        throw AQWInternalException();
    }
    UInt8* const bytes = CFDataGetMutableBytePtr(frame.get());
    // In and out: the room available before the call, the size of the stream after it.
    uLongf compressed = bound;
    if (compress(bytes + 4, &compressed, CFDataGetBytePtr(data), n) != Z_OK) {
        throw AQWInternalException();
    }
    CFDataSetLength(frame.get(), static_cast<CFIndex>(compressed + 4));
    // The pointer is fetched again because setting the length may move the buffer. The header
    // holds the length before compression, not that of the stream.
    WriteBigEndian32(CFDataGetMutableBytePtr(frame.get()), static_cast<std::uint32_t>(n));
    // The wrapped store is touched only now, so a failure in any earlier step leaves its old
    // content in place.
    storage->Push(frame.get());
}

CFDataRef AArchiveDataContainer::Pop() const {
    IDataContainer* const storage = GetStorage();
    CF_auto_ptr<CFDataRef> frame(storage->Pop());
    if (!frame) throw AQWInternalException();
    CFIndex const frameLength = CFDataGetLength(frame.get());
    // A frame of exactly four bytes has a header but no stream. Even an empty block yields a
    // stream of a few bytes, so every frame made by Push is longer.
    if (frameLength <= 4) throw AQWInternalException();
    UInt8 const* const bytes = CFDataGetBytePtr(frame.get());
    std::uint32_t const n = ReadBigEndian32(bytes);
    std::uint64_t const streamLength = static_cast<std::uint64_t>(frameLength) - 4;
    // The stated length comes from stored bytes, so it is checked before it steers any allocation.
    CheckStatedLength(n, streamLength);
    CF_auto_ptr<CFMutableDataRef> block(CFDataCreateMutable(nullptr, 0));
    if (!block) throw AQWInternalException();
    Inflate(bytes + 4, streamLength, n, block.get());
    return block.release();
}

void AArchiveDataContainer::CheckStatedLength(std::uint32_t stated, std::uint64_t streamLength) {
    if (stated > kMaxFrameBlockLength || stated > MaxInflatedLength(streamLength)) {
        throw AQWInternalException();
    }
}

void AArchiveDataContainer::Inflate(UInt8 const* stream, std::uint64_t streamLength,
                                    std::uint32_t stated, CFMutableDataRef block) {
    // The destructor ends the zlib state on every way out, including the throws below. `ready`
    // keeps it from ending a state that inflateInit never set up. The zeroed z_stream makes zlib
    // use its default allocator.
    struct Inflater {
        z_stream z{};
        bool ready = false;
        ~Inflater() {
            if (ready) inflateEnd(&z);
        }
    } inflater;
    z_stream& z = inflater.z;
    if (inflateInit(&z) != Z_OK) throw AQWInternalException();
    inflater.ready = true;
    z.next_in = const_cast<Bytef*>(stream);
    z.avail_in = static_cast<uInt>(streamLength);
    // The buffer grows with the output, at most to the stated length; one spare byte past it
    // tells a stream that runs longer.
    Bytef spare[1];
    std::uint64_t produced = 0;
    for (;;) {
        if (produced < stated) {
            // With 200,000 bytes stated, the buffer grows to 65,536, then 131,072, then 200,000,
            // provided each round fills it. A false stated length thus costs memory only as far as
            // real output follows.
            std::uint64_t const room = std::min<std::uint64_t>(
                stated - produced, std::max<std::uint64_t>(kInflateChunk, produced));
            CFIndex const length = static_cast<CFIndex>(produced + room);
            CFDataSetLength(block, length);
            if (CFDataGetLength(block) != length) throw AQWInternalException();
            // Set anew each round because growing the block may move its bytes.
            z.next_out = CFDataGetMutableBytePtr(block) + produced;
            z.avail_out = static_cast<uInt>(room);
        } else {
            z.next_out = spare;
            z.avail_out = 1;
        }
        int const status = inflate(&z, Z_NO_FLUSH);
        // total_out also counts a byte written to `spare`, so one byte too many makes `produced`
        // exceed `stated` and is caught on the next line.
        produced = z.total_out;
        if (produced > stated) throw AQWInternalException();
        if (status == Z_STREAM_END) break;
        // Z_BUF_ERROR: no progress, so the stream ended early; any other: it is damaged.
        if (status != Z_OK) throw AQWInternalException();
    }
    // The stream has ended here, so too little output means the header stated too much, and
    // remaining input means that something follows the stream.
    if (produced != stated || z.avail_in != 0) throw AQWInternalException();
    // With a stated length of 0 no round above sizes the block, so this call makes it empty
    // whatever length it came in with.
    CFDataSetLength(block, static_cast<CFIndex>(produced));
}

}  // namespace com_qw_dropwell_util_2_3_3
