#pragma once

#include <memory>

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
}  // namespace CoreEngine::Scripts::Configs

namespace CoreEngine::Scripts::Views::MainMenu {

/// The player's level, experience bar and experience text, filled once when the menu is
/// built (the menu is built anew each time its scene loads).
class PlayerTopBarController final : public Platform::Component {
public:
    Platform::Ref<Platform::Image> Avatar;  // left as the scene sets it
    Platform::Ref<Platform::Text> Level;
    Platform::Ref<Platform::Text> XpDescription;
    /// Shows the experience between the level's thresholds.
    Platform::Ref<Platform::Slider> Life;

    void Inject(Platform::DiContainer& container) override;  // _playerGamestate, _dataHolder
    void Construct() override { UpdatePlayerInfo(); }

    /// Fills the bar from the game state's experience and the level table.
    void UpdatePlayerInfo();

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Configs::DataHolder> _dataHolder;
    std::shared_ptr<Configs::LevelConfig> _levelConfig;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
