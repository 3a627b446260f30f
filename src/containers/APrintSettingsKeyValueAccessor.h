// APrintSettingsKeyValueAccessor: the key-value view of Printing Manager print settings, which
// the accessor keeps retained (PMRetain/PMRelease).
#ifndef QW_CONTAINERS_APRINTSETTINGSKEYVALUEACCESSOR_H
#define QW_CONTAINERS_APRINTSETTINGSKEYVALUEACCESSOR_H

#include <PrintCore/PrintCore.h>

#include "engine/IKeyValueAccessor.h"

namespace com_qw_dropwell_util_2_3_3 {

class APrintSettingsKeyValueAccessor : public IKeyValueAccessor {
public:
    // One reference for the caller; null for null print settings, when they cannot be retained
    // or when the accessor cannot be made.
    static IKeyValueAccessor* Create(PMPrintSettings printSettings);
};

class ACRPrintSettingsKeyValueAccessor : public APrintSettingsKeyValueAccessor {
public:
    // A retain answering a non-zero status raises AQWException with it: nothing is held, so
    // nothing is released later.
    explicit ACRPrintSettingsKeyValueAccessor(PMPrintSettings printSettings);
    ACRPrintSettingsKeyValueAccessor(ACRPrintSettingsKeyValueAccessor const& other);
    ACRPrintSettingsKeyValueAccessor& operator=(ACRPrintSettingsKeyValueAccessor const&) = delete;
    ~ACRPrintSettingsKeyValueAccessor() override;

    bool HasKey(CFStringRef key) const override;
    // Null on a non-zero status.
    CFTypeRef GetValue(CFStringRef key) const override;
    // True when the Printing Manager answers zero.
    bool SetValue(CFStringRef key, CFTypeRef value, bool locked) override;
    bool RemoveValue(CFStringRef key) override;

private:
    static PMPrintSettings Retained(PMPrintSettings printSettings);

    PMPrintSettings fPrintSettings;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
