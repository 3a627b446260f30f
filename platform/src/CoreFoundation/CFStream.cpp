// Memory streams: a read stream over the caller's bytes and a write stream into its own buffer.
#include <CoreFoundation/CFData.h>
#include <CoreFoundation/CFStream.h>
#include <CoreFoundation/CFString.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "CoreFoundation/CFRuntime-private.h"
#include "CoreFoundation/CFStream-private.h"

namespace qwplatform::detail {

namespace {

// Keeps byte streams in memory behind a C interface that resolves a reference to its object and
// forwards the call. Both kinds share one set of states: a stream starts unopened, can be opened
// once, and needs to be open for data to move. A read stream walks a position through bytes it
// does not copy, either copying chunks out or handing out a pointer into them, and reaches its end
// state once a read finds nothing left. A write stream appends to a growing buffer, whose contents
// come back as a data object through the data-written property.
enum class AStreamState { kNotOpen, kOpen, kAtEnd, kClosed };

}  // namespace

class AReadStream final : public ACFObject {
public:
    // The kind is registered on the first call, and the function-local static makes that happen
    // once even when threads race; later calls return the same id.
    static CFTypeID KindTypeID() noexcept {
        static const CFTypeID sID = RegisterKind("CFReadStream");
        return sID;
    }

    AReadStream(const UInt8* bytes, size_t length, CFAllocatorRef deallocator) noexcept
        : ACFObject(KindTypeID()), mBytes(bytes), mLength(length), mDeallocator(deallocator) {}

    ~AReadStream() override {
        // The bytes belong to the stream unless the caller kept them with kCFAllocatorNull.
        if (mDeallocator != kCFAllocatorNull && mBytes != nullptr) {
            // CFAllocatorDeallocate ends in std::free here, for a null allocator too, so bytes
            // handed over this way must have come from malloc.
            CFAllocatorDeallocate(mDeallocator, const_cast<UInt8*>(mBytes));
        }
    }

    bool Open() noexcept {
        // A second open fails, and so does opening after Close, because no path leads back to the
        // unopened state.
        if (mState != AStreamState::kNotOpen) return false;
        mState = AStreamState::kOpen;
        return true;
    }

    CFIndex Read(UInt8* buffer, CFIndex bufferLength) noexcept {
        if (bufferLength < 0) return -1;
        // The end is tested before the open state, so further reads at the end give 0 instead of
        // the -1 of an unopened or closed stream.
        if (mState == AStreamState::kAtEnd) return 0;
        if (mState != AStreamState::kOpen) return -1;
        // mPosition never passes mLength, so the subtraction cannot wrap. With 10 bytes of which 8
        // are read, a request for 4 gives 2.
        const size_t count = std::min(static_cast<size_t>(bufferLength), mLength - mPosition);
        if (count == 0) {
            // A request for zero bytes also counts 0 but tells nothing about the end, so it leaves
            // the stream open.
            if (bufferLength > 0) mState = AStreamState::kAtEnd;
            return 0;
        }
        std::memcpy(buffer, mBytes + mPosition, count);
        mPosition += count;
        return static_cast<CFIndex>(count);
    }

    // TakeStreamBytes: the chunked reads of CFPropertyListCreateFromStream, in place.
    bool Take(size_t wanted, const UInt8** bytes, size_t* length) noexcept {
        if (mState == AStreamState::kAtEnd) {
            *bytes = mBytes;
            *length = 0;
            return true;
        }
        if (mState != AStreamState::kOpen) return false;
        const size_t remaining = mLength - mPosition;
        const size_t count = wanted == 0 ? remaining : std::min(wanted, remaining);
        *bytes = mBytes + mPosition;
        *length = count;
        // With 10 bytes left, a wanted of 10 takes them and leaves the stream open, while a wanted
        // of 12 takes the same 10 and moves it to its end.
        mPosition += count;
        // A read that finds nothing more ends the stream; asking for everything, or for more
        // than was left, makes one.
        if (wanted == 0 || count < wanted) mState = AStreamState::kAtEnd;
        return true;
    }

    // Just the state changes: the bytes stay until the destructor, so pointers given out by Take
    // outlive the close.
    void Close() noexcept { mState = AStreamState::kClosed; }

private:
    const UInt8* mBytes;
    size_t mLength;
    size_t mPosition = 0;
    CFAllocatorRef mDeallocator;
    AStreamState mState = AStreamState::kNotOpen;
};

class AWriteStream final : public ACFObject {
public:
    static CFTypeID KindTypeID() noexcept {
        static const CFTypeID sID = RegisterKind("CFWriteStream");
        return sID;
    }

    AWriteStream() noexcept : ACFObject(KindTypeID()) {}

    bool Open() noexcept {
        if (mState != AStreamState::kNotOpen) return false;
        mState = AStreamState::kOpen;
        return true;
    }

    CFIndex Write(const UInt8* buffer, CFIndex bufferLength) noexcept {
        if (mState != AStreamState::kOpen || bufferLength < 0) return -1;
        try {
            // The vector either takes the whole chunk or throws and keeps its old contents, so a
            // write is never partial.
            mBytes.insert(mBytes.end(), buffer, buffer + bufferLength);
        } catch (const std::bad_alloc&) {
            return -1;
        }
        return bufferLength;
    }

    void Close() noexcept { mState = AStreamState::kClosed; }

    // Copies what has been written so far whatever the state, so the bytes can be fetched after
    // Close as well as before.
    CFDataRef CopyBytes() const noexcept {
        return CFDataCreate(kCFAllocatorDefault, mBytes.data(),
                            static_cast<CFIndex>(mBytes.size()));
    }

private:
    std::vector<UInt8> mBytes;
    AStreamState mState = AStreamState::kNotOpen;
};

}  // namespace qwplatform::detail

using qwplatform::detail::AReadStream;
using qwplatform::detail::AWriteStream;
using qwplatform::detail::Make;
using qwplatform::detail::RequireMutableKind;
using qwplatform::detail::ToRef;

extern "C" {

const CFStreamPropertyKey kCFStreamPropertyDataWritten = CFSTR("kCFStreamPropertyDataWritten");

CFTypeID CFReadStreamGetTypeID(void) noexcept {
    return AReadStream::KindTypeID();
}

CFTypeID CFWriteStreamGetTypeID(void) noexcept {
    return AWriteStream::KindTypeID();
}

CFReadStreamRef CFReadStreamCreateWithBytesNoCopy(CFAllocatorRef alloc, const UInt8* bytes,
                                                  CFIndex length,
                                                  CFAllocatorRef bytesDeallocator) noexcept {
    (void)alloc;
    if (length < 0 || (bytes == nullptr && length > 0)) return nullptr;
    return ToRef<CFReadStreamRef>(
        Make<AReadStream>(bytes, static_cast<size_t>(length), bytesDeallocator));
}

Boolean CFReadStreamOpen(CFReadStreamRef stream) noexcept {
    return RequireMutableKind<AReadStream>(stream, "CFReadStreamOpen").Open();
}

CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8* buffer, CFIndex bufferLength) noexcept {
    AReadStream& reader = RequireMutableKind<AReadStream>(stream, "CFReadStreamRead");
    if (buffer == nullptr && bufferLength > 0) return -1;
    return reader.Read(buffer, bufferLength);
}

}  // extern "C"

bool qwplatform::detail::TakeStreamBytes(CFReadStreamRef stream, size_t wanted, const UInt8** bytes,
                                         size_t* length) noexcept {
    return RequireMutableKind<AReadStream>(stream, "CFReadStreamRead").Take(wanted, bytes, length);
}

extern "C" {

void CFReadStreamClose(CFReadStreamRef stream) noexcept {
    RequireMutableKind<AReadStream>(stream, "CFReadStreamClose").Close();
}

CFWriteStreamRef CFWriteStreamCreateWithAllocatedBuffers(CFAllocatorRef alloc,
                                                         CFAllocatorRef bufferAllocator) noexcept {
    (void)alloc;
    (void)bufferAllocator;
    return ToRef<CFWriteStreamRef>(Make<AWriteStream>());
}

Boolean CFWriteStreamOpen(CFWriteStreamRef stream) noexcept {
    return RequireMutableKind<AWriteStream>(stream, "CFWriteStreamOpen").Open();
}

CFIndex CFWriteStreamWrite(CFWriteStreamRef stream, const UInt8* buffer,
                           CFIndex bufferLength) noexcept {
    AWriteStream& writer = RequireMutableKind<AWriteStream>(stream, "CFWriteStreamWrite");
    if (buffer == nullptr && bufferLength > 0) return -1;
    return writer.Write(buffer, bufferLength);
}

void CFWriteStreamClose(CFWriteStreamRef stream) noexcept {
    RequireMutableKind<AWriteStream>(stream, "CFWriteStreamClose").Close();
}

CFTypeRef CFWriteStreamCopyProperty(CFWriteStreamRef stream,
                                    CFStreamPropertyKey propertyName) noexcept {
    const AWriteStream& writer =
        RequireMutableKind<AWriteStream>(stream, "CFWriteStreamCopyProperty");
    // A null name or another property answers null. The key is compared by content, so an equal
    // string from elsewhere works too.
    if (propertyName == nullptr || !CFEqual(propertyName, kCFStreamPropertyDataWritten)) {
        return nullptr;
    }
    return writer.CopyBytes();
}

}  // extern "C"
