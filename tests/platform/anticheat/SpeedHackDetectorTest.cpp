#include "platform/anticheat/SpeedHackDetector.h"

#include <gtest/gtest.h>

#include <random>

namespace Platform::AntiCheat {
namespace {

// Two clocks the test moves by hand, sampled the way the game samples: about once a second.
class SpeedHack : public ::testing::Test {
protected:
    SpeedHack()
        : Detector([this] { return Game; }, [this] { return Reference; }, [this] { ++Reports; }) {
        Detector.Sample();
    }
    /// `seconds` of reference time pass in samples of one second; the game's clock moves `rate`
    /// times as far, with some jitter of the sampling moment.
    void Run(double seconds, double rate) {
        for (double t = 0; t < seconds; t += 1.0) {
            const double step = 1.0 + Jitter(Random);
            Reference += step;
            Game += step * rate;
            Detector.Sample();
        }
    }

    double Game = 1000.0;
    double Reference = 50000.0;
    int Reports = 0;
    std::mt19937 Random{7};
    std::uniform_real_distribution<double> Jitter{-0.3, 0.3};
    SpeedHackDetector Detector;
};

TEST_F(SpeedHack, AnHonestSessionASlowFrameAndASuspendedProcessAreNotReported) {
    Run(600, 1.0);
    // A slow frame: no sample for 20 s, both clocks moved.
    Game += 20;
    Reference += 20;
    Detector.Sample();
    // The process was stopped for an hour and resumed: both clocks moved.
    Game += 3600;
    Reference += 3600;
    Detector.Sample();
    Run(120, 1.0);
    // The machine slept for an hour: the game's clock stood still, the reference did not.
    Reference += 3600;
    Detector.Sample();
    Run(120, 1.0);
    // The sampling itself lagged for a while and caught up within one window.
    Run(10, 0.0);
    Game += 10;
    Run(60, 1.0);
    // A clock that went back proves nothing.
    Game -= 50;
    Detector.Sample();
    Run(120, 1.0);
    EXPECT_EQ(Reports, 0);
}

TEST_F(SpeedHack, AGameClockRunningFastIsReportedAfterTwoFastWindowsInARow) {
    Run(300, 1.0);
    Run(25, 2.0);  // too short for two windows
    EXPECT_EQ(Reports, 0);
    Run(60, 2.0);
    EXPECT_GE(Reports, 1);
    Run(60, 1.0);  // back to normal: the window that saw the change is behind
    const int reports = Reports;
    Run(600, 1.0);
    EXPECT_EQ(Reports, reports);
    Run(300, 1.5);
    EXPECT_GT(Reports, reports);
}

TEST(SpeedHackReference, TheSystemClockMovesForward) {
    const double first = SpeedHackDetector::SystemReference();
    double second = first;
    for (int i = 0; i < 1000000 && second == first; ++i)
        second = SpeedHackDetector::SystemReference();
    EXPECT_GT(second, first);
}

}  // namespace
}  // namespace Platform::AntiCheat
