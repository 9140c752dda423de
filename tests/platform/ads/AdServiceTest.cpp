/*
 * Runs the ad service through loading, showing and each of its results. An ad becomes ready after
 * ReadySeconds; Show then puts an AdOverlay into the persistent scene, or in headless mode reports
 * the configured result without one. The callback gets the result when the countdown ends, when
 * the skip button is pressed or when the overlay is destroyed. The Ads tests read the service
 * directly, while the AdsOnScreen test sends taps through the UI.
 */
#include "platform/ads/AdService.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/ads/AdOverlay.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "support/EngineTest.h"
#include "support/UiTest.h"

namespace Platform::Ads {
namespace {

class Ads : public TestSupport::EngineTest {
protected:
    // Replaces the service of an earlier call. The new one is built before the old one is
    // destroyed, so for a moment both exist.
    AdService& Make(AdServiceDef def) {
        Service = std::make_unique<AdService>(Engine, def);
        return *Service;
    }
    void Show() {
        // Must come before the call: a headless or failing Show reports before it returns, and a
        // later reset would wipe that result. It also lets the callback notice a second result for
        // the same ad.
        Result.reset();
        Service->Show(AdService::DefaultPlacement, [this](ShowResult r) {
            EXPECT_FALSE(Result) << "a second result";
            Result = r;
        });
    }
    // Null when no ad is on the screen, so tests assert it before using it.
    AdOverlay* Overlay() const { return Engine.FindObjectOfType<AdOverlay>(); }

    std::unique_ptr<AdService> Service;
    std::optional<ShowResult> Result;
};

TEST_F(Ads, AnAdIsReadyAMomentAfterTheStartAndShowingTooEarlyFails) {
    AdServiceDef def;
    def.ReadySeconds = 1.f;
    Make(def);
    EXPECT_FALSE(Service->IsReady());
    Show();
    EXPECT_EQ(Result, ShowResult::Failed);
    EXPECT_EQ(Overlay(), nullptr);
    StepFor(1.1f);
    EXPECT_TRUE(Service->IsReady());
    EXPECT_FALSE(Service->IsReady("other placement"));
}

TEST_F(Ads, HeadlessReportsTheConfiguredOutcomeAtOnce) {
    for (ShowResult outcome : {ShowResult::Finished, ShowResult::Skipped, ShowResult::Failed}) {
        AdServiceDef def;
        def.ReadySeconds = 0.f;
        def.Headless = true;
        def.HeadlessResult = outcome;
        Make(def);
        Show();
        EXPECT_EQ(Result, outcome);
        EXPECT_EQ(Overlay(), nullptr);
    }
}

TEST_F(Ads, TheAdCoversTheScreenCountsDownInRealTimeAndFinishes) {
    AdServiceDef def;
    def.ReadySeconds = 0.5f;
    def.AdSeconds = 5.f;
    Make(def);
    StepFor(0.6f);
    Show();
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Service->IsShowing());
    EXPECT_FALSE(Service->IsReady());
    GameObject& root = Overlay()->GetGameObject();
    EXPECT_EQ(&root.GetScene(), &Engine.Scenes().PersistentScene());  // through scene loads
    EXPECT_NE(root.GetComponent<Canvas>(), nullptr);
    Image* cover = root.GetComponentInChildren<Image>();
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->RaycastTarget);

    Engine.SetTimeScale(0.f);  // the game's pause does not stop the ad
    // Of the 5 s, 2.5 are left, and the text rounds them up to 3. The next steps reach 4.8 s,
    // still without a result, and then 5.2 s, past the end.
    StepFor(2.5f);
    EXPECT_EQ(Overlay()->Countdown->Value, "Back to the game in 3 s");
    StepFor(2.3f);
    EXPECT_FALSE(Result);
    StepFor(0.4f);
    EXPECT_EQ(Result, ShowResult::Finished);
    // The result arrives first; the overlay is gone only after another step.
    Engine.Step(0.1f);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_FALSE(Service->IsReady());  // the next ad loads
    StepFor(0.6f);
    EXPECT_TRUE(Service->IsReady());
}

TEST_F(Ads, TheSkipButtonSkipsAndADestroyedAdFails) {
    AdServiceDef def;
    def.ReadySeconds = 0.f;
    Make(def);
    Engine.Step(0.1f);
    Show();
    ASSERT_NE(Overlay(), nullptr);
    Overlay()->SkipButton->Press();
    EXPECT_EQ(Result, ShowResult::Skipped);
    // Lets the skipped overlay go and the next ad get ready before the second Show.
    Engine.Step(0.1f);

    Show();
    ASSERT_NE(Overlay(), nullptr);
    // Takes the ad away without countdown or button; the caller must still get a result, and the
    // service must not go on showing.
    Engine.Destroy(Overlay()->GetGameObject());
    Engine.Step(0.1f);
    EXPECT_EQ(Result, ShowResult::Failed);
    EXPECT_FALSE(Service->IsShowing());
}

class AdsOnScreen : public TestSupport::UiTest {};

TEST_F(AdsOnScreen, TheCoverTakesEveryPressAndItsSkipButtonSkips) {
    GameObject& object = Box("Play", {640.f, 360.f}, {200.f, 80.f});
    WithImage(object);
    int gameClicks = 0;
    // The subscription has to be kept for the clicks to be counted.
    Subscription onClick = object.AddComponent<Button>().OnClick.Add([&] { ++gameClicks; });
    AdServiceDef def;
    def.ReadySeconds = 0.f;
    AdService service(Engine, def);
    Engine.Step(0.1f);
    std::optional<ShowResult> result;
    service.Show(AdService::DefaultPlacement, [&](ShowResult r) { result = r; });
    Engine.Step(0.1f);

    Tap({640.f, 360.f});
    EXPECT_EQ(gameClicks, 0);
    EXPECT_FALSE(result);
    // This comes to (1168, 660), well away from the game's button at the centre.
    Tap({1280.f - 32.f - 80.f, 720.f - 32.f - 28.f});  // the middle of the skip button
    EXPECT_EQ(result, ShowResult::Skipped);
    // The overlay needs this step to disappear; after it, the same tap that the cover took before
    // reaches the game's button.
    Engine.Step(0.1f);
    Tap({640.f, 360.f});
    EXPECT_EQ(gameClicks, 1);
}

}  // namespace
}  // namespace Platform::Ads
