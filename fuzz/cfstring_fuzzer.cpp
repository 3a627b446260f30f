// Bytes decoded in each supported encoding, plain and as an external representation, then
// encoded back: a decoded string converts back without loss in UTF-8 and UTF-16 and decodes
// again to the same string.
#include "FuzzSupport.h"

#include <CoreFoundation/CoreFoundation.h>

#include <vector>

namespace {

using qwfuzz::Owned;

// Decodes the input with an encoding picked by its first byte, then converts the string to the six
// listed encodings and back. Encode does the conversions and checks that measuring and writing
// agree; the target function checks counts, lengths and equality. A string that an encoding cannot
// fully represent is no failure and just skips the remaining checks for it. The last part repeats
// the round trip through CFStringCreateExternalRepresentation.
const CFStringEncoding kEncodings[] = {
    kCFStringEncodingUTF8,    kCFStringEncodingASCII,   kCFStringEncodingISOLatin1,
    kCFStringEncodingUTF16,   kCFStringEncodingUTF16BE, kCFStringEncodingUTF16LE,
};

// Converts in two passes: a null buffer makes CFStringGetBytes report the size without writing,
// then the second call fills a buffer of that size. The result is the number of UTF-16 units
// converted, not of bytes.
std::vector<UInt8> Encode(CFStringRef string, CFStringEncoding encoding, UInt8 lossByte,
                          Boolean external, CFIndex* converted) {
    const CFRange all = CFRangeMake(0, CFStringGetLength(string));
    CFIndex needed = 0;
    const CFIndex units =
        CFStringGetBytes(string, all, encoding, lossByte, external, nullptr, 0, &needed);
    qwfuzz::Check(needed >= 0, "bytes needed");
    // The spare byte keeps the pointer non-null when nothing is needed; a null buffer would turn
    // the second call into another measurement.
    std::vector<UInt8> bytes(static_cast<size_t>(needed) + 1);
    CFIndex used = 0;
    *converted = CFStringGetBytes(string, all, encoding, lossByte, external, bytes.data(),
                                  needed, &used);
    qwfuzz::Check(*converted == units && used == needed, "measure and convert agree");
    bytes.resize(static_cast<size_t>(used));
    return bytes;
}

// A leading U+FEFF (or U+FFFE) written without a byte-order mark reads back as one.
bool StartsWithMark(CFStringRef string) {
    if (CFStringGetLength(string) == 0) return false;
    const UniChar first = CFStringGetCharacterAtIndex(string, 0);
    return first == 0xFEFF || first == 0xFFFE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // One byte selects the whole setup. 7 gives remainder 1, ASCII, and quotient 1, external, with
    // no loss byte; 135 gives remainder 3, UTF-16, and quotient 22, plain, with '?' because its
    // high bit is set. The 6 must equal the length of kEncodings.
    const CFStringEncoding encoding = kEncodings[data[0] % 6];
    const Boolean external = (data[0] / 6) % 2;
    const UInt8 lossByte = (data[0] & 0x80) ? '?' : 0;
    ++data;
    --size;

    Owned<CFStringRef> string(CFStringCreateWithBytes(nullptr, data, static_cast<CFIndex>(size),
                                                      encoding, external));
    // Bytes that are invalid in the chosen encoding give no string, so there is nothing to convert
    // back.
    if (string == nullptr) return 0;
    const CFIndex length = CFStringGetLength(string.get());

    for (CFStringEncoding target : kEncodings) {
        CFIndex converted = 0;
        const std::vector<UInt8> bytes = Encode(string.get(), target, lossByte, external, &converted);
        qwfuzz::Check(converted >= 0 && converted <= length, "units converted in range");
        if (lossByte != 0) qwfuzz::Check(converted == length, "a loss byte converts everything");
        // Without a loss byte, conversion stops at the first character the target lacks, such as
        // an accented letter in ASCII.
        if (converted != length) continue;
        Owned<CFStringRef> again(CFStringCreateWithBytes(
            nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()), target, external));
        qwfuzz::Check(again != nullptr, "converted bytes decode again");
        qwfuzz::Check(CFStringGetLength(again.get()) <= length, "round trip length");

        // Without a loss byte, a complete conversion is lossless.
        CFIndex strict = 0;
        // Converted afresh because the bytes above may contain '?' substitutes, which would not
        // read back as the original characters.
        const std::vector<UInt8> exact = Encode(string.get(), target, 0, external, &strict);
        // Plain round trips must be equal even when the string starts with a mark; the exception
        // is for the external form.
        if (strict != length || (external && StartsWithMark(string.get()))) continue;
        Owned<CFStringRef> same(CFStringCreateWithBytes(
            nullptr, exact.data(), static_cast<CFIndex>(exact.size()), target, external));
        qwfuzz::Check(same != nullptr && CFEqual(same.get(), string.get()), "lossless round trip");
    }

    // This form is external whatever the first byte chose, so it is decoded with true. It is null
    // when a character does not fit and no loss byte was given.
    Owned<CFDataRef> representation(
        CFStringCreateExternalRepresentation(nullptr, string.get(), encoding, lossByte));
    if (representation != nullptr) {
        Owned<CFStringRef> back(CFStringCreateWithBytes(
            nullptr, CFDataGetBytePtr(representation.get()), CFDataGetLength(representation.get()),
            encoding, true));
        qwfuzz::Check(back != nullptr, "external representation decodes");
        if (lossByte == 0 && !StartsWithMark(string.get())) qwfuzz::Check(CFEqual(back.get(), string.get()), "external round trip");
    }
    return 0;
}
