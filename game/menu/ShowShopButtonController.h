#pragma once

#include "game/menu/ShowWindowButtonController.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

/// On a menu button: a click closes the top window, if any, and opens the shop in its place.
class ShowShopButtonController final : public ShowWindowButtonController {
public:
    void OnClick() override;
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
