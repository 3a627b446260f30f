// The string kind and its encoding helpers, shared by the CoreFoundation core sources.
#ifndef QW_PLATFORM_CF_STRING_PRIVATE_H
#define QW_PLATFORM_CF_STRING_PRIVATE_H

#include <CoreFoundation/CFString.h>

#include <atomic>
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

    bool Equal(const ACFObject& other) const noexcept override;
    CFHashCode Hash() const noexcept override;
    std::string Description() const override;

    const AUnits& Units() const noexcept { return mUnits; }
    AUnits& MutableUnits(const char* call) noexcept;
    bool IsMutable() const noexcept { return mMutable; }

private:
    AUnits mUnits;
    bool mMutable;
    // An immutable string's hash, made at its first use (0: not yet); keys are hashed often.
    mutable std::atomic<CFHashCode> mHash{0};
};

// Strict UTF-8 (no overlongs, surrogates or values above U+10FFFF) to UTF-16; false when invalid.
bool DecodeUTF8(std::string_view bytes, std::u16string& out);
bool DecodeUTF8(std::string_view bytes, AUnits& out);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD when lossy, else answers false.
bool EncodeUTF8(std::u16string_view units, std::string& out, bool lossy);

}  // namespace qwplatform::detail

#endif
