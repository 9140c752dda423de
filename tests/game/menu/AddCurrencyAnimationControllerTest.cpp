/*
 * Plays the purchase-success window in small fixed steps and checks when its icons appear, how
 * they fall and when it fades and closes. Open shows the window with a chosen number of icons;
 * Play then steps the engine, samples the window after each step and notes the first moment of
 * each change in a Timeline. Times count from the start of a Play call, so they mean seconds since
 * showing only when Play directly follows Open.
 */
#include "game/menu/AddCurrencyAnimationController.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/support/UiShellTest.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace CoreEngine::Scripts;
using Views::MainMenu::AddCurrencyAnimationController;

namespace {

// Icons come about 0.01 s apart, so the step has to be shorter than that to tell them apart.
constexpr float Frame = 0.005f;

class Celebration : public TestSupport::UiShellTest {
protected:
    Celebration() { MakeBackground(); }

    // What the purchase-success window did, in seconds from when it was shown.
    struct Timeline {
        std::vector<float> Icons;       // when each icon appeared
        float Halfway = -1.f;           // opacity 0.15 s after it was shown
        float Opaque = -1.f;            // first fully faded in
        float FadeOut = -1.f;           // first less than opaque after that
        float Closed = -1.f;            // gone from the window stack
        std::vector<float> FallSpeeds;  // of every icon when the fade-out began
    };

    Platform::GameObject& Open(int numberOf) {
        Platform::GameObject& window = Factory->PurchaseSuccess();
        // The count is set before Show, so the animation has it from its first step.
        window.GetComponent<AddCurrencyAnimationController>()->NumberOf = numberOf;
        Windows->Show(window, false);
        return window;
    }
    Timeline Play(Platform::GameObject& window, float seconds) {
        Timeline seen;
        // The window may be destroyed during the loop. The shower pointer belongs to it, so it is
        // used only after the check that the window is alive.
        Platform::Ref<Platform::GameObject> alive(window);
        Platform::Transform* shower = window.GetTransform().Find("Shower");
        for (float t = Frame; t < seconds; t += Frame) {
            Engine.Step(Frame);
            if (!alive) {
                if (seen.Closed < 0.f)
                    seen.Closed = t;
                continue;
            }
            // The stack empties only if no other window lies below. With one there, Closed is set
            // by the branch above, once the window object is gone.
            if (Windows->Count() == 0 && seen.Closed < 0.f)
                seen.Closed = t;
            // One entry is added per new child, so icons that appear in the same step share a
            // time.
            while (seen.Icons.size() < shower->GetGameObject().Children().size())
                seen.Icons.push_back(t);
            const float alpha = GroupOf(window).Alpha;
            // The time is a running float sum and may fall just short of 0.15; half a step of
            // slack still picks the intended step.
            if (seen.Halfway < 0.f && t >= 0.15f - Frame / 2.f)
                seen.Halfway = alpha;
            if (seen.Opaque < 0.f && alpha >= 1.f)
                seen.Opaque = t;
            // Opacity is also below 1 while fading in, so a fade-out counts only after full
            // opacity has been seen.
            if (seen.Opaque >= 0.f && seen.FadeOut < 0.f && alpha < 1.f) {
                seen.FadeOut = t;
                for (const auto& icon : shower->GetGameObject().Children())
                    seen.FallSpeeds.push_back(
                        icon->GetComponent<Platform::Rigidbody2D>()->Velocity().y);
            }
        }
        return seen;
    }
};

}  // namespace

TEST_F(Celebration, TwentyIconsFallOverAFifthOfASecondThenTheWindowFadesAndCloses) {
    Platform::GameObject& window = Open(20);
    auto* text = window.GetComponent<AddCurrencyAnimationController>()->Text.Get();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Value, Words->Get("IDS_SUCCESSFULLY_ADD_CURRENCIES"));

    const Timeline seen = Play(window, 3.5f);
    EXPECT_GT(seen.Halfway, 0.f) << "it fades in at once";
    EXPECT_LT(seen.Halfway, 1.f);
    // The schedule adds up like this: opaque and first icon at 0.3 s, the twentieth icon 19 gaps
    // of 0.01 s later at 0.49, fading from 1.99, closed at 2.49. The 3.5 s played leave a margin.
    EXPECT_NEAR(seen.Opaque, 0.3f, 0.02f);
    ASSERT_EQ(seen.Icons.size(), 20u);
    EXPECT_NEAR(seen.Icons.front(), 0.3f, 0.02f);
    EXPECT_NEAR(seen.Icons.back() - seen.Icons.front(), 0.19f, 0.02f);
    EXPECT_NEAR(seen.FadeOut - seen.Icons.back(), 1.5f, 0.02f);
    EXPECT_NEAR(seen.Closed - seen.FadeOut, 0.5f, 0.02f);
    EXPECT_EQ(Windows->Count(), 0);
    // Each was thrown up at most 400 px/s and is coming down by then, under 40 times gravity.
    ASSERT_EQ(seen.FallSpeeds.size(), 20u);
    for (float speed : seen.FallSpeeds)
        EXPECT_LT(speed, -100.f);
}

TEST_F(Celebration, IconsAreCoinsAndGoldSpreadAcrossTheScreenAndFallInTheWindowsWorld) {
    Platform::GameObject& window = Open(20);
    // At 0.6 s the last icon, due at 0.49, is out and the fade at 1.99 is still far off.
    Play(window, 0.6f);
    Platform::GameObject& shower = window.GetTransform().Find("Shower")->GetGameObject();
    ASSERT_EQ(shower.Children().size(), 20u);
    int coins = 0;
    float lowest = 1e9f, highest = -1e9f;
    for (const auto& icon : shower.Children()) {
        const std::string& sprite = icon->GetComponent<Platform::Image>()->Sprite.Name;
        EXPECT_TRUE(sprite == "Coin" || sprite == "GoldBar") << sprite;
        coins += sprite == "Coin";
        auto* body = icon->GetComponent<Platform::Rigidbody2D>();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GravityScale(), 40.f);
        const float x = icon->GetTransform().Position().x;
        lowest = std::min(lowest, x);
        highest = std::max(highest, x);
    }
    EXPECT_GT(coins, 0);
    EXPECT_LT(coins, 20);
    EXPECT_GT(highest - lowest, 640.f) << "spread over the width";
    EXPECT_NE(Platform::PhysicsSystem::Of(Engine).FindWorld(Engine.Scenes().PersistentScene()),
              nullptr);
}

TEST_F(Celebration, WithoutIconsTheWindowHoldsOneAndAHalfSecondsAfterItsFirstPause) {
    Platform::GameObject& window = Open(0);
    const Timeline seen = Play(window, 3.f);
    EXPECT_TRUE(seen.Icons.empty());
    // With no icons to wait for, 0.3 s of pause and 1.5 s of holding give 1.8, and the 0.5 s fade
    // ends at 2.3.
    EXPECT_NEAR(seen.FadeOut, 1.8f, 0.02f);
    EXPECT_NEAR(seen.Closed, 2.3f, 0.02f);
}

TEST_F(Celebration, ClosedEarlyByItsOkItLeavesTheWindowUnderItOpen) {
    Platform::GameObject& shop = Factory->GetSocial();  // any window that was under it
    Windows->Show(shop, false);
    Platform::GameObject& window = Open(20);
    Play(window, 1.f);
    window.GetTransform()
        .Find("Frame/Ok")
        ->GetGameObject()
        .GetComponent<Platform::Button>()
        ->Press();
    // Playing on passes 2.49 s, when the animation would have closed its window by itself. A late
    // close that hit whatever is on top would take the shop away.
    Play(window, 3.f);
    ASSERT_EQ(Windows->Count(), 1);
    EXPECT_EQ(Windows->Windows().front().Get(), &shop);
}
