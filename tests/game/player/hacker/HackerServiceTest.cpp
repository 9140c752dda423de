/*
 * Steps the engine by hand and checks whether the running detectors mark the player. Honest
 * changes go through setters, signals or a newly bound state, while cheating is imitated by
 * writing through a const_cast, which no setter sees. Both sides matter: a detector that marks
 * honest play is as wrong as one that misses an edit.
 */
#include "game/player/hacker/HackerService.h"

#include <gtest/gtest.h>

#include "game/app/signals/CloudSignal.h"
#include "game/app/signals/GameSignal.h"
#include "game/support/PlayerTest.h"
#include "platform/prefs/Preferences.h"

using namespace CoreEngine::Scripts;
using Modules::Hacker::HackerService;

namespace {

class Detectors : public TestSupport::PlayerTest {
protected:
    Detectors() {
        Service = Root->Resolve<HackerService>();
        _marks = Bus->Subscribe<Signals::CloudSignal::MarkAsHackerSignal>([this] { ++Marks; });
    }
    std::shared_ptr<HackerService> Service;
    // Counts the signals, so a test can tell one mark from a mark repeated at later checks.
    int Marks = 0;

private:
    Platform::Subscription _marks;
};

}  // namespace

TEST_F(Detectors, TheSpeedHackDetectorNeverRunsOnAManualClock) {
    EXPECT_TRUE(Engine.HasManualClock());
    EXPECT_FALSE(Service->SpeedHackDetectorRuns());
}

TEST_F(Detectors, AnHonestSessionASlowFrameAndASuspendedProcessAreNotMarked) {
    // Twenty rounds of 0.5 s make 10 s of play in which experience and preferences keep changing
    // by their regular routes.
    for (int i = 0; i < 20; ++i) {
        Bus->Fire(Signals::GameSignal::AddXp(5.f));  // saves, so the preferences change too
        Prefs->SetInt("ads_showed", i);
        StepFor(0.5f);
    }
    Engine.Step(30.f);  // one very slow frame
    Engine.SetApplicationPause(true);
    Engine.SetApplicationFocus(false);
    Engine.Step(3600.f);  // back after an hour in the background
    Engine.SetApplicationPause(false);
    Engine.SetApplicationFocus(true);
    auto next = std::make_shared<PlayerGamestate>();  // a reconnection binds a new state
    // Experience jumps to 77 because another state is bound. The detector must take this as a new
    // starting value, not as an edit.
    next->Xp.SetValue(77.f);
    BindGamestate(next);
    StepFor(3.f);
    Bus->Fire(Signals::GameSignal::AddXp(5.f));
    StepFor(3.f);
    EXPECT_FALSE(State->IsHacker.Value());
    EXPECT_EQ(Marks, 0);
}

TEST_F(Detectors, ExperienceEditedInMemoryIsMarkedAlsoAfterARebind) {
    auto next = std::make_shared<PlayerGamestate>();
    BindGamestate(next);
    // Lets the detectors run over the honest value first; the same span after the edit gives them
    // time to notice the difference.
    StepFor(1.5f);
    // What a memory editor does: the value changes without going through its setter.
    const_cast<float&>(next->Xp.Value()) = 99999.f;
    StepFor(1.5f);
    EXPECT_TRUE(next->IsHacker.Value());
    EXPECT_EQ(Marks, 1);
}

TEST_F(Detectors, PreferencesEditedInMemoryAreMarked) {
    Prefs->SetInt("ads_showed", 3);
    StepFor(1.5f);
    EXPECT_FALSE(State->IsHacker.Value());
    // Reaches into the stored map behind SetInt, whose own change passed unmarked just above.
    auto& values = const_cast<Platform::PreferenceMap&>(Prefs->Values());
    values["should_local_data"] = Platform::PreferenceValue(std::in_place_type<bool>, true);
    StepFor(1.5f);
    EXPECT_TRUE(State->IsHacker.Value());
    EXPECT_EQ(Marks, 1);
}
