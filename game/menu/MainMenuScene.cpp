/*
 * Builds the main menu's widget tree in code: small helpers place boxes, images and texts, and the
 * section functions hand references to them to the controllers that fill or drive them. Control
 * runs from Fill, which decides once whether a player's data is bound and passes the answer as
 * live to the sections that depend on it. Without a player those sections keep their frame but get
 * no controller that needs the data. Positions count from the parent's top-left, with y negative
 * going down, unless an anchor is given. Creation order matters, since later objects lie over
 * earlier ones.
 */
#include "game/menu/MainMenuScene.h"
#include "game/menu/SkillTreePanel.h"

#include <string>

#include "game/menu/AttributeRowTemplate.h"
#include "game/menu/BlockSkinButtonController.h"
#include "game/menu/ChooseSkinController.h"
#include "game/menu/DisplayCoinsCurrencyController.h"
#include "game/menu/DisplayGoldCurrencyController.h"
#include "game/menu/PlayButtonController.h"
#include "game/menu/PlayerTopBarController.h"
#include "game/menu/QuitGameController.h"
#include "game/menu/ShowSettingsButtonController.h"
#include "game/menu/ShowShopButtonController.h"
#include "game/menu/ShowSocialButtonController.h"
#include "game/menu/SkinStarController.h"
#include "game/menu/SpawnAttributesList.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/tools/DebugPanel.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/popups/PopupWidgets.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace CoreEngine::Scripts::Views::MainMenu {

using namespace Platform::UiBuilder;
using Platform::Color;
using Platform::GameObject;
using Platform::TextAnchor;
using Platform::Vec2;

namespace {

// Red, green, blue and alpha from 0 to 1. These five are opaque; the faint shapes further down
// pass their own low alpha, such as 0.14 for an unlit star.
constexpr Color BarColour{0.1f, 0.12f, 0.18f, 1.f};
constexpr Color Dark{0.08f, 0.09f, 0.14f, 1.f};
constexpr Color PlayColour{0.2f, 0.72f, 0.38f, 1.f};
constexpr Color ButtonColour{0.22f, 0.27f, 0.4f, 1.f};
constexpr Color BuyColour{0.95f, 0.6f, 0.12f, 1.f};

// Returns a text reference so that calls can be chained, as in the menu title, which is made, tied
// to its id and set bold in one statement.
Platform::Text& Localized(Platform::Text& text, const char* ids) {
    return Popups::PopupWidgets::Localized(text, ids);
}

// A rounded panel with a bold title line from the vocabulary.
GameObject& TitledPanel(GameObject& canvas, const std::string& name, const char* titleIds,
                        Vec2 position, Vec2 size) {
    GameObject& panel = Element(canvas, name, position, size);
    AddImage(panel, Platform::Sprites::RoundedRect, PanelColour).SliceScale = 0.6f;
    // The width leaves 18 on both sides: a 400 wide panel gets a 364 wide title. The line ends 40
    // below the panel's top, so a panel's content has to start lower than that.
    Platform::Text& title =
        Label(panel, "", {18.f, -10.f}, {size.x - 36.f, 30.f}, 20.f, TextAnchor::MiddleLeft, Muted);
    title.Bold = true;
    Localized(title, titleIds);
    return panel;
}

// A button whose caption comes from the vocabulary.
Platform::Button& MenuButton(GameObject& parent, const char* captionIds, Vec2 position, Vec2 size,
                             Color colour, float fontSize) {
    Platform::Button& button = MakeButton(parent, captionIds, position, size, colour);
    // The caption is styled through the Text that MakeButton puts below the button. The pointer is
    // used without a check, so a button made here must have such a child.
    auto* caption = button.GetGameObject().GetComponentInChildren<Platform::Text>(true);
    caption->FontSize = fontSize;
    caption->Bold = true;
    Localized(*caption, captionIds);
    return button;
}

// A pill with a currency icon and its balance.
Platform::Text& CurrencyPill(GameObject& canvas, const std::string& name,
                             const Platform::Sprite& icon, float x) {
    GameObject& pill = Element(canvas, name, {x, -22.f}, {170.f, 48.f});
    AddImage(pill, Platform::Sprites::RoundedRect, Dark).SliceScale = 0.5f;
    AddImage(Element(pill, "Icon", {6.f, -6.f}, {36.f, 36.f}), icon, Color::White(), false);
    // Reads 0 until a currency controller writes to the returned text. It spans 50 to 160 of the
    // 170 wide pill, clear of the icon that ends at 42, and being right-aligned it keeps the last
    // digit in place as the number grows.
    Platform::Text& balance =
        Label(pill, "0", {50.f, 0.f}, {110.f, 48.f}, 24.f, TextAnchor::MiddleRight);
    balance.Bold = true;
    return balance;
}

// Draws the same widgets with or without a player; live decides the level's placeholder and
// whether a controller is attached to fill them.
void PlayerBar(GameObject& canvas, bool live) {
    GameObject& avatarBack = Element(canvas, "Avatar", {20.f, -12.f}, {68.f, 68.f});
    AddImage(avatarBack, Platform::Sprites::Circle, Accent, false);
    // A 60 wide disc centred on the 68 wide one leaves a ring of 4 in the accent colour around the
    // avatar.
    GameObject& avatarInside =
        Element(avatarBack, "Inside", {0.f, 0.f}, {60.f, 60.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    AddImage(avatarInside, Platform::Sprites::Circle, Dark, false);
    GameObject& avatarCar =
        Element(avatarInside, "Car", {0.f, 0.f}, {22.f, 44.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    avatarCar.GetTransform().SetLocalRotation(-35.f);
    Platform::Image& avatar = AddImage(avatarCar, Platform::Sprites::Car, TitleColour, false);

    Platform::Text& caption =
        Label(canvas, "", {100.f, -12.f}, {90.f, 24.f}, 18.f, TextAnchor::MiddleLeft, Muted);
    Localized(caption, "IDS_LEVEL");
    Platform::Text& level =
        Label(canvas, live ? "" : "-", {100.f, -34.f}, {90.f, 44.f}, 40.f, TextAnchor::MiddleLeft);
    level.Bold = true;

    // A gauge, not a control: a track and its fill, no handle.
    GameObject& gauge = Element(canvas, "XpBar", {180.f, -44.f}, {240.f, 16.f});
    AddImage(gauge, Platform::Sprites::RoundedRect, Dark, false).SliceScale = 0.25f;
    GameObject& fill = Stretch(gauge, "Fill");
    AddImage(fill, Platform::Sprites::RoundedRect, Accent, false).SliceScale = 0.25f;
    auto& bar = gauge.AddComponent<Platform::Slider>();
    // The slider drives the fill's rectangle, so the fill must be a child of the gauge. The value
    // starts at 0, which is what the bar keeps showing when no controller is attached.
    bar.FillRect = &RectOf(fill);
    bar.Interactable = false;
    bar.SetValueWithoutNotify(0.f);
    Platform::Text& xp =
        Label(canvas, "", {180.f, -12.f}, {240.f, 26.f}, 18.f, TextAnchor::MiddleRight, Muted);

    // PlayerTopBarController resolves the game state and the configuration in Inject, so it may
    // only exist when both are bound.
    if (!live)
        return;
    auto& controller = canvas.CreateChild<Platform::RectTransform>("PlayerTopBar")
                           .AddComponent<PlayerTopBarController>();
    // These are set after AddComponent has returned. The controller skips a widget whose reference
    // is unset when it updates, so a forgotten line here shows as a blank part, not as an error.
    controller.Avatar = avatar;
    controller.Level = level;
    controller.XpDescription = xp;
    controller.Life = bar;
}

// Takes no live flag: both controllers resolve CurrencyModel, so the scene's container has to
// provide it even when no player is signed in. The pills span 900 to 1070 and 1090 to 1260, which
// leaves 20 between them and 20 to the canvas's right edge.
void Balances(GameObject& canvas) {
    Platform::Text& coins = CurrencyPill(canvas, "Coins", Platform::Sprites::Coin, 900.f);
    coins.GetGameObject().AddComponent<DisplayCoinsCurrencyController>().Coins = coins;
    Platform::Text& gold = CurrencyPill(canvas, "Gold", Platform::Sprites::GoldBar, 1090.f);
    gold.GetGameObject().AddComponent<DisplayGoldCurrencyController>().Gold = gold;
}

void Attributes(GameObject& canvas, bool live) {
    GameObject& panel =
        TitledPanel(canvas, "Attributes", "IDS_ATTRIBUTES_TITLE", {20.f, -110.f}, {400.f, 450.f});
    Popups::PopupWidgets::HelpButton(panel, "IDS_ATTRIBUTES_HELP_TITLE",
                                     "IDS_ATTRIBUTES_HELP_TEXT");
    // Starts below the title line and ends at 442 of the panel's 450. The rows have an object of
    // their own so that the layout group arranges them alone and leaves the title and the help
    // button where they are.
    GameObject& rows = Element(panel, "Rows", {20.f, -52.f}, {AttributeRowTemplate::Width, 390.f});
    auto& layout = rows.AddComponent<Platform::VerticalLayoutGroup>();
    layout.Spacing = 12.f;
    // The rows keep the width their template gives them; Rows is made exactly that wide.
    layout.ControlChildWidth = false;
    layout.ChildAlignment = 0.f;
    if (!live)
        return;
    auto& list = panel.AddComponent<SpawnAttributesList>();
    // The list is given the function that builds a row, not a finished row, and the object the
    // rows go under. Both must be set before it spawns anything.
    list.Template = &AttributeRowTemplate::Build;
    list.Parent = rows;
}

// The three star lines: a label, three dim stars and the lit ones over them.
SkinStarController& StarLines(GameObject& panel) {
    auto& stars =
        panel.CreateChild<Platform::RectTransform>("Stars").AddComponent<SkinStarController>();
    // The labels and the star lists are matched by index, so a change of order in one array needs
    // the same change in the other.
    const char* labels[] = {"IDS_SKIN_SPEED", "IDS_SKIN_HANDLING", "IDS_SKIN_ARMOUR"};
    std::vector<Platform::Ref<GameObject>>* lines[] = {&stars.Line0, &stars.Line1, &stars.Line2};
    for (int line = 0; line < 3; ++line) {
        // Lines are 26 apart, at -318, -344 and -370. With a height of 24 the last one ends at
        // -394, just above the buy button at -396.
        const float y = -318.f - 26.f * static_cast<float>(line);
        Localized(Label(panel, "", {110.f, y}, {120.f, 24.f}, 17.f, TextAnchor::MiddleRight, Muted),
                  labels[line]);
        for (int i = 0; i < 3; ++i) {
            // Columns start at 246, 274 and 302. The dim slot and the lit star use the same spot,
            // and the slot is made first so that the star covers it.
            const Vec2 at{246.f + 28.f * static_cast<float>(i), y};
            AddImage(Element(panel, "StarSlot", at, {24.f, 24.f}), Platform::Sprites::Star,
                     {1.f, 1.f, 1.f, 0.14f}, false);
            GameObject& star = Element(panel, "Star", at, {24.f, 24.f});
            AddImage(star, Platform::Sprites::Star, TitleColour, false);
            // Only the lit star is recorded, from left to right, so that hiding one uncovers its
            // slot; the slots themselves are never handed over.
            lines[line]->emplace_back(star);
        }
    }
    return stars;
}

// One arrow picture serves both directions: the turn is in degrees, 90 for the left button and -90
// for the right. Only the inner picture is turned, not the button. The centre lies at -120 - 28 =
// -148, level with the car's.
Platform::Button& Arrow(GameObject& panel, const char* name, float x, float turn) {
    GameObject& object = Element(panel, name, {x, -120.f}, {56.f, 56.f});
    AddImage(object, Platform::Sprites::Circle, ButtonColour);
    auto& button = object.AddComponent<Platform::Button>();
    GameObject& arrow =
        Element(object, "Arrow", {0.f, 0.f}, {28.f, 28.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    arrow.GetTransform().SetLocalRotation(turn);
    AddImage(arrow, Platform::Sprites::Arrow, Color::White(), false);
    return button;
}

void Garage(GameObject& canvas, bool live) {
    GameObject& panel =
        TitledPanel(canvas, "Garage", "IDS_SKINS_TITLE", {440.f, -110.f}, {420.f, 450.f});
    Popups::PopupWidgets::HelpButton(panel, "IDS_SKINS_HELP_TITLE", "IDS_SKINS_HELP_TEXT");
    // Without a player the panel keeps its title and help and shows this note instead of the
    // carousel. The note's words are fixed here and do not come from the vocabulary.
    if (!live) {
        Label(panel, "No player is signed in.", {20.f, -150.f}, {380.f, 40.f}, 24.f,
              TextAnchor::MiddleCenter)
            .Bold = true;
        Label(panel, "Start the game without --scene to log in and reach your garage.",
              {30.f, -200.f}, {360.f, 80.f}, 18.f, TextAnchor::MiddleCenter, Muted);
        return;
    }
    // A lit floor under the car.
    AddImage(Element(panel, "Floor", {0.f, -222.f}, {230.f, 36.f}, {0.5f, 1.f}, {0.5f, 0.5f}),
             Platform::Sprites::Circle, {1.f, 1.f, 1.f, 0.07f}, false);
    // Placed by its centre, so its lower end is at -148 - 80 = -228, within the floor's -204 to
    // -240. The floor is made first and therefore lies under the car.
    GameObject& car =
        Element(panel, "Car", {0.f, -148.f}, {80.f, 160.f}, {0.5f, 1.f}, {0.5f, 0.5f});
    // Made without a picture; the image is passed to the carousel as _skinView.
    Platform::Image& skinView = AddImage(car, {}, Color::White(), false);
    Platform::Button& left = Arrow(panel, "Left", 24.f, 90.f);
    Platform::Button& right = Arrow(panel, "Right", 340.f, -90.f);

    Platform::Text& title =
        Label(panel, "", {20.f, -240.f}, {380.f, 36.f}, 30.f, TextAnchor::MiddleCenter);
    title.Bold = true;
    Platform::Text& description =
        Label(panel, "", {20.f, -272.f}, {380.f, 44.f}, 16.f, TextAnchor::MiddleCenter, Muted);
    SkinStarController& stars = StarLines(panel);

    Platform::Button& buy = MakeButton(panel, "Buy", {110.f, -396.f}, {200.f, 44.f}, BuyColour);
    GameObject& buyObject = buy.GetGameObject();
    auto* caption = buyObject.GetComponentInChildren<Platform::Text>(true);
    // Keeps the caption to the left half of the 200 wide button, because the gold icon starts at
    // 108 and the cost at 140.
    static_cast<Platform::RectTransform&>(caption->GetGameObject().GetTransform())
        .Place({0.f, 0.f}, {0.5f, 1.f}, {0.5f, 0.5f}, {6.f, 0.f}, {});
    caption->FontSize = 22.f;
    caption->Bold = true;
    caption->Alignment = TextAnchor::MiddleCenter;
    Localized(*caption, "IDS_BUY");
    AddImage(Element(buyObject, "Currency", {108.f, -8.f}, {28.f, 28.f}),
             Platform::Sprites::GoldBar, Color::White(), false);
    Platform::Text& cost =
        Label(buyObject, "0", {140.f, 0.f}, {56.f, 44.f}, 22.f, TextAnchor::MiddleLeft);
    cost.Bold = true;
    auto& block = buyObject.AddComponent<BlockSkinButtonController>();
    block.Cost = cost;

    // Takes exactly the buy button's rectangle. The two are alternatives, and the carousel
    // receives both, as BuyButton and OwnedView; shown together they would overlap.
    GameObject& owned = Element(panel, "Owned", {110.f, -396.f}, {200.f, 44.f});
    Localized(AddText(owned, "", 20.f, TextAnchor::MiddleCenter, {0.55f, 0.9f, 0.6f, 1.f}),
              "IDS_SKIN_OWNED");

    // Made after the buy button, so that the button is ready when the carousel first shows.
    auto& carousel =
        panel.CreateChild<Platform::RectTransform>("Carousel").AddComponent<ChooseSkinController>();
    carousel.BuyButton = block;
    carousel.OwnedView = owned;
    carousel._left = left;
    carousel._right = right;
    carousel._skinView = skinView;
    carousel._title = title;
    carousel._description = description;
    carousel._skinStarController = stars;
    // The button and the carousel refer to each other, so this second link can only be made once
    // both exist.
    block.ChooseSkinController = carousel;
}

// Built with or without a player. The frame comes from MainMenuScene's public constants, so
// position and size are changed in the header; it spans 880 to 1260, ending flush with the gold
// pill.
void SkillTrees(GameObject& canvas) {
    GameObject& panel =
        Element(canvas, "SkillTrees", {MainMenuScene::SkillTreesX, MainMenuScene::SkillTreesY},
                {MainMenuScene::SkillTreesWidth, MainMenuScene::SkillTreesHeight});
    AddImage(panel, Platform::Sprites::RoundedRect, PanelColour).SliceScale = 0.6f;
    SkillTreePanel::Build(panel);
}

void Buttons(GameObject& canvas, bool live) {
    AddImage(Element(canvas, "BottomBar", {0.f, -578.f}, {1280.f, 142.f}),
             Platform::Sprites::Square, BarColour, false);
    // Play stays in the middle of the screen; the shop fills the bar's left half, Friends and
    // Settings share the right half, so that no gap is left.
    constexpr float Margin = 20.f, Gap = 16.f, PlayWidth = 300.f;
    // Worked out for 1280: Half is 490 - 20 - 16 = 454, Small is (454 - 16) / 2 = 219 and Right is
    // 640 + 150 + 16 = 806. The shop ends at 474 and Play starts at 490; Settings starts at 1041
    // and ends at 1260, again 20 from the edge.
    constexpr float Half = (1280.f - PlayWidth) / 2.f - Margin - Gap;
    constexpr float Small = (Half - Gap) / 2.f;
    constexpr float Right = 640.f + PlayWidth / 2.f + Gap;
    // The shop sells from the downloaded catalogue, which only a login brings.
    Platform::Button& shop =
        MenuButton(canvas, "IDS_SHOP", {Margin, -604.f}, {Half, 84.f}, ButtonColour, 26.f);
    if (live)
        shop.GetGameObject().AddComponent<Modules::MainMenu::ShowShopButtonController>();
    else
        shop.Interactable = false;
    // Taller than its neighbours but centred on the same height: 592 + 54 and 604 + 42 are both
    // 646. Without a player it is drawn but cannot be pressed, and has no controller.
    Platform::Button& play = MenuButton(canvas, "IDS_PLAY", {640.f - PlayWidth / 2.f, -592.f},
                                        {PlayWidth, 108.f}, PlayColour, 46.f);
    if (live)
        play.GetGameObject().AddComponent<Modules::MainMenu::PlayButtonController>();
    else
        play.Interactable = false;
    // Friends and Settings get their controllers in either case, so those controllers must cope
    // with a menu that has no player.
    MenuButton(canvas, "IDS_SOCIAL", {Right, -604.f}, {Small, 84.f}, ButtonColour, 26.f)
        .GetGameObject()
        .AddComponent<Modules::MainMenu::ShowSocialButtonController>();
    MenuButton(canvas, "IDS_SETTINGS", {Right + Small + Gap, -604.f}, {Small, 84.f}, ButtonColour,
               26.f)
        .GetGameObject()
        .AddComponent<Modules::MainMenu::ShowSettingsButtonController>();
}

}  // namespace

void MainMenuScene::Fill(Platform::Scene& scene) {
    Platform::DiContainer* container = scene.Container();
    // Both bindings are required, since the sections read the configuration as well as the game
    // state. A null container counts as no player.
    const bool live = container && container->HasBinding<Configs::DataHolder>() &&
                      container->HasBinding<Modules::BasePlayerGamestate::PlayerGamestate>();
    if (!live && container && container->HasBinding<Modules::Vocabulary::Vocabulary>()) {
        // Opened straight, before the start-up that reads the texts.
        auto vocabulary = container->Resolve<Modules::Vocabulary::Vocabulary>();
        // Texts already read are kept. If the resource cannot be loaded the vocabulary stays empty
        // and the menu is built all the same. This comes before the first Localized call so that
        // the ids can be looked up.
        if (vocabulary->Count() == 0)
            if (auto text = container->Resolve<Platform::Resources>()->LoadText("Vocabulary"))
                vocabulary->Init(text.Value());
    }
    GameObject& canvas = CreateCanvas(scene, "Canvas");
    // The backdrop and the top bar come first so that everything after them is drawn on top.
    AddImage(Stretch(canvas, "Backdrop"), Platform::Sprites::Square, BackdropColour, false);
    AddImage(Element(canvas, "TopBar", {0.f, 0.f}, {1280.f, 92.f}), Platform::Sprites::Square,
             BarColour, false);
    Localized(Label(canvas, "", {440.f, -18.f}, {420.f, 56.f}, 40.f, TextAnchor::MiddleCenter,
                    TitleColour),
              "IDS_MENU_TITLE")
        .Bold = true;
    PlayerBar(canvas, live);
    Balances(canvas);
    Attributes(canvas, live);
    Garage(canvas, live);
    SkillTrees(canvas);
    Buttons(canvas, live);
    // An object without a picture that only carries the back action. It is added without a player
    // too, as QuitGameController checks for one itself.
    canvas.CreateChild<Platform::RectTransform>("Quit").AddComponent<QuitGameController>();
    DebugCore::DebugPanel::AddToMenu(scene);
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
