// CMStore: lists of strings copied to and from an AArray.
#ifndef QW_MEDIA_CMSTORE_H
#define QW_MEDIA_CMSTORE_H

#include <vector>

#include "foundation/AArray.h"
#include "foundation/AQWString.h"

namespace CMStore {

// Appends each string, in order; the array keeps what it held.
void SaveVector(std::vector<com_qw_dropwell_util_2_3_3::AQWString> const& strings,
                com_qw_dropwell_util_2_3_3::AArray& array);
// Appends each element that is a string, in order; others are passed over; the list keeps
// what it held.
void RestoreVector(com_qw_dropwell_util_2_3_3::AArray const& array,
                   std::vector<com_qw_dropwell_util_2_3_3::AQWString>& strings);

}  // namespace CMStore

#endif
