#pragma once

#include "game/menu/CategoryVolumeController.h"
#include "game/menu/VolumePreferences.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

/// On the music slider: sets the volume of the audio category "Music".
class ChangeMusicVolume final : public CategoryVolumeController {
public:
    ChangeMusicVolume() : CategoryVolumeController("Music", VolumePreferences::MusicKey) {}
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
