// The exception family: codes, texts, copies, and the fallbacks when a text cannot be built.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "foundation/AQWExceptions.h"

namespace {

// Replaced global allocation that can be told to fail, to reach the family's own fallbacks.
bool sFailAllocation = false;

}  // namespace

// The replacements pair malloc with free; inlined into callers they look mismatched.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    // While the flag is set, new throws for the whole process, the test framework included, so a
    // test sets it just around the one statement under trial.
    if (sFailAllocation) throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhaustion here, so a request for zero
    // bytes asks for one.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace com_qw_dropwell_util_2_3_3;

// Long enough to leave the string's inline storage.
const char kLongMessage[] = "a message far longer than any short-string buffer holds";

TEST(AQWException, FixedCodesAnswerTheCodeAlone) {
    struct Case {
        // A reference to the base keeps the derived object whole; a copy held by value would be
        // sliced. The objects are declared before the table and outlive it.
        AQWException const& e;
        OstrelError code;
        const char* text;
    };
    const AQWNotFoundException notFound;
    const AQWTimeoutException timeout;
    const AQWNotReadyException notReady;
    const AQWInternalException internal;
    const AQWBadParameterException bad;
    // Without a message the text begins with the space that would follow one, and the default code
    // is 0, giving " (code 0)".
    const AQWException plain;
    const Case cases[] = {
        {notFound, -43, " (code -43)"},       {timeout, -9586, " (code -9586)"},
        {notReady, -30896, " (code -30896)"}, {internal, -30870, " (code -30870)"},
        {bad, -50, " (code -50)"},            {plain, 0, " (code 0)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, c.e.GetCode());
        EXPECT_STREQ(c.text, c.e.what());
    }
}

TEST(AQWException, TextWithAndWithoutFile) {
    const AQWException withFile(0, "x", 7, "f");
    EXPECT_STREQ("x (code 0 - line 7 of f)", withFile.what());
    // A null file drops the line number too: 7 appears nowhere in the text.
    const AQWException noFile(0, "x", 7, nullptr);
    EXPECT_STREQ("x (code 0)", noFile.what());
    // The subclass takes message, line and file, and supplies the code -30896 itself.
    const AQWNotReadyException sub("m", 12, "file.cpp");
    EXPECT_STREQ("m (code -30896 - line 12 of file.cpp)", sub.what());
    // Rebuilt on each call, never appended to.
    const char* first = withFile.what();
    // This compares addresses, not characters: both calls must answer from the same buffer.
    EXPECT_EQ(first, withFile.what());
    EXPECT_STREQ("x (code 0 - line 7 of f)", withFile.what());
}

TEST(AQWException, CopyAndAssignmentCarryCodeLineAndTexts) {
    const AQWException original(-1, "msg", 3, "src.cpp");
    const AQWException copy(original);
    EXPECT_STREQ(original.what(), copy.what());

    // The target differs in code, message, line and file, and has already built its text, so
    // anything left over after the assignment would show.
    AQWException target(5, "other", 9, nullptr);
    (void)target.what();
    target = original;
    EXPECT_EQ(-1, target.GetCode());
    EXPECT_EQ(3, target.GetLine());
    EXPECT_STREQ("msg (code -1 - line 3 of src.cpp)", target.what());

    AQWBadParameterException bad;
    AQWException& base = bad;
    // Assignment through the base replaces the subclass's own code as well: -50 becomes -1.
    base = original;
    EXPECT_STREQ("msg (code -1 - line 3 of src.cpp)", bad.what());
}

TEST(AQWException, CaughtThroughTheBase) {
    try {
        throw AQWNotFoundException();
    } catch (const AQWException& e) {
        EXPECT_EQ(-43, e.GetCode());
    }
    try {
        throw AQWBadParameterException();
    } catch (const std::exception& e) {
        // Catching as std::exception shows that what() is overridden, not merely hidden, by the
        // family.
        EXPECT_STREQ(" (code -50)", e.what());
    }
}

TEST(AQWException, FailuresInsideTheFamilyAreReportedNotThrown) {
    // Built while allocation still works. Both texts exceed inline storage, so copying them has to
    // reach the failing new.
    AQWException source(1, kLongMessage, 2, kLongMessage);

    // Capturing allocates memory itself, so it starts before the flag is set and is read after the
    // flag is cleared.
    testing::internal::CaptureStderr();
    sFailAllocation = true;
    AQWException built(1, kLongMessage, 2, nullptr);
    sFailAllocation = false;
    EXPECT_EQ("Exception thrown in AQWException constructor!",
              testing::internal::GetCapturedStderr());
    // The code survives although the message could not be stored.
    EXPECT_EQ(1, built.GetCode());

    testing::internal::CaptureStderr();
    sFailAllocation = true;
    AQWException copy(source);
    sFailAllocation = false;
    EXPECT_EQ("Exception thrown in AQWException copy constructor!",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(2, copy.GetLine());

    // An empty target has no buffer big enough to reuse, so the assignment must allocate and fail.
    AQWException target;
    testing::internal::CaptureStderr();
    sFailAllocation = true;
    target = source;
    sFailAllocation = false;
    EXPECT_EQ("Exception thrown in AQWException::operator=!",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(1, target.GetCode());

    sFailAllocation = true;
    // Building the text fails here, so what() answers with a fixed one. The flag is cleared before
    // the check, which may need memory.
    const char* answer = source.what();
    sFailAllocation = false;
    EXPECT_STREQ("Exception thrown in AQWException::GetMessage!", answer);
}

}  // namespace
