#pragma once

#include <memory>

#include "base/Subscription.h"
#include "game/rooms/TeamEnum.h"
#include "platform/di/IDisposable.h"
#include "platform/rooms/RoomPlayer.h"

namespace Platform {
class DiContainer;
}
namespace Platform::Rooms {
class RoomClient;
}
namespace CoreEngine::Scripts::Modules::Game {
class PhotonCallback;
}

namespace CoreEngine::Scripts::Modules::GameTeam {

/// On the master client: puts each player who enters into the smaller team (ties to Blue),
/// counting the teams in the room's properties so that the counts outlive a change of master,
/// and frees a leaving player's place. Lives with the game scene.
class TeamManager final : public Platform::IDisposable {
public:
    static inline const std::string RedKey = "RT";
    static inline const std::string BlueKey = "BT";
    static inline const std::string Team = "T";

    void Inject(Platform::DiContainer& container);  // PhotonCallback, the room client
    /// Subscribes, and assigns the master client's own team.
    void Construct();
    void Dispose() override;

    void OnPhotonPlayerConnectedAction(const Platform::Rooms::RoomPlayer& player);
    void OnPhotonPlayerDisconnectedAction(const Platform::Rooms::RoomPlayer& player);

    /// The team of the player with that actor number; None when there is none.
    TeamEnum GetTeam(int playerID) const;
    static TeamEnum GetTeam(const Platform::Rooms::RoomPlayer& player);

private:
    std::shared_ptr<Game::PhotonCallback> _photonCallback;
    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    Platform::Subscription _onConnected;
    Platform::Subscription _onDisconnected;
};

}  // namespace CoreEngine::Scripts::Modules::GameTeam
