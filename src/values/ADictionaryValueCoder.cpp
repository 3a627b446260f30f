// The dictionary coder of setting values.
#include "values/ADictionaryValueCoder.h"

#include "foundation/AArray.h"
#include "foundation/CFConversions.h"

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Stores values of each supported type as entries of the dictionary given at construction. Scalars
// go straight to SetData, bytes are first turned into a CF object, and the three array writes
// share WriteArray, which converts element by element and keeps the order. An empty vector is
// still stored, as an empty list, so its key is present when read back.
template <class T>
int WriteArray(ADictionary& dictionary, AQWString const& key, std::vector<T> const& values) {
    AArray list(static_cast<long>(values.size()));
    for (T const& value : values) {
        list.Append(ToCFType(value).get());
    }
    dictionary.SetData(key, list);
    return 0;
}

}  // namespace

int ADictionaryValueCoder::WriteBooleanForKey(AQWString const& key, bool value) {
    fDictionary.SetData(key, value);
    return 0;
}

int ADictionaryValueCoder::WriteIntegerForKey(AQWString const& key, int value) {
    fDictionary.SetData(key, value);
    return 0;
}

int ADictionaryValueCoder::WriteFloatForKey(AQWString const& key, double value) {
    fDictionary.SetData(key, value);
    return 0;
}

int ADictionaryValueCoder::WriteStringForKey(AQWString const& key, AQWString const& value) {
    fDictionary.SetData(key, value);
    return 0;
}

int ADictionaryValueCoder::WriteDataForKey(AQWString const& key, ABuffer const& value) {
    // The temporary that ToCFType returns lives until the end of the statement, so the pointer
    // from get() is valid throughout the call.
    fDictionary.SetDataAsCFType(key, ToCFType(value).get());
    return 0;
}

int ADictionaryValueCoder::WriteArrayOfStringsForKey(AQWString const& key,
                                                     std::vector<AQWString> const& values) {
    return WriteArray(fDictionary, key, values);
}

int ADictionaryValueCoder::WriteArrayOfIntegersForKey(AQWString const& key,
                                                      std::vector<int> const& values) {
    return WriteArray(fDictionary, key, values);
}

int ADictionaryValueCoder::WriteArrayOfFloatsForKey(AQWString const& key,
                                                    std::vector<double> const& values) {
    return WriteArray(fDictionary, key, values);
}

// Stored exactly like a string, which is why the dictionary decoder can read a URL with its string
// read.
int ADictionaryValueCoder::WriteURLForKey(AQWString const& key, AQWString const& url) {
    return WriteStringForKey(key, url);
}

}  // namespace com_qw_dropwell_util_2_3_3
