// CFDate: absolute times in seconds since 2001-01-01 00:00:00 UTC.
#include <CoreFoundation/CFDate.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include "CoreFoundation/CFRuntime-private.h"

using namespace qwplatform::detail;

namespace {

// An immutable value object around one double: the time is set at construction and not written
// again, so hash and equality stay fixed. Equal casts without a kind check and so relies on its
// caller to pass another ADate.
class ADate final : public ACFObject {
public:
    static CFTypeID KindTypeID() noexcept { return kDateTypeID; }
    explicit ADate(CFAbsoluteTime time) : ACFObject(kDateTypeID), mTime(time) {}

    bool Equal(const ACFObject& other) const noexcept override {
        return mTime == static_cast<const ADate&>(other).mTime;
    }
    CFHashCode Hash() const noexcept override {
        const double time = mTime == 0 ? 0.0 : mTime;  // -0 and 0 hash alike
        uint64_t bits = 0;
        std::memcpy(&bits, &time, sizeof bits);
        // Folds the high bits into the low ones, since whole seconds leave the low bits of a
        // double zero: 1.0 is 0x3FF0000000000000, and the shift brings in 0x1FF800000.
        return static_cast<CFHashCode>(bits ^ (bits >> 29));
    }
    CFAbsoluteTime Time() const noexcept { return mTime; }

private:
    CFAbsoluteTime mTime;
};

const ADate& DateOf(CFDateRef date, const char* call) {
    return RequireKind<ADate>(date, call);
}

}  // namespace

extern "C" {

const CFTimeInterval kCFAbsoluteTimeIntervalSince1970 = 978307200.0;

CFAbsoluteTime CFAbsoluteTimeGetCurrent(void) noexcept {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The epoch shift is done on whole seconds before the fraction is added, so the large Unix
    // value costs the fraction no precision. With tv_sec 978307201 and tv_nsec 500000000 the
    // result is 1.5.
    return static_cast<double>(now.tv_sec) - kCFAbsoluteTimeIntervalSince1970 +
           static_cast<double>(now.tv_nsec) / 1e9;
}

CFTypeID CFDateGetTypeID(void) noexcept {
    return kDateTypeID;
}

CFDateRef CFDateCreate(CFAllocatorRef, CFAbsoluteTime at) noexcept {
    return ToRef<CFDateRef>(Make<ADate>(at));
}

CFAbsoluteTime CFDateGetAbsoluteTime(CFDateRef theDate) noexcept {
    return DateOf(theDate, "CFDateGetAbsoluteTime").Time();
}

CFTimeInterval CFDateGetTimeIntervalSinceDate(CFDateRef theDate, CFDateRef otherDate) noexcept {
    // Positive when theDate is the later one: times 10 and 4 give 6.
    return DateOf(theDate, "CFDateGetTimeIntervalSinceDate").Time() -
           DateOf(otherDate, "CFDateGetTimeIntervalSinceDate").Time();
}

CFComparisonResult CFDateCompare(CFDateRef theDate, CFDateRef otherDate, void*) noexcept {
    const double a = DateOf(theDate, "CFDateCompare").Time();
    const double b = DateOf(otherDate, "CFDateCompare").Time();
    if (a < b) return kCFCompareLessThan;
    return a > b ? kCFCompareGreaterThan : kCFCompareEqualTo;
}

}  // extern "C"
