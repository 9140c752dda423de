/*
 * Ties one slider to one audio category. Construct reads the category's volume into the slider,
 * each later change goes straight to the audio manager, and Keep stores the manager's volume only
 * after a change has been flagged.
 */
#include "game/menu/CategoryVolumeController.h"

#include <cmath>
#include <string>

#include "game/menu/VolumePreferences.h"
#include "platform/audio/AudioManager.h"
#include "platform/di/DiContainer.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

void CategoryVolumeController::Inject(Platform::DiContainer& container) {
    _audioManager = container.Resolve<Platform::AudioManager>();
    _preferences = container.TryResolve<Platform::Preferences>();
}

void CategoryVolumeController::Construct() {
    auto* slider = GetComponent<Platform::Slider>();
    if (!slider)
        return;
    // Set without notifying and before the handler is added, so opening the slider does not count
    // as a change.
    slider->SetValueWithoutNotify(_audioManager->Volume(_category));
    ShowValue(slider->Value());
    _onValueChanged = slider->OnValueChanged.Add([this](float value) { OnValueChanged(value); });
}

void CategoryVolumeController::OnValueChanged(float value) {
    _audioManager->SetVolume(_category, value);
    _changed = true;
    ShowValue(value);
}

void CategoryVolumeController::ShowValue(float value) {
    // Rounds to the nearest percent: 0.296 shows as 30%, not 29%.
    if (Platform::Text* label = ValueLabel.Get())
        label->Value = std::to_string(static_cast<int>(std::lround(value * 100.f))) + "%";
}

void CategoryVolumeController::Keep() {
    if (!_changed || !_preferences)
        return;
    // Cleared so that a focus loss followed by a pause stores once.
    _changed = false;
    VolumePreferences::Store(*_preferences, _key, _audioManager->Volume(_category));
}

}  // namespace CoreEngine::Scripts::Modules::MainMenu
