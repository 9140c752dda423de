/*
 * Checks that the detector tells changes the program announces from changes made behind its back.
 * Guard registers a reader under a name, Accept takes the current value as the expected one, and
 * Check hands the names of changed values to a callback.
 */
#include "platform/anticheat/MemoryTamperDetector.h"

#include <gtest/gtest.h>

#include <limits>

namespace Platform::AntiCheat {
namespace {

class MemoryTamper : public ::testing::Test {
protected:
    MemoryTamperDetector Detector{[this](const std::string& name) { Reports.push_back(name); }};
    std::vector<std::string> Reports;
    float Xp = 0.f;
    double Other = 3.0;
};

TEST_F(MemoryTamper, ChangesThatTheProgramAcceptsAreNeverReported) {
    Detector.Guard("Xp", [this] { return Xp; });
    for (int i = 0; i < 100; ++i) {
        Xp += 5.f;
        Detector.Accept("Xp");
        if (i % 7 == 0)
            Detector.Check();
    }
    // NaN is unequal to itself, so comparing by value would report it at each check even after
    // Accept.
    Xp = std::numeric_limits<float>::quiet_NaN();
    Detector.Accept("Xp");
    Detector.Check();
    Detector.Check();  // however long the gap between checks
    EXPECT_TRUE(Reports.empty());
}

TEST_F(MemoryTamper, AValueChangedBehindTheProgramIsReportedOnceByName) {
    Detector.Guard("Xp", [this] { return Xp; });
    Detector.Guard("Other", [this] { return Other; });
    Xp = 1e6f;
    Detector.Check();
    Detector.Check();
    EXPECT_EQ(Reports, (std::vector<std::string>{"Xp"}));
    Detector.Release("Xp");
    // Xp is no longer guarded, so only the change to Other adds a report.
    Xp = 2e6f;
    Other = -0.0;  // equal to 0 by value, another value by its bits
    Detector.Check();
    EXPECT_EQ(Reports, (std::vector<std::string>{"Xp", "Other"}));
}

TEST_F(MemoryTamper, GuardingAgainTakesTheNewValueAsItStands) {
    Detector.Guard("Xp", [this] { return Xp; });
    float next = 77.f;
    // The same name gets a new reader and a new expected value, so going from 0 to 77 is no
    // change.
    Detector.Guard("Xp", [&next] { return next; });  // a new object took the old one's place
    Detector.Check();
    EXPECT_TRUE(Reports.empty());
}

}  // namespace
}  // namespace Platform::AntiCheat
