/*
 * Checks coin and gold payments from the signal to the completion. A balance that is too small
 * leads to a signal naming the missing amount; otherwise a payment goes to the fake storage, and
 * the test answers it with a new balance or an error. The fixture logs shortages, errors and
 * completions in one journal. Most cases loop over the currency table, so both currencies are held
 * to the same rules.
 */
#include <gtest/gtest.h>

#include "game/app/signals/CloudSignal.h"
#include "game/player/CurrencyModel.h"
#include "game/player/commands/MakeCoinsPaymentsCommand.h"
#include "game/player/commands/MakeGoldPaymentsCommand.h"
#include "game/support/PlayerTest.h"

using namespace CoreEngine::Scripts;
using Signals::CloudSignal;

namespace {

// Coins and gold go through the same steps; each case runs for both.
struct Currency {
    const char* Code;
    // Returns a reference to the balance inside the model, so a test can set it as well as read
    // it.
    Utils::NotifiableValue<std::int64_t>& (*Balance)(Models::CurrencyModel&);
};
const Currency Currencies[] = {
    {"C0",
     [](Models::CurrencyModel& m) -> Utils::NotifiableValue<std::int64_t>& { return m.Coins; }},
    {"C1",
     [](Models::CurrencyModel& m) -> Utils::NotifiableValue<std::int64_t>& { return m.Gold; }},
};

class Payments : public TestSupport::PlayerTest {
protected:
    Payments() {
        Model = Root->Resolve<Models::CurrencyModel>();
        _needCoins = Bus->Subscribe<CloudSignal::NeedMoreCoinsSignal>(
            [this](const CloudSignal::NeedMoreCoinsSignal& s) {
                Journal.push_back("need C0 " + std::to_string(s.Amount));
            });
        _needGold = Bus->Subscribe<CloudSignal::NeedMoreGoldSignal>(
            [this](const CloudSignal::NeedMoreGoldSignal& s) {
                Journal.push_back("need C1 " + std::to_string(s.Amount));
            });
        _errors = Bus->Subscribe<CloudSignal::CloudCommunicationErrorSignal>(
            [this] { Journal.push_back("cloud error"); });
    }
    // The completion holds the currency by reference, because it runs only when the payment is
    // answered; the entry must still exist then, as those of Currencies do. The name is copied.
    void Pay(const Currency& currency, int amount, std::string name) {
        auto complete = [this, &currency, name] {
            // Reads the balance while the completion runs, which shows whether the backend's
            // figure was stored before it.
            Journal.push_back(name + " complete at " +
                              std::to_string(currency.Balance(*Model).Value()));
        };
        if (std::string(currency.Code) == "C0")
            Bus->Fire(CloudSignal::MakeCoinsPaymentsSignal(amount, complete));
        else
            Bus->Fire(CloudSignal::MakeGoldPaymentsSignal(amount, complete));
    }

    std::shared_ptr<Models::CurrencyModel> Model;
    std::vector<std::string> Journal;

private:
    Platform::Subscription _needCoins, _needGold, _errors;
};

}  // namespace

TEST_F(Payments, AShortBalanceAsksForTheMissingAmountAndSendsNothing) {
    for (const Currency& currency : Currencies) {
        Journal.clear();
        currency.Balance(*Model).SetValue(300);
        Pay(currency, 400, "upgrade");
        // 400 - 300 = 100: the signal carries the shortfall, not the price.
        EXPECT_EQ(Journal,
                  (std::vector<std::string>{std::string("need ") + currency.Code + " 100"}));
        EXPECT_TRUE(Storage->Payments.empty());
    }
    Journal.clear();
    // The same rule with uneven numbers: 20 - 12 = 8.
    Model->Gold.SetValue(12);
    Pay(Currencies[1], 20, "skin");
    EXPECT_EQ(Journal, (std::vector<std::string>{"need C1 8"}));
}

TEST_F(Payments, AnExactBalanceIsPaidAndTheBackendsBalanceIsStoredBeforeTheCompletion) {
    for (const Currency& currency : Currencies) {
        Journal.clear();
        // Emptied for each currency, so that index 0 below is this round's payment and not the one
        // before.
        Storage->Payments.clear();
        // Balance and price are equal, so the test fails if the check demands more than the price.
        currency.Balance(*Model).SetValue(400);
        Pay(currency, 400, "upgrade");
        ASSERT_EQ(Storage->Payments.size(), 1u);
        EXPECT_EQ(Storage->Payments[0].Currency, currency.Code);
        EXPECT_EQ(Storage->Payments[0].Amount, 400);
        EXPECT_TRUE(Journal.empty());  // nothing before the backend answers
        // The argument is the balance after the payment, 400 - 400 = 0, as the backend would
        // report it.
        Storage->Payments[0].OnSuccess(0);
        EXPECT_EQ(Journal, (std::vector<std::string>{"upgrade complete at 0"}));
    }
}

TEST_F(Payments, AFailedPaymentFiresTheCloudErrorAndNeverCompletes) {
    for (const Currency& currency : Currencies) {
        Journal.clear();
        Storage->Payments.clear();
        currency.Balance(*Model).SetValue(500);
        Pay(currency, 100, "upgrade");
        Storage->Payments[0].OnError();
        EXPECT_EQ(Journal, (std::vector<std::string>{"cloud error"}));
        // Nothing was taken in advance, so after a failure the balance is still the full 500.
        EXPECT_EQ(currency.Balance(*Model).Value(), 500);
    }
}

TEST_F(Payments, EachPaymentRunsItsOwnCompletionWhateverOrderTheAnswersComeIn) {
    // The balance stays at 1000 until an answer arrives, so both payments pass the check and are
    // open together.
    Model->Coins.SetValue(1000);
    Pay(Currencies[0], 100, "first");
    Pay(Currencies[0], 300, "second");
    ASSERT_EQ(Storage->Payments.size(), 2u);
    // The second is answered first with 1000 - 300 = 700, then the first with 700 - 100 = 600.
    // Each answer must run the completion given with its own payment.
    Storage->Payments[1].OnSuccess(700);
    Storage->Payments[0].OnSuccess(600);
    EXPECT_EQ(Journal,
              (std::vector<std::string>{"second complete at 700", "first complete at 600"}));
}
