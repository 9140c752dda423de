/*
 * Runs a whole client against a live backend, presses the main menu's buttons and compares the
 * client's models with what the backend's store holds. Answers take several frames to arrive, so
 * the tests pump the client's engine until a condition holds instead of counting steps. One test
 * follows a skin purchase and an upgrade down to the stored document and balances; the other
 * follows Play into the connecting state and back out through its error popup.
 */
#include <gtest/gtest.h>

#include "game/app/signals/CloudSignal.h"
#include "game/menu/AttributeViewController.h"
#include "game/menu/BlockSkinButtonController.h"
#include "game/menu/ChooseSkinController.h"
#include "game/menu/PlayButtonController.h"
#include "game/menu/SpawnAttributesList.h"
#include "game/player/CurrencyModel.h"
#include "game/player/PlayerGamestate.h"
#include "game/support/LiveClient.h"
#include "game/support/PlayerTest.h"
#include "game/util/SerializeHelper.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Button.h"
#include "services/backend/SessionTickets.h"

namespace {

using namespace CoreEngine::Scripts;
using PlayerGamestate = Modules::BasePlayerGamestate::PlayerGamestate;

class MainMenuLive : public ::testing::Test {
public:
    // The order of these members matters: the client is built from the backend's URL and the
    // profile folder, and, being declared last, it is destroyed before either of them.
    std::unique_ptr<TestSupport::LiveBackend> Backend = TestSupport::LiveBackend::FromAssets();
    TestSupport::TempFolder Profile;
    TestSupport::LiveClient Client{{Backend->Url(), Profile.Path}};

    template <typename T>
    T& Find() {
        T* found = Client.Engine.FindObjectOfType<T>();
        EXPECT_NE(found, nullptr);
        return *found;
    }
    // Steps the client's engine until `done` holds. Assert on the result, since later steps of a
    // test build on the condition.
    bool Until(const std::function<bool()>& done) {
        return TestSupport::PumpUntil(Client.Engine, done);
    }
    // The client keeps its raw guest id in the preferences, while the backend finds the player by
    // the hash of it. Call this once the client has signed in; an unknown player fails the test
    // and gives 0.
    std::int64_t PlayerId() {
        const std::string guest = Client.Prefs->GetString("guest_account_id");
        auto player = Backend->Store->FindPlayer(
            "bumper-rally", Services::Backend::SessionTickets::CustomIdHash(guest));
        EXPECT_TRUE(player.Ok() && player.Value().has_value()) << guest;
        return player.Ok() && player.Value() ? player.Value()->PlayerId : 0;
    }
    /// The game state document the backend holds now; null when it has none.
    std::shared_ptr<PlayerGamestate> Stored(std::int64_t id) {
        // Reads the store directly, past the client, so it shows what has really been saved. A
        // failed read or a document that does not parse gives null too.
        auto data = Backend->Store->UserData(id, {"base_player_gamestate"});
        if (!data.Ok() || data.Value().count("base_player_gamestate") == 0)
            return nullptr;
        auto state = Utils::SerializeHelper::Parse<PlayerGamestate>(
            data.Value().at("base_player_gamestate"));
        return state.Ok() ? state.Value() : nullptr;
    }
};

TEST_F(MainMenuLive, ANewPlayerBuysALockedSkinAndAnUpgradeWithTheMenusButtons) {
    ASSERT_TRUE(Client.Settled("MainScene"));
    auto currency = Client.Root->Resolve<Models::CurrencyModel>();
    // The starting balances must be in before the grants, or the sums expected below would not be
    // known.
    ASSERT_TRUE(
        Until([&] { return currency->Coins.Value() == 1000 && currency->Gold.Value() == 50; }));
    const std::int64_t id = PlayerId();
    // Gold becomes 50 + 100 = 150, exactly the price of skin 1, and coins become 1000 + 500 =
    // 1500.
    ASSERT_TRUE(Backend->Service->OperatorGrant("bumper-rally", id, "C1", 100, "menu test").Ok());
    ASSERT_TRUE(Backend->Service->OperatorGrant("bumper-rally", id, "C0", 500, "menu test").Ok());
    // The grants are made in the backend behind the client's back, so the client has to ask for
    // its inventory again to see them.
    Client.Root->Resolve<Platform::SignalBus>()->Fire(
        Signals::CloudSignal::GetPlayerInventorySignal{});
    ASSERT_TRUE(
        Until([&] { return currency->Gold.Value() == 150 && currency->Coins.Value() == 1500; }));

    auto state = Client.Root->Resolve<PlayerGamestate>();
    ASSERT_EQ(state->SkinBlock, (std::vector<bool>{false, true, true, true}));
    auto& carousel = Find<Views::MainMenu::ChooseSkinController>();
    carousel._right->Press();
    ASSERT_EQ(carousel.Actual, 1);
    ASSERT_EQ(carousel.BuyButton->Cost->Value, "150");
    carousel.BuyButton->GetComponent<Platform::Button>()->Press();
    // Waits for the windows to close as well as for the unlock, so that the next button is pressed
    // on a bare menu.
    ASSERT_TRUE(Until([&] { return !state->SkinBlock[1] && Client.Windows().Count() == 0; }));
    EXPECT_EQ(currency->Gold.Value(), 0);
    EXPECT_EQ(state->Skin.Value(), 1);

    // The row object stays the same through the upgrade, so this reference also reads the new
    // level and price.
    auto& health = *Find<Views::MainMenu::SpawnAttributesList>().Rows().at(0);
    ASSERT_EQ(health.Cost->Value, "100");
    health.View->Press();
    ASSERT_TRUE(
        Until([&] { return state->AttributesLevel[0] == 1 && Client.Windows().Count() == 0; }));
    // The first level costs 100, so 1500 - 100 = 1400 coins are left, and the row moves on to the
    // next price, 150.
    EXPECT_EQ(currency->Coins.Value(), 1400);
    EXPECT_EQ(health.NumberOf->Value, "1");
    EXPECT_EQ(health.Cost->Value, "150");

    // The upgrade's save is not urgent: it reaches the backend after the save delay.
    ASSERT_TRUE(Until([&] {
        // Polls for the upgrade because it is the last change made: a document that has it must
        // also hold the skin bought earlier, which the checks below read.
        auto stored = Stored(id);
        return stored && !stored->AttributesLevel.empty() && stored->AttributesLevel[0] == 1;
    }));
    auto stored = Stored(id);
    EXPECT_EQ(stored->SkinBlock, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(stored->Skin.Value(), 1);
    EXPECT_EQ(stored->AttributesLevel, (std::vector<int>{1, 0, 0, 0}));
    auto balances = Backend->Store->Balances(id);
    ASSERT_TRUE(balances.Ok());
    EXPECT_EQ(balances.Value().at("C0"), 1400);
    EXPECT_EQ(balances.Value().at("C1"), 0);
}

TEST_F(MainMenuLive, PlayLeavesForTheConnectingSceneAndItsErrorLeadsBackToTheMenu) {
    ASSERT_TRUE(Client.Settled("MainScene"));
    Find<Modules::MainMenu::PlayButtonController>().GetComponent<Platform::Button>()->Press();
    ASSERT_TRUE(Client.AwaitPopup("Error / Can't joint to game !"));
    // The client stays in the connecting state while the error is open; only pressing the popup
    // leads back.
    EXPECT_EQ(Client.State(), "ConnectToGameState");
    Client.PressPopup();
    ASSERT_TRUE(Client.Settled("MainScene"));
    EXPECT_EQ(Client.State(), "MenuState");
    EXPECT_EQ(Client.Windows().Count(), 0);
    // The menu has no carousel when no player data is bound, so finding one shows that the player
    // came through the round trip.
    EXPECT_NE(Client.Engine.FindObjectOfType<Views::MainMenu::ChooseSkinController>(), nullptr);
}

}  // namespace
