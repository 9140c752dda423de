#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/player/configs/GameSkillsConfig.h"
#include "game/player/configs/SkillBaseData.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"

namespace CoreEngine::Scripts::Configs {
class DataHolder;
}
namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}
namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::Views::MainMenu {

/// The tree view of the skill panel: lays out one kind's skills as nodes, its direct children,
/// from left to right (root at the origin, 200 units a column, siblings 200 apart).
class CreateTreeController final : public Platform::Component {
public:
    /// Horizontal distance of a column from its parent's, and vertical distance of siblings.
    static constexpr float Step = 200.f;

    /// The node's object template; set where the scene is built. Nodes are made from it as
    /// they are, nothing injected into them.
    Platform::TemplateBuilder NodeTemplate;

    /// The kind's skills now shown; the first is the root.
    std::vector<Configs::Data::SkillBaseData> listSkills;
    /// The kind's presentation now shown.
    Configs::GameSkillsConfig gameSkill;

    /// DataHolder, _vocabulary; the window stack, the popup factory and the player when bound.
    void Inject(Platform::DiContainer& container) override;

    /// Shows the given kind instead of the one shown.
    void Init(std::vector<Configs::Data::SkillBaseData> list, Configs::GameSkillsConfig skill);
    /// Destroys every node (at the end of the frame).
    void HideContent();
    /// Lays out the tree of listSkills' root.
    void ShowNewContent();
    /// Lays out the subtree of `type` with its node at (offsetX, offsetY) in this view's space.
    void CreateChild(const std::string& type, float offsetX, float offsetY);

    /// Not used; held as the menu's other views hold it. Null before the configuration loads.
    std::shared_ptr<Configs::DataHolder> DataHolder;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void Lay(const std::string& type, Platform::Vec2 at, const Platform::Vec2* parent);
    /// The player's level, or -1 without a player (nothing looks locked then).
    int PlayerLevel() const;
    /// A text popup with the skill's description, its unlock level and whether it is reached.
    void ShowSkill(const std::string& title, const std::string& descriptionIds, int unlockLevel);

    std::shared_ptr<Modules::Vocabulary::Vocabulary> _vocabulary;
    std::shared_ptr<Popups::WindowManager> _windowManager;
    std::shared_ptr<Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
