// AQWInternalException: the exception of code -30870 (an internal failure or inconsistency).
#ifndef QW_FOUNDATION_AQWINTERNALEXCEPTION_H
#define QW_FOUNDATION_AQWINTERNALEXCEPTION_H

#include "foundation/AQWException.h"

namespace com_qw_dropwell_util_2_3_3 {

class AQWInternalException : public AQWException {
public:
    static constexpr OstrelError kCode = -30870;

    explicit AQWInternalException(char const* message = nullptr, int line = 0,
                                  char const* file = nullptr) noexcept
        : AQWException(kCode, message, line, file) {}
    ~AQWInternalException() override;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
