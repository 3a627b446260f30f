// AStoredKey: a key of a value's stored form, given as a CFSTR literal and handed out as the
// literal's string object, looked up once on first use. A literal passed to CoreFoundation is
// looked up again by every call that meets it (a dictionary read meets it twice: hash and
// comparison); the object is not.
#ifndef QW_VALUES_ASTOREDKEY_H
#define QW_VALUES_ASTOREDKEY_H

#include <CoreFoundation/CoreFoundation.h>

#include <atomic>

namespace com_qw_dropwell_util_2_3_3 {

class AStoredKey {
public:
    explicit AStoredKey(CFStringRef literal) noexcept : fLiteral(literal) {}
    AStoredKey(AStoredKey const&) = delete;
    AStoredKey& operator=(AStoredKey const&) = delete;

    // The string object; it lives as long as the process (literals are never released), so
    // threads that meet the key first at once store the same object.
    operator CFStringRef() const noexcept {
        CFStringRef object = fObject.load(std::memory_order_acquire);
        if (object == nullptr) {
            object = static_cast<CFStringRef>(CFRetain(fLiteral));
            fObject.store(object, std::memory_order_release);
        }
        return object;
    }

private:
    CFStringRef const fLiteral;
    mutable std::atomic<CFStringRef> fObject{nullptr};
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
