/*
 * Places the radar's markers each frame from the entries in RadarModel, measured from the car that
 * the MyPlayerCreated signal announced. Inject has to run before Update, which uses the model
 * without a null check once a player is known. Update walks a copy of the list and hides, adopts
 * or moves the markers, and leaves the model itself unchanged.
 */
#include "game/gameplay/hud/RadarManager.h"

#include <algorithm>

#include "game/app/signals/CoreGameplaySignals.h"
#include "game/gameplay/hud/RadarModel.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/RectTransform.h"

namespace CoreEngine::Scripts::Radar {

using Signals::CoreGameplaySignals;

void RadarManager::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
    _radarModel = container.Resolve<RadarModel>();
    _onMyPlayerCreated = _signalBus->Subscribe<CoreGameplaySignals::MyPlayerCreated>(
        [this](const CoreGameplaySignals::MyPlayerCreated& signal) { _player = signal.Player; });
}

void RadarManager::Update() {
    const Platform::GameObject* player = _player.Get();
    // A car that is already on its way out ends the update, so the markers keep their last state.
    if (!player || player->IsDestroying())
        return;
    auto* panel = Panel ? Panel.Get() : dynamic_cast<Platform::RectTransform*>(&GetTransform());
    if (!panel)
        return;
    const Platform::Vec3 centre = player->GetTransform().Position();
    // Copied: a marker's tracked object may be destroyed by what runs after this frame.
    const std::vector<RadarModel::Entry> objects = _radarModel->Objects();
    Platform::RectTransform* own = nullptr;
    bool joined = false;
    for (const RadarModel::Entry& entry : objects) {
        Platform::GameObject* marker = entry.Marker.Get();
        const Platform::Transform* tracked = entry.Item->Postion.Get();
        if (!marker || !tracked)
            continue;
        const Platform::Vec3 offset = tracked->Position() - centre;
        const float distance = offset.Length();
        // With Scale 0.375 and MaxDistance 80, an object 30 units away gives exactly 80 and is
        // hidden, while one at 15 units stays.
        if (distance / Scale >= MaxDistance && !entry.Item->ForceShow) {
            marker->SetActive(false);
            continue;
        }
        auto* rect = dynamic_cast<Platform::RectTransform*>(&marker->GetTransform());
        if (!rect)
            continue;
        // Only a marker not yet under the panel is moved there; joined records that the sibling
        // order changed.
        if (rect->Parent() != panel) {
            rect->SetParent(panel, false);
            joined = true;
        }
        if (tracked == &player->GetTransform())
            own = rect;
        marker->SetActive(true);
        Platform::Vec2 place{offset.x / Scale, offset.y / Scale};
        if (entry.Item->ForceShow) {
            // The axes are clamped separately: 60 units right and 15 up at Scale 0.375 is (160,
            // 40), pinned to (80, 40) when MaxDistance is 80.
            place.x = std::clamp(place.x, -MaxDistance, MaxDistance);
            place.y = std::clamp(place.y, -MaxDistance, MaxDistance);
        }
        rect->SetAnchoredPosition(place);
    }
    // The local car's own marker is drawn over the others.
    if (joined && own)
        own->SetAsLastSibling();
}

}  // namespace CoreEngine::Scripts::Radar
