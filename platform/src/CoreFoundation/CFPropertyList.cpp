// Property lists in the XML and binary formats: both forms are written here straight from the
// objects, and the binary form is read here straight from its offset table; libplist reads the
// XML form, into trees converted here.
#include <CoreFoundation/CFArray.h>
#include <CoreFoundation/CFDate.h>
#include <CoreFoundation/CFDictionary.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFPropertyList.h>
#include <CoreFoundation/Testing.h>
#include <locale.h>
#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CoreFoundation/CFStream-private.h"
#include "CoreFoundation/CFString-private.h"
#include "CoreFoundation/PropertyListInputCheck.h"

namespace {

using qwplatform::detail::kMaxPropertyListDepth;

using CFOwner = qwplatform::detail::Owned<CFTypeRef>;

// Turns trees of CoreFoundation objects into XML or binary property lists and back, and copies
// such trees. Writing builds the complete bytes in memory through ASerialized, so nothing reaches
// a stream for a tree that cannot be written. Reading goes through ParseBytes, which tells the
// form from the bytes and hands them to ABinaryReader or, by way of libplist nodes, to
// ANodeConverter. Both directions apply the same depth limit and date range. Failures travel as a
// null or false result with a reason in a std::string, which the public functions taking an
// errorString pass on.
struct PlistFree {
    void operator()(void* node) const { plist_free(node); }
};
using PlistOwner = std::unique_ptr<void, PlistFree>;

// libplist formats and parses reals with the C library: keep it in the C locale on this
// thread whatever the process chose.
class CLocaleScope {
public:
    // When no C locale can be had, the thread's locale stays as it is, and mPrevious stays 0 so
    // that the destructor changes nothing. The call uselocale acts on the calling thread alone, so
    // the object must be destroyed on the thread that made it.
    CLocaleScope() {
        const locale_t cLocale = qwplatform::detail::CLocale();
        if (cLocale != static_cast<locale_t>(0)) mPrevious = uselocale(cLocale);
    }
    ~CLocaleScope() {
        if (mPrevious != static_cast<locale_t>(0)) uselocale(mPrevious);
    }
    // A copy would restore the previous locale a second time, possibly after the scope has ended.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t mPrevious = static_cast<locale_t>(0);
};

// Messages may quote bytes of the input: anything but printable ASCII becomes '?'.
void SetError(CFStringRef* errorString, std::string message) {
    // Callers that want no message pass null. Otherwise the new string belongs to the caller.
    if (errorString == nullptr) return;
    for (char& c : message) {
        // Where char is signed, bytes from 0x80 up are negative and fall under the first test;
        // where it is unsigned, the second catches them. What remains is ASCII and so valid UTF-8
        // for the string made below.
        if (c < 0x20 || c > 0x7E) c = '?';
    }
    *errorString = qwplatform::detail::CreateStringFromUTF8(message);
}

// Decides between real and integer output in both writers, by the type the number was created
// with: a Float64 holding 3.0 is written as a real.
bool IsFloatType(CFNumberType type) {
    return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type ||
           type == kCFNumberFloatType || type == kCFNumberDoubleType;
}

// A new string from strict UTF-8, mutable on request; null when the bytes are invalid.
CFTypeRef CreateFromUTF8(const char* text, size_t length, bool mutableLeaf) {
    // The text is decoded into units of its own, which are then moved into the string, so the
    // caller may free its bytes afterwards.
    qwplatform::detail::AUnits units;
    if (!qwplatform::detail::DecodeUTF8(std::string_view(text, length), units)) return nullptr;
    return qwplatform::detail::Make<qwplatform::detail::AString>(std::move(units), mutableLeaf);
}

// ---- dates ----

// libplist's date calls split a date into 32-bit seconds and truncated microseconds, losing
// the sign of a fraction in (-1, 0) and dates beyond 32-bit seconds: dates other than whole
// seconds in range are read back through a one-object binary list, which holds the exact double.
constexpr double kFirstXMLDate = -63113904000.0;   // 0001-01-01
// The first second past year 9999, and so excluded, while kFirstXMLDate is included. Both count
// seconds from 2001-01-01: the 730485 days before it, of 86400 seconds each, give -63113904000.
constexpr double kEndOfXMLDates = 252423993600.0;  // 10000-01-01

// True for a finite time in the years the XML form holds (1 to 9999): the dates both forms
// read and write.
bool IsXMLDate(double at) {
    // Rounded down first because the XML form writes whole seconds: 252423993599.9 counts as the
    // last second of 9999 and passes, while half a second before year 1 rounds into the year
    // before and fails. NaN fails the comparison as well.
    const double whole = std::floor(at);
    return whole >= kFirstXMLDate && whole < kEndOfXMLDates;
}

// A date read from either form. A date that is no time at all (NaN, infinite) would never
// equal itself, and one the XML writer cannot hold would make every later write of the tree
// fail: both are refused.
CFTypeRef CreateReadDate(double at, std::string& error) {
    // Tested apart from the range so that the message fits; IsXMLDate would refuse these values
    // too.
    if (!std::isfinite(at)) {
        error = "date is not a finite time";
        return nullptr;
    }
    if (!IsXMLDate(at)) {
        error = "date out of range";
        return nullptr;
    }
    return CFDateCreate(kCFAllocatorDefault, at);
}

// Serialises the node as a list of its own and takes the date's 8 bytes out of that. A false
// result leaves the caller's value unchanged.
bool ExactDate(plist_t node, double& at) {
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(node, &bytes, &length);
    if (bytes == nullptr) return false;
    bool found = false;
    // The least a list with one date needs: 8 bytes of header, 9 for the date (marker and double)
    // and 32 of trailer. With a one-byte offset table such a list takes 50 bytes: date at 8, table
    // at 17, trailer at 18.
    if (length >= 8 + 9 + 32) {
        // The top object's offset, from the trailer.
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes);
        const uint8_t* trailer = data + length - 32;
        // Byte 6 of the trailer is the width of a table entry, and its last 8 bytes are the
        // table's position, big-endian. The first entry belongs to the single object.
        const size_t offsetSize = trailer[6];
        uint64_t table = 0;
        for (size_t i = 0; i < 8; ++i) table = (table << 8) | trailer[24 + i];
        uint64_t offset = 0;
        if (offsetSize >= 1 && offsetSize <= 8 && table + offsetSize <= length - 32) {
            for (size_t i = 0; i < offsetSize; ++i) offset = (offset << 8) | data[table + i];
        }
        // 0x33 marks a date. The bounds keep the object between header and trailer. The offset is
        // still 0, and so fails here, when the table entry could not be read.
        if (offset >= 8 && offset + 9 <= length - 32 && data[offset] == 0x33) {
            uint64_t bits = 0;
            for (size_t i = 0; i < 8; ++i) bits = (bits << 8) | data[offset + 1 + i];
            std::memcpy(&at, &bits, sizeof at);
            found = true;
        }
    }
    // The buffer is libplist's and goes back through its own call, whether the date was found or
    // not.
    plist_to_bin_free(bytes);
    return found;
}

// ---- CoreFoundation objects to XML ----

// A dictionary's keys must be strings of distinct texts.
bool CheckKeys(CFDictionaryRef dictionary, const std::vector<const void*>& keys,
               std::string& error) {
    // Types are checked first, so that the casts to CFStringRef here and in the callers hold.
    for (const void* key : keys) {
        if (key == nullptr || CFGetTypeID(key) != CFStringGetTypeID()) {
            error = "dictionary key is not a string";
            return false;
        }
    }
    // Keys compared by address can repeat a text, which one file key cannot hold twice.
    if (keys.size() > 1 && !qwplatform::detail::DictionaryKeysEqualByValue(dictionary)) {
        // Dictionaries that compare keys by value cannot hold one text twice and skip this. For
        // the others, sorting brings equal texts next to each other, which avoids comparing each
        // pair. The views point into the key strings, so those must not change meanwhile.
        std::vector<std::u16string_view> texts;
        texts.reserve(keys.size());
        for (const void* key : keys) {
            texts.push_back(qwplatform::detail::StringUnits(static_cast<CFStringRef>(key),
                                                            "CFPropertyListWriteToStream"));
        }
        std::sort(texts.begin(), texts.end());
        if (std::adjacent_find(texts.begin(), texts.end()) != texts.end()) {
            error = "dictionary holds one key text twice";
            return false;
        }
    }
    return true;
}

// Writes the XML form straight from the objects into one buffer, byte for byte what libplist
// writes for the same tree (but years below 1000, which get their four digits).
class AXMLWriter {
public:
    // False with a reason when the tree holds something a property list cannot.
    bool Write(CFPropertyListRef plist, std::string& error) {
        // After a false result the buffer holds the part written so far, so Bytes is meaningful
        // only after true. Clearing first lets one writer be used again.
        mOut.clear();
        mOut.append(kHeader);
        if (!Object(plist, 0, error)) return false;
        mOut.append("</plist>\n");
        return true;
    }
    const std::string& Bytes() const { return mOut; }

private:
    static constexpr std::string_view kHeader =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n";

    // Object leaves indentation to its caller: the container indents each child's line before
    // writing it.
    void Indent(size_t depth) { mOut.append(depth, '\t'); }

    // The string's text, escaped, in UTF-8.
    bool Text(CFStringRef string, std::string& error) {
        const std::u16string_view units =
            qwplatform::detail::StringUnits(string, "CFPropertyListCreateXMLData");
        // ASCII passes through unit by unit with only the ampersand and the two angle brackets
        // escaped. Keys and string values both come through here.
        for (size_t i = 0; i < units.size(); ++i) {
            const char16_t unit = units[i];
            if (unit < 0x80) {
                // XML has no way to express this character, not even as an escape, so the write
                // fails instead of dropping it.
                if (unit == 0) {
                    error = "string holds a NUL character";
                    return false;
                }
                if (unit == '&') {
                    mOut.append("&amp;");
                } else if (unit == '<') {
                    mOut.append("&lt;");
                } else if (unit == '>') {
                    mOut.append("&gt;");
                } else {
                    mOut.push_back(static_cast<char>(unit));
                }
                continue;
            }
            uint32_t code = unit;
            if (unit >= 0xD800 && unit <= 0xDFFF) {
                // A high half must be followed by a low half. A high half on its own, or a low one
                // first, has no UTF-8 form.
                const bool paired = unit < 0xDC00 && i + 1 < units.size() &&
                                    units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
                if (!paired) {
                    error = "string not representable in UTF-8";
                    return false;
                }
                // Takes the low half as well and steps over it: D83D DE00 gives 0x10000 + (0x3D <<
                // 10) + 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
            }
            // The branches write the lead byte and any middle bytes; the last six bits follow
            // after them. U+00E9 becomes C3 A9 and U+20AC becomes E2 82 AC.
            if (code < 0x800) {
                mOut.push_back(static_cast<char>(0xC0 | (code >> 6)));
            } else if (code < 0x10000) {
                mOut.push_back(static_cast<char>(0xE0 | (code >> 12)));
                mOut.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            } else {
                mOut.push_back(static_cast<char>(0xF0 | (code >> 18)));
                mOut.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
                mOut.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            }
            mOut.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
        return true;
    }

    // Does no escaping, so the text must hold no markup characters. The numbers and dates passed
    // in here never do.
    void Leaf(const char* tag, std::string_view text) {
        mOut.push_back('<');
        mOut.append(tag);
        mOut.push_back('>');
        mOut.append(text);
        mOut.append("</");
        mOut.append(tag);
        mOut.append(">\n");
    }

    void Number(CFNumberRef number) {
        char text[64];
        if (IsFloatType(CFNumberGetType(number))) {
            Float64 value = 0;
            // Reading as Float64, or as SInt64 further down, loses nothing, since those are the
            // forms a number is held in. The returned flag therefore needs no check.
            CFNumberGetValue(number, kCFNumberFloat64Type, &value);
            std::string_view written;
            if (std::isnan(value)) {
                written = "nan";
            } else if (std::isinf(value)) {
                written = value > 0 ? "+infinity" : "-infinity";
            } else if (value == 0) {
                // Negative zero also compares equal to 0, so its sign is not written.
                written = "0.0";
            } else {
                // The shortest form libplist uses: 17 significant digits, as "%.17g".
                const auto done =
                    std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
                // std::to_chars ignores the locale, so no CLocaleScope is needed for writing. The
                // value 0.1 comes out as 0.10000000000000001 and 2.0 as 2. The buffer is ample for
                // 17 digits with sign, point and exponent.
                written = std::string_view(text, static_cast<size_t>(done.ptr - text));
            }
            Leaf("real", written);
            return;
        }
        SInt64 value = 0;
        CFNumberGetValue(number, kCFNumberSInt64Type, &value);
        const auto done = std::to_chars(text, text + sizeof text, value);
        Leaf("integer", std::string_view(text, static_cast<size_t>(done.ptr - text)));
    }

    void Data(CFDataRef data, size_t depth) {
        static const char kDigits[] =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const UInt8* bytes = CFDataGetBytePtr(data);
        const size_t length = static_cast<size_t>(CFDataGetLength(data));
        mOut.append("<data>\n");
        // Lines of at most 76 columns less the indentation, which stops growing at 8 tabs.
        const size_t indent = std::min<size_t>(depth, 8);
        // At depth 0 a line takes 57 bytes, which give 76 characters; from depth 8 on it takes 9,
        // which give 12. Without the cap, a depth of 10 would make 76 - 80 wrap around. The result
        // is a multiple of 3, so padding can appear on the last line only.
        const size_t perLine = ((76 - indent * 8) / 4) * 3;
        for (size_t at = 0; at < length; at += perLine) {
            Indent(indent);
            const size_t end = std::min(length, at + perLine);
            size_t i = at;
            for (; i + 3 <= end; i += 3) {
                // Three bytes make 24 bits, cut into four groups of six that index kDigits.
                const uint32_t group =
                    uint32_t{bytes[i]} << 16 | uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
                const char quad[4] = {kDigits[group >> 18], kDigits[(group >> 12) & 0x3F],
                                      kDigits[(group >> 6) & 0x3F], kDigits[group & 0x3F]};
                mOut.append(quad, 4);
            }
            // One or two bytes are left over. The byte 4D alone gives TQ== and 4D 61 gives TWE=:
            // missing bits count as zero, and places with no data at all become the equals sign.
            if (i < end) {
                const uint32_t group =
                    uint32_t{bytes[i]} << 16 | (i + 1 < end ? uint32_t{bytes[i + 1]} << 8 : 0);
                const char quad[4] = {kDigits[group >> 18], kDigits[(group >> 12) & 0x3F],
                                      i + 1 < end ? kDigits[(group >> 6) & 0x3F] : '=', '='};
                mOut.append(quad, 4);
            }
            mOut.push_back('\n');
        }
        // The closing tag takes the full depth, not the capped indentation of the lines.
        Indent(depth);
        mOut.append("</data>\n");
    }

    // Whole seconds of the years 1 to 9999, in UTC.
    void Date(double at) {
        // Object has checked IsXMLDate, so the conversion to int64_t and the four-digit year hold.
        // Rounding down puts -0.5 at 23:59:59 on 2000-12-31.
        const int64_t seconds = static_cast<int64_t>(std::floor(at)) + kSecondsFrom1970To2001;
        int64_t days = seconds / 86400;
        int64_t rest = seconds % 86400;
        // Division truncates towards zero, so times before 1970 need the remainder brought back
        // into 0 to 86399: -1 becomes day -1 with 86399 seconds.
        if (rest < 0) {
            rest += 86400;
            --days;
        }
        // Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
        const int64_t shifted = days + 719468;
        // Years here begin in March, which puts the leap day last, and are grouped into eras of
        // 400 years, or 146097 days. For 2001-01-01, days is 11323 and shifted 730791, so era is 5
        // and dayOfEra 306. The negative branch makes the division round down.
        const int64_t era = (shifted >= 0 ? shifted : shifted - 146096) / 146097;
        const int64_t dayOfEra = shifted - era * 146097;
        const int64_t yearOfEra =
            (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        // Month 0 is March, and 153/5 spreads the months of 30 and 31 days. Day 306 gives index
        // 10, and from that day 1 of month 1. January and February belong to the next calendar
        // year, hence the 1 added below: 0 + 5 * 400 + 1 is 2001.
        const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
        const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
        const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
        const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
        char text[24];
        // Fills a fixed field from its last digit backwards, so short values keep leading zeros:
        // the year 33 gives 0033. The array is not terminated, which is why Leaf gets a length of
        // 20.
        auto put = [&text](size_t at, int64_t value, size_t digits) {
            for (size_t i = digits; i-- > 0; value /= 10)
                text[at + i] = static_cast<char>('0' + value % 10);
        };
        std::memcpy(text, "0000-00-00T00:00:00Z", 20);
        put(0, year, 4);
        put(5, month, 2);
        put(8, day, 2);
        put(11, rest / 3600, 2);
        put(14, rest / 60 % 60, 2);
        put(17, rest % 60, 2);
        Leaf("date", std::string_view(text, 20));
    }

    // Writes one value with its line end. The caller has already written the indentation and
    // passes the depth so that containers and data can indent their own lines. The first failure
    // sets the reason and ends the whole write.
    bool Object(CFTypeRef object, size_t depth, std::string& error) {
        if (object == nullptr) {
            error = "null object in a property list";
            return false;
        }
        const CFTypeID type = CFGetTypeID(object);
        if (type == CFStringGetTypeID()) {
            mOut.append("<string>");
            if (!Text(static_cast<CFStringRef>(object), error)) return false;
            mOut.append("</string>\n");
            return true;
        }
        if (type == CFNumberGetTypeID()) {
            Number(static_cast<CFNumberRef>(object));
            return true;
        }
        if (type == CFBooleanGetTypeID()) {
            mOut.append(CFBooleanGetValue(static_cast<CFBooleanRef>(object)) ? "<true/>\n"
                                                                             : "<false/>\n");
            return true;
        }
        if (type == CFDataGetTypeID()) {
            Data(static_cast<CFDataRef>(object), depth);
            return true;
        }
        if (type == CFDateGetTypeID()) {
            const double at = CFDateGetAbsoluteTime(static_cast<CFDateRef>(object));
            if (!std::isfinite(at) || !IsXMLDate(at)) {
                error = "date out of range";
                return false;
            }
            Date(at);
            return true;
        }
        if (type == CFArrayGetTypeID() || type == CFDictionaryGetTypeID()) {
            // A leaf is accepted at any depth reached; only opening another container is limited.
            // The limit also ends the recursion for a mutable container that holds itself.
            if (depth >= kMaxPropertyListDepth) {
                error = "property list nested too deeply";
                return false;
            }
            return type == CFArrayGetTypeID()
                       ? Array(static_cast<CFArrayRef>(object), depth, error)
                       : Dictionary(static_cast<CFDictionaryRef>(object), depth, error);
        }
        error = "object cannot be part of a property list";
        return false;
    }

    bool Array(CFArrayRef array, size_t depth, std::string& error) {
        const CFIndex count = CFArrayGetCount(array);
        if (count == 0) {
            mOut.append("<array/>\n");
            return true;
        }
        mOut.append("<array>\n");
        for (CFIndex i = 0; i < count; ++i) {
            Indent(depth + 1);
            if (!Object(CFArrayGetValueAtIndex(array, i), depth + 1, error)) return false;
        }
        Indent(depth);
        mOut.append("</array>\n");
        return true;
    }

    bool Dictionary(CFDictionaryRef dictionary, size_t depth, std::string& error) {
        const CFIndex count = CFDictionaryGetCount(dictionary);
        if (count == 0) {
            mOut.append("<dict/>\n");
            return true;
        }
        // Borrowed pointers, valid while the dictionary is unchanged. Keys and values match by
        // index, and entries are written in the order they come, not sorted.
        std::vector<const void*> keys(static_cast<size_t>(count));
        std::vector<const void*> values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        // Has to come before the loop, whose cast of each key relies on it.
        if (!CheckKeys(dictionary, keys, error)) return false;
        mOut.append("<dict>\n");
        for (CFIndex i = 0; i < count; ++i) {
            Indent(depth + 1);
            mOut.append("<key>");
            if (!Text(static_cast<CFStringRef>(keys[i]), error)) return false;
            mOut.append("</key>\n");
            Indent(depth + 1);
            if (!Object(values[i], depth + 1, error)) return false;
        }
        Indent(depth);
        mOut.append("</dict>\n");
        return true;
    }

    static constexpr int64_t kSecondsFrom1970To2001 = 978307200;
    std::string mOut;
};

// ---- CoreFoundation objects to the binary form ----

// Writes the binary form straight from the objects. Leaves of one content are written once
// and shared, found by their bytes, so the same tree always gives the same bytes.
class ABinaryWriter {
public:
    bool Write(CFPropertyListRef plist, std::string& error) {
        // Flatten first lists the objects and numbers them; only then are the widths of references
        // and offsets known and the bytes laid out as header, objects, offset table and trailer. A
        // failed Flatten leaves mOut as it was, so Bytes belongs to this tree only after true.
        mObjects.clear();
        mLeaves.clear();
        mRefs.clear();
        mShared.clear();
        uint64_t top = 0;
        if (!Flatten(plist, 0, top, error)) return false;
        const uint64_t count = mObjects.size();
        // Sized for the largest index. Flatten has added at least one object, so count - 1 cannot
        // wrap. 256 objects still use one byte, 257 need two.
        const size_t refSize = Width(count - 1);
        mOut.assign("bplist00");
        std::vector<uint64_t> offsets;
        offsets.reserve(count);
        for (const AObject& object : mObjects) {
            // Positions are noted while the objects are appended, so the offset table follows
            // index order.
            offsets.push_back(mOut.size());
            if (object.kind == 0) {
                mOut.append(mLeaves, object.start, object.length);
                continue;
            }
            // A dictionary holds two references per entry, but its marker counts entries: three
            // pairs have length 6 and the marker D3.
            const uint64_t entries = object.kind == 0xD ? object.length / 2 : object.length;
            Marker(object.kind, entries);
            for (size_t i = 0; i < object.length; ++i) Put(mOut, mRefs[object.start + i], refSize);
        }
        const uint64_t table = mOut.size();
        // The table starts after the last object, so a width that holds its position holds each
        // offset too.
        const size_t offsetSize = Width(table);
        for (uint64_t offset : offsets) Put(mOut, offset, offsetSize);
        // The trailer is 32 bytes: six zeros, the two widths, then the count, the top index and
        // the table position in 8 bytes each. A lone true makes 42 bytes: 8 of header, 09, the
        // offset 08 and the trailer.
        mOut.append(6, '\0');
        mOut.push_back(static_cast<char>(offsetSize));
        mOut.push_back(static_cast<char>(refSize));
        Put(mOut, count, 8);
        Put(mOut, top, 8);
        Put(mOut, table, 8);
        return true;
    }
    const std::string& Bytes() const { return mOut; }

private:
    // A leaf (kind 0: its bytes in mLeaves) or a container (0xA, 0xD: its references in mRefs,
    // a dictionary's keys before its values).
    struct AObject {
        unsigned kind;
        size_t start;
        size_t length;
    };

    // The smallest of 1, 2, 4 and 8 bytes that holds the value unsigned: 255 takes one, 256 takes
    // two.
    static size_t Width(uint64_t value) {
        return value < 0x100 ? 1 : value < 0x10000 ? 2 : value < 0x100000000ULL ? 4 : 8;
    }
    // Writes big-endian and keeps just the low bytes, so the caller must pick a width that fits.
    static void Put(std::string& out, uint64_t value, size_t width) {
        for (size_t i = width; i-- > 0;) out.push_back(static_cast<char>(value >> (8 * i)));
    }
    void Marker(unsigned kind, uint64_t count) { Marker(mOut, kind, count); }
    // Counts up to 14 sit in the low half of the marker byte. From 15 on that half is F and an
    // integer object with the count follows, so 20 ASCII characters start with 5F 10 14.
    static void Marker(std::string& out, unsigned kind, uint64_t count) {
        if (count < 15) {
            out.push_back(static_cast<char>(kind << 4 | count));
            return;
        }
        out.push_back(static_cast<char>(kind << 4 | 0xF));
        const size_t width = Width(count);
        out.push_back(static_cast<char>(0x10 | (width == 1   ? 0
                                                : width == 2 ? 1
                                                : width == 4 ? 2
                                                             : 3)));
        Put(out, count, width);
    }

    // The leaf whose bytes were just appended to mLeaves from `start`: an earlier equal one
    // when there is one.
    uint64_t Leaf(size_t start) {
        // The key is the encoded leaf with its marker, so the integer 1, the real 1.0 and true
        // stay apart while equal strings meet. The bytes from start to the end are taken as the
        // leaf, so nothing else may be appended before this call.
        std::string key = mLeaves.substr(start);
        const auto found = mShared.find(key);
        if (found != mShared.end()) {
            // Takes the repeated bytes off again. Leaves already listed lie below start and are
            // not touched.
            mLeaves.resize(start);
            return found->second;
        }
        const uint64_t index = mObjects.size();
        mObjects.push_back(AObject{0, start, mLeaves.size() - start});
        mShared.emplace(std::move(key), index);
        return index;
    }

    bool String(CFStringRef string, uint64_t& index, std::string& error) {
        const std::u16string_view units =
            qwplatform::detail::StringUnits(string, "CFPropertyListWriteToStream");
        // The whole string is checked before a byte is appended, so a refusal leaves mLeaves
        // unchanged. Lone surrogate halves are refused although UTF-16 could store them, which
        // matches the XML writer.
        bool ascii = true;
        for (size_t i = 0; i < units.size(); ++i) {
            const char16_t unit = units[i];
            if (unit == 0) {
                error = "string holds a NUL character";
                return false;
            }
            if (unit >= 0x80) ascii = false;
            if (unit >= 0xD800 && unit <= 0xDFFF) {
                const bool paired = unit < 0xDC00 && i + 1 < units.size() &&
                                    units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
                if (!paired) {
                    error = "string not representable in UTF-8";
                    return false;
                }
                // Steps over the low half, which the test above would otherwise take for a lone
                // one.
                ++i;
            }
        }
        const size_t start = mLeaves.size();
        // The count is in units, not bytes, in both encodings, and a surrogate pair counts as two.
        // The single unit 00E9 becomes 61 00 E9, while ASCII text takes one byte a unit.
        Marker(mLeaves, ascii ? 0x5 : 0x6, units.size());
        for (char16_t unit : units) {
            if (!ascii) mLeaves.push_back(static_cast<char>(unit >> 8));
            mLeaves.push_back(static_cast<char>(unit & 0xFF));
        }
        index = Leaf(start);
        return true;
    }

    // Gives the object an index and adds it, with what it holds, to the lists. A leaf may get the
    // index of an earlier equal one, while a container named twice is written twice. After false
    // the lists are half filled; Write clears them on its next use.
    bool Flatten(CFTypeRef object, size_t depth, uint64_t& index, std::string& error) {
        if (object == nullptr) {
            error = "null object in a property list";
            return false;
        }
        const CFTypeID type = CFGetTypeID(object);
        const size_t start = mLeaves.size();
        if (type == CFStringGetTypeID()) {
            return String(static_cast<CFStringRef>(object), index, error);
        }
        if (type == CFNumberGetTypeID()) {
            const CFNumberRef number = static_cast<CFNumberRef>(object);
            // A Float32 is written with 8 bytes as well, so of the creation type only real or
            // integer survives.
            if (IsFloatType(CFNumberGetType(number))) {
                Float64 value = 0;
                CFNumberGetValue(number, kCFNumberFloat64Type, &value);
                uint64_t bits = 0;
                std::memcpy(&bits, &value, sizeof bits);
                mLeaves.push_back(0x23);
                Put(mLeaves, bits, 8);
            } else {
                SInt64 value = 0;
                CFNumberGetValue(number, kCFNumberSInt64Type, &value);
                // Negative values take 8 bytes; others the fewest of 1, 2, 4 or 8.
                const uint64_t bits = static_cast<uint64_t>(value);
                // The short widths are read back unsigned, so 200 fits in one byte as 10 C8, while
                // -1 needs all eight bytes to keep its sign.
                const size_t width = value < 0 ? 8 : Width(bits);
                mLeaves.push_back(static_cast<char>(0x10 | (width == 1   ? 0
                                                            : width == 2 ? 1
                                                            : width == 4 ? 2
                                                                         : 3)));
                Put(mLeaves, bits, width);
            }
            index = Leaf(start);
            return true;
        }
        if (type == CFBooleanGetTypeID()) {
            // One marker byte without a payload; sharing leaves at most one true and one false in
            // the list.
            mLeaves.push_back(CFBooleanGetValue(static_cast<CFBooleanRef>(object)) ? 0x09 : 0x08);
            index = Leaf(start);
            return true;
        }
        if (type == CFDataGetTypeID()) {
            const CFDataRef data = static_cast<CFDataRef>(object);
            const size_t length = static_cast<size_t>(CFDataGetLength(data));
            Marker(mLeaves, 0x4, length);
            mLeaves.append(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), length);
            index = Leaf(start);
            return true;
        }
        if (type == CFDateGetTypeID()) {
            // The dates the readers take, as the XML writer does: a binary list with a date
            // beyond them could be written but never read back.
            const double at = CFDateGetAbsoluteTime(static_cast<CFDateRef>(object));
            if (!std::isfinite(at) || !IsXMLDate(at)) {
                error = "date out of range";
                return false;
            }
            // The double's own bits are stored, so fractions of a second survive here, unlike in
            // the XML form.
            uint64_t bits = 0;
            std::memcpy(&bits, &at, sizeof bits);
            mLeaves.push_back(0x33);
            Put(mLeaves, bits, 8);
            index = Leaf(start);
            return true;
        }
        if (type != CFArrayGetTypeID() && type != CFDictionaryGetTypeID()) {
            error = "object cannot be part of a property list";
            return false;
        }
        if (depth >= kMaxPropertyListDepth) {
            error = "property list nested too deeply";
            return false;
        }
        // The container takes its index before its children take theirs, which makes the top
        // object number 0. Start and length are filled in at the end.
        index = mObjects.size();
        mObjects.push_back(AObject{type == CFArrayGetTypeID() ? 0xAu : 0xDu, 0, 0});
        std::vector<uint64_t> children;
        if (type == CFArrayGetTypeID()) {
            const CFArrayRef array = static_cast<CFArrayRef>(object);
            const CFIndex count = CFArrayGetCount(array);
            // Sized once in advance: each recursive call writes through a reference to its slot,
            // which growing the vector would invalidate.
            children.resize(static_cast<size_t>(count));
            for (CFIndex i = 0; i < count; ++i) {
                if (!Flatten(CFArrayGetValueAtIndex(array, i), depth + 1,
                             children[static_cast<size_t>(i)], error)) {
                    return false;
                }
            }
        } else {
            const CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(object);
            const size_t count = static_cast<size_t>(CFDictionaryGetCount(dictionary));
            std::vector<const void*> keys(count);
            std::vector<const void*> values(count);
            CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
            if (!CheckKeys(dictionary, keys, error)) return false;
            // Keys fill the first half and values the second, so the value of key i is at count +
            // i.
            children.resize(2 * count);
            for (size_t i = 0; i < count; ++i) {
                // Keys take part in the same sharing as string values, so a key used by a hundred
                // dictionaries is stored once.
                if (!String(static_cast<CFStringRef>(keys[i]), children[i], error)) return false;
            }
            for (size_t i = 0; i < count; ++i) {
                if (!Flatten(values[i], depth + 1, children[count + i], error)) return false;
            }
        }
        // Looked up by index again because the recursion may have moved mObjects. The references
        // are appended only now, after nested containers have appended theirs, so each container's
        // run in mRefs is unbroken.
        mObjects[index].start = mRefs.size();
        mObjects[index].length = children.size();
        mRefs.insert(mRefs.end(), children.begin(), children.end());
        return true;
    }

    // The position in this list is the object's index, the number that references in the written
    // bytes use.
    std::vector<AObject> mObjects;
    std::string mLeaves;
    // Object indexes, one unbroken run for each container.
    std::vector<uint64_t> mRefs;
    // Encoded bytes of a leaf, marker included, to its index in mObjects.
    std::unordered_map<std::string, uint64_t> mShared;
    std::string mOut;
};

// ---- libplist nodes to CoreFoundation objects (the XML form) ----

// Converts a libplist tree: the children of each container are made onto one scratch stack
// of references (keys onto a second one) and handed over to the container at once, so a
// container costs no vectors of its own and no retain and release per child.
class ANodeConverter {
public:
    explicit ANodeConverter(CFOptionFlags mutability) : mMutability(mutability) {}
    ANodeConverter(const ANodeConverter&) = delete;
    ANodeConverter& operator=(const ANodeConverter&) = delete;
    ~ANodeConverter() {
        // Each container returns the stacks to its own base, on failure too, so this finds
        // references only if one did not get that far.
        Drop(mValues, 0);
        Drop(mKeys, 0);
    }

    // The result is one new reference for the caller, or null. The reason may then still be empty,
    // for which the public calls have a fallback text.
    CFTypeRef Convert(plist_t node, std::string& error) { return FromNode(node, 0, error); }

private:
    // References, one each below `top`; grown, never shrunk.
    struct AStack {
        std::vector<const void*> items;
        size_t top = 0;
        // Takes over one reference (released when there is no room).
        void Push(const void* object) {
            // The size grows from 0 to 16, 48, 112 and so on. Slots above top may hold old
            // pointers that own nothing, so top alone says what must be released.
            if (top == items.size()) {
                try {
                    items.resize(2 * items.size() + 16);
                } catch (...) {
                    // The caller gave its reference away with the call and no longer tracks it, so
                    // without this it would leak.
                    CFRelease(object);
                    throw;
                }
            }
            items[top++] = object;
        }
    };

    // Returns a stack to a container's starting height and releases what was pushed since.
    static void Drop(AStack& stack, size_t base) {
        for (size_t i = base; i < stack.top; ++i) CFRelease(stack.items[i]);
        stack.top = base;
    }

    CFTypeRef Array(plist_t node, size_t depth, std::string& error) {
        // Children are pushed from here up. A nested container uses the space above and returns to
        // its own base, so the children of this one stay in one run.
        const size_t base = mValues.top;
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        bool ok = true;
        try {
            for (;;) {
                plist_t item = nullptr;
                plist_array_next_item(node, iter, &item);
                // libplist ends the walk with a null item. The iterator is freed on each way out
                // of this method.
                if (item == nullptr) break;
                CFTypeRef value = FromNode(item, depth + 1, error);
                // The first bad child fails the whole array; there is no partial result.
                if (value == nullptr) {
                    ok = false;
                    break;
                }
                mValues.Push(value);
            }
        } catch (...) {
            // Pushing or making a child can throw for lack of memory. The iterator and the
            // children so far are given up before the exception goes on.
            std::free(iter);
            Drop(mValues, base);
            throw;
        }
        std::free(iter);
        if (!ok) {
            Drop(mValues, base);
            return nullptr;
        }
        // Taken after the loop, since pushing may have moved the items.
        const void** values = mValues.items.data() + base;
        const CFIndex count = static_cast<CFIndex>(mValues.top - base);
        if (mMutability == kCFPropertyListImmutable) {
            mValues.top = base;  // the array takes the references over (or releases them)
            return qwplatform::detail::AdoptIntoArray(values, count);
        }
        CFMutableArrayRef array =
            CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        // The mutable array retains what it is given, so the stack's own references are released
        // right after, also when no array could be made.
        if (array != nullptr) CFArrayReplaceValues(array, CFRangeMake(0, 0), values, count);
        Drop(mValues, base);
        return array;
    }

    CFTypeRef Dictionary(plist_t node, size_t depth, std::string& error) {
        // Keys and values go on separate stacks so that each forms one run, as the handover below
        // needs.
        const size_t keyBase = mKeys.top;
        const size_t valueBase = mValues.top;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        bool ok = true;
        try {
            for (;;) {
                char* keyText = nullptr;
                plist_t item = nullptr;
                plist_dict_next_item(node, iter, &keyText, &item);
                // The key text is ours to free on each round, including the last, where it may be
                // null.
                if (item == nullptr) {
                    std::free(keyText);
                    break;
                }
                // Keys are made immutable in each mutability mode: a key whose text changed could
                // no longer be found under its hash.
                CFTypeRef key = keyText != nullptr
                                    ? CreateFromUTF8(keyText, std::strlen(keyText), false)
                                    : nullptr;
                std::free(keyText);
                if (key == nullptr) {
                    error = "dictionary key is not valid UTF-8";
                    ok = false;
                    break;
                }
                // Until the value is pushed, the key stack is one ahead. The failure paths drop
                // each stack to its own base, so the odd key is released as well.
                mKeys.Push(key);
                CFTypeRef value = FromNode(item, depth + 1, error);
                if (value == nullptr) {
                    ok = false;
                    break;
                }
                mValues.Push(value);
            }
        } catch (...) {
            std::free(iter);
            Drop(mKeys, keyBase);
            Drop(mValues, valueBase);
            throw;
        }
        std::free(iter);
        if (!ok) {
            Drop(mKeys, keyBase);
            Drop(mValues, valueBase);
            return nullptr;
        }
        // In file order: a repeated key keeps its first place and takes its last value.
        const CFIndex count = static_cast<CFIndex>(mKeys.top - keyBase);
        const void** keys = mKeys.items.data() + keyBase;
        const void** values = mValues.items.data() + valueBase;
        // The stacks give the references up before the call, which takes them over; releasing them
        // here too would be one release too many. The pointers stay good because nothing is pushed
        // in between.
        mKeys.top = keyBase;
        mValues.top = valueBase;
        return qwplatform::detail::AdoptIntoDictionary(keys, values, count,
                                                       mMutability != kCFPropertyListImmutable);
    }

    CFTypeRef FromNode(plist_t node, size_t depth, std::string& error) {
        const bool mutableLeaves = mMutability == kCFPropertyListMutableContainersAndLeaves;
        switch (plist_get_node_type(node)) {
            case PLIST_BOOLEAN: {
                uint8_t value = 0;
                plist_get_bool_val(node, &value);
                // The two booleans are shared objects; the retain gives the caller a reference to
                // release like that of a new object.
                return CFRetain(value != 0 ? kCFBooleanTrue : kCFBooleanFalse);
            }
            case PLIST_UINT: {
                uint64_t bits = 0;
                plist_get_uint_val(node, &bits);
                // The node hands over 64 bits; reading them as signed turns FFFFFFFFFFFFFFFF into
                // -1.
                const SInt64 value = static_cast<SInt64>(bits);
                return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
            }
            case PLIST_REAL: {
                Float64 value = 0;
                plist_get_real_val(node, &value);
                return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value);
            }
            case PLIST_STRING: {
                uint64_t length = 0;
                const char* text = plist_get_string_ptr(node, &length);
                CFTypeRef string =
                    text != nullptr
                        ? CreateFromUTF8(text, static_cast<size_t>(length), mutableLeaves)
                        : nullptr;
                if (string == nullptr) error = "string is not valid UTF-8";
                return string;
            }
            case PLIST_DATA: {
                uint64_t length = 0;
                const char* bytes = plist_get_data_ptr(node, &length);
                const UInt8* start = reinterpret_cast<const UInt8*>(bytes);
                if (!mutableLeaves) {
                    return CFDataCreate(kCFAllocatorDefault, start, static_cast<CFIndex>(length));
                }
                // A capacity of 0 means no limit, so the owner can append later.
                CFMutableDataRef data = CFDataCreateMutable(kCFAllocatorDefault, 0);
                if (data != nullptr && length > 0) {
                    CFDataAppendBytes(data, start, static_cast<CFIndex>(length));
                }
                return data;
            }
            case PLIST_DATE: {
                // XML dates are whole seconds, exact in the split when in range.
                int32_t seconds = 0;
                int32_t micros = 0;
                plist_get_date_val(node, &seconds, &micros);
                double at = seconds;
                // Seconds of 0 are also what the variable starts with, and INT32_MIN can stand for
                // a value that did not fit, so both are read again through ExactDate although they
                // may be right.
                const bool exact = micros == 0 && seconds != 0 && seconds != INT32_MIN;
                if (!exact && !ExactDate(node, at)) {
                    error = "date could not be read";
                    return nullptr;
                }
                return CreateReadDate(at, error);
            }
            case PLIST_ARRAY:
            case PLIST_DICT:
                // The top is at depth 0, so at most kMaxPropertyListDepth containers can lie
                // within each other.
                if (depth >= kMaxPropertyListDepth) {
                    error = "property list nested too deeply";
                    return nullptr;
                }
                return plist_get_node_type(node) == PLIST_ARRAY ? Array(node, depth, error)
                                                                : Dictionary(node, depth, error);
            default:
                break;
        }
        error = "unsupported object in the property list";
        return nullptr;
    }

    CFOptionFlags mMutability;
    AStack mValues;
    AStack mKeys;
};

// ---- the binary form to CoreFoundation objects ----

// Reads a binary list straight from its offset table into objects, checking each object as
// it reads it (its extent, its references, its strings and keys) and refusing cycles,
// containers nested deeper than kMaxPropertyListDepth and trees that expand to more than the
// list's node budget. When leaves are immutable, a leaf object that several references name
// is made once and shared, as the writer shared it.
class ABinaryReader {
public:
    // Keeps a reference to the list, which must outlive the reader together with the bytes it
    // points at.
    ABinaryReader(const qwplatform::detail::BinaryPropertyList& list, CFOptionFlags mutability)
        : mList(list), mMutability(mutability), mState(static_cast<size_t>(list.objectCount), 0) {
        // Leaving mLeaves empty is what switches sharing off. A mutable leaf named twice must
        // become two objects, or a change to one would show in both places.
        if (mutability != kCFPropertyListMutableContainersAndLeaves) {
            mLeaves.resize(static_cast<size_t>(list.objectCount));
        }
    }
    ABinaryReader(const ABinaryReader&) = delete;
    ABinaryReader& operator=(const ABinaryReader&) = delete;
    ~ABinaryReader() {
        // A finished read leaves the stack empty. The loop gives up just this reader's reference
        // to each leaf; the tree that was returned holds its own.
        Drop(0);
        for (const qwplatform::detail::ACFObject* leaf : mLeaves) {
            if (leaf != nullptr) leaf->Release();
        }
    }

    // The node count is not reset, so a second call would go on with what is left of the same
    // budget.
    CFPropertyListRef Read(std::string& error) { return Object(mList.top, 0, error); }

private:
    // mState bits by object index.
    enum : uint8_t {
        kKeyChecked = 1,  // found to be a sound key once, for every dictionary naming it
        kReading = 2,     // a container whose children are being read
    };

    static uint64_t Get(const UInt8* p, size_t n) {
        return qwplatform::detail::ReadBinaryBigEndian(p, n);
    }

    CFTypeRef String(const qwplatform::detail::BinaryObject& object, std::string& error) {
        const bool mutableLeaf = mMutability == kCFPropertyListMutableContainersAndLeaves;
        // The payload is the position of the first content byte. The length counts units, which
        // take two bytes each in kind 6 and one in kind 5.
        const UInt8* content = mList.bytes + object.payload;
        const size_t length = static_cast<size_t>(object.length);
        qwplatform::detail::AUnits units;
        if (object.kind == 0x6) {
            if (!qwplatform::detail::CheckBinaryString(mList, object, error)) return nullptr;
            units.resize(length);
            for (size_t i = 0; i < length; ++i) {
                // Big-endian pairs, whatever the machine's own order: the bytes 00 E9 give the
                // unit 00E9.
                units[i] = static_cast<char16_t>(content[2 * i] << 8 | content[2 * i + 1]);
            }
        } else {
            // The ASCII run without a NUL, eight bytes at a time while no byte is 0 or above 0x7F.
            size_t i = 0;
            for (; i + 8 <= length; i += 8) {
                uint64_t word = 0;
                std::memcpy(&word, content + i, sizeof word);
                // A set high bit means a byte that is not ASCII. The second expression is nonzero
                // just when the word has a zero byte: subtracting 1 from that byte sets its top
                // bit, and ~word rules out bytes that had the bit already. Only zero or nonzero is
                // asked, so byte order does not matter.
                const uint64_t high = word & 0x8080808080808080ULL;
                const uint64_t zero =
                    (word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL;
                // Leaves i at the start of the block, and the loop after this one finds the exact
                // byte. There, subtracting 1 turns 0 into 255 and 0x80 into 0x7F, so just 1 to
                // 0x7F pass the test.
                if ((high | zero) != 0) break;
            }
            while (i < length && static_cast<UInt8>(content[i] - 1) < 0x7F) ++i;
            if (i == length) {
                // ASCII without a NUL, widened in place (assigning the bytes as a range would
                // make a second string first).
                units.resize(length);
                for (size_t k = 0; k < length; ++k) units[k] = content[k];
            } else {
                // A zero or high byte turned up, so the string has to pass the full check and is
                // then decoded as UTF-8, although its marker is the one for ASCII.
                if (!qwplatform::detail::CheckBinaryString(mList, object, error)) return nullptr;
                if (!qwplatform::detail::DecodeUTF8(
                        std::string_view(reinterpret_cast<const char*>(content), length), units)) {
                    error = "string is not valid UTF-8";
                    return nullptr;
                }
            }
        }
        return qwplatform::detail::Make<qwplatform::detail::AString>(std::move(units), mutableLeaf);
    }

    // A new reference to the object at index (a valid index) for a container at `level`
    // (the top is at 0); leaves come from the shared ones when sharing. Inline, as most
    // references name a leaf already made.
    CFTypeRef Object(uint64_t index, size_t level, std::string& error) {
        // Counts references followed, not objects stored. Containers are read again for each
        // reference, so thirty arrays that each name the next one twice would come to over a
        // billion objects from well under a kilobyte. The budget stops that.
        if (++mNodes > mList.maxNodes) {
            error = "property list expands to too many objects";
            return nullptr;
        }
        const size_t at = static_cast<size_t>(index);
        // An empty mLeaves means no sharing, so that is tested before indexing. The retain makes
        // the reference that the caller will own.
        if (!mLeaves.empty() && mLeaves[at] != nullptr) {
            mLeaves[at]->Retain();
            return mLeaves[at];
        }
        return ReadObject(index, level, error);
    }

    // The object at index, read from its bytes; flattened, so that what it calls in this file
    // (the object parse, strings, the child stack) runs without calls.
    [[gnu::noinline, gnu::flatten]] CFTypeRef ReadObject(uint64_t index, size_t level,
                                                         std::string& error) {
        const size_t at = static_cast<size_t>(index);
        // The bit is set only while a container's children are being read, so meeting it means
        // that the object lies inside itself. Two siblings may name the same array, as the bit is
        // cleared in between.
        if ((mState[at] & kReading) != 0) {
            error = "property list refers to itself";
            return nullptr;
        }
        qwplatform::detail::BinaryObject object;
        if (!qwplatform::detail::ParseBinaryObject(mList, index, object, error)) return nullptr;
        if (object.kind == 0xA || object.kind == 0xD) return Container(object, index, level, error);
        CFTypeRef made = Leaf(object, error);
        // The table gets a reference of its own besides the one returned. Containers have left
        // this method above, so they are never kept and are made anew for each reference.
        if (made != nullptr && !mLeaves.empty()) {
            mLeaves[at] = qwplatform::detail::Resolve(made);
            mLeaves[at]->Retain();
        }
        return made;
    }

    CFTypeRef Leaf(const qwplatform::detail::BinaryObject& object, std::string& error) {
        const UInt8* content = mList.bytes + object.payload;
        const UInt8 marker = object.marker;
        switch (object.kind) {
            case 0x0:
                // Other markers of this kind, such as 00, fall out to the error at the end.
                if (marker == 0x08 || marker == 0x09) {
                    return CFRetain(marker == 0x09 ? kCFBooleanTrue : kCFBooleanFalse);
                }
                break;
            case 0x1: {
                // 1, 2 and 4 bytes unsigned, 8 bytes the value's bits, 16 bytes the low 8.
                const size_t width = size_t{1} << (marker & 0x0F);
                const SInt64 value =
                    static_cast<SInt64>(width == 16 ? Get(content + 8, 8) : Get(content, width));
                return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
            }
            case 0x2: {
                Float64 value = 0;
                // A 4-byte real widens to a double without loss, and the number is created as
                // Float64 whichever width was stored.
                if ((marker & 0x0F) == 2) {
                    const uint32_t bits = static_cast<uint32_t>(Get(content, 4));
                    float single = 0;
                    std::memcpy(&single, &bits, sizeof single);
                    value = single;
                } else {
                    const uint64_t bits = Get(content, 8);
                    std::memcpy(&value, &bits, sizeof value);
                }
                return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value);
            }
            case 0x3: {
                const uint64_t bits = Get(content, 8);
                double at = 0;
                std::memcpy(&at, &bits, sizeof at);
                return CreateReadDate(at, error);
            }
            case 0x4: {
                const CFIndex length = static_cast<CFIndex>(object.length);
                if (mMutability != kCFPropertyListMutableContainersAndLeaves) {
                    return CFDataCreate(kCFAllocatorDefault, content, length);
                }
                CFMutableDataRef data = CFDataCreateMutable(kCFAllocatorDefault, 0);
                if (data != nullptr && length > 0) CFDataAppendBytes(data, content, length);
                return data;
            }
            case 0x5:
            case 0x6:
                return String(object, error);
            default:
                break;
        }
        error = "unsupported object in the property list";
        return nullptr;
    }

    CFTypeRef Container(const qwplatform::detail::BinaryObject& object, uint64_t index,
                        size_t level, std::string& error) {
        if (level >= kMaxPropertyListDepth) {
            error = "property list nested too deeply";
            return nullptr;
        }
        const size_t at = static_cast<size_t>(index);
        // Sets the mark for the cycle test in ReadObject. It is taken off again after success and
        // failure alike; an exception skips that, but then the reader is given up.
        mState[at] |= kReading;
        // Children go above whatever the outer containers have on the stack.
        const size_t base = mTop;
        CFTypeRef made = nullptr;
        if (Children(object, level + 1, base, error)) {
            // A dictionary's children are its keys followed by as many values, so it is built from
            // the number of keys, not from the number of children.
            made = object.kind == 0xA ? Array(base, static_cast<size_t>(object.count))
                                      : Dictionary(base, static_cast<size_t>(object.keys));
        }
        mState[at] &= static_cast<uint8_t>(~kReading);
        return made;
    }

    // The children of one container, each one reference, pushed on the scratch stack above
    // `base`; false (the stack back at `base`) when one cannot be made.
    bool Children(const qwplatform::detail::BinaryObject& object, size_t level, size_t base,
                  std::string& error) {
        // The common reference widths read without a loop or a switch per reference.
        switch (mList.refSize) {
            case 1:
                return ChildrenOf<1>(object, level, base, error);
            case 2:
                return ChildrenOf<2>(object, level, base, error);
            default:
                return ChildrenOf<0>(object, level, base, error);
        }
    }

    // Children with references `width` bytes wide (0: mList.refSize). The stack is grown
    // for all of them at once.
    template <size_t width>
    bool ChildrenOf(const qwplatform::detail::BinaryObject& object, size_t level, size_t base,
                    std::string& error) {
        const UInt8* refs = mList.bytes + object.refs;
        const size_t count = static_cast<size_t>(object.count);
        const size_t keys = static_cast<size_t>(object.keys);
        // The base never passes the stack's size, so the subtraction cannot wrap. Room for more
        // than this container is added so that nested ones seldom need to grow it.
        if (mScratch.size() - base < count) mScratch.resize(2 * (base + count));
        for (size_t i = 0; i < count; ++i) {
            uint64_t index;
            if constexpr (width == 1) {
                index = refs[i];
            } else if constexpr (width == 2) {
                index = uint64_t{refs[2 * i]} << 8 | refs[2 * i + 1];
            } else {
                index = Get(refs + i * mList.refSize, mList.refSize);
            }
            CFTypeRef child = nullptr;
            // The index comes from the input, so it is tested before it is used on mState or
            // mLeaves.
            if (index >= mList.objectCount) {
                error = "object reference out of range";
            } else if (i < keys && (mState[static_cast<size_t>(index)] & kKeyChecked) == 0 &&
                       !CheckKey(index, error)) {
                // refused: error says why
            } else {
                // Reached only with an index in range and, for the leading children that are keys,
                // a key that passed its check. Otherwise child stays null.
                child = Object(index, level, error);
            }
            // Releases the children already stored, which are just those below mTop. The
            // containers further out do the same with theirs as the failure moves up.
            if (child == nullptr) {
                Drop(base);
                return false;
            }
            // Indexed afresh: a nested container may have moved the stack.
            mScratch[base + i] = child;
            // Moved on with each child, so that a nested container starts above it and Drop finds
            // exactly the filled slots.
            mTop = base + i + 1;
        }
        return true;
    }

    bool CheckKey(uint64_t index, std::string& error) {
        if (!qwplatform::detail::CheckBinaryKey(mList, index, error)) return false;
        // Remembered by object, so a key shared by many dictionaries is examined once.
        mState[static_cast<size_t>(index)] |= kKeyChecked;
        return true;
    }

    // Releases the references above `base` and pops them.
    void Drop(size_t base) {
        for (size_t i = base; i < mTop; ++i) {
            static_cast<const qwplatform::detail::ACFObject*>(mScratch[i])->Release();
        }
        mTop = base;
    }

    // An array of the `count` children above `base`, which it takes over.
    CFTypeRef Array(size_t base, size_t count) {
        // Points into the stack and holds until the next push; making the array pushes nothing.
        const void** values = mScratch.data() + base;
        CFTypeRef array = nullptr;
        if (mMutability == kCFPropertyListImmutable) {
            // The array takes the children's references over (or releases them).
            array = qwplatform::detail::AdoptIntoArray(values, static_cast<CFIndex>(count));
            mTop = base;
            return array;
        }
        CFMutableArrayRef mutableArray =
            CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        if (mutableArray != nullptr) {
            CFArrayReplaceValues(mutableArray, CFRangeMake(0, 0), values,
                                 static_cast<CFIndex>(count));
        }
        array = mutableArray;
        // The mutable array has retained the children, so the stack releases its own references.
        // The immutable way above gives them away and just lowers mTop.
        Drop(base);
        return array;
    }

    // A dictionary of the `count` keys and then `count` values above `base`, which it takes
    // over.
    CFTypeRef Dictionary(size_t base, size_t count) {
        const void** keys = mScratch.data() + base;
        // The values lie right behind the keys, as ChildrenOf stored them.
        const void** values = keys + count;
        // In file order: a repeated key keeps its first place and takes its last value.
        CFTypeRef dictionary = qwplatform::detail::AdoptIntoDictionary(
            keys, values, static_cast<CFIndex>(count), mMutability != kCFPropertyListImmutable);
        // Lowered without a release, as the references now belong to the call above.
        mTop = base;
        return dictionary;
    }

    const qwplatform::detail::BinaryPropertyList& mList;
    CFOptionFlags mMutability;
    std::vector<uint8_t> mState;  // kKeyChecked and kReading by object index
    uint64_t mNodes = 0;          // objects handed out so far, shared ones each time
    // One reference each; empty when leaves are mutable.
    std::vector<const qwplatform::detail::ACFObject*> mLeaves;
    // The children being read, one reference each below mTop; grown, never shrunk.
    std::vector<const void*> mScratch;
    size_t mTop = 0;
};

// ---- bytes ----

bool IsSupportedOption(CFOptionFlags options) {
    // Compares whole values instead of testing bits, so some other combination of flags is
    // refused.
    return options == kCFPropertyListImmutable || options == kCFPropertyListMutableContainers ||
           options == kCFPropertyListMutableContainersAndLeaves;
}

// `terminated`: a NUL follows the last byte.
CFPropertyListRef ParseBytes(const UInt8* bytes, size_t length, bool terminated,
                             CFOptionFlags options, CFPropertyListFormat* format,
                             std::string& error) {
    if (length == 0) {
        error = "empty property list";
        return nullptr;
    }
    // libplist takes 32-bit lengths; the binary form is held to the same limit.
    if (length > UINT32_MAX) {
        error = "property list too large";
        return nullptr;
    }
    // Decided before the byte order mark is looked at, so bytes recognised as binary are never
    // shifted.
    const bool binary = qwplatform::detail::LooksLikeBinaryPropertyList(bytes, length);
    if (!binary && length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        // A UTF-8 byte order mark, which libplist does not skip.
        bytes += 3;
        length -= 3;
    }
    if (binary) {
        qwplatform::detail::BinaryPropertyList list;
        if (!qwplatform::detail::OpenBinaryPropertyList(bytes, length, list, error)) {
            return nullptr;
        }
        // The reader lasts to the end of this statement, and the list outlives it. The format is
        // written on success alone, here and in the XML case.
        CFPropertyListRef result = ABinaryReader(list, options).Read(error);
        if (result != nullptr && format != nullptr) *format = kCFPropertyListBinaryFormat_v1_0;
        return result;
    }
    std::string text;
    if (!qwplatform::detail::CheckXMLPropertyList(bytes, length, error, text)) return nullptr;
    // The XML reader converts numbers with the C library, which reads to a terminator: give it
    // a NUL after the last byte.
    const char* input = reinterpret_cast<const char*>(bytes);
    // A non-empty text replaces the input and brings its own terminator through c_str. Otherwise
    // the bytes are copied only when the caller could not promise a terminator.
    if (!text.empty()) {
        input = text.c_str();
        length = text.size();
    } else if (!terminated) {
        text.assign(input, length);
        input = text.c_str();
    }
    PlistOwner root;
    {
        // Only the parse runs in the C locale. The conversion afterwards works on values already
        // parsed.
        CLocaleScope locale;
        plist_t node = nullptr;
        plist_from_memory(input, static_cast<uint32_t>(length), &node);
        // Owned from here, so the tree is freed even when the conversion fails or throws.
        root.reset(node);
    }
    if (!root) {
        error = "malformed XML property list";
        return nullptr;
    }
    // The converter copies texts and data into new objects, so nothing in the result depends on
    // the nodes once root goes.
    CFPropertyListRef result = ANodeConverter(options).Convert(root.get(), error);
    if (result != nullptr && format != nullptr) *format = kCFPropertyListXMLFormat_v1_0;
    return result;
}

// The bytes of one property list in either form.
class ASerialized {
public:
    // Holds both writers, but each call goes to the one chosen here.
    explicit ASerialized(bool xml) : mXML(xml) {}

    // Points into the chosen writer's buffer, so it holds until the next Write or the end of this
    // object.
    const UInt8* Bytes() const { return reinterpret_cast<const UInt8*>(Text().data()); }
    size_t Length() const { return Text().size(); }

    // False with a reason when the tree holds something a property list cannot.
    bool Write(CFPropertyListRef plist, std::string& error) {
        return mXML ? mXMLWriter.Write(plist, error) : mBinaryWriter.Write(plist, error);
    }

private:
    const std::string& Text() const { return mXML ? mXMLWriter.Bytes() : mBinaryWriter.Bytes(); }

    bool mXML;
    AXMLWriter mXMLWriter;
    ABinaryWriter mBinaryWriter;
};

bool IsSupportedFormat(CFPropertyListFormat format) {
    return format == kCFPropertyListXMLFormat_v1_0 || format == kCFPropertyListBinaryFormat_v1_0;
}

// ---- deep copy ----

CFTypeRef DeepCopy(CFTypeRef object, CFOptionFlags options, size_t depth) {
    // Gives a new reference, or null for the whole tree when one part cannot be copied: a null
    // entry, a key that is no string, a type not handled below, or too much depth.
    if (object == nullptr) return nullptr;
    const bool mutableLeaves = options == kCFPropertyListMutableContainersAndLeaves;
    const CFTypeID type = CFGetTypeID(object);
    if (type == CFStringGetTypeID()) {
        const CFStringRef string = static_cast<CFStringRef>(object);
        return mutableLeaves ? static_cast<CFTypeRef>(
                                   CFStringCreateMutableCopy(kCFAllocatorDefault, 0, string))
                             : CFStringCreateCopy(kCFAllocatorDefault, string);
    }
    if (type == CFNumberGetTypeID()) {
        const CFNumberRef number = static_cast<CFNumberRef>(object);
        // Large enough and aligned for the number types, the widest of which takes 8 bytes.
        // Reading with the number's own type loses nothing and lets the copy keep that type.
        alignas(16) unsigned char value[16] = {};
        const CFNumberType numberType = CFNumberGetType(number);
        CFNumberGetValue(number, numberType, value);
        return CFNumberCreate(kCFAllocatorDefault, numberType, value);
    }
    // A boolean has no state to copy, so the shared object gets one more reference.
    if (type == CFBooleanGetTypeID()) return CFRetain(object);
    if (type == CFDataGetTypeID()) {
        const CFDataRef data = static_cast<CFDataRef>(object);
        return mutableLeaves
                   ? static_cast<CFTypeRef>(CFDataCreateMutableCopy(kCFAllocatorDefault, 0, data))
                   : CFDataCreate(kCFAllocatorDefault, CFDataGetBytePtr(data),
                                  CFDataGetLength(data));
    }
    if (type == CFDateGetTypeID()) {
        return CFDateCreate(kCFAllocatorDefault,
                            CFDateGetAbsoluteTime(static_cast<CFDateRef>(object)));
    }
    // Leaves were dealt with above, so the limit concerns containers only. It also ends the copy
    // of a container that holds itself.
    if (depth >= kMaxPropertyListDepth) return nullptr;
    if (type == CFArrayGetTypeID()) {
        const CFArrayRef array = static_cast<CFArrayRef>(object);
        const CFIndex count = CFArrayGetCount(array);
        // Keeps the copies alive until the new container has retained them, and releases this
        // function's references on each way out.
        std::vector<CFOwner> owners;
        std::vector<const void*> values;
        // Reserved so that emplace_back does not allocate: if it threw, the copy just made would
        // belong to nobody and leak.
        owners.reserve(static_cast<size_t>(count));
        values.reserve(static_cast<size_t>(count));
        for (CFIndex i = 0; i < count; ++i) {
            owners.emplace_back(DeepCopy(CFArrayGetValueAtIndex(array, i), options, depth + 1));
            if (!owners.back()) return nullptr;
            values.push_back(owners.back().get());
        }
        if (options == kCFPropertyListImmutable) {
            return CFArrayCreate(kCFAllocatorDefault, values.data(), count, &kCFTypeArrayCallBacks);
        }
        CFMutableArrayRef copy =
            CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
        if (copy == nullptr) return nullptr;
        for (const void* value : values) CFArrayAppendValue(copy, value);
        return copy;
    }
    if (type == CFDictionaryGetTypeID()) {
        const CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(object);
        const CFIndex count = CFDictionaryGetCount(dictionary);
        std::vector<const void*> keys(static_cast<size_t>(count));
        std::vector<const void*> values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        std::vector<CFOwner> owners;
        owners.reserve(2 * static_cast<size_t>(count));
        for (CFIndex i = 0; i < count; ++i) {
            if (keys[i] == nullptr || CFGetTypeID(keys[i]) != CFStringGetTypeID()) return nullptr;
            // Keys are copied as immutable strings even when the leaves are to be mutable.
            owners.emplace_back(
                CFStringCreateCopy(kCFAllocatorDefault, static_cast<CFStringRef>(keys[i])));
            if (!owners.back()) return nullptr;
            // The vector is reused: the copy takes the place of the original key, so that the
            // creation below sees copies only. The values are treated the same way.
            keys[i] = owners.back().get();
            owners.emplace_back(DeepCopy(values[i], options, depth + 1));
            if (!owners.back()) return nullptr;
            values[i] = owners.back().get();
        }
        if (options == kCFPropertyListImmutable) {
            return CFDictionaryCreate(kCFAllocatorDefault, keys.data(), values.data(), count,
                                      &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks);
        }
        CFMutableDictionaryRef copy =
            CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                      &kCFTypeDictionaryValueCallBacks);
        if (copy == nullptr) return nullptr;
        for (CFIndex i = 0; i < count; ++i) CFDictionarySetValue(copy, keys[i], values[i]);
        return copy;
    }
    return nullptr;
}

}  // namespace

extern "C" CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef alloc,
                                                 CFPropertyListRef propertyList) noexcept {
    (void)alloc;
    try {
        ASerialized bytes(true);
        std::string error;
        // The reason is dropped, as this call has no way to report it.
        if (!bytes.Write(propertyList, error)) return nullptr;
        // Copies the bytes, since the writer's buffer ends with this block.
        return CFDataCreate(kCFAllocatorDefault, bytes.Bytes(),
                            static_cast<CFIndex>(bytes.Length()));
    } catch (const std::exception&) {  // allocation failures
        return nullptr;
    }
}

extern "C" CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef alloc,
                                                             CFDataRef xmlData,
                                                             CFOptionFlags mutabilityOption,
                                                             CFStringRef* errorString) noexcept {
    (void)alloc;
    // Cleared first, so that after a success the caller finds null instead of an old value.
    if (errorString != nullptr) *errorString = nullptr;
    std::string error;
    try {
        if (xmlData == nullptr) {
            error = "no property list data";
        } else if (!IsSupportedOption(mutabilityOption)) {
            error = "unsupported mutability option";
        } else {
            // Nothing is promised about a byte after the data's last, hence false for the
            // terminator. ParseBytes tells the form by itself, so binary data is accepted here
            // too.
            CFPropertyListRef result =
                ParseBytes(CFDataGetBytePtr(xmlData), static_cast<size_t>(CFDataGetLength(xmlData)),
                           false, mutabilityOption, nullptr, error);
            if (result != nullptr) return result;
        }
    } catch (const std::exception&) {  // allocation failures
        error = "out of memory";
    }
    // Some failures, such as an object that could not be created, leave no reason behind.
    SetError(errorString, error.empty() ? "property list could not be read" : error);
    return nullptr;
}

extern "C" CFPropertyListRef CFPropertyListCreateFromStream(CFAllocatorRef alloc,
                                                            CFReadStreamRef stream,
                                                            CFIndex streamLength,
                                                            CFOptionFlags mutabilityOption,
                                                            CFPropertyListFormat* format,
                                                            CFStringRef* errorString) noexcept {
    (void)alloc;
    if (errorString != nullptr) *errorString = nullptr;
    std::string error;
    try {
        if (stream == nullptr) {
            error = "no stream";
        } else if (streamLength < 0) {
            // Ruled out before the cast to size_t below, which would turn a negative value into a
            // huge length.
            error = "negative stream length";
        } else if (!IsSupportedOption(mutabilityOption)) {
            error = "unsupported mutability option";
        } else {
            // What was asked (0: everything), read where the stream holds it: the binary
            // form is read in place, the XML form from one copy with a terminator.
            const UInt8* bytes = nullptr;
            size_t length = 0;
            if (!qwplatform::detail::TakeStreamBytes(stream, static_cast<size_t>(streamLength),
                                                     &bytes, &length)) {
                error = "stream could not be read";
            } else {
                // The objects made hold copies of their text and data, so the bytes have to stay
                // in place only for this call.
                CFPropertyListRef result =
                    ParseBytes(bytes, length, false, mutabilityOption, format, error);
                if (result != nullptr) return result;
            }
        }
    } catch (const std::exception&) {  // allocation failures
        error = "out of memory";
    }
    SetError(errorString, error.empty() ? "property list could not be read" : error);
    return nullptr;
}

extern "C" CFIndex CFPropertyListWriteToStream(CFPropertyListRef propertyList,
                                               CFWriteStreamRef stream, CFPropertyListFormat format,
                                               CFStringRef* errorString) noexcept {
    if (errorString != nullptr) *errorString = nullptr;
    std::string error;
    try {
        // An unsupported format would select the binary writer, but the format is tested before
        // anything is written with it.
        ASerialized bytes(format == kCFPropertyListXMLFormat_v1_0);
        if (stream == nullptr) {
            error = "no stream";
        } else if (!IsSupportedFormat(format)) {
            error = "unsupported property list format";
        } else if (bytes.Write(propertyList, error)) {
            size_t done = 0;
            // A stream may take fewer bytes than offered, so the rest is offered again. A result
            // of 0 or below ends the attempt.
            while (done < bytes.Length()) {
                const CFIndex wrote = CFWriteStreamWrite(
                    stream, bytes.Bytes() + done, static_cast<CFIndex>(bytes.Length() - done));
                if (wrote <= 0) break;
                done += static_cast<size_t>(wrote);
            }
            // The count is returned only once the last byte is out. After a failure midway the
            // result is 0, although the stream has already taken the first part.
            if (done == bytes.Length()) return static_cast<CFIndex>(done);
            error = "stream could not be written";
        }
    } catch (const std::exception&) {  // allocation failures
        error = "out of memory";
    }
    SetError(errorString, error.empty() ? "property list could not be written" : error);
    return 0;
}

extern "C" CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef alloc,
                                                          CFPropertyListRef propertyList,
                                                          CFOptionFlags mutabilityOption) noexcept {
    (void)alloc;
    if (!IsSupportedOption(mutabilityOption)) return nullptr;
    try {
        return DeepCopy(propertyList, mutabilityOption, 0);
    } catch (const std::exception&) {  // allocation failures
        return nullptr;
    }
}

namespace {

// libplist's reading of the bytes, written again by libplist in the form asked for.
std::string LibplistRewrite(const void* bytes, size_t length, bool xml) {
    // Input that cannot be read and output that cannot be made both come back as an empty string.
    if (length == 0 || length > UINT32_MAX) return std::string();
    CLocaleScope locale;
    plist_t root = nullptr;
    plist_from_memory(static_cast<const char*>(bytes), static_cast<uint32_t>(length), &root);
    if (root == nullptr) return std::string();
    // Owned at once, so each return below frees the tree.
    PlistOwner owner(root);
    char* written = nullptr;
    uint32_t size = 0;
    if (xml) {
        plist_to_xml(root, &written, &size);
    } else {
        plist_to_bin(root, &written, &size);
    }
    if (written == nullptr) return std::string();
    // Copied out before the buffer goes back to libplist, for which each form has its own call.
    std::string text(written, size);
    if (xml) {
        plist_to_xml_free(written);
    } else {
        plist_to_bin_free(written);
    }
    return text;
}

}  // namespace

std::string qwplatform::testing::LibplistXML(const void* bytes, size_t length) {
    const std::string text = LibplistRewrite(bytes, length, true);
    // libplist writes the years 1 to 999 with fewer than four digits.
    std::string padded;
    // End of the part of text that is already in padded. It moves only when zeros are put in.
    size_t copied = 0;
    constexpr std::string_view kOpen = "<date>";
    for (size_t at = text.find(kOpen); at != std::string::npos; at = text.find(kOpen, at + 1)) {
        const size_t year = at + kOpen.size();
        const size_t dash = text.find('-', year);
        // A year of four digits needs nothing. For a year written as 33 the distance is 2, so the
        // text up to the year is copied, two zeros follow, and the digits themselves come with the
        // next piece.
        if (dash == std::string::npos || dash - year >= 4) continue;
        padded.append(text, copied, year - copied);
        padded.append(4 - (dash - year), '0');
        copied = year;
    }
    // Adds what follows the last change; when there was none, that is the whole text.
    return padded.append(text, copied, std::string::npos);
}

std::string qwplatform::testing::LibplistBinary(const void* bytes, size_t length) {
    return LibplistRewrite(bytes, length, false);
}
