// UpTime and deadlines: nanoseconds of CLOCK_MONOTONIC.
#include <CoreServices/CoreServices.h>
#include <errno.h>
#include <time.h>

#include <cstdint>

namespace {

// Keeps time as one unsigned count of monotonic nanoseconds. UpTime reads it,
// AddDurationToAbsolute moves it forward and MPDelayUntil sleeps until it is reached. Conversion
// to Nanoseconds is the identity because the unit is already the same.
constexpr UInt64 kNanosPerMicro = 1000;
constexpr UInt64 kNanosPerMilli = 1000 * 1000;
constexpr UInt64 kNanosPerSecond = 1000 * 1000 * 1000;

}  // namespace

extern "C" AbsoluteTime UpTime(void) noexcept {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<UInt64>(now.tv_sec) * kNanosPerSecond + static_cast<UInt64>(now.tv_nsec);
}

extern "C" Nanoseconds AbsoluteToNanoseconds(AbsoluteTime time) noexcept {
    return time;
}

// Positive durations are milliseconds and negative ones microseconds: 5 adds 5,000,000 ns, -250
// adds 250,000 ns. A sum past the 64-bit range sticks at UINT64_MAX instead of wrapping into the
// past.
extern "C" AbsoluteTime AddDurationToAbsolute(Duration duration, AbsoluteTime time) noexcept {
    if (duration == 0) return time;
    // |INT32_MIN| microseconds and INT32_MAX milliseconds both fit in 64 bits.
    const UInt64 step = duration > 0
                            ? static_cast<UInt64>(duration) * kNanosPerMilli
                            : static_cast<UInt64>(-static_cast<int64_t>(duration)) * kNanosPerMicro;
    return time > UINT64_MAX - step ? UINT64_MAX : time + step;
}

// Not noexcept: clock_nanosleep is a cancellation point and the unwind must pass through.
extern "C" OSStatus MPDelayUntil(AbsoluteTime* expirationTime) {
    if (expirationTime == nullptr) return paramErr;
    struct timespec deadline {};
    deadline.tv_sec = static_cast<time_t>(*expirationTime / kNanosPerSecond);
    deadline.tv_nsec = static_cast<long>(*expirationTime % kNanosPerSecond);
    int status;
    do {
        // The deadline is absolute, so starting again after a signal does not lengthen the wait,
        // and a deadline already past returns at once. The error comes as the return value, not in
        // errno.
        status = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    } while (status == EINTR);
    return status == 0 ? noErr : paramErr;
}
