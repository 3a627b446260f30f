// AQWTimeoutException: the exception of code -9586 (a wait ran out of time).
#ifndef QW_FOUNDATION_AQWTIMEOUTEXCEPTION_H
#define QW_FOUNDATION_AQWTIMEOUTEXCEPTION_H

#include "foundation/AQWException.h"

namespace com_qw_dropwell_util_2_3_3 {

class AQWTimeoutException : public AQWException {
public:
    static constexpr OstrelError kCode = -9586;

    explicit AQWTimeoutException(char const* message = nullptr, int line = 0,
                                 char const* file = nullptr) noexcept
        : AQWException(kCode, message, line, file) {}
    ~AQWTimeoutException() override;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
