#pragma once

#include <string>
#include <string_view>

#include "game/player/configs/BaseConfig.h"

namespace CoreEngine::Scripts::Configs {

/// Connection and save settings.
class ConnectionConfig final : public ConfigRecord<ConnectionConfig> {
public:
    static constexpr std::string_view TypeName = "CoreEngine.Scripts.Configs.ConnectionConfig";

    /// Game version given to the room service; clients with different values never meet.
    std::string ConnectUsingSettings;
    /// When true, start-up stops with the update popup.
    bool ShouldUpdateToNewVersion = false;
    /// Seconds of real time a non-urgent save waits, and a failed upload waits before a retry.
    float DelaySendPlayerGamestate = 0;
    /// Version of the backend's shop catalogue.
    std::string ShopVersion;

    template <typename Self, typename Visit>
    static void Reflect(Self& self, Visit&& visit) {
        visit("ConnectUsingSettings", self.ConnectUsingSettings);
        visit("ShouldUpdateToNewVersion", self.ShouldUpdateToNewVersion);
        visit("DelaySendPlayerGamestate", self.DelaySendPlayerGamestate);
        visit("ShopVersion", self.ShopVersion);
    }
};

}  // namespace CoreEngine::Scripts::Configs
