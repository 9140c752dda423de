#pragma once

#include <memory>

#include "game/app/analytics/IAnalytics.h"

namespace Platform {
class DiContainer;
namespace Analytics {
class AnalyticsClient;
}
}  // namespace Platform

namespace CoreEngine::Scripts::Modules::Analytics {

/// The game's events, through the platform's analytics client.
class AnalyticsService final : public IAnalytics {
public:
    void Inject(Platform::DiContainer& container);
    void SendEvent(const std::string& eventId, const std::string& body) override;

private:
    std::shared_ptr<Platform::Analytics::AnalyticsClient> _client;
};

}  // namespace CoreEngine::Scripts::Modules::Analytics
