// AQWException: the root of the library's exception family, a status code with optional
// message, line and file, and the text that what() builds from them.
#ifndef QW_FOUNDATION_AQWEXCEPTION_H
#define QW_FOUNDATION_AQWEXCEPTION_H

#include <cstdint>
#include <exception>
#include <string>

// A 32-bit signed status code.
typedef int32_t OstrelError;

namespace com_qw_dropwell_util_2_3_3 {

class AQWException : public std::exception {
public:
    AQWException() noexcept;
    // A null message or file leaves that text empty.
    AQWException(OstrelError code, char const* message, int line, char const* file) noexcept;
    AQWException(AQWException const& other) noexcept;
    AQWException& operator=(AQWException const& other) noexcept;
    ~AQWException() override;

    // The message followed by " (code N)" or " (code N - line L of F)"; valid until the next
    // call on this object or its destruction.
    char const* what() const noexcept override;

    OstrelError GetCode() const noexcept { return fCode; }
    int GetLine() const noexcept { return fLine; }

private:
    OstrelError fCode;
    std::string fMessage;
    int fLine;
    std::string fFile;
    mutable std::string fText;
};

}  // namespace com_qw_dropwell_util_2_3_3

#endif
