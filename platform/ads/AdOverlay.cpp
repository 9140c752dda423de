/*
 * Builds a modal cover with a countdown and a skip button, then runs one ad to a single result.
 * The countdown, the skip button and destruction all lead to End. The callback in _onEnd doubles
 * as the sign that the ad is still running: once End has taken it, later updates and further calls
 * to End do nothing.
 */
#include "platform/ads/AdOverlay.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteShapes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace Platform::Ads {

namespace {
// Above every window of the game.
constexpr int OverlaySortingOrder = 30000;
}  // namespace

AdOverlay& AdOverlay::Create(Engine& engine, float seconds, std::function<void(ShowResult)> onEnd) {
    using namespace UiBuilder;
    GameObject& root = engine.BeginObject(engine.Scenes().PersistentScene(), ObjectName,
                                          std::make_unique<RectTransform>());
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SortingOrder = OverlaySortingOrder;
    canvas.Modal = true;
    // The cover takes every pointer hit, so nothing under the ad can be pressed.
    AddImage(Stretch(root, "Cover"), Sprites::Square, {0.02f, 0.02f, 0.05f, 0.96f}, true);
    const Vec2 middle{0.5f, 0.5f};
    AddText(Element(root, "Title", {0.f, 60.f}, {800.f, 80.f}, middle, middle), "Sandbox ad", 56.f,
            TextAnchor::MiddleCenter);
    Text& countdown =
        AddText(Element(root, "Countdown", {0.f, -30.f}, {800.f, 50.f}, middle, middle), "", 30.f,
                TextAnchor::MiddleCenter, Muted);
    Button& skip = MakeButton(root, "Skip", {-32.f, -32.f}, {160.f, 56.f}, Accent);
    skip.IsCancel = true;
    RectOf(skip.GetGameObject())
        .Place({1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-32.f, -32.f}, {160.f, 56.f});

    AdOverlay& overlay = root.AddComponent<AdOverlay>();
    overlay._remaining = seconds;
    overlay._onEnd = std::move(onEnd);
    overlay.Countdown = countdown;
    overlay.SkipButton = skip;
    // The handler refers to the overlay itself, so its subscription is stored there and End drops
    // it before destroying the object.
    overlay._onSkip = skip.OnClick.Add([&overlay] { overlay.Skip(); });
    overlay.ShowRemaining();
    engine.FinishBuild(root, nullptr);
    return overlay;
}

void AdOverlay::Start() {
    ShowRemaining();
}

void AdOverlay::Update() {
    if (!_onEnd)
        return;
    // Unscaled time keeps the countdown running at real speed even when game time is slowed or
    // stopped.
    _remaining -= GetEngine().GetTime().UnscaledDeltaTime;
    if (_remaining <= 0.f) {
        // Clamped so that Remaining does not go negative after a long last frame.
        _remaining = 0.f;
        End(ShowResult::Finished);
        return;
    }
    ShowRemaining();
}

void AdOverlay::OnDestroy() {
    End(ShowResult::Failed);
}

void AdOverlay::ShowRemaining() {
    // Rounds up, so 4.2 seconds left reads 5 and 0.3 reads 1.
    if (Text* text = Countdown.Get())
        // The menu shows it between races and gives nothing for it: promise nothing.
        text->Value =
            "Back to the game in " + std::to_string(static_cast<int>(std::ceil(_remaining))) + " s";
}

void AdOverlay::End(ShowResult result) {
    // Taking the callback out first makes the result single: an OnDestroy that follows the Destroy
    // call below finds it empty and returns.
    auto onEnd = std::exchange(_onEnd, {});
    if (!onEnd)
        return;
    _onSkip.Reset();
    if (!GetGameObject().IsDestroying())
        GetEngine().Destroy(GetGameObject());
    // Runs last and from a local, so nothing here touches the overlay after the callback.
    onEnd(result);
}

}  // namespace Platform::Ads
