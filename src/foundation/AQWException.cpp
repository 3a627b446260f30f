// The exception family's root: never lets a failure of its own escape.
#include "foundation/AQWException.h"

#include <cstdio>

namespace com_qw_dropwell_util_2_3_3 {

namespace {

// Stores a status code with its texts and formats them on demand in what(), which keeps the result
// in fText. Copying a string may throw while the members are noexcept, where an escaping exception
// would end the program, so each copy runs in a try block and a failure goes to stderr through
// this function.
void Report(char const* text) noexcept { std::fputs(text, stderr); }

}  // namespace

AQWException::AQWException() noexcept : fCode(0), fLine(0) {}

// Code and line are set before the try block, so they survive even when copying a text fails.
AQWException::AQWException(OstrelError code, char const* message, int line,
                           char const* file) noexcept
    : fCode(code), fLine(line) {
    try {
        if (message != nullptr) fMessage = message;
        if (file != nullptr) fFile = file;
    } catch (...) {
        Report("Exception thrown in AQWException constructor!");
    }
}

// The text built by what() is not copied; the new object formats its own when asked.
AQWException::AQWException(AQWException const& other) noexcept
    : std::exception(other), fCode(other.fCode), fLine(other.fLine) {
    try {
        fMessage = other.fMessage;
        fFile = other.fFile;
    } catch (...) {
        Report("Exception thrown in AQWException copy constructor!");
    }
}

AQWException& AQWException::operator=(AQWException const& other) noexcept {
    if (this == &other) return *this;
    fCode = other.fCode;
    fLine = other.fLine;
    try {
        fMessage = other.fMessage;
        fFile = other.fFile;
    } catch (...) {
        Report("Exception thrown in AQWException::operator=!");
    }
    return *this;
}

AQWException::~AQWException() = default;

char const* AQWException::what() const noexcept {
    try {
        char suffix[64];
        std::string formatted;
        if (fFile.empty()) {
            std::snprintf(suffix, sizeof suffix, " (code %d)", static_cast<int>(fCode));
            formatted = fMessage + suffix;
        } else {
            // Only the numbers and fixed words go into the 64-byte buffer, and they fit even for
            // the longest integers. Message and file, of unknown length, are joined outside it.
            std::snprintf(suffix, sizeof suffix, " (code %d - line %d of ",
                          static_cast<int>(fCode), fLine);
            formatted = fMessage + suffix + fFile + ")";
        }
        // An unchanged text keeps the pointer answered before.
        if (formatted != fText) fText.swap(formatted);
        return fText.c_str();
    } catch (...) {
        // A literal needs no memory, so this answer works even when allocation has just failed.
        return "Exception thrown in AQWException::GetMessage!";
    }
}

}  // namespace com_qw_dropwell_util_2_3_3
