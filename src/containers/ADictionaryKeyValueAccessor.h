// ADictionaryKeyValueAccessor: the key-value view of a mutable CoreFoundation dictionary, which
// the accessor keeps retained.
#ifndef QW_CONTAINERS_ADICTIONARYKEYVALUEACCESSOR_H
#define QW_CONTAINERS_ADICTIONARYKEYVALUEACCESSOR_H

#include <CoreFoundation/CoreFoundation.h>

#include "engine/IKeyValueAccessor.h"

namespace com_qw_dropwell_util_2_3_3 {

class ADictionaryKeyValueAccessor : public IKeyValueAccessor {
public:
    // One reference for the caller; null for a null dictionary or when it cannot be made.
    static IKeyValueAccessor* Create(CFMutableDictionaryRef dictionary);
};

class ACRDictionaryKeyValueAccessor : public ADictionaryKeyValueAccessor {
public:
    explicit ACRDictionaryKeyValueAccessor(CFMutableDictionaryRef dictionary);
    ACRDictionaryKeyValueAccessor(ACRDictionaryKeyValueAccessor const& other);
    ACRDictionaryKeyValueAccessor& operator=(ACRDictionaryKeyValueAccessor const&) = delete;
    ~ACRDictionaryKeyValueAccessor() override;

    bool HasKey(CFStringRef key) const override;
    CFTypeRef GetValue(CFStringRef key) const override;
    // A null value removes the key; locked is ignored. True for every non-null key.
    bool SetValue(CFStringRef key, CFTypeRef value, bool locked) override;
    // True for every non-null key, held or not.
    bool RemoveValue(CFStringRef key) override;

private:
    CFMutableDictionaryRef fDictionary;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
