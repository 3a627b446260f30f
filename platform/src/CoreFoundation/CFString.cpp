// CFString: UTF-16 strings, CFSTR interning and the C++ string helpers of the runtime.
#include "CoreFoundation/CFString-private.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace qwplatform::detail {

namespace {

// Interned CFSTR texts: by literal address first (fast), then by text.
struct AInternTable {
    std::shared_mutex mutex;
    std::unordered_map<const char*, const AString*> byAddress;
    std::unordered_map<std::string, const AString*> byText;
};

AInternTable& Interned() {
    static AInternTable* sTable = new AInternTable;  // lives to the end of the process
    return *sTable;
}

}  // namespace

bool AString::Equal(const ACFObject& other) const noexcept {
    return mUnits == static_cast<const AString&>(other).mUnits;
}

CFHashCode AString::Hash() const noexcept {
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (char16_t unit : mUnits) {
        hash ^= static_cast<uint64_t>(unit);
        hash *= 0x100000001B3ULL;
    }
    return static_cast<CFHashCode>(hash);
}

std::string AString::Description() const {
    std::string text;
    EncodeUTF8(mUnits, text, true);
    return text;
}

std::u16string& AString::MutableUnits(const char* call) noexcept {
    if (!mMutable) Abort(call, "immutable string");
    return mUnits;
}

bool DecodeUTF8(std::string_view bytes, std::u16string& out) {
    std::u16string units;
    units.reserve(bytes.size());
    size_t i = 0;
    const size_t n = bytes.size();
    while (i < n) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        if (b0 < 0x80) {
            units.push_back(static_cast<char16_t>(b0));
            ++i;
            continue;
        }
        size_t extra = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            extra = 1;
            code = b0 & 0x1F;
            minimum = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            extra = 2;
            code = b0 & 0x0F;
            minimum = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            extra = 3;
            code = b0 & 0x07;
            minimum = 0x10000;
        } else {
            return false;
        }
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            code = (code << 6) | (b & 0x3F);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code >= 0x10000) {
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        i += extra + 1;
    }
    out = std::move(units);
    return true;
}

bool EncodeUTF8(std::u16string_view units, std::string& out, bool lossy) {
    std::string text;
    text.reserve(units.size());
    const size_t n = units.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            if (!lossy) return false;
            code = 0xFFFD;
        }
        if (code < 0x80) {
            text.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            text.push_back(static_cast<char>(0xC0 | (code >> 6)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            text.push_back(static_cast<char>(0xE0 | (code >> 12)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            text.push_back(static_cast<char>(0xF0 | (code >> 18)));
            text.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            text.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    out = std::move(text);
    return true;
}

const ACFObject* InternLiteral(const char* text) noexcept {
    AInternTable& table = Interned();
    {
        std::shared_lock<std::shared_mutex> lock(table.mutex);
        auto found = table.byAddress.find(text);
        if (found != table.byAddress.end()) return found->second;
    }
    try {
        std::unique_lock<std::shared_mutex> lock(table.mutex);
        std::string key(text);
        const AString*& slot = table.byText[key];
        if (slot == nullptr) {
            std::u16string units;
            if (!DecodeUTF8(key, units)) Abort("CFSTR", "text is not valid UTF-8");
            auto* string = new AString(std::move(units), false);
            string->MakeImmortal();
            slot = string;
        }
        table.byAddress.emplace(text, slot);
        return slot;
    } catch (const std::bad_alloc&) {
        Abort("CFSTR", "out of memory");
    }
}

CFStringRef CreateStringFromUTF8(std::string_view utf8) noexcept {
    try {
        std::u16string units;
        if (!DecodeUTF8(utf8, units)) return nullptr;
        return ToRef<CFStringRef>(new AString(std::move(units), false));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::u16string_view StringUnits(CFStringRef string, const char* call) noexcept {
    return RequireKind<AString>(string, call).Units();
}

bool StringToUTF8(CFStringRef string, std::string& out, const char* call) noexcept {
    const AString& s = RequireKind<AString>(string, call);
    try {
        return EncodeUTF8(s.Units(), out, false);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace qwplatform::detail

using namespace qwplatform::detail;

namespace {

CFStringRef NewString(std::u16string units) noexcept {
    return ToRef<CFStringRef>(Make<AString>(std::move(units), false));
}

}  // namespace

extern "C" {

CFTypeID CFStringGetTypeID(void) noexcept { return kStringTypeID; }

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str) noexcept {
    const AString& s = RequireKind<AString>(str, "CFStringCreateCopy");
    try {
        return NewString(s.Units());
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFIndex CFStringGetLength(CFStringRef str) noexcept {
    return static_cast<CFIndex>(RequireKind<AString>(str, "CFStringGetLength").Units().size());
}

}  // extern "C"
