#pragma once

#include "game/menu/ShowWindowButtonController.h"

namespace CoreEngine::Scripts::Modules::MainMenu {

/// On a menu button: a click opens the social popup.
class ShowSocialButtonController final : public ShowWindowButtonController {
public:
    void OnClick() override;
};

}  // namespace CoreEngine::Scripts::Modules::MainMenu
