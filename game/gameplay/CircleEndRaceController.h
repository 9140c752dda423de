#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Platform {
class SignalBus;
}
namespace Platform::Rooms {
class RoomClient;
struct RoomPlayer;
}  // namespace Platform::Rooms
namespace CoreEngine::Scripts::Modules::Cloud {
class ITitleStatisticsStorage;
}
namespace CoreEngine::Scripts::Modules::Game {
class PhotonCallback;
}

namespace Game::Scripts {

class ServerCallbackService;

/// The race's end point. The client whose own car enters it wins: the race statistic, 10
/// experience, the win banner, and a new point for everyone else, who lose. The master client
/// tells each player who enters where the point is.
class CircleEndRaceController final : public Platform::Component {
public:
    static constexpr const char* Statistic = "daily_end_race";
    static constexpr float WinXp = 10.f;

    /// Where new points are drawn, in whole world units (upper bounds excluded).
    int MinX = -50, MaxX = 50, MinY = -27, MaxY = 27;

    /// ServerCallbackService, PhotonCallback, ITitleStatisticsStorage, the bus, the room client.
    void Inject(Platform::DiContainer& container) override;
    void Start() override;
    void OnDestroy() override;
    void OnTriggerEnter2D(Platform::Collider2D& other) override;

    void OnGenerateNewPoint(Platform::Vec3 position, int playerId);
    void GenerateNewPoint(int playerId);
    /// Tells the others (playerToSend -1) or one actor where the point is, naming playerId.
    void SendPosition(int playerId, int playerToSend);
    void OnPhotonPlayerConnectedAction(const Platform::Rooms::RoomPlayer& player);

private:
    void Win(int ownerActor);
    void MoveTo(Platform::Vec3 position);

    std::shared_ptr<ServerCallbackService> _serverCallbackService;
    std::shared_ptr<CoreEngine::Scripts::Modules::Game::PhotonCallback> _photonCallback;
    std::shared_ptr<CoreEngine::Scripts::Modules::Cloud::ITitleStatisticsStorage> _statistics;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    Platform::Subscription _onNewPoint;
    Platform::Subscription _onPlayerConnected;
};

}  // namespace Game::Scripts
