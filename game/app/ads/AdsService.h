#pragma once

#include <memory>

#include "platform/ads/ShowResult.h"

namespace Platform {
class DiContainer;
class SignalBus;
namespace Ads {
class AdService;
}
}  // namespace Platform

namespace CoreEngine::Scripts::Modules::Analytics {
class IAnalytics;
}

namespace CoreEngine::Scripts::Modules::Ads {

/// Shows a full-screen ad of the platform's ad service and reports how it ended.
class AdsService : public std::enable_shared_from_this<AdsService> {
public:
    void Inject(Platform::DiContainer& container);

    /// Shows an ad of the default placement when one is ready; otherwise does nothing.
    void Show();
    /// The ad's outcome: sends it as an analytics event, logs it, and fires
    /// CoreSignal::AdsFinishedSignal for an ad watched to its end.
    void HandleShowResult(Platform::Ads::ShowResult result);

private:
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Analytics::IAnalytics> _analytics;
    std::shared_ptr<Platform::Ads::AdService> _adService;
};

}  // namespace CoreEngine::Scripts::Modules::Ads
