// ParseException: the failure of reading or evaluating a rule, with its message and the
// offsets of the offending text (0-based, end inclusive).
#ifndef QW_DESCRIPTION_PARSEEXCEPTION_H
#define QW_DESCRIPTION_PARSEEXCEPTION_H

#include <cstdint>
#include <exception>
#include <string>

// Stands apart from the AQWException family: a handler of that family does not catch it.
class ParseException : public std::exception {
public:
    ParseException(std::string const& message, uint64_t start, uint64_t end);
    ~ParseException() override;

    char const* what() const noexcept override;

    std::string message;
    uint64_t start;
    uint64_t end;
};

#endif
