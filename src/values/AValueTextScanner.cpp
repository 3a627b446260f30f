// Locale-independent, range-checked scanning of numbers in unique names.
#include "values/AValueTextScanner.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "foundation/AQWBadParameterException.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Steps through a UTF-8 copy of a text, matching single characters and numbers. The number steps
// work on a local position and store it in fPosition only after every check has passed, so a
// caller may try another step at the same place after a failure. Character tests are plain ASCII
// comparisons, which keeps the locale out of them. The saturating conversion at the end stands
// apart and uses no scanner state.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

AValueTextScanner::AValueTextScanner(AQWString const& text) {
    try {
        char const* bytes = text.GetCString(kCFStringEncodingUTF8);
        if (bytes != nullptr) {
            fText = bytes;
        }
    } catch (AQWBadParameterException const&) {
        // No UTF-8 form (an unpaired surrogate): a text that nothing matches.
        fReadable = false;
    }
}

bool AValueTextScanner::SkipSpaceAndSign(std::size_t& position) const {
    while (position < fText.size() && IsSpace(fText[position])) {
        ++position;
    }
    if (position < fText.size() && (fText[position] == '+' || fText[position] == '-')) {
        // Steps over either sign, but over one only: in "--5" the second "-" stays and the number
        // steps refuse it.
        return fText[position++] == '-';
    }
    return false;
}

bool AValueTextScanner::Literal(char expected) {
    if (fPosition < fText.size() && fText[fPosition] == expected) {
        ++fPosition;
        return true;
    }
    return false;
}

bool AValueTextScanner::Integer(int& out) {
    std::size_t position = fPosition;
    const bool negative = SkipSpaceAndSign(position);
    const std::size_t digits = position;
    long long value = 0;
    while (position < fText.size() && IsDigit(fText[position])) {
        value = value * 10 + (fText[position] - '0');
        // The bound is the magnitude of the smallest int. Testing after each digit keeps value
        // below 21474836490, so a long run of digits cannot overflow it.
        if (value > 2147483648LL) {
            return false;
        }
        ++position;
    }
    if (position == digits) {
        return false;
    }
    if (negative) {
        value = -value;
    }
    // Only the positive end is left to test: "-2147483648" passes, "2147483648" is refused.
    if (value > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(value);
    fPosition = position;
    return true;
}

bool AValueTextScanner::Double(double& out) {
    std::size_t position = fPosition;
    const bool negative = SkipSpaceAndSign(position);
    // from_chars reads the C form whatever the locale, but takes no sign of its own.
    if (position >= fText.size() || !(IsDigit(fText[position]) || fText[position] == '.')) {
        // This also turns away "inf" and "nan", which from_chars would accept.
        return false;
    }
    double value = 0;
    char const* begin = fText.data() + position;
    char const* end = fText.data() + fText.size();
    const std::from_chars_result result =
        std::from_chars(begin, end, value, std::chars_format::general);
    // A lone "." fails as invalid and "1e999" as out of range.
    if (result.ec != std::errc() || !std::isfinite(value)) {
        return false;
    }
    out = negative ? -value : value;
    // Scanning resumes at the first character not used: "12.5x" leaves the position at "x".
    fPosition = static_cast<std::size_t>(result.ptr - fText.data());
    return true;
}

int SaturatingInt32(double value) {
    // NaN compares false with both bounds below, so it needs its own test before the cast.
    if (std::isnan(value)) {
        return 0;
    }
    // Casting a double outside the range of int is undefined, so both ends are settled before the
    // cast. In between, the cast drops the fraction: -1.9 gives -1.
    if (value >= 2147483647.0) {
        return std::numeric_limits<int>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

}  // namespace com_qw_dropwell_util_2_3_3
