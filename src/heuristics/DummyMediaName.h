// Placeholder media of custom media types: a code name that begins with "dummy-"
// (kCustomDummmyMediaPrefix), compared case-sensitively.
#ifndef QW_HEURISTICS_DUMMYMEDIANAME_H
#define QW_HEURISTICS_DUMMYMEDIANAME_H

#include "foundation/AQWString.h"

bool IsDummyMediaName(com_qw_dropwell_util_2_3_3::AQWString const& codeName);

#endif
