/*
 * Ties a radar marker to the life of the object it stands for. Construct makes the marker, dresses
 * it and registers it with the RadarModel; Start changes its look if the object turns out to be
 * the local car, and LateUpdate then turns it with that car. OnDestroy undoes the registration and
 * removes the marker. Without a model no marker is made, and the later steps check for that.
 */
#include "game/gameplay/hud/AddToRadarController.h"

#include "game/gameplay/hud/RadarItem.h"
#include "game/gameplay/hud/RadarModel.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace CoreEngine::Scripts::Radar {

void AddToRadarController::DefaultMarker(Platform::GameObject& root) {
    // The new object's plain transform is replaced because a UI element is placed by anchors and a
    // size.
    auto& rect = root.ReplaceTransform<Platform::RectTransform>();
    rect.Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {14.f, 14.f});
    auto& image = root.AddComponent<Platform::Image>();
    image.Sprite = Platform::Sprites::Circle;
    // Markers must not catch clicks meant for the UI beneath them.
    image.RaycastTarget = false;
}

AddToRadarController& AddToRadarController::AddTo(Platform::GameObject& object,
                                                  Platform::Color colour, bool forceShow,
                                                  Platform::Sprite avatar) {
    // The look is set after the component is added but has to be in place before Construct, which
    // reads it once; a later change to these fields does not alter the marker.
    auto& radar = object.AddComponent<AddToRadarController>();
    radar.Colour = colour;
    radar.ForceShow = forceShow;
    radar.Avatar = std::move(avatar);
    return radar;
}

void AddToRadarController::Inject(Platform::DiContainer& container) {
    if (container.HasBinding<RadarModel>())
        _radarModel = container.Resolve<RadarModel>();
}

void AddToRadarController::Construct() {
    if (!_radarModel)
        return;
    // Made as a root of the scene, where nothing draws it, until the radar takes it in.
    Platform::GameObject& marker = GetEngine().Instantiate(Marker, GetGameObject().Name(), nullptr,
                                                           nullptr, &GetGameObject().GetScene());
    marker.GetTransform().SetLocalScale(Platform::Vec3::One());
    _objectInRadar = marker;
    // Dressed before it is registered, so the radar receives a marker that already has its look.
    Dress(Avatar, Colour, Size);
    _item = std::make_shared<RadarItem>(RadarItem{GetTransform(), ForceShow});
    _radarModel->Add(_item, _objectInRadar);
}

void AddToRadarController::Start() {
    // The local car is tagged by its creator right after it is made, so only now is it known.
    _local = GetGameObject().CompareTag("Player");
    if (_local)
        Dress(LocalAvatar, LocalColour, LocalSize);
}

void AddToRadarController::LateUpdate() {
    if (!_local)
        return;
    // The car's world rotation becomes the marker's rotation within its parent. Doing this in
    // LateUpdate picks up turns made in the same frame's Update.
    if (Platform::GameObject* marker = _objectInRadar.Get())
        marker->GetTransform().SetLocalRotation(GetTransform().Rotation());
}

void AddToRadarController::OnDestroy() {
    // Unregistered first, so the model no longer holds the marker when it is destroyed. The marker
    // may already be gone, hence the check below.
    if (_radarModel && _item)
        _radarModel->Remove(_item.get());
    if (Platform::GameObject* marker = _objectInRadar.Get())
        GetEngine().Destroy(*marker);
    _objectInRadar = nullptr;
}

void AddToRadarController::Dress(Platform::Sprite sprite, Platform::Color colour,
                                 Platform::Vec2 size) {
    Platform::GameObject* marker = _objectInRadar.Get();
    if (!marker)
        return;
    if (auto* image = marker->GetComponentInChildren<Platform::Image>(true)) {
        image->Sprite = std::move(sprite);
        image->Color = colour;
    }
    // The size applies only when both sides are above zero: the default Size of zero keeps the
    // template's 14 x 14, while LocalSize makes the local car's marker 22 x 22.
    if (auto* rect = dynamic_cast<Platform::RectTransform*>(&marker->GetTransform());
        rect && size.x > 0.f && size.y > 0.f)
        rect->SetSize(size);
}

}  // namespace CoreEngine::Scripts::Radar
