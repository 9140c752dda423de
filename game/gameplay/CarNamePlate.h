#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class GameObject;
class Text;
namespace Rooms {
class RoomClient;
}
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}

namespace Game::Scripts {

/// The scene's canvas of name plates: cars put their labels on it.
class NamePlateLayer final : public Platform::Component {
protected:
    bool RunsPerFrame() const override { return false; }
};

/// Shows the nickname of a car's owner above it, in the colour of the owner's team, as plain
/// text: a nickname is never read as colour tags.
class CarNamePlate final : public Platform::Component {
public:
    /// World units above the car's centre.
    float Height = 2.2f;

    /// The colour of a team as the player property "T" names it ("RT" red, "BT" blue; anything
    /// else, no team yet, white).
    static Platform::Color TeamColour(const std::string& team);

    void Inject(Platform::DiContainer& container) override;  // RoomClient, PlayerGamestate if bound
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    /// The label's text and colour now (empty before Start or without a layer).
    const Platform::Text* Label() const { return _label.Get(); }

private:
    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    std::shared_ptr<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate> _gamestate;
    Platform::Ref<Platform::Text> _label;
};

}  // namespace Game::Scripts
