/*
 * Gives key-value access to a caller's mutable CoreFoundation dictionary. Calls work on that
 * dictionary itself, not on a copy, so changes made on either side show on the other. Both
 * constructors take a retain that the destructor gives back, so the dictionary lives at least as
 * long as the accessor.
 */
#include "containers/ADictionaryKeyValueAccessor.h"

#include "containers/ASharedObject.h"

namespace com_qw_dropwell_util_2_3_3 {

IKeyValueAccessor* ADictionaryKeyValueAccessor::Create(CFMutableDictionaryRef dictionary) {
    if (dictionary == nullptr) return nullptr;
    return CreateSharedObject<ACRDictionaryKeyValueAccessor>(dictionary);
}

ACRDictionaryKeyValueAccessor::ACRDictionaryKeyValueAccessor(CFMutableDictionaryRef dictionary)
    : fDictionary(dictionary) {
    if (fDictionary != nullptr) CFRetain(fDictionary);
}

ACRDictionaryKeyValueAccessor::ACRDictionaryKeyValueAccessor(
    ACRDictionaryKeyValueAccessor const& other)
    : ADictionaryKeyValueAccessor(other), fDictionary(other.fDictionary) {
    if (fDictionary != nullptr) CFRetain(fDictionary);
}

ACRDictionaryKeyValueAccessor::~ACRDictionaryKeyValueAccessor() {
    if (fDictionary != nullptr) CFRelease(fDictionary);
}

bool ACRDictionaryKeyValueAccessor::HasKey(CFStringRef key) const {
    return key != nullptr && GetValue(key) != nullptr;
}

CFTypeRef ACRDictionaryKeyValueAccessor::GetValue(CFStringRef key) const {
    if (key == nullptr || fDictionary == nullptr) return nullptr;
    // The result is borrowed by CoreFoundation's Get rule: it may go away once the entry is
    // replaced or removed, so a caller that keeps it longer must retain it.
    return CFDictionaryGetValue(fDictionary, key);
}

bool ACRDictionaryKeyValueAccessor::SetValue(CFStringRef key, CFTypeRef value, bool) {
    if (key == nullptr || fDictionary == nullptr) return false;
    if (value == nullptr) {
        CFDictionaryRemoveValue(fDictionary, key);
    } else {
        CFDictionarySetValue(fDictionary, key, value);
    }
    return true;
}

bool ACRDictionaryKeyValueAccessor::RemoveValue(CFStringRef key) {
    if (key == nullptr || fDictionary == nullptr) return false;
    CFDictionaryRemoveValue(fDictionary, key);
    return true;
}

}  // namespace com_qw_dropwell_util_2_3_3
