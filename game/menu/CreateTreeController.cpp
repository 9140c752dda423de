/*
 * Builds a skill tree out of node objects under this view's transform. ShowNewContent starts at
 * the first listed skill, and Lay recurses through the children, placing each node, filling it and
 * wiring its press to ShowSkill. listSkills gives the root and the unlock levels, gameSkill the
 * icons, texts and children, so both must hold the same kind before a layout.
 */
#include "game/menu/CreateTreeController.h"

#include "base/Log.h"
#include "game/menu/SkillNodeController.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/ui/RectTransform.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void CreateTreeController::Inject(Platform::DiContainer& container) {
    DataHolder = container.TryResolve<Configs::DataHolder>();
    _vocabulary = container.TryResolve<Modules::Vocabulary::Vocabulary>();
    _windowManager = container.TryResolve<Popups::WindowManager>();
    _popupFactory = container.TryResolve<Popups::PopupFactory>();
    _playerGamestate = container.TryResolve<Modules::BasePlayerGamestate::PlayerGamestate>();
}

// Worked out from the experience on each call, so a popup uses the current level while a node
// keeps the lock look it got when laid out.
int CreateTreeController::PlayerLevel() const {
    auto levels = DataHolder ? DataHolder->GetConfig<Configs::LevelConfig>() : nullptr;
    if (!_playerGamestate || !levels)
        return -1;
    return levels->GetLevel(_playerGamestate->Xp.Value());
}

void CreateTreeController::ShowSkill(const std::string& title, const std::string& descriptionIds,
                                     int unlockLevel) {
    if (!_windowManager || !_popupFactory || !_vocabulary)
        return;
    const int level = PlayerLevel();
    std::string body = descriptionIds.empty() ? std::string() : _vocabulary->Get(descriptionIds);
    std::string unlock = _vocabulary->Get("IDS_SKILL_UNLOCK_LEVEL");
    // Only the first placeholder is replaced, its three characters making way for the number:
    // "Level {0}" with 5 becomes "Level 5". A text without one stays as it is.
    if (const std::size_t at = unlock.find("{0}"); at != std::string::npos)
        unlock.replace(at, 3, std::to_string(unlockLevel));
    body += "\n\n" + unlock + "\n" +
            _vocabulary->Get(level >= unlockLevel ? "IDS_SKILL_REACHED" : "IDS_SKILL_NOT_REACHED");
    // Held weakly so that the popup's callback does not keep the window manager alive; once the
    // manager is gone, the callback does nothing.
    std::weak_ptr<Popups::WindowManager> windows = _windowManager;
    Platform::GameObject& popup = _popupFactory->GetOnlyText(title, body, [windows] {
        if (auto manager = windows.lock())
            manager->HideTop();
    });
    _windowManager->Show(popup, false);
}

void CreateTreeController::Init(std::vector<Configs::Data::SkillBaseData> list,
                                Configs::GameSkillsConfig skill) {
    listSkills = std::move(list);
    gameSkill = std::move(skill);
    HideContent();
    ShowNewContent();
}

// Must run before the new nodes are made, or it would destroy them too. Since destruction waits
// for the end of the frame, the child count holds still during the loop and the index skips no
// child.
void CreateTreeController::HideContent() {
    Platform::Transform& view = GetTransform();
    for (int i = 0; i < view.ChildCount(); ++i)
        GetEngine().Destroy(view.GetChild(i).GetGameObject());
}

void CreateTreeController::ShowNewContent() {
    // A downloaded kind may come empty; there is no root to show then.
    if (listSkills.empty()) {
        Platform::Log::Error("CreateTreeController: the kind has no skills");
        return;
    }
    CreateChild(listSkills[0].Type, 0.f, 0.f);
}

void CreateTreeController::CreateChild(const std::string& type, float offsetX, float offsetY) {
    Lay(type, {offsetX, offsetY}, nullptr);
}

// Builds the node first and then its subtree, depth first. The parent position is null for the
// root; otherwise it points at the caller's own variable, which outlives the call. A branch ends
// at a skill with no children or one gameSkill does not know, so the children must not lead back
// to an ancestor.
void CreateTreeController::Lay(const std::string& type, Platform::Vec2 at,
                               const Platform::Vec2* parent) {
    if (!NodeTemplate) {
        Platform::Log::Error("CreateTreeController: no node template");
        return;
    }
    const Configs::Data::GameSkillBaseData* data = gameSkill.GetData(type);

    // Plain instantiation: the node is built and woken with nothing injected.
    Platform::Engine& engine = GetEngine();
    Platform::GameObject& node = engine.BeginObject(GetGameObject().GetScene(), type);
    node.GetTransform().SetParent(&GetTransform(), false);
    // The template has to fill the node before FinishBuild wakes it, and the component lookup
    // below relies on what it added.
    NodeTemplate(node);
    engine.FinishBuild(node, nullptr);
    if (auto* rect = dynamic_cast<Platform::RectTransform*>(&node.GetTransform()))
        rect->SetAnchoredPosition(at);
    else
        node.GetTransform().SetLocalPosition({at.x, at.y, 0.f});

    if (auto* view = node.GetComponent<SkillNodeController>()) {
        std::string title = type;
        if (data && !data->TitleIds.empty())
            title = _vocabulary ? _vocabulary->Get(data->TitleIds) : data->TitleIds;
        std::optional<Platform::Vec2> towardsParent;
        // An offset from this node back to its parent: a child at (200, 100) of a root at (0, 0)
        // gets (-200, -100).
        if (parent)
            towardsParent = *parent - at;
        view->Show(data ? data->Icon : std::string(), title, towardsParent);
        int unlockLevel = 0;
        for (const auto& skill : listSkills)
            if (skill.Type == type) {
                unlockLevel = skill.UnlockLevel;
                break;
            }
        const int level = PlayerLevel();
        // An unknown level of -1 locks nothing, and a skill absent from the list keeps unlock
        // level 0 and stays open. With unlock level 5, a player at 4 sees it locked and at 5 does
        // not.
        view->SetLocked(level >= 0 && level < unlockLevel);
        const std::string descriptionIds = data ? data->DescriptionIds : std::string();
        // The press can come after this view is gone, so the handler checks a reference and
        // carries its own copies of the texts.
        Platform::Ref<CreateTreeController> self(this);
        view->SetOnPress([self, title, descriptionIds, unlockLevel] {
            if (self)
                self->ShowSkill(title, descriptionIds, unlockLevel);
        });
    }

    // The downloaded list names the root; the built-in tree may not know it.
    if (!data) {
        Platform::Log::Error("CreateTreeController: no skill '" + type + "' in the tree");
        return;
    }
    const std::size_t count = data->Children.size();
    for (std::size_t i = 0; i < count; ++i) {
        // A single child stays level with its parent. Two or more start half a step lower in y:
        // two children of a node at (200, 0) land at (400, -100) and (400, 100).
        float y = at.y + Step * static_cast<float>(i);
        if (count >= 2)
            y -= Step / 2.f;
        Lay(data->Children[i], {at.x + Step, y}, &at);
    }
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
