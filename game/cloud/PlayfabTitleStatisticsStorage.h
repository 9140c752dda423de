/*
 * Passes one named integer per call to the backend client that Inject resolves, so Inject has to
 * come first.
 */
#pragma once

#include <memory>

#include "game/cloud/ITitleStatisticsStorage.h"
#include "platform/backend/BackendClient.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Modules::Cloud {

/// Reports the player's statistics to the backend and forgets about them.
class PlayfabTitleStatisticsStorage final : public ITitleStatisticsStorage {
public:
    void Inject(Platform::DiContainer& container) {
        _client = container.Resolve<Platform::Backend::BackendClient>();
    }
    void UpdateStatistics(const std::string& name, int value) override {
        // The two empty arguments leave out the handlers, so the caller gets no word of success or
        // failure.
        _client->UpdatePlayerStatistics({{name, value}}, {}, {});
    }

private:
    std::shared_ptr<Platform::Backend::BackendClient> _client;
};

}  // namespace CoreEngine::Scripts::Modules::Cloud
