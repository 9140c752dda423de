#include "game/gameplay/EndRaceUIController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/app/signals/CoreGameplaySignals.h"
#include "game/gameplay/CarBehavior.h"
#include "game/gameplay/CircleEndRaceController.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/render/Camera.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Game::Scripts {

namespace {

constexpr float Pi = 3.1415927f;

}  // namespace

float EndRaceUIController::GetYRotFromVec(Platform::Vec3 first, Platform::Vec3 second) {
    return std::atan2(first.x - second.x, first.y - second.y) / Pi * 180.f;
}

std::string EndRaceUIController::FormatDistance(float distance) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(distance));
    return text;
}

void EndRaceUIController::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
}

void EndRaceUIController::Start() {
    // Whichever starts first, the car or this view, the arrow finds the car.
    if (Platform::GameObject* local = GetEngine().FindWithTag("Player"))
        player = local->GetComponent<::CarBehavior>();
    _onMyPlayer =
        _signalBus->Subscribe<CoreEngine::Scripts::Signals::CoreGameplaySignals::MyPlayerCreated>(
            [this](
                const CoreEngine::Scripts::Signals::CoreGameplaySignals::MyPlayerCreated& created) {
                if (created.Player)
                    player = created.Player->GetComponent<::CarBehavior>();
            });
}

void EndRaceUIController::LateUpdate() {
    if (!endPoint || !_camera || !X)
        return;
    // Where it is drawn, so that the arrow sits on the point as the player sees it.
    const Platform::Vec3 p = endPoint->GetTransform().DrawnPosition();
    const Platform::Vec3 viewport = _camera->WorldToViewportPoint(p);
    const Platform::Vec2 at{std::clamp(viewport.x, 0.03f, 0.97f),
                            std::clamp(viewport.y, 0.08f, 0.95f)};
    X->SetAnchorMin(at);
    X->SetAnchorMax(at);
    Platform::RectTransform* label =
        Distance ? Distance->GetGameObject().GetComponent<Platform::RectTransform>() : nullptr;
    if (label) {
        label->SetAnchorMin(at);
        label->SetAnchorMax(at);
        // At a margin the label grows inwards, and in the lower half it sits above the arrow,
        // so that it stays on screen.
        label->SetPivot({at.x, 0.5f});
        label->SetAnchoredPosition({0.f, at.y < 0.5f ? LabelGap : -LabelGap});
    }
    if (!player)
        return;
    const Platform::Vec3 car = player->GetTransform().DrawnPosition();
    X->GetTransform().SetLocalRotation(180.f - GetYRotFromVec(car, p));
    if (Distance)
        Distance->Value = FormatDistance(std::hypot(car.x - p.x, car.y - p.y));
}

}  // namespace Game::Scripts
