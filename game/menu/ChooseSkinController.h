#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class Image;
class SignalBus;
class Text;
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Configs {
class PlayerConfig;
class StaticDataHolder;
}  // namespace CoreEngine::Scripts::Configs

namespace CoreEngine::Scripts::Views::MainMenu {

class BlockSkinButtonController;
class SkinStarController;

/// The skin carousel: browses the skins with two arrows and shows the one on show. Browsing
/// onto another skin the player owns makes it the player's skin and saves; a locked one shows
/// the buy button.
class ChooseSkinController final : public Platform::Component {
public:
    // Set where the menu is built.
    Platform::Ref<BlockSkinButtonController> BuyButton;
    Platform::Ref<Platform::Button> _left;
    Platform::Ref<Platform::Button> _right;
    Platform::Ref<Platform::Image> _skinView;
    Platform::Ref<Platform::Text> _title;
    Platform::Ref<Platform::Text> _description;
    Platform::Ref<SkinStarController> _skinStarController;
    /// Shown while the skin on show is owned; optional.
    Platform::Ref<Platform::GameObject> OwnedView;

    /// The number of the skin on show.
    int Actual = 0;

    /// _playerGamestate, _staticDataHolder, _signalBus
    void Inject(Platform::DiContainer& container) override;
    /// Listens to the arrows and shows the player's skin.
    void Construct() override;

    /// Applies the selection rule to skin Actual and shows it.
    void UpdateSkin();
    void OnLeft();
    void OnRight();
    /// Whether the player has yet to buy skin `index`.
    bool IsLocked(int index) const;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    int SkinCount() const;

    std::shared_ptr<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    std::shared_ptr<Configs::StaticDataHolder> _staticDataHolder;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Configs::PlayerConfig> _playerConfig;
    Platform::Subscription _onLeft;
    Platform::Subscription _onRight;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
