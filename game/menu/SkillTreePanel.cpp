/*
 * Lays the panel out from the top down: title, tabs, then an area that takes the height left over
 * and holds the tree view. The view's CreateTreeController gets its node template here, and a fit
 * controller on the area scales and centres the view. Each tab is a toggle in one shared group
 * with a ChooseTreeController that points at the same tree, so choosing a tab acts on that one
 * view.
 */
#include "game/menu/SkillTreePanel.h"

#include <cmath>
#include <string>

#include "game/menu/ChooseTreeController.h"
#include "game/menu/CreateTreeController.h"
#include "game/menu/SkillTreeFitController.h"
#include "game/menu/SkillTreeTemplates.h"
#include "game/ui/popups/PopupWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UiBuilder.h"

namespace CoreEngine::Scripts::Views::MainMenu {
namespace {

namespace Ui = Platform::UiBuilder;
using Platform::GameObject;
using W = Popups::PopupWidgets;

constexpr float Margin = 10.f;
constexpr float TitleHeight = 40.f;
constexpr float TabHeight = 40.f;
constexpr float TabGap = 8.f;
constexpr Platform::Color TabColour{0.2f, 0.23f, 0.32f, 1.f};
constexpr Platform::Color TreeAreaColour{1.f, 1.f, 1.f, 0.04f};

Platform::Toggle& Tab(GameObject& tabs, const char* name, const char* captionIds, float x,
                      float width, bool on, Platform::ToggleGroup& group) {
    GameObject& tab = Ui::Element(tabs, name, {x, 0.f}, {width, TabHeight});
    Platform::Image& background = Ui::AddImage(tab, Platform::Sprites::RoundedRect, TabColour);
    background.SliceScale = 0.5f;
    GameObject& mark = Ui::Stretch(tab, "Checkmark");
    Ui::AddImage(mark, Platform::Sprites::RoundedRect, W::AccentColour, false).SliceScale = 0.5f;
    Platform::Text& caption = Ui::AddText(Ui::Stretch(tab, "Caption"), captionIds, 20.f,
                                          Platform::TextAnchor::MiddleCenter, W::TitleColour);
    caption.Bold = true;
    W::Localized(caption, captionIds);

    auto& toggle = tab.AddComponent<Platform::Toggle>();
    toggle.TargetGraphic = &background;
    toggle.Checkmark = mark;
    // Set without notifying, because the tab is not complete yet: Build adds its
    // ChooseTreeController only after this function returns.
    toggle.SetIsOnWithoutNotify(on);
    toggle.SetGroup(&group);
    return toggle;
}

}  // namespace

void SkillTreePanel::Build(GameObject& panel) {
    const Platform::Vec2 size = Ui::RectOf(panel).Size();
    // A panel 380 wide leaves 380 - 20 = 360 for the title, the tabs and the area.
    const float inner = size.x - 2.f * Margin;

    GameObject& title = Ui::Element(panel, "Title", {Margin, -10.f}, {inner, TitleHeight});
    Platform::Text& titleText = Ui::AddText(title, "IDS_SKILLS_TITLE", 26.f,
                                            Platform::TextAnchor::MiddleCenter, W::TitleColour);
    titleText.Bold = true;
    W::Localized(titleText, "IDS_SKILLS_TITLE");
    W::HelpButton(panel, "IDS_SKILLS_HELP_TITLE", "IDS_SKILLS_HELP_TEXT");

    // Offsets from the panel's top edge are negative going down: -10 - 40 - 6 = -56.
    const float tabsTop = -10.f - TitleHeight - 6.f;

    // The area under the tabs; the tree view sits at its centre and is fitted to it.
    const float areaTop = tabsTop - TabHeight - 10.f;
    // areaTop is negative, so adding it to the height takes off what is used above. For a panel
    // 450 high it is -56 - 40 - 10 = -106, and the area gets 450 - 106 - 10 = 334.
    GameObject& area =
        Ui::Element(panel, "TreeArea", {Margin, areaTop}, {inner, size.y + areaTop - Margin});
    Ui::AddImage(area, Platform::Sprites::RoundedRect, TreeAreaColour, false).SliceScale = 0.5f;
    GameObject& note = Ui::Stretch(area, "EmptyNote");
    Ui::AddText(note, "No skills to show yet", 20.f, Platform::TextAnchor::MiddleCenter, Ui::Muted);
    // With no size and a centred anchor and pivot, the view's origin lies at the area's centre.
    // SkillTreeFitController counts on this when it moves the view by the scaled centre of its
    // nodes.
    GameObject& view = Ui::Element(area, "TreeView", {}, {}, {0.5f, 0.5f}, {0.5f, 0.5f});
    auto& tree = view.AddComponent<CreateTreeController>();
    tree.NodeTemplate = SkillTreeTemplates::Node();
    auto& fit = area.AddComponent<SkillTreeFitController>();
    fit.Tree = &Ui::RectOf(view);
    fit.EmptyNote = note;

    // After the tree view: the tab that is on shows its kind as soon as it is injected, and
    // the tree view must have been injected by then.
    GameObject& tabs = Ui::Element(panel, "Tabs", {Margin, tabsTop}, {inner, TabHeight});
    auto& group = tabs.AddComponent<Platform::ToggleGroup>();

    struct Kind {
        const char* Name;
        const char* CaptionIds;
    };
    // The place in this array becomes the tab's Type, so a new order changes which kind a caption
    // opens. The loop and both width formulas below assume three entries.
    const Kind kinds[] = {{"TabA", "IDS_SKILLS_TYPE_A"},
                          {"TabB", "IDS_SKILLS_TYPE_B"},
                          {"TabC", "IDS_SKILLS_TYPE_C"}};
    // Whole units: a sliced image placed between pixels shows seams.
    const float tabWidth = std::floor((inner - 2.f * TabGap) / 3.f);
    // Splits what rounding left over between both sides: with inner 360, a tab is floor(344 / 3) =
    // 114 wide, 360 - 342 - 16 = 2 remains, and the row starts at 1.
    const float tabsLeft = std::floor((inner - 3.f * tabWidth - 2.f * TabGap) / 2.f);
    for (int type = 0; type < 3; ++type) {
        Platform::Toggle& toggle =
            Tab(tabs, kinds[type].Name, kinds[type].CaptionIds,
                tabsLeft + type * (tabWidth + TabGap), tabWidth, type == 0, group);
        auto& choose = toggle.GetGameObject().AddComponent<ChooseTreeController>();
        choose.Type = type;
        choose.CreateTreeController = tree;
    }
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
