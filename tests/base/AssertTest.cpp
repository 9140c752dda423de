// The release behaviour of a failed check, whatever this build is.
#define BUMPER_CHECK_ABORTS 0
#include "base/Assert.h"

#include <gtest/gtest.h>

#include "base/Log.h"

using namespace Base;

TEST(Check, AFailedCheckInAReleaseBuildIsLoggedWithItsPlaceAndYieldsFalse) {
    LogCapture log;
    int evaluated = 0;
    // evaluated goes from 0 to 1, so the check holds, yields true and logs nothing.
    EXPECT_TRUE(BUMPER_CHECK(++evaluated == 1, "never shown"));
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    const auto guarded = [&]() -> int {
        // evaluated becomes 2, not 5: the check yields false and the guard returns -1, while the
        // process runs on.
        if (!BUMPER_CHECK(++evaluated == 5, "five calls expected"))
            return -1;
        return 1;
    };
    EXPECT_EQ(guarded(), -1);
    EXPECT_EQ(evaluated, 2);  // the condition runs once
    ASSERT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("AssertTest.cpp:"));
    EXPECT_TRUE(log.Contains("check failed: ++evaluated == 5: five calls expected"));
}
