#pragma once

#include <memory>

#include "game/cloud/ISocialStorage.h"

namespace Platform {
class DiContainer;
class MainThreadQueue;
namespace Backend {
class BackendClient;
}
}  // namespace Platform

namespace CoreEngine::Scripts::Modules::Cloud {

/// Display names and leaderboards on the backend. A failure is logged and reaches the error
/// callback only; the cloud error signal is not fired, so a leaderboard that cannot be read
/// never starts a reconnection.
class PlayfabSocialStorage final : public ISocialStorage {
public:
    /// _client; where none is bound (a template gallery), every call fails.
    void Inject(Platform::DiContainer& container);

    void SetDisplayName(const std::string& name, Callback onSuccess, Callback onError) override;
    void GetLeaderboard(const std::string& statistic, int count, OnLeaderboard onResult,
                        Callback onError) override;

private:
    void FailLater(const char* call, Callback onError);

    std::shared_ptr<Platform::Backend::BackendClient> _client;
    Platform::MainThreadQueue* _queue = nullptr;  // the engine's; used only without a client
};

}  // namespace CoreEngine::Scripts::Modules::Cloud
