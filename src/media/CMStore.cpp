// Lists of strings to and from arrays.
#include "media/CMStore.h"

#include "foundation/AQWException.h"
#include "foundation/CFConversions.h"

namespace CMStore {

using com_qw_dropwell_util_2_3_3::AArray;
using com_qw_dropwell_util_2_3_3::AQWException;
using com_qw_dropwell_util_2_3_3::AQWString;

void SaveVector(std::vector<AQWString> const& strings, AArray& array) {
    for (AQWString const& string : strings) array.Append(string.GetCFString());
}

void RestoreVector(AArray const& array, std::vector<AQWString>& strings) {
    const unsigned int count = array.GetSize();
    for (unsigned int i = 0; i < count; ++i) {
        // The try block sits inside the loop so that an element which fails to convert costs only
        // itself. Around the loop, it would drop all the elements after the first failure. The
        // push comes after the conversion, so no half-made string is added.
        try {
            AQWString string;
            com_qw_dropwell_util_2_3_3::FromCFType(array.GetValue(i), &string);
            strings.push_back(string);
        } catch (AQWException const&) {
            continue;
        }
    }
}

}  // namespace CMStore
