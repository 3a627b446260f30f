// AQWNotFoundException: the exception of code -43 (something looked up is absent).
#ifndef QW_FOUNDATION_AQWNOTFOUNDEXCEPTION_H
#define QW_FOUNDATION_AQWNOTFOUNDEXCEPTION_H

#include "foundation/AQWException.h"

namespace com_qw_dropwell_util_2_3_3 {

class AQWNotFoundException : public AQWException {
public:
    static constexpr OstrelError kCode = -43;

    explicit AQWNotFoundException(char const* message = nullptr, int line = 0,
                                  char const* file = nullptr) noexcept
        : AQWException(kCode, message, line, file) {}
    ~AQWNotFoundException() override;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
