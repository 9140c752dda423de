/*
 * Shows the stored choice on two toggles and writes each new choice back to the preferences. The
 * stored value is applied before the change handler is added, so opening the window saves nothing.
 */
#include "game/menu/TouchControlsSetting.h"

#include "game/gameplay/TouchControlsController.h"
#include "platform/di/DiContainer.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Toggle.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

using Game::Scripts::TouchControlsController;

void TouchControlsSetting::Inject(Platform::DiContainer& container) {
    _preferences = container.TryResolve<Platform::Preferences>();
}

void TouchControlsSetting::Construct() {
    Platform::Toggle* buttons = Buttons.Get();
    Platform::Toggle* joysticks = Joysticks.Get();
    // With either toggle missing the handler is not added either, so no choice is stored.
    if (!buttons || !joysticks)
        return;
    // Only the exact joysticks value selects joysticks; missing preferences or any other stored
    // text selects the buttons.
    const bool useJoysticks =
        _preferences && _preferences->GetString(TouchControlsController::TouchControlsKey) ==
                            TouchControlsController::JoysticksValue;
    (useJoysticks ? joysticks : buttons)->SetIsOnWithoutNotify(true);
    // The group turns the other one off, so the joysticks' toggle hears every choice.
    _onJoysticks = joysticks->OnValueChanged.Add([this](bool on) {
        if (_preferences)
            _preferences->SetString(TouchControlsController::TouchControlsKey,
                                    on ? TouchControlsController::JoysticksValue
                                       : TouchControlsController::ButtonsValue);
    });
}

}  // namespace CoreEngine::Scripts::Modules::MainMenu
