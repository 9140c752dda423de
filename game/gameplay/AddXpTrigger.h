#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace Platform {
class SignalBus;
}
namespace Platform::Rooms {
class NetworkObjects;
}

namespace Game::Scripts {

/// On a pickup that gives experience: a car entering its trigger takes it. Only the client
/// whose own car it is credits its player, so a pickup gives its experience once; every client
/// removes its copy, and the pickup's owner removes it from the room as well, so that players
/// who enter later never receive a pickup already taken.
class AddXpTrigger final : public Platform::Component {
public:
    static constexpr float Xp = 5.f;

    void Inject(Platform::DiContainer& container) override;  // signal bus, network objects
    void OnTriggerEnter2D(Platform::Collider2D& other) override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Platform::Rooms::NetworkObjects> _networkObjects;
    bool _taken = false;
};

}  // namespace Game::Scripts
