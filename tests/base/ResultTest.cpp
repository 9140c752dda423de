/*
 * Checks both sides of a Result: reading the value, reading an error of a custom type, and the
 * abort when the wrong side is read. Names supplies either side on demand, and the tests call it
 * for temporaries as well as for a kept result.
 */
#include "base/Result.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Base;

namespace {

// ErrorText is expected to give back Message, while Code stays reachable through Error.
struct CodedError {
    int Code = 0;
    std::string Message;
};

Result<std::vector<std::string>, CodedError> Names(bool ok) {
    if (!ok)
        return CodedError{7, "no names"};
    return std::vector<std::string>{"ada", "grace"};
}

}  // namespace

TEST(Result, ValueOfATemporaryIsOwnedSoARangeLoopOverItStaysValid) {
    // A reference into the temporary would dangle in the loop (caught by the sanitizer build).
    std::string joined;
    for (const std::string& name : Names(true).Value())
        joined += name;
    EXPECT_EQ(joined, "adagrace");
}

TEST(Result, AnErrorOfItsOwnTypeKeepsItsFieldsAndItsText) {
    const auto failed = Names(false);
    EXPECT_FALSE(failed.Ok());
    EXPECT_FALSE(static_cast<bool>(failed));
    EXPECT_EQ(failed.Error().Code, 7);
    EXPECT_EQ(failed.ErrorText(), "no names");
    EXPECT_EQ(failed.ValueOr({"none"}), std::vector<std::string>{"none"});

    const Result<void, CodedError> refused(CodedError{3, "refused"});
    EXPECT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().Code, 3);
    EXPECT_EQ(refused.ErrorText(), "refused");
    EXPECT_TRUE(Result<void>().Ok());
}

TEST(ResultDeathTest, ReadingTheWrongSideAborts) {
    // The threadsafe style runs the test binary anew for each death check instead of only forking.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)Names(false).Value(), "Result::Value on an error");
    EXPECT_DEATH((void)Names(true).Error(), "Result::Error on a value");
}
