#pragma once

namespace Platform {
class Resources;
}

namespace CoreEngine::Scripts::Views::Popups {

/// The menu's windows, each with a close cross: "Popups/Settings" (the sliders "MusicVolume"
/// and "SfxVolume", 0..1, starting at 1, and the choice "TouchControls" of "Buttons" or
/// "Joysticks") and "Popups/Social" (its "Content" area). The shop's
/// window is in ShopPopupTemplates.
class MenuPopupTemplates {
public:
    static void Register(Platform::Resources& resources);
};

}  // namespace CoreEngine::Scripts::Views::Popups
