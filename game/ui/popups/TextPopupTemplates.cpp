/*
 * Builds the small message windows as object trees in code, then registers the builders under
 * their popup names. A builder is handed a root object: the sorting order, the opening animation
 * and the popup controller go on the root, while the visible widgets go on a frame below it. The
 * plain text, reconnect and need-more popups share one text layout, and the others place their own
 * parts. Where a popup has a controller, its widgets are stored in that controller's fields, which
 * is how later code reaches them.
 */
#include "game/ui/popups/TextPopupTemplates.h"

#include "game/menu/AddCurrencyAnimationController.h"
#include "game/menu/ShowShopButtonController.h"
#include "game/ui/ButtonClickCloseTopWindow.h"
#include "game/ui/PopupOnlyTextController.h"
#include "game/ui/PopupYesNoController.h"
#include "game/ui/WindowAnimationController.h"
#include "game/ui/popups/PopupTemplates.h"
#include "game/ui/popups/PopupWidgets.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::Popups {
namespace {

using Platform::GameObject;
using W = PopupWidgets;

// Reconnect also works out its spinner position from this height, so a change here moves the
// spinner with the bottom edge.
constexpr Platform::Vec2 MessageSize{660.f, 360.f};
constexpr float ButtonBottom = 30.f;
constexpr float TitleUnderBadge = 44.f;

// Prepares the root and returns the frame, so callers add controllers to the root and widgets to
// the returned object.
GameObject& Window(GameObject& root) {
    W::Root(root, PopupTemplates::WindowSortingOrder);
    root.AddComponent<WindowAnimationController>();
    return W::Frame(root, MessageSize);
}

// CallerAction makes the button but gives it no action here; ClosesTopWindow adds the component
// that closes the window; None leaves the controller's Ok field untouched, so code using that
// controller must allow for a missing button.
enum class OkButton { None, CallerAction, ClosesTopWindow };

// A title, a body and at most one OK button in the middle of the bottom row; the frame.
GameObject& TextPopup(GameObject& root, OkButton ok, float bodyBottom = 112.f,
                      float titleTop = 28.f) {
    GameObject& frame = Window(root);
    auto& popup = root.AddComponent<PopupOnlyTextController>();
    popup.Title = W::Title(frame, 40.f, titleTop);
    popup.Text = W::Body(frame, bodyBottom);
    if (ok != OkButton::None) {
        Platform::Button& button =
            W::TextButton(frame, "Ok", "IDS_OK", {0.f, ButtonBottom}, W::AccentColour);
        button.IsCancel = true;  // the only way out: the back key does what OK does
        if (ok == OkButton::ClosesTopWindow)
            button.GetGameObject().AddComponent<HelperControllers::ButtonClickCloseTopWindow>();
        popup.Ok = button;
    }
    return frame;
}

// A round badge on the frame's top edge; its popup's title starts TitleUnderBadge down.
void Badge(GameObject& frame, const Platform::Sprite& icon, Platform::Color back,
           Platform::Color colour) {
    // The badge is centred on the edge, so half of its 68 units, 34, hangs into the frame. A title
    // that starts 44 down therefore clears it by 10.
    GameObject& badge =
        W::Element(frame, "Badge", {0.5f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {68.f, 68.f});
    W::AddImage(badge, Platform::Sprites::Circle.Name, back);
    // Insets of 12 on each side leave a 44 by 44 icon inside the 68 by 68 disc.
    W::AddImage(W::Stretch(badge, "Icon", 12.f, 12.f, 12.f, 12.f), icon.Name, colour);
}

void OnlyText(GameObject& root) {
    TextPopup(root, OkButton::CallerAction);
}

// Both buttons are left without an action here; they are only stored in the controller for the
// caller to use.
void YesNo(GameObject& root) {
    GameObject& frame = Window(root);
    auto& popup = root.AddComponent<PopupYesNoController>();
    popup.Title = W::Title(frame);
    popup.Text = W::Body(frame);
    // Half a button plus 16 to either side of the middle leaves a gap of 32 between the two,
    // whatever the button width is.
    const float apart = W::ButtonSize.x / 2.f + 16.f;
    popup.Yes = W::TextButton(frame, "Yes", "IDS_YES", {-apart, ButtonBottom}, W::YesColour);
    popup.No = W::TextButton(frame, "No", "IDS_NO", {apart, ButtonBottom}, W::NoColour);
    // The back key must give the harmless answer, so No is the cancel button and Yes is not.
    popup.No->IsCancel = true;
}

void Reconnect(GameObject& root) {
    // No button: code closes it once the network is back; the spinner says it is trying.
    GameObject& frame = TextPopup(root, OkButton::None, 132.f);
    // The offset is -180 + 72 = -108 from the middle, which is 72 above the bottom edge. The body
    // ends higher than usual, at 132, to leave room for it.
    W::Spinner(frame, {0.f, -MessageSize.y / 2.f + 72.f}, 30.f);
}

// OK and, beside it, Shop, which closes this popup and opens the shop in its place.
GameObject& NeedMore(GameObject& root) {
    GameObject& frame = TextPopup(root, OkButton::ClosesTopWindow, 112.f, TitleUnderBadge);
    const float apart = W::ButtonSize.x / 2.f + 16.f;
    // TextPopup put OK in the middle; it moves left here to make room for Shop. The lookup depends
    // on the name "Ok" given there, and if that name changes OK stays in the middle. OK also
    // remains the cancel button, so the back key does not open the shop.
    if (Platform::Transform* ok = frame.GetTransform().Find("Ok"))
        W::RectOf(ok->GetGameObject()).SetAnchoredPosition({-apart, ButtonBottom});
    W::TextButton(frame, "Shop", "IDS_SHOP", {apart, ButtonBottom}, W::YesColour)
        .GetGameObject()
        .AddComponent<Modules::MainMenu::ShowShopButtonController>();
    return frame;
}

void NeedMoreCoins(GameObject& root) {
    // The icon is a circle on a circular back, so the back shows as a ring 12 wide around the
    // coin.
    Badge(NeedMore(root), Platform::Sprites::Circle, W::FrameEdgeColour, W::CoinColour);
}

void NeedMoreGold(GameObject& root) {
    Badge(NeedMore(root), Platform::Sprites::Star, W::FrameEdgeColour, W::GoldColour);
}

// Repeats the steps of Window because its card is smaller than MessageSize. The text is fixed, so
// no popup controller is needed.
void Waiting(GameObject& root) {
    W::Root(root, PopupTemplates::WindowSortingOrder);
    root.AddComponent<WindowAnimationController>();
    // Often shown without the dim: the window itself keeps the menu from being pressed
    // while a payment runs.
    W::AddImage(W::Stretch(root, "Blocker"), {}, Platform::Color::Clear(), true);
    GameObject& card = W::Frame(root, {320.f, 220.f});
    W::Spinner(card, {0.f, 24.f}, 40.f);
    GameObject& label =
        W::Element(card, "Text", {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 22.f}, {280.f, 40.f});
    W::Localized(W::AddText(label, 26.f, Platform::TextAnchor::MiddleCenter, W::BodyColour),
                 "IDS_WAITING");
}

void PurchaseSuccess(GameObject& root) {
    GameObject& frame = Window(root);
    // The title is set here because this popup has no text controller to receive one; the body is
    // left for the celebration controller below.
    W::Localized(W::Title(frame, 40.f, TitleUnderBadge), "IDS_PURCHASE_SUCCESS_TITLE");
    Platform::Text& body = W::Body(frame);
    Platform::Button& ok = W::TextButton(frame, "Ok", "IDS_OK", {0.f, ButtonBottom}, W::YesColour);
    // OK is again the single button, so it also answers the back key.
    ok.IsCancel = true;
    ok.GetGameObject().AddComponent<HelperControllers::ButtonClickCloseTopWindow>();
    Badge(frame, Platform::Sprites::Star, W::YesColour, Platform::Color::White());
    // The shower falls over the whole screen, in front of the frame.
    GameObject& shower = W::Stretch(root, "Shower");
    auto& celebration = root.AddComponent<MainMenu::AddCurrencyAnimationController>();
    celebration.Currrency1 = Platform::Sprites::Coin;
    celebration.Currrency2 = Platform::Sprites::GoldBar;
    celebration.Text = body;
    celebration.NumberOf = 20;
    // The parent is the full-screen layer and not the frame, so the falling pieces are laid out
    // against the whole window.
    celebration.Parent = shower.GetTransform();
}

}  // namespace

// A new popup needs a line here as well as its builder, with the name taken from PopupTemplates.
void TextPopupTemplates::Register(Platform::Resources& resources) {
    resources.RegisterTemplate(PopupTemplates::OnlyText, OnlyText);
    resources.RegisterTemplate(PopupTemplates::YesNo, YesNo);
    resources.RegisterTemplate(PopupTemplates::Reconnect, Reconnect);
    resources.RegisterTemplate(PopupTemplates::NeedMoreCoins, NeedMoreCoins);
    resources.RegisterTemplate(PopupTemplates::NeedMoreGold, NeedMoreGold);
    resources.RegisterTemplate(PopupTemplates::Waiting, Waiting);
    resources.RegisterTemplate(PopupTemplates::PurchaseSuccess, PurchaseSuccess);
}

}  // namespace CoreEngine::Scripts::Views::Popups
