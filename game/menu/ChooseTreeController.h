#pragma once

#include <memory>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Toggle;
}
namespace CoreEngine::Scripts::Configs {
class DataHolder;
class ListGameSkillsConfig;
class SkillsKindList;
}  // namespace CoreEngine::Scripts::Configs

namespace CoreEngine::Scripts::Views::MainMenu {

class CreateTreeController;

/// On each kind toggle of the skill panel: turned on, it shows its kind in the tree view.
class ChooseTreeController final : public Platform::Component {
public:
    // Set where the scene is built.
    /// 0 for kind A, 1 for B, 2 for C; any other value shows nothing.
    int Type = 0;
    Platform::Ref<MainMenu::CreateTreeController> CreateTreeController;

    /// _dataHolder (null before the configuration is loaded), _listGameSkillsConfig.
    void Inject(Platform::DiContainer& container) override;
    /// Listens to the toggle on this object; shows its kind at once when it is on.
    void Construct() override;
    void OnDestroy() override {}  // _onValueChanged lets go by itself

    /// The toggle's value-changed handler.
    void OnClick(bool on);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Configs::DataHolder> _dataHolder;
    std::shared_ptr<Configs::ListGameSkillsConfig> _listGameSkillsConfig;
    std::shared_ptr<Configs::SkillsKindList> _skillsKindList;
    Platform::Ref<Platform::Toggle> _toggle;
    Platform::Subscription _onValueChanged;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
