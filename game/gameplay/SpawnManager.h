#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform::Rooms {
class NetworkObjects;
class RoomClient;
}  // namespace Platform::Rooms

namespace Game::Scripts {

class SpawnPoint;
struct MatchSetup;

/// The arena's spawn points, and the pickups that the master client places on them: a batch
/// when its scene starts, then a wave every 10 s.
class SpawnManager final : public Platform::Component {
public:
    static constexpr int FirstBatch = 30;
    static constexpr int Wave = 50;
    /// Seconds of scaled time between waves.
    static constexpr float WaveInterval = 10.f;

    /// The arena's spawn points, in a fixed order.
    std::vector<Platform::Ref<SpawnPoint>> Points;
    /// Template paths of the pickups.
    std::vector<std::string> Prefabs;
    /// Seconds since the last wave.
    float wait = 0.f;

    /// RoomClient, NetworkObjects, and MatchSetup when bound.
    void Inject(Platform::DiContainer& container) override;
    void Construct() override;
    void Update() override;

    /// One attempt to place a pickup at a random free point (none when MatchSetup says so).
    void Spawn();
    /// A free point drawn at random, all with equal chance; with no point free, one drawn
    /// among all points (a car must still be placed); null without points.
    SpawnPoint* GetEmptySpawnPoint();

private:
    bool IsMaster() const;

    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    std::shared_ptr<Platform::Rooms::NetworkObjects> _networkObjects;
    std::shared_ptr<MatchSetup> _matchSetup;
};

}  // namespace Game::Scripts
