/*
 * Builds a modal purchase prompt and reports the player's choice through a callback. Open creates
 * the objects and hands the buttons and callback to the component, Construct connects the clicks,
 * and Answer closes the dialog. Whichever of Answer and OnDestroy comes first takes the callback,
 * so it is called at most once.
 */
#include "platform/store/PurchaseDialog.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteShapes.h"
#include "platform/store/Product.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace Platform::Store {

using namespace UiBuilder;

PurchaseDialog& PurchaseDialog::Open(Engine& engine, const Product& product,
                                     std::function<void(bool)> answer) {
    GameObject& root = engine.BeginObject(engine.Scenes().PersistentScene(), "StorePurchaseDialog",
                                          std::make_unique<RectTransform>());
    auto& canvas = root.AddComponent<Canvas>();
    canvas.SortingOrder = SortingOrder;
    canvas.Modal = true;
    // The dim takes every touch: nothing under the dialog can be pressed while it is open.
    AddImage(Stretch(root, "Dim"), Sprites::Square, {0.f, 0.f, 0.f, 0.55f}, true);
    GameObject& box = Element(root, "Box", {0.f, 0.f}, {520.f, 300.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    AddImage(box, Sprites::RoundedRect, {0.95f, 0.95f, 0.97f, 1.f}).SliceScale = 0.5f;
    Label(box, "Store (sandbox)", {24.f, -16.f}, {472.f, 28.f}, 18.f, TextAnchor::MiddleLeft,
          {0.35f, 0.38f, 0.45f, 1.f});
    // A product without a title is shown by its id.
    const std::string title =
        product.Metadata.Title.empty() ? product.Definition.Id : product.Metadata.Title;
    Text& titleText = Label(box, title, {24.f, -60.f}, {472.f, 60.f}, 28.f, TextAnchor::MiddleLeft,
                            {0.1f, 0.1f, 0.12f, 1.f});
    titleText.Bold = true;
    Text& priceText = Label(box, product.Metadata.LocalizedPriceString(), {24.f, -126.f},
                            {472.f, 44.f}, 26.f, TextAnchor::MiddleLeft, {0.1f, 0.1f, 0.12f, 1.f});
    // The two buttons span the box's 520 units: a margin of 24, 220 for Cancel, a gap of 32, 220
    // for Buy from 276, and 24 left over.
    Button& cancel =
        MakeButton(box, "Cancel", {24.f, -220.f}, {220.f, 56.f}, {0.55f, 0.58f, 0.64f, 1.f});
    cancel.IsCancel = true;
    Button& buy = MakeButton(box, "Buy", {276.f, -220.f}, {220.f, 56.f}, {0.2f, 0.62f, 0.3f, 1.f});

    auto& dialog = root.AddComponent<PurchaseDialog>();
    // These are filled in before FinishBuild because Construct connects only buttons that are
    // already set.
    dialog.Title = titleText;
    dialog.Price = priceText;
    dialog.BuyButton = buy;
    dialog.CancelButton = cancel;
    dialog._answer = std::move(answer);
    engine.FinishBuild(root, nullptr);
    return dialog;
}

void PurchaseDialog::Construct() {
    if (BuyButton)
        _onBuy = BuyButton->OnClick.Add([this] { Answer(true); });
    if (CancelButton)
        _onCancel = CancelButton->OnClick.Add([this] { Answer(false); });
}

// A dialog destroyed without a choice counts as declined, so the caller still hears an answer.
void PurchaseDialog::OnDestroy() {
    if (auto answer = std::exchange(_answer, nullptr))
        answer(false);
}

void PurchaseDialog::Answer(bool buy) {
    // Taking the callback out first makes a second click do nothing and leaves OnDestroy nothing
    // to report, which would otherwise send false after a purchase was accepted.
    auto answer = std::exchange(_answer, nullptr);
    if (!answer)
        return;
    GetEngine().Destroy(GetGameObject());
    // Runs last and from a local, so the callback no longer depends on this dialog's fields.
    answer(buy);
}

}  // namespace Platform::Store
