// ParseException: the rule language's exception.
#include "description/ParseException.h"

// Copies the message into the exception; what() lends that copy, valid while the exception lives
// unchanged.
ParseException::ParseException(std::string const& text, uint64_t from, uint64_t to)
    : message(text), start(from), end(to) {}

ParseException::~ParseException() {}

char const* ParseException::what() const noexcept {
    return message.c_str();
}
