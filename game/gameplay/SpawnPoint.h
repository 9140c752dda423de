#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"

namespace Platform {
class GameObject;
namespace Rooms {
struct RoomPlayer;
}
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::Game {
class PhotonCallback;
}

namespace Game::Scripts {

/// A place of the arena where cars and pickups appear. Its used mark is this client's own: it
/// holds for 25 s after a pickup is placed, and every point frees itself when the master client
/// changes.
class SpawnPoint final : public Platform::Component {
public:
    /// Seconds a point stays used after an object was placed on it.
    static constexpr float ReuseDelay = 25.f;

    int Id = 0;
    bool IsUsed = false;

    void Inject(Platform::DiContainer& container) override;  // _photonCallback
    void Start() override;

    void SetId(int id) { Id = id; }
    /// Marks the point used for ReuseDelay seconds; the instance is not kept.
    void SetObject(Platform::GameObject* instance);
    void Clean() { IsUsed = false; }
    void OnMasterClientSwitchedAction(const Platform::Rooms::RoomPlayer& player);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<CoreEngine::Scripts::Modules::Game::PhotonCallback> _photonCallback;
    Platform::Subscription _onMasterSwitched;
};

}  // namespace Game::Scripts
