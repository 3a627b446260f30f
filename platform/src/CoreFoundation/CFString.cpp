// CFString: UTF-16 strings, CFSTR interning and the C++ string helpers of the runtime.
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFData.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "CoreFoundation/CFString-private.h"

namespace qwplatform::detail {

namespace {

// Interned CFSTR texts: by literal address first (fast), then by text.
// A literal's text address and its interned string.
struct ALiteralEntry {
    // Compared by address, not by content, when a cache slot is checked: a slot may hold another
    // literal that hashes to the same place.
    const char* text;
    // Immortal and shared: literals with equal text at different addresses have separate entries
    // that point at the same string.
    const AString* string;
};

struct AInternTable {
    // Room for the literals a process meets made once: the first uses, a few hundred, then
    // never grow the tables.
    static constexpr size_t kExpectedLiterals = 128;
    // Reserving in the constructor means the cost is paid once, when Interned first makes the
    // table.
    AInternTable() {
        byAddress.reserve(kExpectedLiterals);
        byText.reserve(kExpectedLiterals);
    }
    // Taken shared to look up an address and exclusive to add one; both maps are covered by it.
    std::shared_mutex mutex;
    std::unordered_map<const char*, ALiteralEntry> byAddress;  // entries never move or go
    // Keyed by the literals' own texts, which live as long as the process: no copy is made.
    std::unordered_map<std::string_view, const AString*> byText;
};

// Allocated and never deleted, so strings and entries stay valid for code that still runs while
// static objects are being destroyed.
AInternTable& Interned() {
    static AInternTable* sTable = new AInternTable;  // lives to the end of the process
    return *sTable;
}

}  // namespace

// Mixes the UTF-16 units one by one, xor first and multiply second, so the order of the units
// matters. Equal contents give equal hashes whether or not a string is mutable, which lets both
// kinds meet as dictionary keys.
CFHashCode AString::Hash() const noexcept {
    if (!mMutable) {
        // Relaxed order is enough: the units of an immutable string do not change, so threads that
        // race here compute and store the same value, and no other data hangs on seeing it.
        const CFHashCode known = mHash.load(std::memory_order_relaxed);
        if (known != 0) return known;
    }
    uint64_t hash = 0xCBF29CE484222325ULL;
    for (char16_t unit : mUnits) {
        hash ^= static_cast<uint64_t>(unit);
        hash *= 0x100000001B3ULL;
    }
    // A mutable string never stores its hash, since the next edit would make it stale and
    // SameUnits would then reject equal strings. A hash that happens to be 0 is just computed
    // again at the next call.
    if (!mMutable) mHash.store(static_cast<CFHashCode>(hash), std::memory_order_relaxed);
    return static_cast<CFHashCode>(hash);
}

// Encodes in lossy mode, so an unpaired surrogate shows up as U+FFFD and the description does not
// come out empty.
std::string AString::Description() const {
    std::string text;
    EncodeUTF8(mUnits, text, true);
    return text;
}

// The gate to editing. Immutable strings abort here, which is what keeps their cached hash true
// and lets threads read them without a lock.
AUnits& AString::MutableUnits(const char* call) noexcept {
    if (!mMutable) Abort(call, "immutable string");
    return mUnits;
}

namespace {

// Strict decoder behind both DecodeUTF8 overloads. It builds the result in a local buffer and
// moves it to out at the end, so out keeps its old value when the bytes are invalid.
template <class Units>
bool DecodeUTF8Into(std::string_view bytes, Units& out) {
    const size_t n = bytes.size();
    // The 7-bit start (mostly the whole text) is widened in one pass, without a check per unit
    // of the room left.
    size_t i = 0;
    while (i < n && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
    // Holds the ASCII prefix at its exact size; for a text that is ASCII throughout, this is the
    // one allocation needed.
    Units units(i, u'\0');
    for (size_t k = 0; k < i; ++k) units[k] = static_cast<char16_t>(bytes[k]);
    if (i == n) {
        out = std::move(units);
        return true;
    }
    // The byte count bounds the unit count: sequences of one, two or three bytes give one unit,
    // and four bytes give two. The pushes below therefore do not reallocate.
    units.reserve(n);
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
        // Lead bytes 0xC0 and 0xC1 could start only overlong forms, and those above 0xF4 only
        // values past U+10FFFF, so they fall to the final else together with stray continuation
        // bytes.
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
        // Rejects a sequence cut off by the end of the text before its bytes are read. With E2 82
        // at the end, n - i is 2 and extra is 2, so the decode fails.
        if (n - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits. E2 82 AC starts as 0x2, becomes 0x82 after the
            // second byte and 0x20AC after the third.
            code = (code << 6) | (b & 0x3F);
        }
        // The minimum catches overlong forms that a valid lead byte lets through: E0 80 80 decodes
        // to 0, below 0x800. The upper bound is still needed because F4 90 80 80 gives 0x110000.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        if (code >= 0x10000) {
            // Splits the value into a surrogate pair. U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and whose lower ten bits 0x200 give DE00.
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

}  // namespace

bool DecodeUTF8(std::string_view bytes, std::u16string& out) {
    return DecodeUTF8Into(bytes, out);
}

bool DecodeUTF8(std::string_view bytes, AUnits& out) {
    return DecodeUTF8Into(bytes, out);
}

// Builds the bytes in a local string and moves them out at the end, so a false answer leaves out
// as it was.
bool EncodeUTF8(std::u16string_view units, std::string& out, bool lossy) {
    std::string text;
    // A lower bound for the size, exact for ASCII; longer sequences let the string grow.
    text.reserve(units.size());
    const size_t n = units.size();
    for (size_t i = 0; i < n; ++i) {
        char32_t code = units[i];
        // Joins a pair into one code point and skips its second half. D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200, which is U+1F600. The i + 1 < n test comes first, so a high surrogate at
        // the end is not paired with memory past it.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < n && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            // The loop's own increment steps over the first half; this one steps over the second.
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            if (!lossy) return false;
            // The replacement character then takes the three-byte branch below, like other code
            // points under 0x10000.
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

// Literals already resolved, by the address of their text, without the table's lock: each
// slot points at an entry of the table, which lives to the end of the process.
constexpr size_t kLiteralSlots = 1024;
// A direct-mapped cache: one slot holds one literal, and two literals sharing a slot replace each
// other. Static storage starts out null, which InternLiteral reads as empty.
std::atomic<const ALiteralEntry*> sLiteralSlots[kLiteralSlots];

// Turns the address of a literal's text into its immortal string in three steps: the lock-free
// slot, the address map under a shared lock, then the text map under the exclusive lock. The text
// must stay in place and unchanged for the whole process, because the tables keep pointers into
// it.
const ACFObject* InternLiteral(const char* text) noexcept {
    const auto bits = reinterpret_cast<uintptr_t>(text);
    // Drops the low three address bits, multiplies to spread the rest, then takes the slot from
    // bits 40 and up of the product, where the multiplication has mixed the bits well.
    std::atomic<const ALiteralEntry*>& cached =
        sLiteralSlots[((bits >> 3) * 0x9E3779B97F4A7C15ULL >> 40) % kLiteralSlots];
    // Acquire pairs with the release stores below: a thread that sees the pointer also sees the
    // finished entry and the string it names.
    const ALiteralEntry* entry = cached.load(std::memory_order_acquire);
    if (entry != nullptr && entry->text == text) return entry->string;
    AInternTable& table = Interned();
    // Slots are never emptied, and interning a literal fills its slot: an empty slot means a
    // literal met for the first time (or being interned by another thread, which the
    // exclusive part below meets), so only a slot taken by another literal asks the table.
    if (entry != nullptr) {
        std::shared_lock<std::shared_mutex> lock(table.mutex);
        auto found = table.byAddress.find(text);
        if (found != table.byAddress.end()) {
            // Takes the slot back for this literal. The address of the map's value may be kept
            // because unordered_map does not move its nodes when it rehashes.
            cached.store(&found->second, std::memory_order_release);
            return found->second.string;
        }
    }
    try {
        std::unique_lock<std::shared_mutex> lock(table.mutex);
        const std::string_view key(text);
        // operator[] adds a null entry for a new text, so a null slot marks a string still to be
        // made. The reference stays valid while byAddress is changed below, since that is another
        // map.
        const AString*& slot = table.byText[key];
        if (slot == nullptr) {
            AUnits units;
            if (!DecodeUTF8(key, units)) Abort("CFSTR", "text is not valid UTF-8");
            auto* string = new AString(std::move(units), false);
            // Done before the string is published, so no other thread sees it as a counted object;
            // it also takes the string out of the live object count.
            string->MakeImmortal();
            slot = string;
        }
        // If another thread added this address while the lock was awaited, emplace keeps that
        // entry and added.first points at it, so both threads return the same string.
        const auto added = table.byAddress.emplace(text, ALiteralEntry{text, slot});
        cached.store(&added.first->second, std::memory_order_release);
        return slot;
    } catch (const std::bad_alloc&) {
        Abort("CFSTR", "out of memory");
    }
}

// A null result means invalid UTF-8 or no memory; the caller cannot tell which. Exceptions stop
// here because the function is noexcept.
CFStringRef CreateStringFromUTF8(std::string_view utf8) noexcept {
    try {
        AUnits units;
        if (!DecodeUTF8(utf8, units)) return nullptr;
        return ToRef<CFStringRef>(new AString(std::move(units), false));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The view points into the string's own buffer, so it must not be used after the string is
// released or, if mutable, edited.
std::u16string_view StringUnits(CFStringRef string, const char* call) noexcept {
    return RequireKind<AString>(string, call).Units();
}

bool StringToUTF8(CFStringRef string, std::string& out, const char* call) noexcept {
    const AString& s = RequireKind<AString>(string, call);
    try {
        // Strict mode: a string with an unpaired surrogate answers false, as does a lack of
        // memory, and out is then unchanged.
        return EncodeUTF8(s.Units(), out, false);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace qwplatform::detail

using namespace qwplatform::detail;

namespace {

#include "CFCaseTable.inc"

// Settles the byte order of kCFStringEncodingUTF16, which names none itself; a byte order mark can
// still override it when decoding.
constexpr bool kHostLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The mapping is one unit to one unit, so changing case keeps a string's length and can be done in
// place. Units at or past the table's limit are returned as they are.
char16_t LowerUnit(char16_t unit) {
    return unit < kCaseTableLimit ? kLowerCase[unit] : unit;
}
char16_t UpperUnit(char16_t unit) {
    return unit < kCaseTableLimit ? kUpperCase[unit] : unit;
}
// Upper case first, then lower: two different lower-case units that share one upper case come out
// equal, which lowering alone would miss.
char16_t FoldUnit(char16_t unit) {
    return LowerUnit(UpperUnit(unit));
}

// Covers space and the five controls from tab to carriage return. The number parsers skip just
// these, while trimming uses the wider set below.
bool IsASCIISpace(char16_t unit) {
    return unit == ' ' || (unit >= '\t' && unit <= '\r');
}

// The listed spaces all fit in one unit, so a surrogate half never matches and trimming cannot cut
// into a pair.
bool IsWhiteSpace(char16_t unit) {
    return (unit >= 0x09 && unit <= 0x0D) || unit == 0x20 || unit == 0x85 || unit == 0xA0 ||
           unit == 0x1680 || (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 ||
           unit == 0x2029 || unit == 0x202F || unit == 0x205F || unit == 0x3000;
}

bool IsDigit(char16_t unit) {
    return unit >= '0' && unit <= '9';
}

// Resolves a string argument; call is the public function's name, passed along for the runtime's
// checks.
const AString& Str(CFStringRef string, const char* call) {
    return RequireKind<AString>(string, call);
}

// Two checks in one: the kind of the object, then through MutableUnits that it may be edited.
// Callers run it before other work so that a wrong target stops before anything is changed.
AUnits& Mutable(CFMutableStringRef string, const char* call) {
    return RequireMutableKind<AString>(string, call).MutableUnits(call);
}

// Aborts unless the range lies within the length. An empty range at the very end passes, which is
// how appending works: location 5 and length 0 suit a string of 5 units.
void CheckRange(CFRange range, size_t length, const char* call) {
    const auto size = static_cast<CFIndex>(length);
    // The length is compared with size - location instead of adding location and length, whose sum
    // could overflow. The earlier tests have already shown that the difference is not negative.
    if (range.location < 0 || range.length < 0 || range.location > size ||
        range.length > size - range.location) {
        Abort(call, "range out of bounds");
    }
}

CFStringRef NewString(AUnits&& units, bool isMutable = false) noexcept {
    return ToRef<CFStringRef>(Make<AString>(std::move(units), isMutable));
}
CFStringRef NewString(std::u16string_view units, bool isMutable = false) noexcept {
    return ToRef<CFStringRef>(Make<AString>(units, isMutable));
}

// The list EncodeUnits and the size queries rely on. EncodeUnits treats an encoding that is listed
// here but has no case of its own as UTF-16, so a new entry needs a case there as well.
bool KnownEncoding(CFStringEncoding encoding) {
    switch (encoding) {
        case kCFStringEncodingASCII:
        case kCFStringEncodingUTF8:
        case kCFStringEncodingISOLatin1:
        case kCFStringEncodingUTF16:
        case kCFStringEncodingUTF16BE:
        case kCFStringEncodingUTF16LE:
            return true;
        default:
            return false;
    }
}

bool IsUTF16(CFStringEncoding encoding) {
    return encoding == kCFStringEncodingUTF16 || encoding == kCFStringEncodingUTF16BE ||
           encoding == kCFStringEncodingUTF16LE;
}

// Bytes in an encoding to UTF-16; false when invalid or the encoding is unknown. An external
// representation may start with a BOM: it chooses the UTF-16 order and is dropped (a UTF-8 BOM
// is dropped too).
template <class Units>
bool DecodeBytes(const UInt8* bytes, size_t count, CFStringEncoding encoding, bool external,
                 Units& out) {
    // The single-byte and UTF-16 cases fill this buffer and hand it over after the switch, so a
    // failure leaves out alone; UTF-8 writes through DecodeUTF8, which keeps the same promise.
    Units units;
    switch (encoding) {
        case kCFStringEncodingUTF8: {
            std::string_view view(reinterpret_cast<const char*>(bytes), count);
            // The mark is dropped just for an external representation; otherwise EF BB BF decodes
            // to the unit U+FEFF and stays in the string.
            if (external && count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB &&
                bytes[2] == 0xBF) {
                view.remove_prefix(3);
            }
            return DecodeUTF8(view, out);
        }
        case kCFStringEncodingASCII:
        case kCFStringEncodingISOLatin1: {
            // ASCII refuses bytes from 0x80 up. For Latin-1 the limit is the largest byte, so the
            // test below cannot fail, and each byte value is its own code point.
            const UInt8 limit = encoding == kCFStringEncodingASCII ? 0x7F : 0xFF;
            // Sized once and written in place: a unit per byte.
            units.resize(count);
            for (size_t i = 0; i < count; ++i) {
                if (bytes[i] > limit) return false;
                units[i] = bytes[i];
            }
            break;
        }
        case kCFStringEncodingUTF16:
        case kCFStringEncodingUTF16BE:
        case kCFStringEncodingUTF16LE: {
            // The count is even from here on, so reading bytes[i + 1] in the loop stays inside the
            // buffer.
            if (count % 2 != 0) return false;
            bool little = encoding == kCFStringEncodingUTF16LE ||
                          (encoding == kCFStringEncodingUTF16 && kHostLittleEndian);
            size_t i = 0;
            // A mark overrides even an encoding that names its order. FF FE 41 00 gives the single
            // unit U+0041 although UTF16BE was asked for; without the external flag the first two
            // bytes would become a unit of their own.
            if (external && count >= 2) {
                if (bytes[0] == 0xFE && bytes[1] == 0xFF) {
                    little = false;
                    i = 2;
                } else if (bytes[0] == 0xFF && bytes[1] == 0xFE) {
                    little = true;
                    i = 2;
                }
            }
            units.reserve((count - i) / 2);
            for (; i < count; i += 2) {
                // Little-endian takes the low byte first: 41 00 is 0x0041, where big-endian would
                // read 0x4100. Surrogates are passed through without a check for pairs.
                units.push_back(little ? static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))
                                       : static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]));
            }
            break;
        }
        default:
            return false;
    }
    out = std::move(units);
    return true;
}

// How far an encoding got: units of the source consumed and bytes produced. Fewer units than the
// source holds means it stopped early, which is how callers notice a loss.
struct AEncoded {
    CFIndex units;
    CFIndex bytes;
};

// UTF-16 to an encoding. Stops at the first unit the encoding cannot hold when lossByte is 0
// (else writes lossByte for it), and before a character that would pass maxLength (unless
// buffer is null: then it counts the bytes needed).
AEncoded EncodeUnits(std::u16string_view units, CFStringEncoding encoding, UInt8 lossByte,
                     bool external, UInt8* buffer, CFIndex maxLength) {
    // Reports nothing done. For an empty string that looks the same as success, so callers that
    // answer yes or no ask KnownEncoding as well.
    if (!KnownEncoding(encoding)) return {0, 0};
    CFIndex used = 0;
    // With a null buffer everything fits and maxLength is ignored, so a first pass can measure and
    // a second pass with the same arguments can write.
    auto fits = [&](CFIndex size) { return buffer == nullptr || used + size <= maxLength; };
    auto put = [&](const UInt8* bytes, int size) {
        if (buffer != nullptr) {
            for (int k = 0; k < size; ++k) buffer[used + k] = bytes[k];
        }
        used += size;
    };
    const bool little = encoding == kCFStringEncodingUTF16LE ||
                        (encoding == kCFStringEncodingUTF16 && kHostLittleEndian);
    // Just the order-neutral UTF-16 gets a mark; UTF16BE, UTF16LE and UTF-8 are written without
    // one. On a little-endian host the mark is FF FE, and it counts towards the bytes used.
    if (external && encoding == kCFStringEncodingUTF16) {
        const UInt8 bom[2] = {static_cast<UInt8>(little ? 0xFF : 0xFE),
                              static_cast<UInt8>(little ? 0xFE : 0xFF)};
        if (!fits(2)) return {0, 0};
        put(bom, 2);
    }
    size_t i = 0;
    const size_t count = units.size();
    if (encoding == kCFStringEncodingUTF8 || encoding == kCFStringEncodingASCII ||
        encoding == kCFStringEncodingISOLatin1) {
        // The ASCII run at the start, one byte per unit, as far as the buffer holds it.
        size_t run = 0;
        while (run < count && units[run] < 0x80) ++run;
        if (buffer != nullptr) {
            // Limits the run to the room left. With "hello" and a maxLength of 3, three bytes are
            // copied, and the loop below then finds that the next unit does not fit and returns 3
            // and 3.
            const CFIndex room = maxLength > used ? maxLength - used : 0;
            if (static_cast<CFIndex>(run) > room) run = static_cast<size_t>(room);
            for (size_t k = 0; k < run; ++k) buffer[used + k] = static_cast<UInt8>(units[k]);
        }
        used += static_cast<CFIndex>(run);
        i = run;
    }
    while (i < count) {
        const char16_t unit = units[i];
        UInt8 bytes[4];
        int size = -1;  // -1: the encoding cannot hold the unit
        // Counts source units, not bytes; it becomes 2 for a surrogate pair, so that both halves
        // are consumed or neither is.
        size_t consumed = 1;
        switch (encoding) {
            case kCFStringEncodingUTF8:
                if (unit < 0x80) {
                    bytes[0] = static_cast<UInt8>(unit);
                    size = 1;
                } else if (unit < 0x800) {
                    bytes[0] = static_cast<UInt8>(0xC0 | (unit >> 6));
                    bytes[1] = static_cast<UInt8>(0x80 | (unit & 0x3F));
                    size = 2;
                } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < count &&
                           units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                    // The four-byte form needs the whole code point. D83D DE00 gives 0x1F600,
                    // written as F0 9F 98 80; with three bytes of room the pair is left out
                    // entirely.
                    const char32_t code =
                        0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                    bytes[0] = static_cast<UInt8>(0xF0 | (code >> 18));
                    bytes[1] = static_cast<UInt8>(0x80 | ((code >> 12) & 0x3F));
                    bytes[2] = static_cast<UInt8>(0x80 | ((code >> 6) & 0x3F));
                    bytes[3] = static_cast<UInt8>(0x80 | (code & 0x3F));
                    size = 4;
                    consumed = 2;
                } else if (unit < 0xD800 || unit > 0xDFFF) {
                    bytes[0] = static_cast<UInt8>(0xE0 | (unit >> 12));
                    bytes[1] = static_cast<UInt8>(0x80 | ((unit >> 6) & 0x3F));
                    bytes[2] = static_cast<UInt8>(0x80 | (unit & 0x3F));
                    size = 3;
                }
                break;
            case kCFStringEncodingASCII:
            case kCFStringEncodingISOLatin1:
                // A surrogate pair is two units here, each above the limit, so with a loss byte it
                // yields two of them.
                if (unit <= (encoding == kCFStringEncodingASCII ? 0x7F : 0xFF)) {
                    bytes[0] = static_cast<UInt8>(unit);
                    size = 1;
                }
                break;
            // Units are copied as they stand, so this case always has a size and the loss byte
            // plays no part in it.
            default:  // UTF-16
                bytes[0] = static_cast<UInt8>(little ? unit & 0xFF : unit >> 8);
                bytes[1] = static_cast<UInt8>(little ? unit >> 8 : unit & 0xFF);
                size = 2;
                break;
        }
        if (size < 0) {
            // Stops at the unit that cannot be held, keeping what was encoded before it; the
            // returned count tells the caller where.
            if (lossByte == 0) break;
            bytes[0] = lossByte;
            size = 1;
        }
        // Ends the loop instead of skipping ahead, so the output stands for an unbroken prefix of
        // the source even if a later, shorter character would have fitted.
        if (!fits(size)) break;
        put(bytes, size);
        i += consumed;
    }
    return {static_cast<CFIndex>(i), used};
}

CFStringRef CreateFromBytes(const UInt8* bytes, CFIndex count, CFStringEncoding encoding,
                            bool external, const char* call) noexcept {
    // Bad arguments are treated as a programming error and abort, whereas bytes that do not
    // decode, or an unknown encoding, give null.
    if (count < 0 || (bytes == nullptr && count > 0)) Abort(call, "null or negative byte count");
    try {
        AUnits units;
        if (!DecodeBytes(bytes, static_cast<size_t>(count), encoding, external, units)) {
            return nullptr;
        }
        return NewString(std::move(units));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFStringRef CreateFromCString(const char* text, CFStringEncoding encoding, const char* call) {
    if (text == nullptr) Abort(call, "null text");
    // The length comes from strlen, so the text ends at its first zero byte, whatever the
    // encoding.
    return CreateFromBytes(reinterpret_cast<const UInt8*>(text),
                           static_cast<CFIndex>(std::strlen(text)), encoding, false, call);
}

CFStringRef CreateFromPascal(ConstStr255Param text, CFStringEncoding encoding, const char* call) {
    if (text == nullptr) Abort(call, "null text");
    // A Pascal string starts with its length in one byte and has no terminator, so it holds at
    // most 255 bytes, and a length of 0 gives an empty string.
    return CreateFromBytes(text + 1, text[0], encoding, false, call);
}

// The NoCopy forms copy; the caller's buffer is freed afterwards unless the deallocator is
// kCFAllocatorNull. When creation fails the caller keeps the buffer (it sees null).
void FreeContents(CFStringRef created, const void* buffer, CFAllocatorRef deallocator) {
    if (created == nullptr || deallocator == kCFAllocatorNull) return;
    // This ends in std::free even for a null allocator, so the buffer must come from malloc and
    // must not be touched by the caller afterwards.
    CFAllocatorDeallocate(deallocator, const_cast<void*>(buffer));
}

// Compares unit by unit, so the order is that of UTF-16 code units, not that of a language. The
// first difference decides; if there is none the shorter string comes first, so "ab" is less than
// "abc".
int CompareUnits(std::u16string_view a, std::u16string_view b, bool caseless) {
    const size_t count = std::min(a.size(), b.size());
    for (size_t i = 0; i < count; ++i) {
        const char16_t x = caseless ? FoldUnit(a[i]) : a[i];
        const char16_t y = caseless ? FoldUnit(b[i]) : b[i];
        if (x != y) return x < y ? kCFCompareLessThan : kCFCompareGreaterThan;
    }
    if (a.size() == b.size()) return kCFCompareEqualTo;
    return a.size() < b.size() ? kCFCompareLessThan : kCFCompareGreaterThan;
}

// First (last when backwards) match of needle within [location, location + length).
bool FindUnits(std::u16string_view haystack, std::u16string_view needle, size_t location,
               size_t length, CFOptionFlags options, size_t& at) {
    // An empty needle is never found, which the callers inherit: an empty prefix is not a prefix
    // here. The size test also keeps the computation of last from wrapping below zero.
    if (needle.empty() || needle.size() > length) return false;
    const bool caseless = (options & kCFCompareCaseInsensitive) != 0;
    const bool backwards = (options & kCFCompareBackwards) != 0;
    const bool anchored = (options & kCFCompareAnchored) != 0;
    // Reads haystack up to start + needle.size(), so it must be called with starts from first to
    // last only.
    auto matches = [&](size_t start) {
        for (size_t k = 0; k < needle.size(); ++k) {
            const char16_t x = haystack[start + k];
            const char16_t y = needle[k];
            if (caseless ? FoldUnit(x) != FoldUnit(y) : x != y) return false;
        }
        return true;
    };
    const size_t first = location;
    // The last start at which the needle still ends inside the range. Location 2, length 5 and a
    // needle of 3 give 4, so the match would cover units 4 to 6.
    const size_t last = location + length - needle.size();
    // An anchored search tests one place: the start of the range or, when backwards, the position
    // where the needle touches its end.
    if (anchored) {
        const size_t start = backwards ? last : first;
        if (!matches(start)) return false;
        at = start;
        return true;
    }
    if (!backwards) {
        for (size_t start = first; start <= last; ++start) {
            if (matches(start)) {
                at = start;
                return true;
            }
        }
        return false;
    }
    // The comparison uses start before it is decremented, so the body sees last down to first.
    // Written this way the unsigned counter ends properly when first is 0.
    for (size_t start = last + 1; start-- > first;) {
        if (matches(start)) {
            at = start;
            return true;
        }
    }
    return false;
}

bool IsOneOf(char16_t unit, const char* set) {
    // Zero is excluded because strchr would match the set's terminator. Units from 0x80 up are
    // excluded because the cast would cut them: U+012D would turn into 0x2D, the minus sign.
    return unit != 0 && unit < 0x80 && std::strchr(set, static_cast<char>(unit)) != nullptr;
}

template <class T>
void AppendPrintf(AUnits& out, const std::string& spec, T value) {
    // uselocale affects the calling thread alone. The C locale keeps the decimal separator a point
    // whatever locale the program runs in.
    const locale_t previous = uselocale(CLocale());
    // The first call measures, the second writes. The extra byte in the second is for the
    // terminator, which lands on the string's own.
    const int size = std::snprintf(nullptr, 0, spec.c_str(), value);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) std::snprintf(&text[0], text.size() + 1, spec.c_str(), value);
    uselocale(previous);
    // The cast to unsigned char matters where char is signed: byte 0xE9 must become U+00E9, not
    // 0xFFE9.
    for (char byte : text) out.push_back(static_cast<unsigned char>(byte));  // ASCII or Latin-1
}

// The length modifier of a conversion, which decides the type that is read from the argument list.
enum class ALength { kNone, kChar, kShort, kLong, kLongLong, kSize, kMax, kPtrDiff, kLongDouble };

// printf-style formatting with %@; false on a positional argument, an unknown conversion or
// %s text that is not UTF-8.
bool AppendFormatted(AUnits& out, std::u16string_view format, va_list args) {
    // Walks the format once. Each directive is rebuilt as a narrow printf spec of flags, width and
    // precision, its argument is read with the type its length calls for, and snprintf does the
    // layout. Arguments must be read strictly in order, width, precision, then value, or the later
    // ones would be misread.
    const size_t count = format.size();
    size_t i = 0;
    while (i < count) {
        if (format[i] != '%') {
            out.push_back(format[i++]);
            continue;
        }
        ++i;
        std::string spec = "%";
        while (i < count && IsOneOf(format[i], "-+ #0'"))
            spec.push_back(static_cast<char>(format[i++]));
        if (i < count && format[i] == '*') {
            // A negative width needs no special case: -8 is written into the spec as "-8", which
            // printf reads as the left-align flag and a width of 8.
            spec += std::to_string(va_arg(args, int));
            ++i;
        } else {
            while (i < count && IsDigit(format[i])) spec.push_back(static_cast<char>(format[i++]));
        }
        if (i < count && format[i] == '$') return false;
        if (i < count && format[i] == '.') {
            ++i;
            if (i < count && format[i] == '*') {
                const int precision = va_arg(args, int);
                // A negative precision counts as none given, as in printf, so nothing is added to
                // the spec.
                if (precision >= 0) spec += "." + std::to_string(precision);
                ++i;
            } else {
                // A point without digits is kept, since printf takes it as a precision of 0: "%.f"
                // of 2.7 gives "3".
                spec.push_back('.');
                while (i < count && IsDigit(format[i]))
                    spec.push_back(static_cast<char>(format[i++]));
            }
        }
        ALength length = ALength::kNone;
        // The two-letter lengths are tested first; otherwise "hh" would be read as "h" with a
        // second "h" as the conversion.
        if (i + 1 < count && format[i] == 'h' && format[i + 1] == 'h') {
            length = ALength::kChar;
            i += 2;
        } else if (i + 1 < count && format[i] == 'l' && format[i + 1] == 'l') {
            length = ALength::kLongLong;
            i += 2;
        } else if (i < count && IsOneOf(format[i], "hlqzjtL")) {
            switch (format[i]) {
                case 'h':
                    length = ALength::kShort;
                    break;
                case 'l':
                    length = ALength::kLong;
                    break;
                case 'q':
                    length = ALength::kLongLong;
                    break;
                case 'z':
                    length = ALength::kSize;
                    break;
                case 'j':
                    length = ALength::kMax;
                    break;
                case 't':
                    length = ALength::kPtrDiff;
                    break;
                default:
                    length = ALength::kLongDouble;
                    break;
            }
            ++i;
        }
        // The format ended inside a directive, as a lone "%" at the end does, and the whole
        // formatting fails.
        if (i >= count) return false;
        const char16_t conversion = format[i++];
        switch (conversion) {
            case '%':
                // Uses no argument and ignores flags, width or precision that stood before it.
                out.push_back('%');
                break;
            case '@': {
                // A string is appended unit for unit, so nothing is lost on the way through UTF-8;
                // other objects go through their description, and null prints as "(null)". The
                // collected spec is not used, so a width has no effect on %@.
                const ACFObject* object = Resolve(va_arg(args, CFTypeRef));
                if (object != nullptr && object->TypeID() == kStringTypeID) {
                    out += static_cast<const AString*>(object)->Units();
                } else {
                    std::u16string units;
                    const std::string text =
                        object != nullptr ? object->Description() : std::string("(null)");
                    if (!DecodeUTF8(text, units)) return false;
                    out += units;
                }
                break;
            }
            case 'd':
            case 'i': {
                // Small types arrive widened to int, so they are read as int and cut back by the
                // cast: "%hhd" with 300 prints 44.
                long long value = 0;
                switch (length) {
                    case ALength::kChar:
                        value = static_cast<signed char>(va_arg(args, int));
                        break;
                    case ALength::kShort:
                        value = static_cast<short>(va_arg(args, int));
                        break;
                    case ALength::kLong:
                        value = va_arg(args, long);
                        break;
                    case ALength::kLongLong:
                        value = va_arg(args, long long);
                        break;
                    case ALength::kSize:
                        value = va_arg(args, ssize_t);
                        break;
                    case ALength::kMax:
                        value = va_arg(args, intmax_t);
                        break;
                    case ALength::kPtrDiff:
                        value = va_arg(args, ptrdiff_t);
                        break;
                    default:
                        value = va_arg(args, int);
                        break;
                }
                // The value now is a long long whatever was read, so one length serves them all:
                // "%-5hd" goes to snprintf as "%-5lld".
                AppendPrintf(out, spec + "lld", value);
                break;
            }
            case 'u':
            case 'o':
            case 'x':
            case 'X': {
                // The same scheme as for signed values. The cast to the small type drops the
                // widened bits, so "%hhx" with -1 prints "ff", not "ffffffff".
                unsigned long long value = 0;
                switch (length) {
                    case ALength::kChar:
                        value = static_cast<unsigned char>(va_arg(args, unsigned int));
                        break;
                    case ALength::kShort:
                        value = static_cast<unsigned short>(va_arg(args, unsigned int));
                        break;
                    case ALength::kLong:
                        value = va_arg(args, unsigned long);
                        break;
                    case ALength::kLongLong:
                        value = va_arg(args, unsigned long long);
                        break;
                    case ALength::kSize:
                        value = va_arg(args, size_t);
                        break;
                    case ALength::kMax:
                        value = va_arg(args, uintmax_t);
                        break;
                    case ALength::kPtrDiff:
                        value = va_arg(args, ptrdiff_t);
                        break;
                    default:
                        value = va_arg(args, unsigned int);
                        break;
                }
                AppendPrintf(out, spec + "ll" + static_cast<char>(conversion), value);
                break;
            }
            case 'f':
            case 'F':
            case 'e':
            case 'E':
            case 'g':
            case 'G':
            case 'a':
            case 'A':
                // long double keeps its own path because its argument differs in type and must be
                // read and printed as such. A float arrives as double, so the other lengths need
                // no distinction.
                if (length == ALength::kLongDouble) {
                    AppendPrintf(out, spec + "L" + static_cast<char>(conversion),
                                 va_arg(args, long double));
                } else {
                    AppendPrintf(out, spec + static_cast<char>(conversion), va_arg(args, double));
                }
                break;
            case 'c':
                AppendPrintf(out, spec + "c", va_arg(args, int));
                break;
            case 'p':
                AppendPrintf(out, spec + "p", va_arg(args, void*));
                break;
            case 's': {
                const char* text = va_arg(args, const char*);
                if (text == nullptr) text = "(null)";
                // Formats like AppendPrintf, but the result is UTF-8 and has to be decoded instead
                // of widened byte by byte. Width and precision count bytes, so a precision that
                // cuts a multi-byte character makes the decode fail.
                const locale_t previous = uselocale(CLocale());
                spec += "s";
                const int size = std::snprintf(nullptr, 0, spec.c_str(), text);
                std::string bytes(size > 0 ? static_cast<size_t>(size) : 0, '\0');
                if (size > 0) std::snprintf(&bytes[0], bytes.size() + 1, spec.c_str(), text);
                uselocale(previous);
                std::u16string units;
                if (!DecodeUTF8(bytes, units)) return false;
                out += units;
                break;
            }
            default:
                return false;
        }
    }
    return true;
}

CFStringRef CreateFormatted(CFStringRef format, va_list arguments, const char* call) noexcept {
    const std::u16string_view units = Str(format, call).Units();
    try {
        AUnits out;
        va_list copy;
        // Works on a copy so that the caller's list is not advanced and the caller stays
        // responsible for ending it.
        va_copy(copy, arguments);
        const bool ok = AppendFormatted(out, units, copy);
        va_end(copy);
        // A failed directive discards what was formatted before it: the caller gets the full text
        // or null.
        if (!ok) return nullptr;
        return NewString(std::move(out));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void ReplaceUnits(CFMutableStringRef string, CFRange range, std::u16string_view replacement,
                  const char* call) {
    // Every edit by range passes here. Mutability and range are checked before anything changes,
    // and if memory runs out the string silently keeps its old contents.
    AUnits& units = Mutable(string, call);
    CheckRange(range, units.size(), call);
    try {
        const std::u16string copy(replacement);  // the replacement may be the string itself
        units.replace(static_cast<size_t>(range.location), static_cast<size_t>(range.length), copy);
    } catch (const std::bad_alloc&) {
    }
}

void AppendUnits(CFMutableStringRef string, std::u16string_view text, const char* call) {
    AUnits& units = Mutable(string, call);
    // Appending is a replacement of the empty range at the end, so it shares that function's
    // protection when a string is appended to itself.
    ReplaceUnits(string, CFRangeMake(static_cast<CFIndex>(units.size()), 0), text, call);
}

void AppendBytes(CFMutableStringRef string, const UInt8* bytes, size_t count,
                 CFStringEncoding encoding, const char* call) {
    // Called for its check alone, so an immutable target aborts even when the bytes would not
    // decode. Undecodable bytes leave the string unchanged.
    Mutable(string, call);
    try {
        std::u16string units;
        if (!DecodeBytes(bytes, count, encoding, false, units)) return;
        AppendUnits(string, units, call);
    } catch (const std::bad_alloc&) {
    }
}

}  // namespace

extern "C" {

CFTypeID CFStringGetTypeID(void) noexcept {
    return kStringTypeID;
}

CFStringRef CFStringCreateWithCharacters(CFAllocatorRef, const UniChar* chars,
                                         CFIndex numChars) noexcept {
    // Null is allowed together with a count of 0 and makes an empty string.
    if (numChars < 0 || (chars == nullptr && numChars > 0)) {
        Abort("CFStringCreateWithCharacters", "null or negative character count");
    }
    try {
        return NewString(std::u16string_view(reinterpret_cast<const char16_t*>(chars),
                                             static_cast<size_t>(numChars)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr,
                                      CFStringEncoding encoding) noexcept {
    return CreateFromCString(cStr, encoding, "CFStringCreateWithCString");
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef, ConstStr255Param pStr,
                                           CFStringEncoding encoding) noexcept {
    return CreateFromPascal(pStr, encoding, "CFStringCreateWithPascalString");
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding,
                                    Boolean isExternalRepresentation) noexcept {
    return CreateFromBytes(bytes, numBytes, encoding, isExternalRepresentation != 0,
                           "CFStringCreateWithBytes");
}

CFStringRef CFStringCreateWithSubstring(CFAllocatorRef, CFStringRef str, CFRange range) noexcept {
    const AUnits& units = Str(str, "CFStringCreateWithSubstring").Units();
    // The range counts UTF-16 units, so a range that starts or ends between the halves of a
    // surrogate pair yields an unpaired one.
    CheckRange(range, units.size(), "CFStringCreateWithSubstring");
    try {
        return NewString(
            units.substr(static_cast<size_t>(range.location), static_cast<size_t>(range.length)));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFStringRef CFStringCreateCopy(CFAllocatorRef, CFStringRef str) noexcept {
    const AString& string = Str(str, "CFStringCreateCopy");
    try {
        // Makes a new immutable string even when the source is immutable too, so later edits of a
        // mutable source do not show in the copy.
        return NewString(AUnits(string.Units()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFStringRef CFStringCreateWithCharactersNoCopy(CFAllocatorRef alloc, const UniChar* chars,
                                               CFIndex numChars,
                                               CFAllocatorRef contentsDeallocator) noexcept {
    CFStringRef string = CFStringCreateWithCharacters(alloc, chars, numChars);
    // Runs after the characters have been copied. If creation gave null, the buffer is left to the
    // caller.
    FreeContents(string, chars, contentsDeallocator);
    return string;
}

CFStringRef CFStringCreateWithCStringNoCopy(CFAllocatorRef, const char* cStr,
                                            CFStringEncoding encoding,
                                            CFAllocatorRef contentsDeallocator) noexcept {
    CFStringRef string = CreateFromCString(cStr, encoding, "CFStringCreateWithCStringNoCopy");
    FreeContents(string, cStr, contentsDeallocator);
    return string;
}

CFStringRef CFStringCreateWithPascalStringNoCopy(CFAllocatorRef, ConstStr255Param pStr,
                                                 CFStringEncoding encoding,
                                                 CFAllocatorRef contentsDeallocator) noexcept {
    CFStringRef string = CreateFromPascal(pStr, encoding, "CFStringCreateWithPascalStringNoCopy");
    FreeContents(string, pStr, contentsDeallocator);
    return string;
}

CFMutableStringRef CFStringCreateMutable(CFAllocatorRef, CFIndex) noexcept {
    // The capacity argument is ignored and the string grows as needed. The const_cast only changes
    // the reference type; what permits editing is the true passed to NewString.
    return const_cast<CFMutableStringRef>(NewString(AUnits(), true));
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef str) noexcept {
    const AString& string = Str(str, "CFStringCreateMutableCopy");
    try {
        return const_cast<CFMutableStringRef>(NewString(AUnits(string.Units()), true));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

CFStringRef CFStringCreateWithFormat(CFAllocatorRef, CFDictionaryRef, CFStringRef format,
                                     ...) noexcept {
    va_list arguments;
    va_start(arguments, format);
    // The format options are ignored. CreateFormatted copies the list, and va_end here matches
    // this function's own va_start.
    CFStringRef string = CreateFormatted(format, arguments, "CFStringCreateWithFormat");
    va_end(arguments);
    return string;
}

CFStringRef CFStringCreateWithFormatAndArguments(CFAllocatorRef, CFDictionaryRef,
                                                 CFStringRef format, va_list arguments) noexcept {
    return CreateFormatted(format, arguments, "CFStringCreateWithFormatAndArguments");
}

CFIndex CFStringGetLength(CFStringRef str) noexcept {
    return static_cast<CFIndex>(Str(str, "CFStringGetLength").Units().size());
}

UniChar CFStringGetCharacterAtIndex(CFStringRef str, CFIndex idx) noexcept {
    const AUnits& units = Str(str, "CFStringGetCharacterAtIndex").Units();
    // The index is in UTF-16 units, so for a character outside the first plane it picks one half
    // of the pair.
    if (idx < 0 || idx >= static_cast<CFIndex>(units.size())) {
        Abort("CFStringGetCharacterAtIndex", "index out of bounds");
    }
    return units[static_cast<size_t>(idx)];
}

void CFStringGetCharacters(CFStringRef str, CFRange range, UniChar* buffer) noexcept {
    const AUnits& units = Str(str, "CFStringGetCharacters").Units();
    CheckRange(range, units.size(), "CFStringGetCharacters");
    if (range.length > 0 && buffer == nullptr) Abort("CFStringGetCharacters", "null buffer");
    for (CFIndex k = 0; k < range.length; ++k) {
        // Copies unit by unit without a terminator; the buffer needs room for range.length units.
        buffer[k] = units[static_cast<size_t>(range.location + k)];
    }
}

const UniChar* CFStringGetCharactersPtr(CFStringRef str) noexcept {
    // The argument is still checked, but the answer is null for every string, which tells callers
    // to use the copying functions. The two functions after this one do the same.
    Str(str, "CFStringGetCharactersPtr");
    return nullptr;
}

const char* CFStringGetCStringPtr(CFStringRef str, CFStringEncoding) noexcept {
    Str(str, "CFStringGetCStringPtr");
    return nullptr;
}

ConstStringPtr CFStringGetPascalStringPtr(CFStringRef str, CFStringEncoding) noexcept {
    Str(str, "CFStringGetPascalStringPtr");
    return nullptr;
}

CFIndex CFStringGetBytes(CFStringRef str, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen,
                         CFIndex* usedBufLen) noexcept {
    const AUnits& units = Str(str, "CFStringGetBytes").Units();
    CheckRange(range, units.size(), "CFStringGetBytes");
    const std::u16string_view view(units.data() + range.location,
                                   static_cast<size_t>(range.length));
    const AEncoded encoded =
        EncodeUnits(view, encoding, lossByte, isExternalRepresentation != 0, buffer, maxBufLen);
    if (usedBufLen != nullptr) *usedBufLen = encoded.bytes;
    return encoded.units;
}

Boolean CFStringGetCString(CFStringRef str, char* buffer, CFIndex bufferSize,
                           CFStringEncoding encoding) noexcept {
    const AUnits& units = Str(str, "CFStringGetCString").Units();
    if (buffer == nullptr || bufferSize <= 0) return false;
    const AEncoded encoded =
        EncodeUnits(units, encoding, 0, false, reinterpret_cast<UInt8*>(buffer), bufferSize - 1);
    buffer[encoded.bytes] = '\0';
    // The encoding is asked about separately because an empty string in an unknown encoding
    // converts 0 of 0 units and would look complete.
    return encoded.units == static_cast<CFIndex>(units.size()) && KnownEncoding(encoding);
}

Boolean CFStringGetPascalString(CFStringRef str, StringPtr buffer, CFIndex bufferSize,
                                CFStringEncoding encoding) noexcept {
    const AUnits& units = Str(str, "CFStringGetPascalString").Units();
    if (buffer == nullptr || bufferSize <= 0) return false;
    // The length byte can count no further than 255, however large the buffer, and takes one byte
    // of it.
    const CFIndex room = std::min<CFIndex>(bufferSize - 1, 255);
    const AEncoded encoded = EncodeUnits(units, encoding, 0, false, buffer + 1, room);
    const bool complete =
        encoded.units == static_cast<CFIndex>(units.size()) && KnownEncoding(encoding);
    // An incomplete conversion is reported as an empty Pascal string, although bytes after the
    // length may have been written.
    buffer[0] = complete ? static_cast<unsigned char>(encoded.bytes) : 0;
    return complete;
}

CFDataRef CFStringCreateExternalRepresentation(CFAllocatorRef alloc, CFStringRef str,
                                               CFStringEncoding encoding, UInt8 lossByte) noexcept {
    const AUnits& units = Str(str, "CFStringCreateExternalRepresentation").Units();
    if (!KnownEncoding(encoding)) return nullptr;
    // The measuring pass. Its encoding, loss byte and external flag must match those of the
    // writing pass below, or the size would be wrong. "A" in kCFStringEncodingUTF16 needs 4 bytes:
    // the mark and one unit.
    const AEncoded needed = EncodeUnits(units, encoding, lossByte, true, nullptr, 0);
    // Happens when the loss byte is 0 and a unit has no form in the encoding; null is returned
    // instead of a shortened text.
    if (needed.units != static_cast<CFIndex>(units.size())) return nullptr;
    CFMutableDataRef data = CFDataCreateMutable(alloc, needed.bytes);
    if (data == nullptr) return nullptr;
    CFDataSetLength(data, needed.bytes);
    EncodeUnits(units, encoding, lossByte, true, CFDataGetMutableBytePtr(data), needed.bytes);
    return data;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) noexcept {
    switch (encoding) {
        case kCFStringEncodingUTF8:
            // Three bytes cover the worst single unit. A surrogate pair takes four bytes but is
            // two units, so it stays below the six counted for it.
            return length * 3;
        case kCFStringEncodingASCII:
        case kCFStringEncodingISOLatin1:
            return length;
        default:
            return IsUTF16(encoding) ? length * 2 : CFIndex{kCFNotFound};
    }
}

Boolean CFStringIsEncodingAvailable(CFStringEncoding encoding) noexcept {
    return KnownEncoding(encoding);
}

CFComparisonResult CFStringCompare(CFStringRef str1, CFStringRef str2,
                                   CFStringCompareFlags compareOptions) noexcept {
    const AUnits& a = Str(str1, "CFStringCompare").Units();
    const AUnits& b = Str(str2, "CFStringCompare").Units();
    // Case-insensitivity is the one option honoured; other flags are ignored.
    return CompareUnits(a, b, (compareOptions & kCFCompareCaseInsensitive) != 0);
}

CFComparisonResult CFStringCompareWithOptions(CFStringRef str1, CFStringRef str2,
                                              CFRange rangeToCompare,
                                              CFStringCompareFlags compareOptions) noexcept {
    const AUnits& a = Str(str1, "CFStringCompareWithOptions").Units();
    const AUnits& b = Str(str2, "CFStringCompareWithOptions").Units();
    CheckRange(rangeToCompare, a.size(), "CFStringCompareWithOptions");
    // The range narrows the first string alone; the second is compared whole.
    const std::u16string_view part(a.data() + rangeToCompare.location,
                                   static_cast<size_t>(rangeToCompare.length));
    return CompareUnits(part, b, (compareOptions & kCFCompareCaseInsensitive) != 0);
}

Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind,
                                CFRange rangeToSearch, CFStringCompareFlags searchOptions,
                                CFRange* result) noexcept {
    const AUnits& haystack = Str(theString, "CFStringFindWithOptions").Units();
    const AUnits& needle = Str(stringToFind, "CFStringFindWithOptions").Units();
    CheckRange(rangeToSearch, haystack.size(), "CFStringFindWithOptions");
    size_t at = 0;
    if (!FindUnits(haystack, needle, static_cast<size_t>(rangeToSearch.location),
                   static_cast<size_t>(rangeToSearch.length), searchOptions, at)) {
        return false;
    }
    // Written on a match only, so a caller's range keeps its old value when nothing is found. The
    // location counts from the start of the string, not of the searched range.
    if (result != nullptr)
        *result = CFRangeMake(static_cast<CFIndex>(at), static_cast<CFIndex>(needle.size()));
    return true;
}

CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind,
                     CFStringCompareFlags compareOptions) noexcept {
    const CFIndex length = static_cast<CFIndex>(Str(theString, "CFStringFind").Units().size());
    // Checked here as well so that a bad argument is reported under this function's name and not
    // under that of the function it calls.
    Str(stringToFind, "CFStringFind");
    CFRange result = CFRangeMake(kCFNotFound, 0);
    if (!CFStringFindWithOptions(theString, stringToFind, CFRangeMake(0, length), compareOptions,
                                 &result)) {
        return CFRangeMake(kCFNotFound, 0);
    }
    return result;
}

Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix) noexcept {
    const CFIndex length = static_cast<CFIndex>(Str(theString, "CFStringHasPrefix").Units().size());
    Str(prefix, "CFStringHasPrefix");
    // Anchored forward search over the whole string tests position 0 alone. An empty prefix gives
    // false, since an empty needle is never found.
    return CFStringFindWithOptions(theString, prefix, CFRangeMake(0, length), kCFCompareAnchored,
                                   nullptr);
}

Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix) noexcept {
    const CFIndex length = static_cast<CFIndex>(Str(theString, "CFStringHasSuffix").Units().size());
    Str(suffix, "CFStringHasSuffix");
    // Anchored and backwards together test the one start where the suffix would end the string:
    // for "file.txt" and ".txt" that is 8 - 4 = 4.
    return CFStringFindWithOptions(theString, suffix, CFRangeMake(0, length),
                                   kCFCompareAnchored | kCFCompareBackwards, nullptr);
}

CFArrayRef CFStringCreateArrayBySeparatingStrings(CFAllocatorRef alloc, CFStringRef theString,
                                                  CFStringRef separatorString) noexcept {
    const char* call = "CFStringCreateArrayBySeparatingStrings";
    const AUnits& units = Str(theString, call).Units();
    const AUnits& separator = Str(separatorString, call).Units();
    std::vector<CFStringRef> pieces;
    bool failed = false;
    try {
        size_t start = 0;
        while (!failed) {
            size_t at = 0;
            // Searches from just after the last separator. "a,,b" gives "a", an empty piece and
            // "b", and "a," ends with an empty piece because the rest has length 0. An empty
            // separator is never found, so the whole string becomes one piece.
            const bool found = FindUnits(units, separator, start, units.size() - start, 0, at);
            const size_t end = found ? at : units.size();
            CFStringRef piece = NewString(units.substr(start, end - start));
            if (piece == nullptr)
                failed = true;
            else
                pieces.push_back(piece);
            if (!found) break;
            start = at + separator.size();
        }
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    CFArrayRef array = nullptr;
    if (!failed) {
        array = CFArrayCreate(alloc, reinterpret_cast<const void**>(pieces.data()),
                              static_cast<CFIndex>(pieces.size()), &kCFTypeArrayCallBacks);
    }
    // The array's callbacks retain what it holds, so this gives up the references made above. It
    // runs on failure too and frees the pieces made so far.
    for (CFStringRef piece : pieces) CFRelease(piece);
    return array;
}

CFStringRef CFStringCreateByCombiningStrings(CFAllocatorRef, CFArrayRef theArray,
                                             CFStringRef separatorString) noexcept {
    const char* call = "CFStringCreateByCombiningStrings";
    const AUnits& separator = Str(separatorString, call).Units();
    const CFIndex count = CFArrayGetCount(theArray);
    try {
        AUnits out;
        for (CFIndex k = 0; k < count; ++k) {
            // Puts the separator before every element but the first, so none trails; an empty
            // array gives an empty string.
            if (k > 0) out += separator;
            out += Str(static_cast<CFStringRef>(CFArrayGetValueAtIndex(theArray, k)), call).Units();
        }
        return NewString(std::move(out));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SInt32 CFStringGetIntValue(CFStringRef str) noexcept {
    const AUnits& units = Str(str, "CFStringGetIntValue").Units();
    size_t i = 0;
    while (i < units.size() && IsASCIISpace(units[i])) ++i;
    bool negative = false;
    // Takes at most one sign and steps past it while noting whether it was a minus.
    if (i < units.size() && (units[i] == '+' || units[i] == '-')) negative = units[i++] == '-';
    long long value = 0;
    constexpr long long kCap = 1LL << 40;  // beyond every 32-bit value: saturated below
    for (; i < units.size() && IsDigit(units[i]); ++i) {
        // Once the value reaches 2 to the 40th it stops growing, while the loop still walks the
        // digits. The largest possible result is near 1.1e13, far from overflowing a long long.
        if (value < kCap) value = value * 10 + (units[i] - '0');
    }
    // Negated before the limits are applied, so "-2147483648" comes out exactly. Text without
    // digits gives 0, and " 12abc" gives 12.
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<SInt32>(value);
}

double CFStringGetDoubleValue(CFStringRef str) noexcept {
    const AUnits& units = Str(str, "CFStringGetDoubleValue").Units();
    const size_t count = units.size();
    size_t i = 0;
    while (i < count && IsASCIISpace(units[i])) ++i;
    // Copies just the part that is a decimal number, so strtod_l never sees forms it would accept
    // by itself, such as "inf" or hexadecimal: "0x10" gives 0.
    std::string text;
    try {
        if (i < count && (units[i] == '+' || units[i] == '-'))
            text.push_back(static_cast<char>(units[i++]));
        size_t digits = 0;
        for (; i < count && IsDigit(units[i]); ++i, ++digits)
            text.push_back(static_cast<char>(units[i]));
        if (i < count && units[i] == '.') {
            text.push_back('.');
            for (++i; i < count && IsDigit(units[i]); ++i, ++digits) {
                text.push_back(static_cast<char>(units[i]));
            }
        }
        // Counts digits on both sides of the point, so ".5" and "5." are numbers, but "." or a
        // sign alone is 0.
        if (digits == 0) return 0.0;
        if (i < count && (units[i] == 'e' || units[i] == 'E')) {
            size_t j = i + 1;
            std::string exponent = "e";
            if (j < count && (units[j] == '+' || units[j] == '-'))
                exponent.push_back(static_cast<char>(units[j++]));
            size_t expDigits = 0;
            for (; j < count && IsDigit(units[j]); ++j, ++expDigits) {
                exponent.push_back(static_cast<char>(units[j]));
            }
            // The exponent is gathered apart and joined only if it has a digit, so "2em" reads as
            // 2.
            if (expDigits > 0) text += exponent;
        }
    } catch (const std::bad_alloc&) {
        return 0.0;
    }
    // The C locale makes the point the decimal separator, matching the text built above whatever
    // the program's locale.
    return strtod_l(text.c_str(), nullptr, CLocale());
}

void CFStringAppend(CFMutableStringRef theString, CFStringRef appendedString) noexcept {
    const AUnits& units = Str(appendedString, "CFStringAppend").Units();
    // Both arguments may be the same string: units then refers to the buffer being edited, and
    // ReplaceUnits copies it before the change.
    AppendUnits(theString, units, "CFStringAppend");
}

void CFStringAppendCharacters(CFMutableStringRef theString, const UniChar* chars,
                              CFIndex numChars) noexcept {
    if (numChars < 0 || (chars == nullptr && numChars > 0)) {
        Abort("CFStringAppendCharacters", "null or negative character count");
    }
    AppendUnits(theString,
                std::u16string_view(reinterpret_cast<const char16_t*>(chars),
                                    static_cast<size_t>(numChars)),
                "CFStringAppendCharacters");
}

void CFStringAppendCString(CFMutableStringRef theString, const char* cStr,
                           CFStringEncoding encoding) noexcept {
    if (cStr == nullptr) Abort("CFStringAppendCString", "null text");
    AppendBytes(theString, reinterpret_cast<const UInt8*>(cStr), std::strlen(cStr), encoding,
                "CFStringAppendCString");
}

void CFStringAppendPascalString(CFMutableStringRef theString, ConstStr255Param pStr,
                                CFStringEncoding encoding) noexcept {
    if (pStr == nullptr) Abort("CFStringAppendPascalString", "null text");
    AppendBytes(theString, pStr + 1, pStr[0], encoding, "CFStringAppendPascalString");
}

void CFStringAppendFormatAndArguments(CFMutableStringRef theString, CFDictionaryRef,
                                      CFStringRef format, va_list arguments) noexcept {
    const char* call = "CFStringAppendFormatAndArguments";
    // Checks the target before the arguments are formatted. The text is complete before it is
    // appended, so the target may also serve as the format or as an argument, and a failed format
    // leaves it unchanged.
    Mutable(theString, call);
    CFStringRef formatted = CreateFormatted(format, arguments, call);
    if (formatted == nullptr) return;
    CFStringAppend(theString, formatted);
    CFRelease(formatted);
}

void CFStringAppendFormat(CFMutableStringRef theString, CFDictionaryRef formatOptions,
                          CFStringRef format, ...) noexcept {
    va_list arguments;
    va_start(arguments, format);
    CFStringAppendFormatAndArguments(theString, formatOptions, format, arguments);
    va_end(arguments);
}

void CFStringInsert(CFMutableStringRef str, CFIndex idx, CFStringRef insertedStr) noexcept {
    const AUnits& units = Str(insertedStr, "CFStringInsert").Units();
    // An empty range at idx makes this an insertion. Valid positions run from 0 to the length,
    // where it appends; others abort in CheckRange.
    ReplaceUnits(str, CFRangeMake(idx, 0), units, "CFStringInsert");
}

void CFStringDelete(CFMutableStringRef theString, CFRange range) noexcept {
    ReplaceUnits(theString, range, std::u16string_view(), "CFStringDelete");
}

void CFStringReplace(CFMutableStringRef theString, CFRange range,
                     CFStringRef replacement) noexcept {
    const AUnits& units = Str(replacement, "CFStringReplace").Units();
    ReplaceUnits(theString, range, units, "CFStringReplace");
}

void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement) noexcept {
    const AUnits& units = Str(replacement, "CFStringReplaceAll").Units();
    // Read before the edit to span the whole string; the replacement may be the string itself.
    const size_t length = Mutable(theString, "CFStringReplaceAll").size();
    ReplaceUnits(theString, CFRangeMake(0, static_cast<CFIndex>(length)), units,
                 "CFStringReplaceAll");
}

CFIndex CFStringFindAndReplace(CFMutableStringRef theString, CFStringRef stringToFind,
                               CFStringRef replacementString, CFRange rangeToSearch,
                               CFStringCompareFlags compareOptions) noexcept {
    const char* call = "CFStringFindAndReplace";
    AUnits& units = Mutable(theString, call);
    CheckRange(rangeToSearch, units.size(), call);
    try {
        // Copies are taken because either argument may be the string being edited, whose buffer is
        // swapped out below.
        const std::u16string needle(Str(stringToFind, call).Units());
        const std::u16string replacement(Str(replacementString, call).Units());
        const bool backwards = (compareOptions & kCFCompareBackwards) != 0;
        const bool anchored = (compareOptions & kCFCompareAnchored) != 0;
        std::vector<size_t> matches;  // in search order
        size_t low = static_cast<size_t>(rangeToSearch.location);
        size_t high = low + static_cast<size_t>(rangeToSearch.length);
        size_t at = 0;
        // Narrows the window after each match so that matches never overlap. Replacing "aa" by "b"
        // in "aaa" matches at 0 going forward and gives "ba"; backwards it matches at 1 and gives
        // "ab". An empty needle is not found, so the loop ends at once.
        while (low < high && FindUnits(units, needle, low, high - low, compareOptions, at)) {
            matches.push_back(at);
            // The window's edge moves after a match, so without this stop an anchored search would
            // go on to test the next place.
            if (anchored) break;
            if (backwards)
                high = at;
            else
                low = at + needle.size();
        }
        // A backwards search collects its matches from the end, while the rebuild below goes left
        // to right.
        std::sort(matches.begin(), matches.end());
        AUnits result;
        result.reserve(units.size());
        size_t copied = 0;
        for (size_t match : matches) {
            // Copies the gap since the previous match from the original text. Inserted
            // replacements are not searched again, and text outside the range is carried over
            // unchanged.
            result.append(units, copied, match - copied);
            result += replacement;
            copied = match + needle.size();
        }
        result.append(units, copied, std::u16string::npos);
        // The last step, and one that cannot fail for want of memory: until here the string is
        // untouched, so the 0 returned below matches an unchanged string.
        units.swap(result);
        return static_cast<CFIndex>(matches.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void CFStringUppercase(CFMutableStringRef theString, CFLocaleRef) noexcept {
    // Maps each unit in place without changing the length; the locale is ignored.
    for (char16_t& unit : Mutable(theString, "CFStringUppercase")) unit = UpperUnit(unit);
}

void CFStringLowercase(CFMutableStringRef theString, CFLocaleRef) noexcept {
    for (char16_t& unit : Mutable(theString, "CFStringLowercase")) unit = LowerUnit(unit);
}

void CFStringTrimWhitespace(CFMutableStringRef theString) noexcept {
    AUnits& units = Mutable(theString, "CFStringTrimWhitespace");
    // Finds the end first, then the start bounded by it, so a string of spaces alone gives end 0
    // and start 0 and becomes empty.
    size_t end = units.size();
    while (end > 0 && IsWhiteSpace(units[end - 1])) --end;
    size_t start = 0;
    while (start < end && IsWhiteSpace(units[start])) ++start;
    // The tail goes first, while end is still a valid index. "  hi " has end 4 and start 2: it
    // becomes "  hi", then "hi".
    units.erase(end);
    units.erase(0, start);
}

}  // extern "C"
