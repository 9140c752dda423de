/*
 * Decides once per scene start whether to count the start or to ask AdsService for an ad, with the
 * count kept in the preferences between starts.
 */
#include "game/app/ads/ShowAdsController.h"

#include <limits>

#include "base/Log.h"
#include "game/app/ads/AdsService.h"
#include "game/player/configs/AdsConfig.h"
#include "game/player/configs/DataHolder.h"
#include "platform/di/DiContainer.h"
#include "platform/prefs/Preferences.h"

namespace CoreEngine::Scripts::Modules::Ads {

void ShowAdsController::Inject(Platform::DiContainer& container) {
    _dataHolder = container.Resolve<Configs::DataHolder>();
    _adsService = container.Resolve<AdsService>();
    _preferences = container.Resolve<Platform::Preferences>();
}

void ShowAdsController::Start() {
    auto config = _dataHolder->GetConfig<Configs::AdsConfig>();
    if (!config)
        Platform::Log::Error("ShowAdsController: the configuration has no AdsConfig; no ads");
    const int counter = _preferences->GetInt(KEY);
    // With ShowAfter at 2, the counter goes 0 to 1, then 1 to 2, and the third start asks for an
    // ad. Starts are also counted while ads are disabled or unconfigured.
    if (!config || !config->Enabled || counter < config->ShowAfter) {
        // Saturates rather than wrapping to a negative count.
        _preferences->SetInt(KEY,
                             counter == std::numeric_limits<int>::max() ? counter : counter + 1);
        return;
    }
    _adsService->Show();
    // Show does not tell whether an ad was ready, so the count restarts either way.
    _preferences->SetInt(KEY, 0);
}

}  // namespace CoreEngine::Scripts::Modules::Ads
