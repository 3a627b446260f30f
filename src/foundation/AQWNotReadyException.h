// AQWNotReadyException: the exception of code -30896 (the object's state does not allow the operation).
#ifndef QW_FOUNDATION_AQWNOTREADYEXCEPTION_H
#define QW_FOUNDATION_AQWNOTREADYEXCEPTION_H

#include "foundation/AQWException.h"

namespace com_qw_dropwell_util_2_3_3 {

class AQWNotReadyException : public AQWException {
public:
    static constexpr OstrelError kCode = -30896;

    explicit AQWNotReadyException(char const* message = nullptr, int line = 0,
                                  char const* file = nullptr) noexcept
        : AQWException(kCode, message, line, file) {}
    ~AQWNotReadyException() override;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
