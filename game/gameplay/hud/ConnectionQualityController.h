#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/rooms/ConnectionPump.h"

namespace Platform {
class Text;
namespace Rooms {
class RoomClient;
}
}  // namespace Platform

namespace Game::Scripts {

/// A small line in a corner of the game scene: the room connection's round trip and loss, in
/// green, yellow or red, or "offline" in grey. Makes its own canvas when it starts.
class ConnectionQualityController final : public Platform::Component {
public:
    struct Reading {
        std::string Text;
        Platform::Color Colour;
    };
    /// What the line says for that quality (nullopt: no connection).
    static Reading Describe(const std::optional<Platform::Rooms::ConnectionPump::LinkQuality>& q);

    float RefreshSeconds = 0.5f;  // real time between readings

    void Inject(Platform::DiContainer& container) override;  // RoomClient, if bound
    void Start() override;
    void Update() override;

    const Platform::Text* Label() const { return _label.Get(); }

private:
    void Refresh();

    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    Platform::Ref<Platform::Text> _label;
    float _sinceRefresh = 0.f;
};

}  // namespace Game::Scripts
