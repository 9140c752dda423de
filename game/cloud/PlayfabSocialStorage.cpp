/*
 * Sends display name changes and leaderboard reads to the backend client and turns the answers
 * into the game's own entries. Inject may find no client; both calls then go to FailLater, which
 * reports the failure through the engine's queue, so that the error callback does not run inside
 * the caller's own call.
 */
#include "game/cloud/PlayfabSocialStorage.h"

#include "base/Log.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Modules::Cloud {

using Platform::Log;
using Protocol::Backend::ErrorReport;

namespace {
void Run(const ISocialStorage::Callback& callback) {
    if (callback)
        callback();
}
}  // namespace

void PlayfabSocialStorage::Inject(Platform::DiContainer& container) {
    _client = container.TryResolve<Platform::Backend::BackendClient>();
    // Without an engine the queue stays null, and FailLater then calls back at once.
    if (Platform::Engine* engine = container.GetEngine())
        _queue = &engine->Queue();
}

void PlayfabSocialStorage::FailLater(const char* call, Callback onError) {
    Log::Error(std::string("PlayfabSocialStorage: ") + call + ": no backend client");
    // The posted closure owns the callback and holds no this, so it does not depend on the storage
    // still being there.
    if (_queue)
        _queue->Post([onError = std::move(onError)] { Run(onError); });
    else
        Run(onError);
}

void PlayfabSocialStorage::SetDisplayName(const std::string& name, Callback onSuccess,
                                          Callback onError) {
    if (!_client)
        return FailLater("SetDisplayName", std::move(onError));
    _client->UpdateUserTitleDisplayName(
        name, [onSuccess](const Protocol::Backend::SetDisplayNameResponse&) { Run(onSuccess); },
        [onError](const ErrorReport& report) {
            Log::Info("PlayfabSocialStorage: SetDisplayName: " + report.Text());
            Run(onError);
        });
}

void PlayfabSocialStorage::GetLeaderboard(const std::string& statistic, int count,
                                          OnLeaderboard onResult, Callback onError) {
    if (!_client)
        return FailLater("GetLeaderboard", std::move(onError));
    // The client keeps its player id across reconnections; read it when the answer comes.
    std::weak_ptr<Platform::Backend::BackendClient> client = _client;
    _client->GetLeaderboard(
        statistic, count,
        [client, onResult](const Protocol::Backend::GetLeaderboardResponse& response) {
            // The weak pointer keeps a pending request from holding the client alive. If the
            // client is gone, self is empty: the list is still delivered, with no entry marked as
            // the player's own.
            const auto alive = client.lock();
            const std::string self = alive ? alive->PlayerId() : std::string();
            std::vector<LeaderboardEntry> entries;
            for (const auto& e : response.Entries) {
                // The test for an empty self also keeps an entry without a player id from being
                // taken for the player.
                entries.push_back({static_cast<int>(e.Position), e.PlayerId, e.DisplayName, e.Value,
                                   !self.empty() && e.PlayerId == self});
            }
            if (onResult)
                onResult(entries);
        },
        [onError](const ErrorReport& report) {
            Log::Info("PlayfabSocialStorage: GetLeaderboard: " + report.Text());
            Run(onError);
        });
}

}  // namespace CoreEngine::Scripts::Modules::Cloud
