/*
 * Checks how the balances reported by the backend reach the currency model. Each test fires the
 * inventory signal and then answers the recorded request by hand, with balances or with an error.
 * The fixture listens to both balances and to the cloud error, and its journal shows the order of
 * the changes.
 */
#include "game/player/commands/GetPlayerInventoryCommand.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "game/app/signals/CloudSignal.h"
#include "game/player/CurrencyModel.h"
#include "game/support/PlayerTest.h"

using namespace CoreEngine::Scripts;
using Signals::CloudSignal;

namespace {

class Inventory : public TestSupport::PlayerTest {
protected:
    Inventory() {
        Currency = Root->Resolve<Models::CurrencyModel>();
        _coins = Currency->Coins.OnValueChangeType(
            [this](const std::int64_t& v) { Journal.push_back("coins " + std::to_string(v)); });
        _gold = Currency->Gold.OnValueChangeType(
            [this](const std::int64_t& v) { Journal.push_back("gold " + std::to_string(v)); });
        _errors = Bus->Subscribe<CloudSignal::CloudCommunicationErrorSignal>(
            [this] { Journal.push_back("cloud error"); });
    }
    // Runs one whole successful read: it fires the signal and answers the newest request. The
    // assertion comes first because back() on an empty list is undefined.
    void Answer(std::map<std::string, std::int64_t> balances) {
        Bus->Fire(CloudSignal::GetPlayerInventorySignal{});
        ASSERT_FALSE(Storage->Inventory.empty());
        Storage->Inventory.back().OnSuccess(balances);
    }

    std::shared_ptr<Models::CurrencyModel> Currency;
    std::vector<std::string> Journal;

private:
    Platform::Subscription _coins, _gold, _errors;
};

}  // namespace

TEST_F(Inventory, SetsCoinsThenGoldAndLogsEach) {
    Platform::LogCapture log;
    // The RM entry has no balance in the model, so it must leave no trace in the journal or the
    // log.
    Answer({{"C1", 20}, {"C0", 3'000'000'000}, {"RM", 3}});  // past 2^31 - 1: kept whole
    EXPECT_EQ(Journal, (std::vector<std::string>{"coins 3000000000", "gold 20"}));
    const auto lines = log.Lines();
    std::vector<std::string> texts;
    for (const auto& line : lines)
        texts.push_back(line.Text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Update Coins: 3000000000", "Update Gold: 20"}));
}

TEST_F(Inventory, AMissingCodeKeepsItsBalanceAndAFailureFiresTheCloudError) {
    Answer({{"C0", 500}, {"C1", 20}});
    Journal.clear();
    // Without a C1 entry the gold keeps its 20 and reports no change; treating the missing code as
    // zero would wipe it.
    Answer({{"C0", 70}});
    EXPECT_EQ(Journal, (std::vector<std::string>{"coins 70"}));
    EXPECT_EQ(Currency->Gold.Value(), 20);

    Journal.clear();
    // Fires the signal directly, because Answer can only report success. The error must leave the
    // 70 coins untouched.
    Bus->Fire(CloudSignal::GetPlayerInventorySignal{});
    Storage->Inventory.back().OnError();
    EXPECT_EQ(Journal, (std::vector<std::string>{"cloud error"}));
    EXPECT_EQ(Currency->Coins.Value(), 70);
}
