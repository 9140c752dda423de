/*
 * Builds the shop window and the two kinds of item card it lists. ShopWindow lays out the frame
 * and an empty grid, then gives CreateShopItems the grid and the two card functions to fill it
 * with. Both card functions go through Card, which differs between them only by a CardLook. Card
 * puts the controllers on the card's root and points their fields at the labels and images it
 * creates, so a new label has to be both created and assigned to its controller.
 */
#include "game/ui/popups/ShopPopupTemplates.h"

#include "game/player/shop/CreateShopItems.h"
#include "game/player/shop/ShopIconItemController.h"
#include "game/player/shop/ShopItemButtonController.h"
#include "game/player/shop/ShopItemViewController.h"
#include "game/player/shop/ShopPriceCurrencyController.h"
#include "game/ui/WindowAnimationController.h"
#include "game/ui/popups/PopupTemplates.h"
#include "game/ui/popups/PopupWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::Popups {
namespace {

using Platform::Color;
using Platform::GameObject;
using Platform::TextAnchor;
using W = PopupWidgets;
namespace Shop = Modules::Shop;

// These sizes depend on each other. The list area is 1040 - 64 = 976 wide, and three cards with
// two gaps take 3 * 300 + 2 * 24 = 948. It is 560 - 132 = 428 high, and two rows take 2 * 188 + 24
// = 400. A larger card or gap soon overflows the area, and so does a third row.
constexpr Platform::Vec2 ShopSize{1040.f, 560.f};
constexpr Platform::Vec2 CardSize{300.f, 188.f};
constexpr Platform::Vec2 CardSpacing{24.f, 24.f};
constexpr Color AreaColour{1.f, 1.f, 1.f, 0.05f};
constexpr Color CardColour{0.19f, 0.22f, 0.31f, 1.f};
constexpr Color BonusColour{0.86f, 0.26f, 0.34f, 1.f};

// What sets a coin pack's card apart from a gold pack's.
struct CardLook {
    // Colours the card's border, at 0.8 alpha, and its currency label.
    Color Accent;
    // Held by reference, so the sprite must outlive the look; Card reads only its name.
    const Platform::Sprite& Picture;  // until the Sku picks the pack's own
};

void Card(GameObject& root, const CardLook& look) {
    root.ReplaceTransform<Platform::RectTransform>().Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f},
                                                           {}, CardSize);
    // The whole card is the button.
    W::AddImage(root, Platform::Sprites::RoundedRect.Name, look.Accent.WithAlpha(0.8f), true)
        .SliceScale = 0.5f;
    auto& button = root.AddComponent<Platform::Button>();
    root.AddComponent<Shop::ShopItemButtonController>();
    auto& view = root.AddComponent<Shop::ShopItemViewController>();
    auto& icon = root.AddComponent<Shop::ShopIconItemController>();
    auto& price = root.AddComponent<Shop::ShopPriceCurrencyController>();
    Platform::Image& inside = W::AddImage(W::Stretch(root, "Inside", 3.f, 3.f, 3.f, 3.f),
                                          Platform::Sprites::RoundedRect.Name, CardColour);
    inside.SliceScale = 0.5f;
    // The root's own image shows only as a border 3 wide, so a tint on it would hardly be seen.
    button.TargetGraphic = inside;  // a press darkens the card

    // The picture covers 12 to 120 across and 14 to 122 down. The labels start at 132, and the
    // price bar's top is 188 - 58 = 130 down, so neither touches it.
    GameObject& picture =
        W::Element(root, "Picture", {0.f, 1.f}, {0.f, 1.f}, {12.f, -14.f}, {108.f, 108.f});
    icon.Image = W::AddImage(picture, look.Picture.Name, Color::White());
    // Each card gets both sets of piles, whichever kind it is, so the choice between them is left
    // to the icon controller.
    icon.Main0 = Platform::Sprites::CoinPile0;
    icon.Main1 = Platform::Sprites::CoinPile1;
    icon.Main2 = Platform::Sprites::CoinPile2;
    icon.Second0 = Platform::Sprites::GoldPile0;
    icon.Second1 = Platform::Sprites::GoldPile1;
    icon.Second2 = Platform::Sprites::GoldPile2;

    GameObject& value =
        W::Element(root, "Value", {0.f, 1.f}, {0.f, 1.f}, {132.f, -44.f}, {156.f, 44.f});
    view.Value = W::AddText(value, 34.f, TextAnchor::MiddleLeft, W::TitleColour);
    view.Value->Bold = true;
    GameObject& currency =
        W::Element(root, "Currency", {0.f, 1.f}, {0.f, 1.f}, {132.f, -88.f}, {156.f, 30.f});
    view.Currency = W::AddText(currency, 22.f, TextAnchor::MiddleLeft, look.Accent);

    // The badge ends 38 below the card's top, just above the value label at 44, and starts at x
    // 162, clear of the picture.
    GameObject& bonus =
        W::Element(root, "Bonus", {1.f, 1.f}, {1.f, 1.f}, {-10.f, -10.f}, {128.f, 28.f});
    W::AddImage(bonus, Platform::Sprites::RoundedRect.Name, BonusColour).SliceScale = 0.25f;
    view.Bonus =
        W::AddText(W::Stretch(bonus, "Text"), 17.f, TextAnchor::MiddleCenter, W::TitleColour);
    view.Bonus->Bold = true;

    // The price bar: what the price is paid in, then the price.
    GameObject& bar =
        W::Element(root, "Price", {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 12.f}, {276.f, 46.f});
    W::AddImage(bar, Platform::Sprites::RoundedRect.Name, W::YesColour).SliceScale = 0.5f;
    // The icon and the symbol share one slot left of the price: from the bar's centre they cover
    // -50 to -14 and -46 to -14. The price is anchored by its left edge at -10, so a longer one
    // grows to the right, away from them.
    GameObject& mark =
        W::Element(bar, "PaidIn", {0.5f, 0.5f}, {0.5f, 0.5f}, {-32.f, 0.f}, {36.f, 36.f});
    price.Icon = W::AddImage(mark, {}, Color::White());
    price.Coins = Platform::Sprites::Coin;
    price.Gold = Platform::Sprites::GoldBar;
    GameObject& symbol =
        W::Element(bar, "Symbol", {0.5f, 0.5f}, {0.5f, 0.5f}, {-30.f, 0.f}, {32.f, 40.f});
    price.Symbol = W::AddText(symbol, 28.f, TextAnchor::MiddleCenter, W::TitleColour);
    price.Symbol->Bold = true;
    GameObject& prize =
        W::Element(bar, "Prize", {0.5f, 0.5f}, {0.f, 0.5f}, {-10.f, 0.f}, {130.f, 40.f});
    view.Prize = W::AddText(prize, 28.f, TextAnchor::MiddleLeft, W::TitleColour);
    view.Prize->Bold = true;
}

void CoinsItemCard(GameObject& root) {
    Card(root, {W::CoinColour, Platform::Sprites::Coin});
}

void GoldItemCard(GameObject& root) {
    Card(root, {W::GoldColour, Platform::Sprites::GoldBar});
}

void ShopWindow(GameObject& root) {
    // Root comes first because it replaces the object's transform, which the frame is then placed
    // against.
    W::Root(root, PopupTemplates::WindowSortingOrder);
    root.AddComponent<WindowAnimationController>();
    GameObject& frame = W::Frame(root, ShopSize);
    // The close cross takes up 18 + 52 = 70 units at the right edge, at the title's height, so the
    // default margin of 40 would let the two overlap; 96 keeps them apart.
    W::Localized(W::Title(frame, 96.f), "IDS_SHOP_TITLE");
    W::CloseCross(frame);
    GameObject& items = W::Stretch(frame, "Items", 32.f, 32.f, 100.f, 32.f);
    W::AddImage(items, Platform::Sprites::RoundedRect.Name, AreaColour).SliceScale = 0.5f;
    GameObject& grid = W::Stretch(items, "Grid");
    auto& layout = grid.AddComponent<Platform::GridLayoutGroup>();
    layout.CellSize = CardSize;
    layout.Spacing = CardSpacing;
    layout.Columns = 3;
    // The creator sits on the list area but its parent is the inner grid, so the cards go into the
    // grid and the area's background stays out of the layout.
    auto& create = items.AddComponent<Shop::CreateShopItems>();
    create.PrefabMain = CoinsItemCard;
    create.PrefabSecond = GoldItemCard;
    create.Parent = grid.GetTransform();
}

}  // namespace

void ShopPopupTemplates::Register(Platform::Resources& resources) {
    // What is registered is the building function, not a finished object. The card functions are
    // the same ones ShopWindow hands to CreateShopItems, so a change to a card shows in both
    // places.
    resources.RegisterTemplate(PopupTemplates::Shop, ShopWindow);
    resources.RegisterTemplate(CoinsItem, CoinsItemCard);
    resources.RegisterTemplate(GoldItem, GoldItemCard);
}

}  // namespace CoreEngine::Scripts::Views::Popups
