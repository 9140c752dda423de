#pragma once

#include "game/menu/ShowWindowButtonController.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

/// On a menu button: a click opens the settings popup.
class ShowSettingsButtonController final : public ShowWindowButtonController {
public:
    void OnClick() override;
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
