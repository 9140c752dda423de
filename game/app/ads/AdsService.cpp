/*
 * Passes a request for an ad to the platform's ad service and spreads the outcome through
 * analytics, the log and the signal bus. Inject has to run before Show, which uses the resolved
 * services. The outcome comes back later through a callback that ends in HandleShowResult.
 */
#include "game/app/ads/AdsService.h"

#include <string>

#include "base/Log.h"
#include "game/app/analytics/IAnalytics.h"
#include "game/app/signals/CoreSignal.h"
#include "platform/ads/AdService.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Modules::Ads {

using Platform::Ads::ShowResult;

void AdsService::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
    _analytics = container.Resolve<Analytics::IAnalytics>();
    _adService = container.Resolve<Platform::Ads::AdService>();
}

void AdsService::Show() {
    if (!_adService->IsReady(Platform::Ads::AdService::DefaultPlacement))
        return;
    // weak_from_this yields a usable pointer only when a shared_ptr owns this object; otherwise
    // the outcome would be dropped without a word. Being weak, the capture does not keep the
    // service alive while an ad is pending.
    std::weak_ptr<AdsService> weak = weak_from_this();
    _adService->Show(Platform::Ads::AdService::DefaultPlacement, [weak](ShowResult result) {
        if (auto self = weak.lock())
            self->HandleShowResult(result);
    });
}

void AdsService::HandleShowResult(ShowResult result) {
    // Sent ahead of the switch, so failed and skipped ads are recorded as well as finished ones.
    _analytics->SendEvent("AdsService.HandleShowResult",
                          std::string(Platform::Ads::ShowResultName(result)));
    switch (result) {
        case ShowResult::Failed:
            Platform::Log::Error("The ad failed to be shown.");
            break;
        case ShowResult::Skipped:
            Platform::Log::Info("The ad was skipped before reaching the end.");
            break;
        case ShowResult::Finished:
            Platform::Log::Info("The ad was successfully shown.");
            _signalBus->Fire(Signals::CoreSignal::AdsFinishedSignal{});
            break;
    }
}

}  // namespace CoreEngine::Scripts::Modules::Ads
