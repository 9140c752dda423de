#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace Platform {
class RectTransform;
class SignalBus;
}  // namespace Platform

namespace CoreEngine::Scripts::Radar {

class RadarModel;

/// The radar panel: every frame it shows the marker of each tracked object near the local car
/// at the object's offset from the car, world x and y as the panel's x and y, and hides the
/// others; forced markers are always shown, pinned inside a square of half-side MaxDistance.
/// It learns the local car from CoreGameplaySignals::MyPlayerCreated; until then it does
/// nothing.
class RadarManager final : public Platform::Component {
public:
    /// World units per panel unit.
    float Scale = 1.f;
    /// The radar's radius in panel units.
    float MaxDistance = 50.f;
    /// Where markers go; empty: this object's own rectangle. Its centre is the car's place.
    Platform::Ref<Platform::RectTransform> Panel;

    void Inject(Platform::DiContainer& container) override;  // signal bus, RadarModel
    void Update() override;

    /// The local car, once announced.
    Platform::Ref<Platform::GameObject> Player() const { return _player; }

private:
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<RadarModel> _radarModel;
    Platform::Subscription _onMyPlayerCreated;
    Platform::Ref<Platform::GameObject> _player;
};

}  // namespace CoreEngine::Scripts::Radar
