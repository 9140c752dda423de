#pragma once

#include "game/menu/CategoryVolumeController.h"
#include "game/menu/VolumePreferences.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

/// On the sound-effects slider: sets the volume of the audio category "SFX".
class ChangeSFXVolume final : public CategoryVolumeController {
public:
    ChangeSFXVolume() : CategoryVolumeController("SFX", VolumePreferences::SfxKey) {}
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
