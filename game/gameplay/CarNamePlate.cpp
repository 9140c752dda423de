/*
 * Keeps a text label over a car on a canvas shared by the cars. Start makes the label on the
 * NamePlateLayer, LateUpdate refreshes its name, colour and place, and OnDestroy removes it, since
 * it hangs under the layer and would outlive the car.
 */
#include "game/gameplay/CarNamePlate.h"

#include "game/player/PlayerGamestate.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/render/Camera.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomClient.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace Game::Scripts {

Platform::Color CarNamePlate::TeamColour(const std::string& team) {
    if (team == "RT")
        return {1.f, 0.42f, 0.38f, 1.f};
    if (team == "BT")
        return {0.42f, 0.68f, 1.f, 1.f};
    return Platform::Color::White();
}

void CarNamePlate::Inject(Platform::DiContainer& container) {
    // Both bindings are optional, so LateUpdate tests each pointer before use.
    if (container.HasBinding<Platform::Rooms::RoomClient>())
        _client = container.Resolve<Platform::Rooms::RoomClient>();
    using CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
    if (container.HasBinding<PlayerGamestate>())
        _gamestate = container.Resolve<PlayerGamestate>();
}

void CarNamePlate::Start() {
    auto* layer = GetEngine().FindObjectOfType<NamePlateLayer>();
    // Without a layer the label stays empty, and LateUpdate and OnDestroy then do nothing.
    if (!layer)
        return;
    Platform::GameObject& plate = Platform::UiBuilder::Element(
        layer->GetGameObject(), "NamePlate", {}, {240.f, 30.f}, {0.f, 0.f}, {0.5f, 0.f});
    Platform::Text& text =
        Platform::UiBuilder::AddText(plate, "", 20.f, Platform::TextAnchor::MiddleCenter);
    text.RichText = false;
    text.Bold = true;
    text.Wrap = false;
    text.RaycastTarget = false;
    _label = text;
    // Fills and places the label at once instead of leaving it blank until the next late update.
    LateUpdate();
}

void CarNamePlate::LateUpdate() {
    Platform::Text* text = _label.Get();
    if (!text)
        return;
    const auto* view = GetComponent<Platform::Rooms::NetworkView>();
    std::string nick;
    std::string team;
    // The room's player entry comes first. Without one, only the local player's car, or a car with
    // no view, takes the nickname from the gamestate; its team stays empty, so it is white.
    // Another client's car with no entry shows no name.
    if (const Platform::Rooms::RoomPlayer* player =
            _client && view ? _client->FindPlayer(view->OwnerActor()) : nullptr) {
        nick = player->NickName;
        if (const auto found = player->CustomProperties.find("T");
            found != player->CustomProperties.end())
            team = found->second.GetOr<std::string>("");
    } else if (_gamestate && (!view || view->IsMine())) {
        nick = _gamestate->Nick.Value().value_or("");
    }
    text->Value = nick;
    text->Color = TeamColour(team);

    const Platform::Camera* camera = Platform::Camera::Main(GetEngine());
    auto* rect = text->GetGameObject().GetComponent<Platform::RectTransform>();
    // With no main camera the text is still refreshed, but the label keeps its last position.
    if (!camera || !rect)
        return;
    // Height is added in world space before the projection, so the gap on screen follows the
    // camera's zoom.
    const Platform::Vec3 above = GetTransform().Position() + Platform::Vec3{0.f, Height, 0.f};
    const Platform::Vec3 screen = camera->WorldToScreenPoint(above);
    rect->SetAnchoredPosition({screen.x, screen.y});
}

void CarNamePlate::OnDestroy() {
    if (Platform::Text* text = _label.Get())
        GetEngine().Destroy(text->GetGameObject());
}

}  // namespace Game::Scripts
