#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class GameObject;
class Preferences;
}  // namespace Platform

namespace Game::Scripts {

/// Shows the on-screen driving controls while the player drives by touch or mouse, and hides
/// them once keys or a game controller are used. Which controls show, the four buttons or the
/// two joysticks, is the setting TouchControlsKey; never both, since each writes every field.
/// Put it on the same object as the keyboard components and before them, so that hiding the
/// joysticks (which lets go of their pedals) comes before a key press of the same frame.
class TouchControlsController final : public Platform::Component {
public:
    /// Preference that chooses the touch controls: JoysticksValue, anything else the buttons
    /// (the settings window writes ButtonsValue).
    static constexpr std::string_view TouchControlsKey = "touch_controls";
    static constexpr std::string_view JoysticksValue = "joysticks";
    static constexpr std::string_view ButtonsValue = "buttons";

    Platform::Ref<Platform::GameObject> ButtonsPanel;
    Platform::Ref<Platform::GameObject> JoysticksPanel;

    void Inject(Platform::DiContainer& container) override;  // Preferences, when bound
    void Start() override;
    void Update() override;

    bool TouchShown() const { return _touch; }
    bool UsesJoysticks() const { return _joysticks; }
    /// Shows or hides the chosen touch controls.
    void ShowTouch(bool shown);
    /// Chooses the joysticks (true) or the buttons, as the setting does.
    void UseJoysticks(bool joysticks);

private:
    bool KeysOrPadUsed();

    std::shared_ptr<Platform::Preferences> _preferences;
    bool _joysticks = false;
    bool _touch = false;
    std::array<float, 6> _lastAxes{};
};

}  // namespace Game::Scripts
