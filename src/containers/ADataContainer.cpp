#include "containers/ADataContainer.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "foundation/AQWBadParameterException.h"
#include "foundation/AQWException.h"
#include "foundation/AQWInternalException.h"
#include "foundation/AQWNotReadyException.h"
#include "foundation/ASafeFile.h"
#include "foundation/CF_auto_ptr.h"
#include "foundation/FilePathUtil.h"
#include "runtime/ABasicClassFactory.h"
#include "runtime/ClassFactoryProtocol.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

constexpr OstrelError kFileError = -43;

[[noreturn]] void ThrowFileError() { throw AQWException(kFileError, nullptr, __LINE__, __FILE__); }

// The search bit for every class that has a permission in `mode`.
mode_t FolderMode(int mode) {
    mode_t folder = static_cast<mode_t>(mode) & 07777;
    if (folder & 0700) folder |= 0100;
    if (folder & 070) folder |= 010;
    if (folder & 07) folder |= 01;
    return folder;
}

// Makes every missing folder of the absolute `path`'s parent with `mode`, set by chmod so
// that the umask does not narrow it; false when one cannot be made or is no folder.
bool MakeParentFolders(std::string const& path, mode_t mode) {
    std::string::size_type const last = path.rfind('/');
    if (last == std::string::npos || last == 0) return true;
    std::string::size_type position = 1;
    while (position <= last) {
        std::string::size_type const next = path.find('/', position);
        std::string const folder = path.substr(0, next);
        struct stat info;
        if (stat(folder.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return false;
        } else {
            if (errno != ENOENT) return false;
            if (mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) return false;
            if (chmod(folder.c_str(), mode) != 0) return false;
        }
        position = next + 1;
    }
    return true;
}

std::string PathOf(CFURLRef url) {
    std::unique_ptr<char[]> path = FilePathUtil::GetUTF8FileSystemPathForURL(url, false);
    return path ? std::string(path.get()) : std::string();
}

void WriteBigEndian32(UInt8* bytes, std::uint32_t value) {
    bytes[0] = static_cast<UInt8>(value >> 24);
    bytes[1] = static_cast<UInt8>(value >> 16);
    bytes[2] = static_cast<UInt8>(value >> 8);
    bytes[3] = static_cast<UInt8>(value);
}

std::uint32_t ReadBigEndian32(UInt8 const* bytes) {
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

void ADataContainer::FinalConstruct(ADataContainerConstructParam* param) {
    CFDataRef const data = param != nullptr ? param->fData : nullptr;
    if (data != nullptr) CFRetain(data);
    if (fData != nullptr) CFRelease(fData);
    fData = data;
}

void ADataContainer::Push(CFDataRef data) {
    if (data == nullptr) throw AQWBadParameterException();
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
    AURLDataContainerConstructParam param{url, mode};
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
}

CFURLRef AURLDataContainer::GetURL() const {
    if (fURL == nullptr) throw AQWNotReadyException();
    return fURL;
}

void AURLDataContainer::Push(CFDataRef data) {
    if (data == nullptr) throw AQWBadParameterException();
    CFURLRef const url = GetURL();
    if (CFURLHasDirectoryPath(url)) ThrowFileError();
    std::string const path = PathOf(url);
    if (path.empty() || path[0] != '/' || path.back() == '/') ThrowFileError();
    mode_t const mode = fMode != 0 ? static_cast<mode_t>(fMode) & 07777 : 0644;
    if (!MakeParentFolders(path, FolderMode(static_cast<int>(mode)))) ThrowFileError();
    ANoCancellation noCancellation;
    if (!ASafeFile::Write(path, data, mode)) ThrowFileError();
}

CFDataRef AURLDataContainer::Pop() const {
    CFURLRef const url = GetURL();
    std::string const path = PathOf(url);
    if (path.empty()) ThrowFileError();
    CF_auto_ptr<CFDataRef> data = ASafeFile::Read(path, kMaxFileSize);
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
    if (storage != nullptr) storage->Retain();
    if (fStorage != nullptr) fStorage->Release();
    fStorage = storage;
}

IDataContainer* AArchiveDataContainer::GetStorage() const {
    if (fStorage == nullptr) throw AQWNotReadyException();
    return fStorage;
}

void AArchiveDataContainer::CheckBlockLength(std::uint64_t length) {
    if (length >= kMaxBlockSize) throw AQWBadParameterException();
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
    uLong const bound = compressBound(n);
    CF_auto_ptr<CFMutableDataRef> frame(
        CFDataCreateMutable(nullptr, static_cast<CFIndex>(bound + 4)));
    if (!frame) throw AQWInternalException();
    CFDataSetLength(frame.get(), static_cast<CFIndex>(bound + 4));
    if (CFDataGetLength(frame.get()) != static_cast<CFIndex>(bound + 4)) {
        throw AQWInternalException();
    }
    UInt8* const bytes = CFDataGetMutableBytePtr(frame.get());
    uLongf compressed = bound;
    if (compress(bytes + 4, &compressed, CFDataGetBytePtr(data), n) != Z_OK) {
        throw AQWInternalException();
    }
    CFDataSetLength(frame.get(), static_cast<CFIndex>(compressed + 4));
    WriteBigEndian32(CFDataGetMutableBytePtr(frame.get()), static_cast<std::uint32_t>(n));
    storage->Push(frame.get());
}

CFDataRef AArchiveDataContainer::Pop() const {
    IDataContainer* const storage = GetStorage();
    CF_auto_ptr<CFDataRef> frame(storage->Pop());
    if (!frame) throw AQWInternalException();
    CFIndex const frameLength = CFDataGetLength(frame.get());
    if (frameLength <= 4) throw AQWInternalException();
    UInt8 const* const bytes = CFDataGetBytePtr(frame.get());
    std::uint32_t const n = ReadBigEndian32(bytes);
    std::uint64_t const streamLength = static_cast<std::uint64_t>(frameLength) - 4;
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
            std::uint64_t const room = std::min<std::uint64_t>(
                stated - produced, std::max<std::uint64_t>(kInflateChunk, produced));
            CFIndex const length = static_cast<CFIndex>(produced + room);
            CFDataSetLength(block, length);
            if (CFDataGetLength(block) != length) throw AQWInternalException();
            z.next_out = CFDataGetMutableBytePtr(block) + produced;
            z.avail_out = static_cast<uInt>(room);
        } else {
            z.next_out = spare;
            z.avail_out = 1;
        }
        int const status = inflate(&z, Z_NO_FLUSH);
        produced = z.total_out;
        if (produced > stated) throw AQWInternalException();
        if (status == Z_STREAM_END) break;
        // Z_BUF_ERROR: no progress, so the stream ended early; any other: it is damaged.
        if (status != Z_OK) throw AQWInternalException();
    }
    if (produced != stated || z.avail_in != 0) throw AQWInternalException();
    CFDataSetLength(block, static_cast<CFIndex>(produced));
}

}  // namespace com_qw_dropwell_util_2_3_3
