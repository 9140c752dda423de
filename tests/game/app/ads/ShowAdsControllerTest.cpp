/*
 * Starts a scene with the controller again and again, and checks when it asks for an ad and what
 * the start counter in the preferences holds afterwards. A start works on the configuration and
 * counter set just before it.
 */
#include "game/app/ads/ShowAdsController.h"

#include <gtest/gtest.h>

#include "game/app/ads/AdsTest.h"
#include "platform/prefs/Preferences.h"

using namespace CoreEngine::Scripts;
using Modules::Ads::ShowAdsController;
using Platform::Ads::ShowResult;

namespace {

class AdsStart : public AdsTestSupport::AdsTest {
protected:
    /// One start of a scene holding the controller; whether it asked for an ad.
    bool StartScene() {
        Journal.clear();
        Platform::GameObject& object = Engine.BeginObject(ActiveScene(), "Ads");
        object.AddComponent<ShowAdsController>();
        Engine.FinishBuild(object, Root.get());
        Engine.Step(0.02f);
        Engine.Destroy(object);
        // An ad that was shown leaves its outcome in the journal; a request that finds no ad ready
        // leaves nothing and gives false.
        return !Journal.empty();
    }
    int Counter() const { return Prefs->GetInt(ShowAdsController::KEY); }
};

}  // namespace

TEST_F(AdsStart, CountsStartsAndAsksForAnAdOnceTheCounterReachesShowAfter) {
    BindAds(ShowResult::Finished);
    struct Case {
        bool Enabled;
        int ShowAfter;
        int CounterBefore;  // -1: absent
        bool Asks;
        int CounterAfter;
    };
    // The counter is compared before it is raised. With ShowAfter 2, a stored 1 becomes 2 without
    // an ad; the next start finds 2, asks and goes back to 0. While ads are disabled it still
    // counts, 7 to 8.
    const Case cases[] = {
        {true, 2, -1, false, 1}, {true, 2, 1, false, 2}, {true, 2, 2, true, 0},
        {false, 2, 7, false, 8}, {true, 0, 0, true, 0},  {true, -3, 0, true, 0},
        {true, 2, 9, true, 0},  // ads enabled after counting while disabled
    };
    for (const Case& c : cases) {
        SetAdsConfig(c.Enabled, c.ShowAfter);
        if (c.CounterBefore < 0)
            Prefs->DeleteKey(ShowAdsController::KEY);
        else
            Prefs->SetInt(ShowAdsController::KEY, c.CounterBefore);
        EXPECT_EQ(StartScene(), c.Asks)
            << c.Enabled << " " << c.ShowAfter << " " << c.CounterBefore;
        EXPECT_EQ(Counter(), c.CounterAfter);
    }
    // A reset counter of 0 already reaches a ShowAfter of 0, so consecutive starts both ask.
    SetAdsConfig(true, 0);
    EXPECT_TRUE(StartScene());
    EXPECT_TRUE(StartScene());
}

TEST_F(AdsStart, TheCounterIsResetAlsoWhenNoAdIsReady) {
    // Ready after 60 seconds, far beyond the single step StartScene takes.
    BindAds(ShowResult::Finished, 60.f);
    SetAdsConfig(true, 1);
    Prefs->SetInt(ShowAdsController::KEY, 1);
    EXPECT_FALSE(StartScene());
    EXPECT_EQ(Counter(), 0);
}
