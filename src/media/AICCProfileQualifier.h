// AICCProfileQualifier: the short text by which CUPS names a colour profile (its ICC-profile
// qualifier), made from the profile id and read back, and the ColorSync profile id of a
// qualifier.
#ifndef QW_MEDIA_AICCPROFILEQUALIFIER_H
#define QW_MEDIA_AICCPROFILEQUALIFIER_H

#include <MacTypes.h>

#include "foundation/AQWString.h"

namespace com_qw_dropwell_util_2_3_3 {

// A qualifier is n - 1 prefix letters and one symbol of a 60-symbol alphabet (n = 1 to 38);
// the prefix is all 'z', or all 'z' but for one 'y'. Ids 0 to kMaxProfileID map one to one
// onto the qualifiers.
class AICCProfileQualifier {
public:
    static constexpr int kMaxProfileID = 44459;
    static constexpr unsigned int kMaxLength = 38;

    // The qualifier of an id; an id below 0 or above kMaxProfileID raises
    // AQWInternalException.
    static AQWString FromProfileID(int profileID);
    // The id a qualifier stands for; -1 for a text that is no qualifier (empty, too long, a
    // prefix letter other than 'z' and one 'y', a last character outside the alphabet).
    static int ToProfileID(AQWString const& qualifier);
    // 138 plus the sum of (i + 3) times each UTF-16 unit i (at most 128 units), in unsigned
    // 32-bit arithmetic: distinct for every qualifier of an id. A string without a UTF-16
    // form raises AQWInternalException.
    static UInt32 ColorSyncProfileID(AQWString const& qualifier);
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
