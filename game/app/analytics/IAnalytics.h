#pragma once

#include <string>

namespace CoreEngine::Scripts::Modules::Analytics {

/// Records the game's custom analytics events.
class IAnalytics {
public:
    virtual ~IAnalytics() = default;
    /// Records the event `eventId` with one parameter, "body"; failures are not reported.
    virtual void SendEvent(const std::string& eventId, const std::string& body) = 0;
};

}  // namespace CoreEngine::Scripts::Modules::Analytics
