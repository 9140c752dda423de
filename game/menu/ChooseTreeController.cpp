/*
 * Loads one kind of skills into the shared tree view when its toggle turns on. Construct looks up
 * the kinds before it may call OnClick, which hands the tree two matching halves, the skill list
 * and its presentation, and then has it rebuild.
 */
#include "game/menu/ChooseTreeController.h"

#include "base/Log.h"
#include "game/menu/CreateTreeController.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/ListGameSkillsConfig.h"
#include "game/player/configs/SkillsKindList.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/Toggle.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void ChooseTreeController::Inject(Platform::DiContainer& container) {
    _dataHolder = container.TryResolve<Configs::DataHolder>();
    _listGameSkillsConfig = container.Resolve<Configs::ListGameSkillsConfig>();
}

void ChooseTreeController::Construct() {
    _toggle = GetComponent<Platform::Toggle>();
    if (Platform::Toggle* toggle = _toggle.Get())
        _onValueChanged = toggle->OnValueChanged.Add([this](bool on) { OnClick(on); });
    if (_dataHolder) {
        _skillsKindList = _dataHolder->GetConfig<Configs::SkillsKindList>();
        if (!_skillsKindList)
            Platform::Log::Error("ChooseTreeController: the configuration has no SkillsKindList");
    }
    // A toggle that was on before the handler was added reports no change, so the handler is
    // called directly.
    if (_toggle && _toggle->IsOn())
        OnClick(true);
}

// Turning off is ignored, so the old kind stays on show until another toggle replaces it.
void ChooseTreeController::OnClick(bool on) {
    // Before the configuration is there the panel stays empty.
    if (!on || !_skillsKindList || !_listGameSkillsConfig)
        return;
    MainMenu::CreateTreeController* tree = CreateTreeController.Get();
    if (!tree)
        return;
    switch (Type) {
        case 0:
            tree->listSkills = _skillsKindList->TypeA;
            tree->gameSkill = _listGameSkillsConfig->TypeA;
            break;
        case 1:
            tree->listSkills = _skillsKindList->TypeB;
            tree->gameSkill = _listGameSkillsConfig->TypeB;
            break;
        case 2:
            tree->listSkills = _skillsKindList->TypeC;
            tree->gameSkill = _listGameSkillsConfig->TypeC;
            break;
        default:
            return;
    }
    // Both fields must be set by now: ShowNewContent takes the root from listSkills and the
    // children from gameSkill.
    tree->HideContent();
    tree->ShowNewContent();
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
