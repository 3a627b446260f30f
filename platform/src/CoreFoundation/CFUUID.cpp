// CFUUID: UUID objects, their text form and the immortal constant UUIDs.
#include <CoreFoundation/CFUUID.h>
#include <sys/random.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "CoreFoundation/CFRuntime-private.h"

using namespace qwplatform::detail;

namespace {

using ABytes = std::array<UInt8, 16>;

// Wraps sixteen bytes, fixed at construction, as a CF object and converts them to and from text,
// single bytes and the CFUUIDBytes struct. The calls that create a UUID end in NewUUID, which
// makes a separate object each time, so equality and hashing go by the bytes and not by the
// pointer. The constant call differs: it looks the bytes up in a process-wide map under a mutex
// and gives out one immortal object per value.
class AUUID final : public ACFObject {
public:
    static CFTypeID KindTypeID() noexcept { return kUUIDTypeID; }
    explicit AUUID(const ABytes& bytes) : ACFObject(kUUIDTypeID), mBytes(bytes) {}

    // The cast checks nothing itself, so other must already be known to be a UUID.
    bool Equal(const ACFObject& other) const noexcept override {
        return mBytes == static_cast<const AUUID&>(other).mBytes;
    }
    CFHashCode Hash() const noexcept override {
        uint64_t a = 0;
        uint64_t b = 0;
        std::memcpy(&a, mBytes.data(), 8);
        std::memcpy(&b, mBytes.data() + 8, 8);
        // The second half is multiplied before the XOR, so a UUID with two equal halves does not
        // simply cancel out as it would with a ^ b. Unsigned overflow wraps and is well defined.
        return static_cast<CFHashCode>(a ^ (b * 0x9E3779B97F4A7C15ULL));
    }

    // Upper-case 8-4-4-4-12.
    std::string Text() const {
        static const char kHex[] = "0123456789ABCDEF";
        std::string text;
        for (size_t i = 0; i < mBytes.size(); ++i) {
            // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where
            // CFUUIDCreateFromString expects them.
            if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
            text.push_back(kHex[mBytes[i] >> 4]);
            text.push_back(kHex[mBytes[i] & 0xF]);
        }
        return text;
    }

    const ABytes& Bytes() const noexcept { return mBytes; }

private:
    ABytes mBytes;
};

// The mutex must be held for each use of the map. Entries are never removed, so a pointer once
// handed out stays valid.
struct AConstants {
    std::mutex mutex;
    std::map<ABytes, const AUUID*> byBytes;
};

AConstants& Constants() {
    static AConstants* sConstants = new AConstants;  // lives to the end of the process
    return *sConstants;
}

CFUUIDRef NewUUID(const ABytes& bytes) {
    return ToRef<CFUUIDRef>(Make<AUUID>(bytes));
}

// For example, 'c' gives 99 - 97 + 10 = 12. Units outside the three ranges, non-ASCII ones
// included, give -1.
int HexValue(char16_t unit) {
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    return -1;
}

ABytes FromStruct(const CFUUIDBytes& bytes) {
    ABytes out;
    std::memcpy(out.data(), &bytes, out.size());
    return out;
}

}  // namespace

extern "C" {

CFTypeID CFUUIDGetTypeID(void) noexcept {
    return kUUIDTypeID;
}

CFUUIDRef CFUUIDCreate(CFAllocatorRef) noexcept {
    ABytes bytes{};
    size_t filled = 0;
    while (filled < bytes.size()) {
        // A call may deliver fewer bytes than asked, so the loop goes on from filled. The fallback
        // replaces just the missing bytes: after 10 good ones it fills 10 to 15.
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got <= 0) {
            std::random_device device;  // fallback when getrandom is unavailable
            for (; filled < bytes.size(); ++filled) bytes[filled] = static_cast<UInt8>(device());
            break;
        }
        filled += static_cast<size_t>(got);
    }
    // The low four random bits stay: 0xE7 becomes 0x47.
    bytes[6] = static_cast<UInt8>((bytes[6] & 0x0F) | 0x40);  // version 4
    // Here the low six bits stay: 0xE7 becomes 0xA7.
    bytes[8] = static_cast<UInt8>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return NewUUID(bytes);
}

CFUUIDRef CFUUIDCreateWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8,
                                UInt8 byte9, UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13,
                                UInt8 byte14, UInt8 byte15) noexcept {
    return NewUUID(ABytes{byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7, byte8, byte9,
                          byte10, byte11, byte12, byte13, byte14, byte15});
}

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef uuidStr) noexcept {
    const std::u16string_view units = StringUnits(uuidStr, "CFUUIDCreateFromString");
    // The exact length keeps the indexing below in range: the last pair starts at 34 and reads
    // unit 35.
    if (units.size() != 36) return nullptr;
    ABytes bytes{};
    size_t byte = 0;
    for (size_t i = 0; i < units.size();) {
        // The groups between hyphens have even lengths, so a pair never straddles a hyphen and the
        // 32 digits fill the 16 bytes exactly.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (units[i] != '-') return nullptr;
            ++i;
            continue;
        }
        const int high = HexValue(units[i]);
        const int low = HexValue(units[i + 1]);
        // Upper and lower case are both accepted, and the version and variant bits are not
        // checked.
        if (high < 0 || low < 0) return nullptr;
        bytes[byte++] = static_cast<UInt8>((high << 4) | low);
        i += 2;
    }
    return NewUUID(bytes);
}

CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) noexcept {
    return NewUUID(FromStruct(bytes));
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) noexcept {
    const AUUID& object = RequireKind<AUUID>(uuid, "CFUUIDCreateString");
    try {
        return CreateStringFromUTF8(object.Text());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) noexcept {
    const AUUID& object = RequireKind<AUUID>(uuid, "CFUUIDGetUUIDBytes");
    CFUUIDBytes bytes;
    std::memcpy(&bytes, object.Bytes().data(), sizeof bytes);
    return bytes;
}

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2,
                                         UInt8 byte3, UInt8 byte4, UInt8 byte5, UInt8 byte6,
                                         UInt8 byte7, UInt8 byte8, UInt8 byte9, UInt8 byte10,
                                         UInt8 byte11, UInt8 byte12, UInt8 byte13, UInt8 byte14,
                                         UInt8 byte15) noexcept {
    const ABytes bytes{byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
                       byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
    AConstants& constants = Constants();
    std::lock_guard<std::mutex> lock(constants.mutex);
    try {
        // The lookup inserts a null slot for new bytes. If the allocation below throws, the slot
        // stays null and the next call with these bytes tries again.
        const AUUID*& slot = constants.byBytes[bytes];
        if (slot == nullptr) {
            auto* uuid = new AUUID(bytes);
            // This comes before the pointer is stored, so a caller's release cannot free an object
            // that the map still points at.
            uuid->MakeImmortal();
            slot = uuid;
        }
        return ToRef<CFUUIDRef>(slot);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // extern "C"
