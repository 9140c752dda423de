#pragma once

#include <string>
#include <vector>

#include "game/cloud/ISocialStorage.h"

namespace Platform {
class DiContainer;
class MainThreadQueue;
}  // namespace Platform

namespace CoreEngine::Scripts::Views::MainMenu {

/// Sample racers for the popup gallery, which runs without a backend: a leaderboard of made-up
/// names with one row marked as the local player, answered in a later frame like the real one.
class SampleSocialStorage final : public Modules::Cloud::ISocialStorage {
public:
    void Inject(Platform::DiContainer& container);  // the engine's queue

    void SetDisplayName(const std::string& name, Callback onSuccess, Callback onError) override;
    void GetLeaderboard(const std::string& statistic, int count, OnLeaderboard onResult,
                        Callback onError) override;

    static std::vector<Modules::Cloud::LeaderboardEntry> Sample();

private:
    Platform::MainThreadQueue* _queue = nullptr;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
