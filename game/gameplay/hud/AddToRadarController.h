#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Sprite.h"

namespace CoreEngine::Scripts::Radar {

class RadarModel;
struct RadarItem;

/// Puts its object on the game scene's radar: makes the object's marker and registers the pair
/// with the shared RadarModel once injected, and takes both away when the object goes. On the
/// local car (tagged "Player") the marker takes the local look and turns with the car. Without
/// a RadarModel in the container (a car outside the game scene) it does nothing.
class AddToRadarController final : public Platform::Component {
public:
    /// The marker's picture, tint and size in canvas units (zero: the template's size).
    Platform::Sprite Avatar = Platform::Sprites::Circle;
    Platform::Color Colour = Platform::Color::White();
    Platform::Vec2 Size{};
    /// The look of the marker when the tracked object is the local car.
    Platform::Sprite LocalAvatar = Platform::Sprites::Arrow;
    Platform::Color LocalColour = Platform::Color::White();
    Platform::Vec2 LocalSize{22.f, 22.f};
    /// Shown whatever the distance, pinned to the radar's edge when far.
    bool ForceShow = false;
    /// The marker's template: a UI element with an Image.
    Platform::TemplateBuilder Marker = &DefaultMarker;

    /// A round 14 x 14 marker, anchored at its parent's centre.
    static void DefaultMarker(Platform::GameObject& root);
    /// Puts `object` on the radar with a marker of this colour and picture (a dot by default).
    static AddToRadarController& AddTo(Platform::GameObject& object, Platform::Color colour,
                                       bool forceShow = false,
                                       Platform::Sprite avatar = Platform::Sprites::Circle);

    void Inject(Platform::DiContainer& container) override;  // RadarModel if bound
    void Construct() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    /// The marker; empty before injection, without a model, and once the object is gone.
    Platform::Ref<Platform::GameObject> MarkerObject() const { return _objectInRadar; }
    bool IsLocal() const { return _local; }

private:
    void Dress(Platform::Sprite sprite, Platform::Color colour, Platform::Vec2 size);

    std::shared_ptr<RadarModel> _radarModel;
    std::shared_ptr<RadarItem> _item;
    Platform::Ref<Platform::GameObject> _objectInRadar;
    bool _local = false;
};

}  // namespace CoreEngine::Scripts::Radar
