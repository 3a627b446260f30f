// ISettingValueDecoder: where a setting value reads its stored form back, one named entry at
// a time. Reads answer a status instead of raising.
#ifndef QW_VALUES_ISETTINGVALUEDECODER_H
#define QW_VALUES_ISETTINGVALUEDECODER_H

#include <vector>

#include "foundation/ABuffer.h"
#include "foundation/AQWString.h"

// The statuses of every read. The out-parameter is changed only when the read answers
// kDecodeRead; callers treat every other status as a value not read.
enum : int {
    kDecodeRead = 0,
    kDecodeKeyAbsent = 1,
    // Present, but of another type or not convertible to the one asked for.
    kDecodeWrongType = 2,
    // An exception of the library's family arose while reading (dictionary decoder only).
    kDecodeFailed = 100,
};

class ISettingValueDecoder {
public:
    virtual ~ISettingValueDecoder() = default;

    virtual bool KeyExists(com_qw_dropwell_util_2_3_3::AQWString const& key) const = 0;
    virtual int ReadBooleanForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                  bool& out) const = 0;
    virtual int ReadIntegerForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                  int& out) const = 0;
    virtual int ReadFloatForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                double& out) const = 0;
    virtual int ReadStringForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                 com_qw_dropwell_util_2_3_3::AQWString& out) const = 0;
    virtual int ReadDataForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                               com_qw_dropwell_util_2_3_3::ABuffer& out) const = 0;
    virtual int ReadArrayOfStringsForKey(
        com_qw_dropwell_util_2_3_3::AQWString const& key,
        std::vector<com_qw_dropwell_util_2_3_3::AQWString>& out) const = 0;
    virtual int ReadArrayOfIntegersForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                          std::vector<int>& out) const = 0;
    virtual int ReadArrayOfFloatsForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                                        std::vector<double>& out) const = 0;
    virtual int ReadURLForKey(com_qw_dropwell_util_2_3_3::AQWString const& key,
                              com_qw_dropwell_util_2_3_3::AQWString& out) const = 0;

    // The same reads with the key as a string object, as the values pass their constant keys.
    // These wrap the key and read as above; a decoder that looks keys up by object answers
    // them directly and spares each read the wrapper.
    virtual bool KeyExists(CFStringRef key) const {
        return KeyExists(com_qw_dropwell_util_2_3_3::AQWString(key));
    }
    virtual int ReadBooleanForKey(CFStringRef key, bool& out) const {
        return ReadBooleanForKey(com_qw_dropwell_util_2_3_3::AQWString(key), out);
    }
    virtual int ReadIntegerForKey(CFStringRef key, int& out) const {
        return ReadIntegerForKey(com_qw_dropwell_util_2_3_3::AQWString(key), out);
    }
    virtual int ReadFloatForKey(CFStringRef key, double& out) const {
        return ReadFloatForKey(com_qw_dropwell_util_2_3_3::AQWString(key), out);
    }
    virtual int ReadStringForKey(CFStringRef key,
                                 com_qw_dropwell_util_2_3_3::AQWString& out) const {
        return ReadStringForKey(com_qw_dropwell_util_2_3_3::AQWString(key), out);
    }
    virtual int ReadDataForKey(CFStringRef key, com_qw_dropwell_util_2_3_3::ABuffer& out) const {
        return ReadDataForKey(com_qw_dropwell_util_2_3_3::AQWString(key), out);
    }
    virtual int ReadArrayOfStringsForKey(
        CFStringRef key, std::vector<com_qw_dropwell_util_2_3_3::AQWString>& out) const {
        return ReadArrayOfStringsForKey(com_qw_dropwell_util_2_3_3::AQWString(key), out);
    }
    virtual int ReadArrayOfIntegersForKey(CFStringRef key, std::vector<int>& out) const {
        return ReadArrayOfIntegersForKey(com_qw_dropwell_util_2_3_3::AQWString(key), out);
    }
    virtual int ReadArrayOfFloatsForKey(CFStringRef key, std::vector<double>& out) const {
        return ReadArrayOfFloatsForKey(com_qw_dropwell_util_2_3_3::AQWString(key), out);
    }
    virtual int ReadURLForKey(CFStringRef key, com_qw_dropwell_util_2_3_3::AQWString& out) const {
        return ReadURLForKey(com_qw_dropwell_util_2_3_3::AQWString(key), out);
    }
};

#endif
