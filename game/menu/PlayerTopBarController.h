#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Image;
class Slider;
class Text;
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Configs {
class DataHolder;
class LevelConfig;
class PlayerConfig;
}  // namespace CoreEngine::Scripts::Configs

namespace CoreEngine::Scripts::Views::MainMenu {

/// The player's level, experience bar and experience text, filled once when the menu is
/// built (the menu is built anew each time its scene loads).
class PlayerTopBarController final : public Platform::Component {
public:
    /// Shows the selected car, following the player's skin.
    Platform::Ref<Platform::Image> Avatar;
    Platform::Ref<Platform::Text> Level;
    Platform::Ref<Platform::Text> XpDescription;
    /// Shows the experience between the level's thresholds.
    Platform::Ref<Platform::Slider> Life;

    /// _playerGamestate, _dataHolder, the skins of the static data holder
    void Inject(Platform::DiContainer& container) override;
    void Construct() override;

    /// Fills the bar from the game state's experience and the level table.
    void UpdatePlayerInfo();
    /// Shows the selected skin's picture and colour on the avatar.
    void UpdateAvatar();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Configs::DataHolder> _dataHolder;
    std::shared_ptr<Configs::LevelConfig> _levelConfig;
    std::shared_ptr<Configs::PlayerConfig> _playerConfig;
    Platform::Subscription _onSkin;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
