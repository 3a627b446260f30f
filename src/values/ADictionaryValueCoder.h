// ADictionaryValueCoder: writes a setting value's stored form into a caller's dictionary.
#ifndef QW_VALUES_ADICTIONARYVALUECODER_H
#define QW_VALUES_ADICTIONARYVALUECODER_H

#include "foundation/ADictionary.h"
#include "values/ISettingValueCoder.h"

namespace com_qw_dropwell_util_2_3_3 {

// Each write replaces an entry of the same key and answers 0; the dictionary must outlive
// the coder.
class ADictionaryValueCoder : public ISettingValueCoder {
public:
    explicit ADictionaryValueCoder(ADictionary& dictionary) : fDictionary(dictionary) {}
    ~ADictionaryValueCoder() override = default;

    int WriteBooleanForKey(AQWString const& key, bool value) override;
    // A number of the 32-bit integer type.
    int WriteIntegerForKey(AQWString const& key, int value) override;
    int WriteFloatForKey(AQWString const& key, double value) override;
    int WriteStringForKey(AQWString const& key, AQWString const& value) override;
    // A new data object holding a copy of the bytes.
    int WriteDataForKey(AQWString const& key, ABuffer const& value) override;
    int WriteArrayOfStringsForKey(AQWString const& key,
                                  std::vector<AQWString> const& values) override;
    int WriteArrayOfIntegersForKey(AQWString const& key, std::vector<int> const& values) override;
    int WriteArrayOfFloatsForKey(AQWString const& key, std::vector<double> const& values) override;
    // The URL's text as a string.
    int WriteURLForKey(AQWString const& key, AQWString const& url) override;

private:
    ADictionary& fDictionary;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
