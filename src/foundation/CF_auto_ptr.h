// CF_auto_ptr: owns one CoreFoundation reference; copies add one, moves hand it over.
#ifndef QW_FOUNDATION_CF_AUTO_PTR_H
#define QW_FOUNDATION_CF_AUTO_PTR_H

#include <CoreFoundation/CoreFoundation.h>

template <class T>
class CF_auto_ptr {
public:
    CF_auto_ptr() noexcept : fObject(nullptr) {}
    // Takes over the caller's reference, or adds one when `retain`.
    explicit CF_auto_ptr(T object, bool retain = false) noexcept : fObject(object) {
        if (retain && fObject != nullptr) CFRetain(fObject);
    }
    CF_auto_ptr(CF_auto_ptr const& other) noexcept : fObject(other.fObject) {
        if (fObject != nullptr) CFRetain(fObject);
    }
    CF_auto_ptr(CF_auto_ptr&& other) noexcept : fObject(other.release()) {}
    ~CF_auto_ptr() {
        if (fObject != nullptr) CFRelease(fObject);
    }

    CF_auto_ptr& operator=(CF_auto_ptr const& other) noexcept {
        reset(other.fObject, true);
        return *this;
    }
    CF_auto_ptr& operator=(CF_auto_ptr&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }

    T get() const noexcept { return fObject; }
    explicit operator bool() const noexcept { return fObject != nullptr; }

    // Takes the new object (retained only when asked), then releases the old one: resetting
    // to the object held keeps it alive.
    void reset(T object = nullptr, bool retain = false) noexcept {
        if (retain && object != nullptr) CFRetain(object);
        T old = fObject;
        fObject = object;
        if (old != nullptr) CFRelease(old);
    }

    // Hands the reference over; the owner is empty afterwards.
    T release() noexcept {
        T object = fObject;
        fObject = nullptr;
        return object;
    }

private:
    T fObject;
};

#endif
