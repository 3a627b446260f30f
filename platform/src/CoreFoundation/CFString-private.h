// The string kind and its encoding helpers, shared by the CoreFoundation core sources.
#ifndef QW_PLATFORM_CF_STRING_PRIVATE_H
#define QW_PLATFORM_CF_STRING_PRIVATE_H

#include <CoreFoundation/CFString.h>

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

#include "CoreFoundation/CFRuntime-private.h"

namespace qwplatform::detail {

// A string's UTF-16 units; the buffer of a string of up to 128 units comes from the small
// blocks objects are made from.
using AUnits = std::basic_string<char16_t, std::char_traits<char16_t>, ASmallAllocator<char16_t>>;

class AString final : public ACFObject {
public:
    static CFTypeID KindTypeID() noexcept { return kStringTypeID; }

    AString(AUnits units, bool isMutable)
        : ACFObject(kStringTypeID), mUnits(std::move(units)), mMutable(isMutable) {}
    AString(std::u16string_view units, bool isMutable)
        : ACFObject(kStringTypeID), mUnits(units), mMutable(isMutable) {}

    bool Equal(const ACFObject& other) const noexcept override { return SameUnits(other); }
    CFHashCode Hash() const noexcept override;
    std::string Description() const override;

    // Equal and Hash without the virtual call, for the lookups that compare keys by the
    // thousand: other is a string. Unequal lengths or known unequal hashes answer at once.
    bool SameUnits(const ACFObject& other) const noexcept {
        const AString& that = static_cast<const AString&>(other);
        if (mUnits.size() != that.mUnits.size()) return false;
        const CFHashCode mine = mHash.load(std::memory_order_relaxed);
        const CFHashCode theirs = that.mHash.load(std::memory_order_relaxed);
        if (mine != 0 && theirs != 0 && mine != theirs) return false;
        return mUnits.empty() || std::memcmp(mUnits.data(), that.mUnits.data(),
                                             mUnits.size() * sizeof(char16_t)) == 0;
    }
    CFHashCode KnownHash() const noexcept {
        if (!mMutable) {
            const CFHashCode known = mHash.load(std::memory_order_relaxed);
            if (known != 0) return known;
        }
        return AString::Hash();
    }

    const AUnits& Units() const noexcept { return mUnits; }
    AUnits& MutableUnits(const char* call) noexcept;
    bool IsMutable() const noexcept { return mMutable; }

private:
    AUnits mUnits;
    bool mMutable;
    // An immutable string's hash, made at its first use (0: not yet); keys are hashed often.
    mutable std::atomic<CFHashCode> mHash{0};
};

// CFEqual of two objects (resolved), strings compared inline.
inline bool ObjectsEqual(const ACFObject& a, const ACFObject& b) noexcept {
    if (&a == &b) return true;
    if (a.TypeID() != b.TypeID()) return false;
    if (a.TypeID() == kStringTypeID) return static_cast<const AString&>(a).SameUnits(b);
    return a.Equal(b);
}

// CFHash of an object (resolved), a string's known hash inline.
inline CFHashCode ObjectHash(const ACFObject& object) noexcept {
    if (object.TypeID() == kStringTypeID) return static_cast<const AString&>(object).KnownHash();
    return object.Hash();
}

// Strict UTF-8 (no overlongs, surrogates or values above U+10FFFF) to UTF-16; false when invalid.
bool DecodeUTF8(std::string_view bytes, std::u16string& out);
bool DecodeUTF8(std::string_view bytes, AUnits& out);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD when lossy, else answers false.
bool EncodeUTF8(std::u16string_view units, std::string& out, bool lossy);

}  // namespace qwplatform::detail

#endif
