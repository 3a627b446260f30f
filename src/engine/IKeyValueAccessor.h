// IKeyValueAccessor: a flat store of CoreFoundation values keyed by CoreFoundation strings (a
// dictionary, print settings, a ticket's top-level items), counted with AddRef/Release. The
// settings containers keep their values in one and hand it out.
#ifndef QW_ENGINE_IKEYVALUEACCESSOR_H
#define QW_ENGINE_IKEYVALUEACCESSOR_H

#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>

namespace com_qw_dropwell_util_2_3_3 {

class IKeyValueAccessor {
public:
    // True when the store holds a value under key; a null key answers false.
    virtual bool HasKey(CFStringRef key) const = 0;
    // The value under key, not retained for the caller, or null.
    virtual CFTypeRef GetValue(CFStringRef key) const = 0;
    // Stores value under key (a null value removes it); locked is the ticket item's lock flag,
    // ignored by stores without one. True on success; a null key answers false.
    virtual bool SetValue(CFStringRef key, CFTypeRef value, bool locked) = 0;
    // Removes the key; true on success.
    virtual bool RemoveValue(CFStringRef key) = 0;
    // The new count.
    virtual int64_t AddRef() const = 0;
    // The new count; at zero the object has destroyed itself.
    virtual int64_t Release() const = 0;
    virtual ~IKeyValueAccessor() {}
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
