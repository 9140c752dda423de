/*
 * Places pickups on the arena's points while this client is the master of a room. Construct
 * numbers the points and places the first batch, Update times the waves, and both go through
 * Spawn, which handles one pickup per call. The used marks on the points link the calls: a placed
 * pickup takes its point out of the next draw.
 */
#include "game/gameplay/SpawnManager.h"

#include "base/Log.h"
#include "game/gameplay/MatchSetup.h"
#include "game/gameplay/SpawnPoint.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/NetworkObjects.h"
#include "platform/rooms/RoomClient.h"

namespace Game::Scripts {

void SpawnManager::Inject(Platform::DiContainer& container) {
    _client = container.Resolve<Platform::Rooms::RoomClient>();
    _networkObjects = container.Resolve<Platform::Rooms::NetworkObjects>();
    // MatchSetup may be missing and stays null then; Spawn treats that as pickups switched on.
    _matchSetup = container.TryResolve<MatchSetup>();
}

bool SpawnManager::IsMaster() const {
    return _client && _client->InRoom() && _client->IsMasterClient();
}

void SpawnManager::Construct() {
    // Every client numbers the points, master or not, so the order of Points has to be the same
    // everywhere for the ids to agree.
    for (std::size_t i = 0; i < Points.size(); ++i)
        if (SpawnPoint* point = Points[i].Get())
            point->SetId(static_cast<int>(i));
    if (IsMaster())
        for (int i = 0; i < FirstBatch; ++i)
            Spawn();
}

void SpawnManager::Update() {
    // The time runs on every client but is reset only after a wave. A client that becomes master
    // after more than 10 s without one therefore places a wave on its next update.
    wait += GetEngine().GetTime().DeltaTime;
    if (wait > WaveInterval && IsMaster()) {
        for (int i = 0; i < Wave; ++i)
            Spawn();
        wait = 0.f;
    }
}

void SpawnManager::Spawn() {
    if (_matchSetup && !_matchSetup->Pickups)
        return;
    // Collected anew on each call, because the previous call may have used a point. With 20 points
    // free, a wave of 50 places at most 20 pickups and the other calls return early.
    std::vector<SpawnPoint*> free;
    for (const auto& point : Points)
        if (point && !point->IsUsed)
            free.push_back(point.Get());
    if (free.empty() || Prefabs.empty())
        return;
    Platform::Random& random = GetEngine().GetRandom();
    SpawnPoint* point =
        free[static_cast<std::size_t>(random.Range(0, static_cast<int>(free.size())))];
    const std::string& path =
        Prefabs[static_cast<std::size_t>(random.Range(0, static_cast<int>(Prefabs.size())))];
    const float angle = random.Range(0.f, 360.f);
    auto made = _networkObjects->Instantiate(path, point->GetTransform().Position(), angle);
    // On failure the point is not marked, so a later call can draw it again.
    if (!made) {
        Platform::Log::Error("SpawnManager: " + made.ErrorText());
        return;
    }
    point->SetObject(made.Value());
}

SpawnPoint* SpawnManager::GetEmptySpawnPoint() {
    std::vector<SpawnPoint*> free, all;
    for (const auto& point : Points) {
        if (!point)
            continue;
        all.push_back(point.Get());
        if (!point->IsUsed)
            free.push_back(point.Get());
    }
    const std::vector<SpawnPoint*>& pool = free.empty() ? all : free;
    if (pool.empty())
        return nullptr;
    Platform::Random& random = GetEngine().GetRandom();
    return pool[static_cast<std::size_t>(random.Range(0, static_cast<int>(pool.size())))];
}

}  // namespace Game::Scripts
