#pragma once

#include <functional>
#include <string>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Button;
class Engine;
class Text;
}  // namespace Platform

namespace Platform::Store {

struct Product;

/// The store's own purchase dialog, drawn over the game and its windows: the product, its
/// price, Buy and Cancel. It survives scene changes and closes itself once answered.
class PurchaseDialog final : public Component {
public:
    /// Sorting order of the dialog's canvas: above every window and scene fade.
    static constexpr int SortingOrder = 30000;

    Ref<Text> Title;  // set where the dialog is built
    Ref<Text> Price;
    Ref<Button> BuyButton;
    Ref<Button> CancelButton;

    /// Opens a dialog for the product; `answer` gets true for Buy, false for Cancel (also when
    /// the dialog goes without an answer), exactly once.
    static PurchaseDialog& Open(Engine& engine, const Product& product,
                                std::function<void(bool)> answer);

    void Construct() override;
    void OnDestroy() override;
    /// Answers as a press of Buy (true) or Cancel would, and closes the dialog.
    void Answer(bool buy);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::function<void(bool)> _answer;
    Subscription _onBuy;
    Subscription _onCancel;
};

}  // namespace Platform::Store
