// CFNumber and CFBoolean: numbers that keep their creation type, and the two booleans.
#include <CoreFoundation/CFNumber.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "CoreFoundation/CFRuntime-private.h"

using namespace qwplatform::detail;

namespace {

// Keeps each number as either an int64_t or a double together with the type it was created with,
// and keeps true, false, NaN and the infinities as ready-made objects. CFNumberCreate widens the
// caller's value into one of the two fields, and mFloat records which one counts. Reads go the
// other way: CFNumberGetValue calls Store, which narrows to the requested type and reports whether
// the value survived. Compare is the one ordering and Equal is built on it, so 1 and 1.0 are equal
// although their types differ.
bool IsFloatType(CFNumberType type) {
    return type == kCFNumberFloat32Type || type == kCFNumberFloat64Type ||
           type == kCFNumberFloatType || type == kCFNumberDoubleType;
}

// Lets Description print a single as a single: 0.1f is held as the double 0.10000000149011612 and
// would otherwise show those digits instead of 0.1.
bool IsSinglePrecision(CFNumberType type) {
    return type == kCFNumberFloat32Type || type == kCFNumberFloatType;
}

// Gives 0 for a type it does not list. CFNumberCreate refuses those same types, so a number made
// there never reports 0.
CFIndex ByteSize(CFNumberType type) {
    switch (type) {
        case kCFNumberSInt8Type:
        case kCFNumberCharType:
            return 1;
        case kCFNumberSInt16Type:
        case kCFNumberShortType:
            return 2;
        case kCFNumberSInt32Type:
        case kCFNumberIntType:
        case kCFNumberFloat32Type:
        case kCFNumberFloatType:
            return 4;
        case kCFNumberSInt64Type:
        case kCFNumberLongLongType:
        case kCFNumberFloat64Type:
        case kCFNumberDoubleType:
        case kCFNumberLongType:
        case kCFNumberCFIndexType:
            return 8;
        default:
            return 0;
    }
}

// Mixes high bits into low ones so that neighbouring integers spread out. The arithmetic is
// unsigned because the multiplication is meant to wrap, which would be undefined for int64_t.
CFHashCode HashInteger(int64_t value) {
    uint64_t x = static_cast<uint64_t>(value);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    return static_cast<CFHashCode>(x);
}

// Exact as a double, being a power of two. INT64_MAX is not, and would round up to this same
// value.
constexpr double kTwoTo63 = 9223372036854775808.0;

}  // namespace

// The public reference type names this class, so kCFNumberNaN is initialised statically.
struct QWCFNumber final : public ACFObject {
    static CFTypeID KindTypeID() noexcept { return kNumberTypeID; }

    constexpr QWCFNumber(double value, ImmortalTag)
        : ACFObject(kNumberTypeID, ImmortalTag{}),
          mType(kCFNumberFloat64Type),
          mFloat(true),
          mInteger(0),
          mDouble(value) {}
    // The overload chosen sets mFloat, so the argument must be exactly int64_t or double and agree
    // with the type. A plain int would convert equally well to both and be ambiguous.
    QWCFNumber(CFNumberType type, int64_t value)
        : ACFObject(kNumberTypeID), mType(type), mFloat(false), mInteger(value), mDouble(0) {}
    QWCFNumber(CFNumberType type, double value)
        : ACFObject(kNumberTypeID), mType(type), mFloat(true), mInteger(0), mDouble(value) {}

    // The cast is unchecked, so the other object must already be known to be a number.
    bool Equal(const ACFObject& other) const noexcept override {
        return Compare(static_cast<const QWCFNumber&>(other)) == kCFCompareEqualTo;
    }

    // An integral double of magnitude below 2^63 is hashed through its integer value: 3.0 gives
    // the hash of 3 and -0.0 that of 0, matching Compare, which calls those pairs equal.
    CFHashCode Hash() const noexcept override {
        if (!mFloat) return HashInteger(mInteger);
        // NaNs can differ in their bits yet compare equal here, so they share one fixed hash.
        if (std::isnan(mDouble)) return 0x7FF8;
        if (std::trunc(mDouble) == mDouble && std::fabs(mDouble) < kTwoTo63) {
            return HashInteger(static_cast<int64_t>(mDouble));
        }
        uint64_t bits = 0;
        std::memcpy(&bits, &mDouble, sizeof bits);
        return HashInteger(static_cast<int64_t>(bits));
    }

    std::string Description() const override {
        if (!mFloat) return std::to_string(mInteger);
        if (std::isnan(mDouble)) return "nan";
        if (std::isinf(mDouble)) return mDouble > 0 ? "inf" : "-inf";
        // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters,
        // so the buffer cannot run out and result.ec needs no test.
        char text[64];
        // Shortest text that reads back the same value (1.0 gives "1").
        const std::to_chars_result result =
            IsSinglePrecision(mType)
                ? std::to_chars(text, text + sizeof text, static_cast<float>(mDouble))
                : std::to_chars(text, text + sizeof text, mDouble);
        return std::string(text, result.ptr);
    }

    // Any NaN equals any NaN and sorts before every other number.
    CFComparisonResult Compare(const QWCFNumber& other) const noexcept {
        // NaN has to be sorted out first: comparisons with it are false each way, so the code at
        // the end would report it as greater, even than itself.
        const bool nan = mFloat && std::isnan(mDouble);
        const bool otherNaN = other.mFloat && std::isnan(other.mDouble);
        if (nan || otherNaN) {
            if (nan && otherNaN) return kCFCompareEqualTo;
            return nan ? kCFCompareLessThan : kCFCompareGreaterThan;
        }
        if (!mFloat && !other.mFloat) {
            if (mInteger == other.mInteger) return kCFCompareEqualTo;
            return mInteger < other.mInteger ? kCFCompareLessThan : kCFCompareGreaterThan;
        }
        // long double holds every int64 and double exactly.
        const long double a = mFloat ? mDouble : static_cast<long double>(mInteger);
        // Converting to double instead would make the integer 9007199254740993 equal to
        // 9007199254740992.0; here it compares greater.
        const long double b =
            other.mFloat ? other.mDouble : static_cast<long double>(other.mInteger);
        if (a == b) return kCFCompareEqualTo;
        return a < b ? kCFCompareLessThan : kCFCompareGreaterThan;
    }

    // Writes the nearest value T can hold and returns false when that is not the number itself:
    // out of range clamps to the limit, a fraction is cut towards zero and NaN becomes 0. As
    // int8_t, 300 gives 127 and -3.7 gives -3, both with false.
    template <class T>
    bool StoreInteger(void* out) const noexcept {
        constexpr auto kMin = std::numeric_limits<T>::min();
        constexpr auto kMax = std::numeric_limits<T>::max();
        T value = 0;
        bool exact = true;
        if (!mFloat) {
            if (mInteger < static_cast<int64_t>(kMin)) {
                value = kMin;
                exact = false;
            } else if (mInteger > static_cast<int64_t>(kMax)) {
                value = kMax;
                exact = false;
            } else {
                value = static_cast<T>(mInteger);
            }
        } else if (std::isnan(mDouble)) {
            exact = false;
        } else {
            const double truncated = std::trunc(mDouble);
            exact = truncated == mDouble;
            // kMin is a power of two (exact as a double); kMax + 1 too.
            const double low = static_cast<double>(kMin);
            // The upper test uses kMax + 1 because the kMax of int64_t is not exact as a double.
            // For int8_t the bounds are -128 and 128: 127.9 truncates to 127 and is cast, 128.0 is
            // clamped. Casting a double that T cannot hold would be undefined.
            const double high = -low;
            if (truncated < low) {
                value = kMin;
                exact = false;
            } else if (truncated >= high) {
                value = kMax;
                exact = false;
            } else {
                value = static_cast<T>(truncated);
            }
        }
        // Copied as bytes, so out need not be aligned for T. It is written even when the result is
        // false.
        std::memcpy(out, &value, sizeof value);
        return exact;
    }

    // Returns whether converting back gives the number again. The integer 16777217 becomes the
    // float 16777216 and reports false; a NaN counts as kept, since comparing it with itself would
    // fail.
    template <class T>
    bool StoreFloat(void* out) const noexcept {
        T value = 0;
        bool exact = true;
        if (mFloat) {
            value = static_cast<T>(mDouble);
            exact = std::isnan(mDouble) || static_cast<double>(value) == mDouble;
        } else {
            value = static_cast<T>(mInteger);
            // Compared as long double, because a cast back to int64_t would overflow for a value
            // near INT64_MAX that was rounded up to 2^63.
            const long double back = value;
            exact = back == static_cast<long double>(mInteger);
        }
        std::memcpy(out, &value, sizeof value);
        return exact;
    }

    // An unlisted type returns false and leaves out untouched, unlike a lossy conversion, which
    // still writes.
    bool Store(CFNumberType type, void* out) const noexcept {
        switch (type) {
            case kCFNumberSInt8Type:
            case kCFNumberCharType:
                return StoreInteger<int8_t>(out);
            case kCFNumberSInt16Type:
            case kCFNumberShortType:
                return StoreInteger<int16_t>(out);
            case kCFNumberSInt32Type:
            case kCFNumberIntType:
                return StoreInteger<int32_t>(out);
            case kCFNumberSInt64Type:
            case kCFNumberLongLongType:
                return StoreInteger<int64_t>(out);
            case kCFNumberLongType:
                return StoreInteger<long>(out);
            case kCFNumberCFIndexType:
                return StoreInteger<CFIndex>(out);
            case kCFNumberFloat32Type:
            case kCFNumberFloatType:
                return StoreFloat<float>(out);
            case kCFNumberFloat64Type:
            case kCFNumberDoubleType:
                return StoreFloat<double>(out);
            default:
                return false;
        }
    }

    CFNumberType Type() const noexcept { return mType; }

private:
    // Just one of mInteger and mDouble carries the number, as mFloat says; the other stays 0.
    // Nothing changes after construction.
    CFNumberType mType;
    bool mFloat;
    int64_t mInteger;
    double mDouble;
};

struct QWCFBoolean final : public ACFObject {
    static CFTypeID KindTypeID() noexcept { return kBooleanTypeID; }
    constexpr explicit QWCFBoolean(bool value)
        : ACFObject(kBooleanTypeID, ImmortalTag{}), mValue(value) {}
    std::string Description() const override { return mValue ? "true" : "false"; }
    bool Value() const noexcept { return mValue; }

private:
    bool mValue;
};

namespace {

// Defined ahead of the exported constants below, which take their pointers from these objects.
AImmortal<QWCFBoolean> sTrue(true);
AImmortal<QWCFBoolean> sFalse(false);
AImmortal<QWCFNumber> sNaN(std::numeric_limits<double>::quiet_NaN(), ImmortalTag{});
AImmortal<QWCFNumber> sPositiveInfinity(std::numeric_limits<double>::infinity(), ImmortalTag{});
AImmortal<QWCFNumber> sNegativeInfinity(-std::numeric_limits<double>::infinity(), ImmortalTag{});

const QWCFNumber& NumberOf(CFNumberRef number, const char* call) {
    return RequireKind<QWCFNumber>(number, call);
}

}  // namespace

extern "C" {

const CFBooleanRef kCFBooleanTrue = sTrue.Get();
const CFBooleanRef kCFBooleanFalse = sFalse.Get();
const CFNumberRef kCFNumberNaN = sNaN.Get();
const CFNumberRef kCFNumberPositiveInfinity = sPositiveInfinity.Get();
const CFNumberRef kCFNumberNegativeInfinity = sNegativeInfinity.Get();

CFTypeID CFBooleanGetTypeID(void) noexcept {
    return kBooleanTypeID;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) noexcept {
    return RequireKind<QWCFBoolean>(boolean, "CFBooleanGetValue").Value();
}

CFTypeID CFNumberGetTypeID(void) noexcept {
    return kNumberTypeID;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) noexcept {
    if (valuePtr == nullptr) Abort("CFNumberCreate", "null value");
    // The sample argument only picks the type to read. Copying bytes accepts an unaligned
    // valuePtr.
    auto load = [valuePtr](auto sample) {
        decltype(sample) value;
        std::memcpy(&value, valuePtr, sizeof value);
        return value;
    };
    switch (theType) {
        case kCFNumberSInt8Type:
        case kCFNumberCharType:
            return Make<QWCFNumber>(theType, int64_t{load(int8_t{})});
        case kCFNumberSInt16Type:
        case kCFNumberShortType:
            return Make<QWCFNumber>(theType, int64_t{load(int16_t{})});
        case kCFNumberSInt32Type:
        case kCFNumberIntType:
            return Make<QWCFNumber>(theType, int64_t{load(int32_t{})});
        case kCFNumberSInt64Type:
        case kCFNumberLongLongType:
            return Make<QWCFNumber>(theType, int64_t{load(int64_t{})});
        case kCFNumberLongType:
            return Make<QWCFNumber>(theType, int64_t{load(long{})});
        case kCFNumberCFIndexType:
            return Make<QWCFNumber>(theType, int64_t{load(CFIndex{})});
        case kCFNumberFloat32Type:
        case kCFNumberFloatType:
            return Make<QWCFNumber>(theType, double{load(float{})});
        case kCFNumberFloat64Type:
        case kCFNumberDoubleType:
            return Make<QWCFNumber>(theType, load(double{}));
        default:
            return nullptr;
    }
}

CFNumberType CFNumberGetType(CFNumberRef number) noexcept {
    return NumberOf(number, "CFNumberGetType").Type();
}

CFIndex CFNumberGetByteSize(CFNumberRef number) noexcept {
    return ByteSize(NumberOf(number, "CFNumberGetByteSize").Type());
}

Boolean CFNumberIsFloatType(CFNumberRef number) noexcept {
    return IsFloatType(NumberOf(number, "CFNumberIsFloatType").Type());
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) noexcept {
    const QWCFNumber& object = NumberOf(number, "CFNumberGetValue");
    if (valuePtr == nullptr) Abort("CFNumberGetValue", "null value pointer");
    return object.Store(theType, valuePtr);
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*) noexcept {
    return NumberOf(number, "CFNumberCompare").Compare(NumberOf(otherNumber, "CFNumberCompare"));
}

}  // extern "C"
