// ISettingValueCoder: where a setting value writes its stored form, one named entry at a time.
#ifndef QW_VALUES_ISETTINGVALUECODER_H
#define QW_VALUES_ISETTINGVALUECODER_H

#include <vector>

#include "foundation/ABuffer.h"
#include "foundation/AQWString.h"

// Every write answers 0 when written; failures are raised, not answered.
class ISettingValueCoder {
public:
    // Virtual, so that deleting a coder through this interface runs the concrete class's
    // destructor.
    virtual ~ISettingValueCoder() = default;

    // Each write has a read of the matching name in ISettingValueDecoder. Use the same pair for a
    // key on both sides, since a stored type that cannot be converted reads back as
    // kDecodeWrongType.
    virtual int WriteBooleanForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                   bool value) = 0;
    virtual int WriteIntegerForKey(com_qw_dropwell_util_2_3_3::AQWString const& key, int value) = 0;
    // Takes a double, the same type ReadFloatForKey hands back, so the interface itself narrows
    // nothing.
    virtual int WriteFloatForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                 double value) = 0;
    // AStringValue passes its text through here, after the base class has written the names.
    virtual int WriteStringForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                  com_qw_dropwell_util_2_3_3::AQWString const& value) = 0;
    virtual int WriteDataForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                com_qw_dropwell_util_2_3_3::ABuffer const& value) = 0;
    virtual int WriteArrayOfStringsForKey(
        com_qw_dropwell_util_2_3_3::AQWString const& key,
        std::vector<com_qw_dropwell_util_2_3_3::AQWString> const& values) = 0;
    // Integer and floating-point lists have separate calls, matching the separate vector types the
    // decoder fills.
    virtual int WriteArrayOfIntegersForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                           std::vector<int> const& values) = 0;
    virtual int WriteArrayOfFloatsForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                         std::vector<double> const& values) = 0;
    // A URL as its text.
    virtual int WriteURLForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                               com_qw_dropwell_util_2_3_3::AQWString const& url) = 0;
};

#endif
