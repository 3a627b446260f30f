// CFData: byte buffers, immutable and mutable.
#include <CoreFoundation/CFData.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "CoreFoundation/CFRuntime-private.h"

using namespace qwplatform::detail;

namespace {

// Stores bytes in a vector the object owns, with a flag set at creation that says whether they may
// change. The create calls go through NewData, which copies its input, and edits reach the vector
// through MutableBytes, which checks the flag. Appending and deleting are special cases of
// CFDataReplaceBytes, and CFDataIncreaseLength ends in CFDataSetLength. Wrong arguments, such as a
// range outside the data, go to Abort instead of being reported to the caller.
class AData final : public ACFObject {
public:
    static CFTypeID KindTypeID() noexcept { return kDataTypeID; }

    AData(const UInt8* bytes, size_t length, bool isMutable)
        : ACFObject(kDataTypeID), mBytes(bytes, bytes + length), mMutable(isMutable) {}

    // The cast relies on `other` being of this kind already. Mutability is not compared, so a
    // mutable copy equals its immutable source.
    bool Equal(const ACFObject& other) const noexcept override {
        return mBytes == static_cast<const AData&>(other).mBytes;
    }

    // Uses only the length and the bytes, as Equal does, so equal objects have equal hashes.
    // Multiplying after each xor makes byte order count, and the unsigned product wraps by
    // definition. Editing mutable data changes its hash.
    CFHashCode Hash() const noexcept override {
        uint64_t hash = 0xCBF29CE484222325ULL ^ mBytes.size();
        for (UInt8 byte : mBytes) {
            hash ^= byte;
            hash *= 0x100000001B3ULL;
        }
        return static_cast<CFHashCode>(hash);
    }

    const std::vector<UInt8>& Bytes() const noexcept { return mBytes; }
    std::vector<UInt8>& MutableBytes(const char* call) noexcept {
        if (!mMutable) Abort(call, "immutable data");
        return mBytes;
    }

    // Never null, even when empty.
    const UInt8* Pointer() const noexcept { return mBytes.empty() ? &sEmpty : mBytes.data(); }
    // For empty data this points at a byte shared by all empty objects, so nothing may be written
    // through it until the length is above zero.
    UInt8* MutablePointer() noexcept { return mBytes.empty() ? &sEmpty : mBytes.data(); }

    bool IsMutable() const noexcept { return mMutable; }

private:
    // Not const, because MutablePointer has to return a writable pointer.
    static inline UInt8 sEmpty = 0;
    std::vector<UInt8> mBytes;
    bool mMutable;
};

const AData& DataOf(CFDataRef data, const char* call) {
    return RequireKind<AData>(data, call);
}

std::vector<UInt8>& MutableOf(CFMutableDataRef data, const char* call) {
    return RequireMutableKind<AData>(data, call).MutableBytes(call);
}

// Accepts an empty range at the very end. The length is compared with what is left after the
// location, because adding the two could overflow: with 10 bytes, location 4 and length 7 fail
// since 7 > 6.
void CheckRange(CFRange range, size_t length, const char* call) {
    const auto size = static_cast<CFIndex>(length);
    if (range.location < 0 || range.length < 0 || range.location > size ||
        range.length > size - range.location) {
        Abort(call, "range out of bounds");
    }
}

CFMutableDataRef NewData(const UInt8* bytes, CFIndex length, bool isMutable, const char* call) {
    if (length < 0 || (bytes == nullptr && length > 0)) Abort(call, "null or negative length");
    // Null is allowed for a length of 0 and becomes a valid pointer to an empty range.
    if (bytes == nullptr) bytes = reinterpret_cast<const UInt8*>("");
    return ToRef<CFMutableDataRef>(Make<AData>(bytes, static_cast<size_t>(length), isMutable));
}

}  // namespace

// False for objects of another kind as well as for immutable data.
bool qwplatform::detail::DataIsMutable(CFTypeRef cf) noexcept {
    const AData* object = AsKind<AData>(cf);
    return object != nullptr && object->IsMutable();
}

extern "C" {

CFTypeID CFDataGetTypeID(void) noexcept {
    return kDataTypeID;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) noexcept {
    return NewData(bytes, length, false, "CFDataCreate");
}

// The bytes are copied despite the name, and the caller's buffer is handed to the deallocator
// before returning, so it must not be used afterwards unless the deallocator is kCFAllocatorNull.
CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator) noexcept {
    CFDataRef data = NewData(bytes, length, false, "CFDataCreateWithBytesNoCopy");
    // The caller keeps its buffer when creation fails.
    if (data != nullptr && bytesDeallocator != kCFAllocatorNull) {
        CFAllocatorDeallocate(bytesDeallocator, const_cast<UInt8*>(bytes));
    }
    return data;
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData) noexcept {
    const AData& data = DataOf(theData, "CFDataCreateCopy");
    return NewData(data.Pointer(), static_cast<CFIndex>(data.Bytes().size()), false,
                   "CFDataCreateCopy");
}

// The capacity argument is ignored; the data starts empty and can grow freely.
CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex) noexcept {
    return NewData(nullptr, 0, true, "CFDataCreateMutable");
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef theData) noexcept {
    const AData& data = DataOf(theData, "CFDataCreateMutableCopy");
    return NewData(data.Pointer(), static_cast<CFIndex>(data.Bytes().size()), true,
                   "CFDataCreateMutableCopy");
}

CFIndex CFDataGetLength(CFDataRef theData) noexcept {
    return static_cast<CFIndex>(DataOf(theData, "CFDataGetLength").Bytes().size());
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) noexcept {
    return DataOf(theData, "CFDataGetBytePtr").Pointer();
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) noexcept {
    AData& data = RequireMutableKind<AData>(theData, "CFDataGetMutableBytePtr");
    // Called only for its check of the mutable flag; the pointer comes from MutablePointer, which
    // also covers empty data.
    data.MutableBytes("CFDataGetMutableBytePtr");
    return data.MutablePointer();
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) noexcept {
    const AData& data = DataOf(theData, "CFDataGetBytes");
    CheckRange(range, data.Bytes().size(), "CFDataGetBytes");
    // Comes before the null check, so a null buffer is accepted when nothing is to be copied.
    if (range.length == 0) return;
    if (buffer == nullptr) Abort("CFDataGetBytes", "null buffer");
    std::memcpy(buffer, data.Pointer() + range.location, static_cast<size_t>(range.length));
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) noexcept {
    std::vector<UInt8>& bytes = MutableOf(theData, "CFDataSetLength");
    if (length < 0) Abort("CFDataSetLength", "negative length");
    try {
        // Growing fills with zeros and shrinking cuts the end; growing may move the bytes, so
        // pointers obtained earlier are no longer valid.
        bytes.resize(static_cast<size_t>(length), 0);
    } catch (const std::bad_alloc&) {
        // A length that cannot be had leaves the data as it was; the caller sees the length.
    } catch (const std::length_error&) {
    }
}

void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength) noexcept {
    const size_t length = MutableOf(theData, "CFDataIncreaseLength").size();
    if (extraLength < 0) Abort("CFDataIncreaseLength", "negative length");
    CFDataSetLength(theData, static_cast<CFIndex>(length) + extraLength);
}

// Replaces a range with bytes of any length: putting "XYZ" over location 1, length 2 of "abcdef"
// gives "aXYZdef". An empty range inserts, and no new bytes deletes.
void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes,
                        CFIndex newLength) noexcept {
    const char* call = "CFDataReplaceBytes";
    std::vector<UInt8>& bytes = MutableOf(theData, call);
    CheckRange(range, bytes.size(), call);
    if (newLength < 0 || (newBytes == nullptr && newLength > 0)) {
        Abort(call, "null or negative length");
    }
    try {
        // The new bytes may lie inside the data itself.
        const std::vector<UInt8> copy(newBytes, newBytes + newLength);
        const auto first = bytes.begin() + range.location;
        bytes.erase(first, first + range.length);
        // The position is worked out again because erase invalidated `first`.
        bytes.insert(bytes.begin() + range.location, copy.begin(), copy.end());
    } catch (const std::bad_alloc&) {
        // The erase may already have happened, so the old contents cannot be promised to the
        // caller.
        Abort(call, "out of memory");
    }
}

// An empty range at the end makes the replacement an append; `bytes` may point into the same data,
// since the replacement copies them first.
void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) noexcept {
    const size_t size = MutableOf(theData, "CFDataAppendBytes").size();
    CFDataReplaceBytes(theData, CFRangeMake(static_cast<CFIndex>(size), 0), bytes, length);
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) noexcept {
    CFDataReplaceBytes(theData, range, nullptr, 0);
}

}  // extern "C"
