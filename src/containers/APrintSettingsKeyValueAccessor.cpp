/*
 * Reads and writes Printing Manager print settings through the key-value interface. Both
 * constructors take a reference through Retained and the destructor gives it back, so a copy works
 * on the same print settings as its source. Reads and writes turn a non-zero status into null or
 * false instead of raising.
 */
#include "containers/APrintSettingsKeyValueAccessor.h"

#include "containers/ASharedObject.h"
#include "tickets/PMStatus.h"

namespace com_qw_dropwell_util_2_3_3 {

IKeyValueAccessor* APrintSettingsKeyValueAccessor::Create(PMPrintSettings printSettings) {
    if (printSettings == nullptr) return nullptr;
    return CreateSharedObject<ACRPrintSettingsKeyValueAccessor>(printSettings);
}

PMPrintSettings ACRPrintSettingsKeyValueAccessor::Retained(PMPrintSettings printSettings) {
    if (printSettings == nullptr) return nullptr;
    ThrowIfPMError(PMRetain(printSettings));
    return printSettings;
}

ACRPrintSettingsKeyValueAccessor::ACRPrintSettingsKeyValueAccessor(PMPrintSettings printSettings)
    : fPrintSettings(Retained(printSettings)) {}

ACRPrintSettingsKeyValueAccessor::ACRPrintSettingsKeyValueAccessor(
    ACRPrintSettingsKeyValueAccessor const& other)
    : APrintSettingsKeyValueAccessor(other), fPrintSettings(Retained(other.fPrintSettings)) {}

ACRPrintSettingsKeyValueAccessor::~ACRPrintSettingsKeyValueAccessor() {
    if (fPrintSettings != nullptr) PMRelease(fPrintSettings);
}

// Asks for the value itself, so a key whose read fails counts as absent.
bool ACRPrintSettingsKeyValueAccessor::HasKey(CFStringRef key) const {
    return key != nullptr && GetValue(key) != nullptr;
}

CFTypeRef ACRPrintSettingsKeyValueAccessor::GetValue(CFStringRef key) const {
    if (key == nullptr || fPrintSettings == nullptr) return nullptr;
    CFTypeRef value = nullptr;
    if (PMPrintSettingsGetValue(fPrintSettings, key, &value) != 0) return nullptr;
    return value;
}

bool ACRPrintSettingsKeyValueAccessor::SetValue(CFStringRef key, CFTypeRef value, bool locked) {
    if (key == nullptr || fPrintSettings == nullptr) return false;
    return PMPrintSettingsSetValue(fPrintSettings, key, value, locked) == 0;
}

// Removal is a set of a null value, unlocked, and succeeds or fails by the same status test as
// SetValue.
bool ACRPrintSettingsKeyValueAccessor::RemoveValue(CFStringRef key) {
    if (key == nullptr) return false;
    return SetValue(key, nullptr, false);
}

}  // namespace com_qw_dropwell_util_2_3_3
