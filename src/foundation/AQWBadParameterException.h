// AQWBadParameterException: the exception of code -50 (an invalid argument).
#ifndef QW_FOUNDATION_AQWBADPARAMETEREXCEPTION_H
#define QW_FOUNDATION_AQWBADPARAMETEREXCEPTION_H

#include "foundation/AQWException.h"

namespace com_qw_dropwell_util_2_3_3 {

// Gives the fixed code -50 a type of its own, so that a catch clause can single it out, while
// message, line and file pass to AQWException, whose what() prints them.
class AQWBadParameterException : public AQWException {
public:
    static constexpr OstrelError kCode = -50;

    explicit AQWBadParameterException(char const* message = nullptr, int line = 0,
                                      char const* file = nullptr) noexcept
        : AQWException(kCode, message, line, file) {}
    ~AQWBadParameterException() override;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
