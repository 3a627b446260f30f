// AValueTextScanner: reads numbers out of the unique names of setting values, which come
// from CUPS option strings: always in the C locale, and refusing numbers out of range.
#ifndef QW_VALUES_AVALUETEXTSCANNER_H
#define QW_VALUES_AVALUETEXTSCANNER_H

#include <string>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

class AValueTextScanner {
public:
    // A text without a UTF-8 form (an unpaired surrogate) matches no step and is never at
    // its end.
    explicit AValueTextScanner(AQWString const& text);

    // Each step answers false, and leaves the position where it was, when the text there
    // does not match; a number out of its range or not finite does not match.
    bool Literal(char expected);
    // Optional white space, an optional sign and decimal digits, within 32 bits.
    bool Integer(int& out);
    // Optional white space and a decimal number as strtod reads one in the C locale (no
    // hexadecimal form, no infinities, no NaN), finite.
    bool Double(double& out);
    bool AtEnd() const { return fReadable && fPosition >= fText.size(); }

private:
    // Moves past white space and a sign; answers whether the sign was "-".
    bool SkipSpaceAndSign(std::size_t& position) const;

    std::string fText;
    std::size_t fPosition = 0;
    bool fReadable = true;
};

// The whole part of a double as a 32-bit integer: cut toward zero, saturating at the ends of
// the range, NaN as 0.
int SaturatingInt32(double value);

}  // namespace com_qw_dropwell_util_2_3_3

#endif
