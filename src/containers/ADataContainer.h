// ADataContainer, AURLDataContainer, AArchiveDataContainer: the byte stores. The memory kind
// holds the pushed object itself; the file kind keeps the bytes in a file named by a file
// URL; the archive kind keeps a framed zlib stream (a 4-byte big-endian length, then the
// stream) in another store that it wraps. None is registered in a class registry: each is
// made by its own CreateInstance, which answers one reference for the caller.
#ifndef QW_CONTAINERS_ADATACONTAINER_H
#define QW_CONTAINERS_ADATACONTAINER_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstddef>
#include <cstdint>

#include "containers/IDataContainer.h"
#include "runtime/ACreatable.h"
#include "runtime/ALightLockThreadsModel.h"

namespace com_qw_dropwell_util_2_3_3 {

struct ADataContainerConstructParam {
    CFDataRef fData;
};

class ADataContainer
    : public ACreatable<IDataContainer, ADataContainerConstructParam*, ALightLockThreadsModel> {
public:
    static IDataContainer* CreateInstance(CFDataRef data);

    void FinalConstruct(ADataContainerConstructParam* param);
    void Finalize() {}

    void Push(CFDataRef data) override;
    CFDataRef Pop() const override;

protected:
    ADataContainer() = default;
    ~ADataContainer() override;

private:
    CFDataRef fData = nullptr;
};

struct AURLDataContainerConstructParam {
    CFURLRef fURL;
    int fMode;
    // Pop reads only a trusted file (ATrustedPath).
    bool fTrustedOnly = false;
};

class AURLDataContainer : public ACreatable<IDataContainer, AURLDataContainerConstructParam*,
                                            ALightLockThreadsModel> {
public:
    // The largest file Pop reads: far above any stored job.
    static constexpr std::size_t kMaxFileSize = 64u * 1024u * 1024u;

    static IDataContainer* CreateInstance(CFURLRef url, int mode);
    // A container whose Pop reads only a trusted file: it and every folder from "/" owned by
    // root or the current user and writable by no one else, sticky folders crossed
    // (ATrustedPath). For what is restored as the settings of every user.
    static IDataContainer* CreateTrustedInstance(CFURLRef url, int mode);

    void FinalConstruct(AURLDataContainerConstructParam* param);
    void Finalize() {}

    // Walks to the file's folder from "/" without following a link on the way, making the
    // missing folders (the mode plus the search bit of every class that has a permission,
    // and the sticky bit when group or others may write), then writes the file beside the
    // old one and renames it over it, never through a link; the file gets the mode (0644
    // when the mode is 0). Failure: -43.
    void Push(CFDataRef data) override;
    // The whole regular file, never through a link anywhere on its path nor from a FIFO;
    // failure: -43.
    CFDataRef Pop() const override;
    CFURLRef GetURL() const;

protected:
    AURLDataContainer() = default;
    ~AURLDataContainer() override;

private:
    CFURLRef fURL = nullptr;
    int fMode = 0;
    bool fTrustedOnly = false;
};

struct AArchiveContainerConstructParam {
    IDataContainer* fStorage;
};

class AArchiveDataContainer : public ACreatable<IDataContainer, AArchiveContainerConstructParam*,
                                                ALightLockThreadsModel> {
public:
    // Blocks of this many bytes or more cannot be framed.
    static constexpr std::uint64_t kMaxBlockSize = std::uint64_t(1) << 32;
    // The most a popped frame may state that it holds: far above any stored job (tens of
    // kilobytes); a frame stating more is refused before anything is inflated.
    static constexpr std::uint32_t kMaxFrameBlockLength = 32u * 1024u * 1024u;
    // Pop inflates into a buffer that grows by at least this much, and at most doubles.
    static constexpr std::uint64_t kInflateChunk = 64u * 1024u;

    static IDataContainer* CreateInstance(IDataContainer* storage);

    void FinalConstruct(AArchiveContainerConstructParam* param);
    void Finalize() {}

    void Push(CFDataRef data) override;
    CFDataRef Pop() const override;
    IDataContainer* GetStorage() const;

    // Whether a block of `length` bytes may be pushed: at most kMaxFrameBlockLength, so that
    // every frame pushed can be popped again; AQWBadParameterException otherwise, before
    // anything is compressed or written.
    static void CheckBlockLength(std::uint64_t length);
    // The most bytes a zlib stream of `streamLength` bytes can inflate to.
    static std::uint64_t MaxInflatedLength(std::uint64_t streamLength);
    // Whether a frame's stated length is one Pop may inflate to; AQWInternalException
    // otherwise.
    static void CheckStatedLength(std::uint32_t stated, std::uint64_t streamLength);
    // Inflates the zlib stream into `block`, which must end up exactly `stated` bytes long;
    // a stream that ends early, runs past that length, is damaged or is followed by more bytes
    // raises AQWInternalException.
    static void Inflate(UInt8 const* stream, std::uint64_t streamLength, std::uint32_t stated,
                        CFMutableDataRef block);

protected:
    AArchiveDataContainer() = default;
    ~AArchiveDataContainer() override;

private:
    IDataContainer* fStorage = nullptr;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
