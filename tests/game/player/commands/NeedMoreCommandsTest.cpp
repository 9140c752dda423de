/*
 * Checks the popup shown when a payment exceeds the balance, with the real windows in place. A
 * payment signal goes through the balance check to the shortage signal, and that one replaces the
 * waiting popup with a text naming the missing amount. The second test fires the shortage signal
 * directly, without a payment before it.
 */
#include "game/player/commands/NeedMoreCoinsCommand.h"

#include <gtest/gtest.h>

#include "game/app/signals/CloudSignal.h"
#include "game/player/CurrencyModel.h"
#include "game/support/PlayerTest.h"
#include "game/support/UiShellTest.h"
#include "game/ui/PopupOnlyTextController.h"
#include "platform/ui/Text.h"

using namespace CoreEngine::Scripts;
using Signals::CloudSignal;

namespace {

class NeedMore : public TestSupport::UiShellTest {
protected:
    NeedMore() {
        // A short payment must never reach the backend; the fake would record it.
        Root->Unbind<Modules::Cloud::IUserCloudStorage>();
        // Storage already exists here, since default member initialisers run before the
        // constructor body.
        Root->Bind<Modules::Cloud::IUserCloudStorage>().FromInstance(Storage);
    }
    std::shared_ptr<TestSupport::FakeUserCloudStorage> Storage =
        std::make_shared<TestSupport::FakeUserCloudStorage>();
    // Needs at least one open window, because back() is called without a check; the tests assert
    // the count first. A top window of another kind gives an empty text, so the searches fail with
    // a message.
    std::string TopBody() {
        auto* popup = Windows->Windows()
                          .back()
                          ->GetComponentInChildren<Views::Popups::PopupOnlyTextController>();
        return popup && popup->Text ? popup->Text->Value : std::string();
    }
};

}  // namespace

TEST_F(NeedMore, AShortPaymentReplacesTheWaitingPopupWithWhatIsMissing) {
    struct Case {
        bool Coins;
        int Balance;
        int Price;
        const char* Missing;
    };
    // 400 - 300 = 100 coins and 20 - 12 = 8 gold are the amounts the text has to contain.
    for (const Case& c : {Case{true, 300, 400, "You need 100 more coins."},
                          Case{false, 12, 20, "You need 8 more"}}) {
        auto currencies = Root->Resolve<Models::CurrencyModel>();
        (c.Coins ? currencies->Coins : currencies->Gold).SetValue(c.Balance);
        // Opens the waiting popup as a purchase would. The count must still be 1 afterwards, which
        // rules out a second window stacked on top.
        Windows->Show(Factory->GetWaiting(), true);
        bool completed = false;
        if (c.Coins)
            Bus->Fire(CloudSignal::MakeCoinsPaymentsSignal(c.Price, [&] { completed = true; }));
        else
            Bus->Fire(CloudSignal::MakeGoldPaymentsSignal(c.Price, [&] { completed = true; }));
        ASSERT_EQ(Windows->Count(), 1u);
        EXPECT_NE(TopBody().find(c.Missing), std::string::npos) << TopBody();
        EXPECT_FALSE(completed);
        EXPECT_TRUE(Storage->Payments.empty());
        // Closes the popup so that the next case starts without windows and its count means the
        // same.
        Windows->HideAll();
    }
}

TEST_F(NeedMore, TheSignalsAmountReachesTheCommand) {
    Bus->Fire(CloudSignal::NeedMoreCoinsSignal(250));
    ASSERT_EQ(Windows->Count(), 1u);
    // Finding 250 in the text shows that the amount came along with the signal.
    EXPECT_NE(TopBody().find("250"), std::string::npos);
}
