#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace Platform {
class Preferences;
}

namespace CoreEngine::Scripts::Configs {
class DataHolder;
}

namespace CoreEngine::Scripts::Modules::Ads {

class AdsService;

/// Asks for an ad on every (ShowAfter + 1)-th start of its scene, by a start counter kept in the
/// device's preferences and the downloaded AdsConfig.
class ShowAdsController final : public Platform::Component {
public:
    /// The start counter in the preferences.
    static constexpr const char* KEY = "ads_showed";

    void Inject(Platform::DiContainer& container) override;  // DataHolder, AdsService, prefs
    void Start() override;

private:
    std::shared_ptr<Configs::DataHolder> _dataHolder;
    std::shared_ptr<AdsService> _adsService;
    std::shared_ptr<Platform::Preferences> _preferences;
};

}  // namespace CoreEngine::Scripts::Modules::Ads
