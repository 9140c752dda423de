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
// Where the arrow may stand on screen, in viewport fractions.
const Platform::Rect ArrowBounds{{0.03f, 0.08f}, {0.94f, 0.87f}};

bool Inside(const Platform::Rect& rect, Platform::Vec2 p) {
    return p.x > rect.Min.x && p.y > rect.Min.y && p.x < rect.Max().x && p.y < rect.Max().y;
}

}  // namespace

float EndRaceUIController::GetYRotFromVec(Platform::Vec3 first, Platform::Vec3 second) {
    return std::atan2(first.x - second.x, first.y - second.y) / Pi * 180.f;
}

std::string EndRaceUIController::FormatDistance(float distance) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(distance));
    return text;
}

Platform::Vec2 EndRaceUIController::AvoidPanels(Platform::Vec2 at,
                                                std::span<const Platform::Rect> panels,
                                                const Platform::Rect& bounds) {
    // Panels sit at the screen's edges, so one step out of each, twice over for panels that
    // touch, settles it. A hair of slack keeps a point clamped onto the bounds inside them.
    constexpr float Slack = 1e-4f;
    const Platform::Rect allowed{bounds.Min - Platform::Vec2{Slack, Slack},
                                 bounds.Size + Platform::Vec2{2 * Slack, 2 * Slack}};
    for (int pass = 0; pass < 2; ++pass) {
        for (const Platform::Rect& panel : panels) {
            if (!Inside(panel, at))
                continue;
            const Platform::Vec2 ways[] = {{at.x, panel.Min.y},
                                           {at.x, panel.Max().y},
                                           {panel.Min.x, at.y},
                                           {panel.Max().x, at.y}};
            Platform::Vec2 best = at;
            float bestDistance = -1.f;
            for (Platform::Vec2 way : ways) {
                if (!allowed.Contains(way))
                    continue;
                const float distance = std::abs(way.x - at.x) + std::abs(way.y - at.y);
                if (bestDistance < 0.f || distance < bestDistance) {
                    best = way;
                    bestDistance = distance;
                }
            }
            at = best;
        }
    }
    return at;
}

void EndRaceUIController::PanelsInViewport() {
    _panels.clear();
    const Platform::RectTransform* screen = X ? X->ParentRect() : nullptr;
    if (!screen)
        return;
    // Every canvas covers the screen alike, so the arrow's canvas converts any panel's corners.
    Platform::Vec3 corners[4];
    screen->WorldCorners(corners);
    const Platform::Vec2 origin{corners[3].x, corners[3].y};  // bottom-left: viewport (0, 0)
    const Platform::Vec2 span{corners[1].x - origin.x, corners[1].y - origin.y};
    if (span.x == 0.f || span.y == 0.f)
        return;
    const Platform::Vec2 margin{KeepOutMargin / std::abs(span.x), KeepOutMargin / std::abs(span.y)};
    for (const auto& panel : KeepOut) {
        if (!panel || !panel->GetGameObject().ActiveInHierarchy())
            continue;
        panel->WorldCorners(corners);
        Platform::Vec2 low{1e9f, 1e9f}, high{-1e9f, -1e9f};
        for (const Platform::Vec3& corner : corners) {
            const Platform::Vec2 f{(corner.x - origin.x) / span.x, (corner.y - origin.y) / span.y};
            low = {std::min(low.x, f.x), std::min(low.y, f.y)};
            high = {std::max(high.x, f.x), std::max(high.y, f.y)};
        }
        low = low - margin;
        high = high + margin;
        _panels.push_back({low, high - low});
    }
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
    PanelsInViewport();
    const Platform::Vec2 at =
        AvoidPanels({std::clamp(viewport.x, ArrowBounds.Min.x, ArrowBounds.Max().x),
                     std::clamp(viewport.y, ArrowBounds.Min.y, ArrowBounds.Max().y)},
                    _panels, ArrowBounds);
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
