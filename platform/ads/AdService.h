#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/ads/ShowResult.h"

namespace Platform {
class Engine;
}

namespace Platform::Ads {

/// Settings of the sandbox ad service.
struct AdServiceDef {
    /// Seconds of real time from the service's creation, and from the end of each ad, until an ad
    /// is ready.
    float ReadySeconds = 1.f;
    /// Seconds of real time an ad runs before it counts as watched.
    float AdSeconds = 5.f;
    /// No screen: Show reports HeadlessResult at once and draws nothing.
    bool Headless = false;
    ShowResult HeadlessResult = ShowResult::Finished;
};

/// The sandbox advertising service: an ad is ready a moment after the service starts, and
/// showing it covers the screen with a countdown and a skip button (above every scene, through
/// scene loads) until the player skips it or the countdown ends. Main thread only; the engine
/// must outlive the service.
class AdService {
public:
    /// The one placement the sandbox serves.
    static constexpr std::string_view DefaultPlacement = "video";

    explicit AdService(Engine& engine, AdServiceDef def = {});
    ~AdService();
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    /// Whether an ad of the placement can be shown now.
    bool IsReady(std::string_view placement = DefaultPlacement) const;
    /// Whether an ad covers the screen now.
    bool IsShowing() const;
    /// Shows an ad of the placement; `onResult` runs exactly once, on the main thread: when the
    /// ad ends, at once when headless, and at once with Failed when no ad is ready.
    void Show(std::string_view placement, std::function<void(ShowResult)> onResult);

    const AdServiceDef& Def() const { return _def; }

private:
    struct State;
    double Now() const;

    Engine& _engine;
    AdServiceDef _def;
    std::shared_ptr<State> _state;  // shared with the overlay on screen
};

}  // namespace Platform::Ads
