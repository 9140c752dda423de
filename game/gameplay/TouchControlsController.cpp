/*
 * Switches between on-screen controls and none, following the input last used. Two flags hold the
 * state, whether touch is in use and which panel is chosen, and ShowTouch is the one place that
 * applies them to the panels. Start reads the setting and hides both panels; afterwards Update
 * shows the chosen one on a pointer press and hides it on key or pad use.
 */
#include "game/gameplay/TouchControlsController.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/input/InputSystem.h"
#include "platform/prefs/Preferences.h"

namespace Game::Scripts {

void TouchControlsController::Inject(Platform::DiContainer& container) {
    if (container.HasBinding<Platform::Preferences>())
        _preferences = container.Resolve<Platform::Preferences>();
}

void TouchControlsController::Start() {
    // Without preferences, or with any other value, the buttons are chosen.
    _joysticks = _preferences && _preferences->GetString(TouchControlsKey) == JoysticksValue;
    ShowTouch(false);
}

void TouchControlsController::ShowTouch(bool shown) {
    _touch = shown;
    if (ButtonsPanel)
        ButtonsPanel->SetActive(shown && !_joysticks);
    if (JoysticksPanel)
        JoysticksPanel->SetActive(shown && _joysticks);
}

void TouchControlsController::UseJoysticks(bool joysticks) {
    _joysticks = joysticks;
    // Applies the choice at once: a visible panel is swapped for the other, and hidden controls
    // stay hidden.
    ShowTouch(_touch);
}

bool TouchControlsController::KeysOrPadUsed() {
    const Platform::Input* input = Platform::InputSystem::Of(GetEngine());
    if (!input)
        return false;
    for (Platform::Key key :
         {Platform::Key::W, Platform::Key::A, Platform::Key::S, Platform::Key::D, Platform::Key::Up,
          Platform::Key::Down, Platform::Key::Left, Platform::Key::Right})
        if (input->GetKeyDown(key))
            return true;
    const Platform::GamepadState* pad = input->FirstGamepad();
    if (!pad)
        return false;
    bool used = false;
    for (std::size_t i = 0; i < _lastAxes.size(); ++i) {
        // A real push, not the drift of a stick at rest.
        if (std::abs(pad->Axes[i] - _lastAxes[i]) > 0.25f) {
            _lastAxes[i] = pad->Axes[i];
            used = true;
        }
    }
    for (bool down : pad->Down)
        used = used || down;
    return used;
}

void TouchControlsController::Update() {
    const Platform::Input* input = Platform::InputSystem::Of(GetEngine());
    bool touched = false;
    if (input)
        for (const Platform::PointerEvent& event : input->PointerEvents())
            touched = touched || event.What == Platform::PointerEvent::Phase::Down;
    // Asked even while the controls are hidden, so that the stored axis values keep up with the
    // pad.
    const bool keys = KeysOrPadUsed();
    // A touch wins over a key of the same frame: the controls then show, or stay shown.
    if (touched && !_touch)
        ShowTouch(true);
    else if (keys && !touched && _touch)
        ShowTouch(false);
}

}  // namespace Game::Scripts
