#pragma once

#include <string>

#include "platform/core/Application.h"

namespace CoreEngine::Scripts::Modules::Cloud {

/// The fixed keys of the system's documents on the backend.
class CloudKeys {
public:
    /// User-data key of the game-state document.
    static inline const std::string BasePlayerGamestate = "base_player_gamestate";
    /// Title-data key of this application version's configuration document.
    static std::string DataholderKey() {
        return std::string("dataholder") + Platform::Application::Version;
    }
};

}  // namespace CoreEngine::Scripts::Modules::Cloud
