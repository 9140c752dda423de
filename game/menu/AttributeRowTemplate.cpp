/*
 * Lays out one upgrade row by fixed offsets and wires it to its controller: background and button
 * on the root, then the icon with its level badge, the name, the pips and the price. The name,
 * icon, level and cost start as placeholders that the controller's Init, SetLevel and SetCost
 * replace. The widget references are handed over at the end, once the objects they point to exist.
 */
#include "game/menu/AttributeRowTemplate.h"

#include "game/menu/AttributeViewController.h"
#include "game/ui/popups/PopupWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace CoreEngine::Scripts::Views::MainMenu {

using namespace Platform::UiBuilder;
using Platform::Color;
using Platform::TextAnchor;

namespace {
constexpr Color RowColour{0.17f, 0.2f, 0.29f, 1.f};
// Also the colour an affordable price returns to, since the controller's Construct takes it from
// the cost text.
constexpr Color PriceColour{1.f, 0.86f, 0.4f, 1.f};
}  // namespace

void AttributeRowTemplate::Build(Platform::GameObject& root) {
    // The root needs a RectTransform before it can be placed.
    auto& rect = root.ReplaceTransform<Platform::RectTransform>();
    rect.Place({0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, {0.f, 0.f}, {Width, Height});
    Platform::Image& background = AddImage(root, Platform::Sprites::RoundedRect, RowColour);
    background.SliceScale = 0.5f;
    auto& button = root.AddComponent<Platform::Button>();
    button.TargetGraphic = background;

    Platform::GameObject& iconBack = Element(root, "IconBack", {12.f, -12.f}, {60.f, 60.f});
    AddImage(iconBack, Platform::Sprites::Circle, {0.08f, 0.09f, 0.14f, 1.f}, false);
    Platform::GameObject& icon =
        Element(iconBack, "Icon", {0.f, 0.f}, {42.f, 42.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    Platform::Image& iconImage = AddImage(icon, {}, Color::White(), false);
    // Anchored to the bottom-right corner of the icon's backing and pushed 8 right and 6 down, so
    // it sticks out past the edge.
    Platform::GameObject& badge =
        Element(iconBack, "LevelBadge", {8.f, -6.f}, {28.f, 28.f}, {1.f, 0.f}, {1.f, 0.f});
    AddImage(badge, Platform::Sprites::Circle, Accent, false);
    Platform::Text& level = AddText(Stretch(badge, "Level"), "0", 16.f, TextAnchor::MiddleCenter);
    level.Bold = true;

    Platform::Text& name = Label(root, "", {86.f, -12.f}, {160.f, 30.f}, 22.f);
    name.Bold = true;

    auto& view = root.AddComponent<AttributeViewController>();
    // Pips are 12 wide and start 16 apart, so the tenth runs from 230 to 242 and leaves 12 units
    // before the price box at 254. A higher PipCount needs a new layout.
    for (int i = 0; i < PipCount; ++i) {
        Platform::GameObject& pip =
            Element(root, "Pip", {86.f + 16.f * static_cast<float>(i), -52.f}, {12.f, 12.f});
        view.Pips.emplace_back(AddImage(pip, Platform::Sprites::RoundedRect, view.PipOff, false));
        view.Pips.back()->SliceScale = 0.1f;
    }
    view.PipOn = Accent;
    view.PipOff = {1.f, 1.f, 1.f, 0.16f};

    Platform::GameObject& costView = Element(root, "CostView", {254.f, -20.f}, {94.f, 44.f});
    AddImage(costView, Platform::Sprites::RoundedRect, {0.08f, 0.09f, 0.14f, 1.f}, false)
        .SliceScale = 0.5f;
    Platform::GameObject& coin = Element(costView, "Currency", {8.f, -8.f}, {28.f, 28.f});
    Platform::Image& currency = AddImage(coin, Platform::Sprites::Coin, Color::White(), false);
    Platform::Text& cost =
        Label(costView, "0", {40.f, 0.f}, {50.f, 44.f}, 20.f, TextAnchor::MiddleLeft, PriceColour);
    cost.Bold = true;

    // Takes the same place as CostView, so only one of them should show. At the top level SetLevel
    // shows this one, but it is SetInteractable(false) that hides the price.
    Platform::GameObject& maxView = Element(root, "MaxView", {254.f, -20.f}, {94.f, 44.f});
    Popups::PopupWidgets::Localized(AddText(maxView, "", 20.f, TextAnchor::MiddleCenter, Muted),
                                    "IDS_MAX_LEVEL")
        .Bold = true;
    maxView.SetActive(false);

    view.Icon = iconImage;
    view.Currency = currency;
    view.Name = name;
    view.NumberOf = level;
    view.Cost = cost;
    view.View = button;
    view.CostView = costView;
    view.MaxView = maxView;
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
