/*
 * Forwards events to the platform's client, wrapping the text in a JSON object, so "x" becomes
 * {"body": "x"}; Inject must come first, as it supplies the client.
 */
#include "game/app/analytics/AnalyticsService.h"

#include <nlohmann/json.hpp>

#include "platform/analytics/AnalyticsClient.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Modules::Analytics {

void AnalyticsService::Inject(Platform::DiContainer& container) {
    _client = container.Resolve<Platform::Analytics::AnalyticsClient>();
}

void AnalyticsService::SendEvent(const std::string& eventId, const std::string& body) {
    _client->Record(eventId, nlohmann::json::object({{"body", body}}));
}

}  // namespace CoreEngine::Scripts::Modules::Analytics
