// The social popup of the whole client against a real backend on 127.0.0.1.
#include <gtest/gtest.h>

#include "game/app/signals/CloudSignal.h"
#include "game/cloud/ITitleStatisticsStorage.h"
#include "game/menu/SocialPopupController.h"
#include "game/player/PlayerGamestate.h"
#include "game/support/LiveClient.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/Vocabulary.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Text.h"

using namespace CoreEngine::Scripts;
using TestSupport::LiveBackend;
using TestSupport::LiveClient;
using TestSupport::PumpUntil;
using Views::MainMenu::SocialPopupController;

namespace {

// All clients of a test talk to the one backend of the fixture, so what one player did is there
// for the next. The clients are locals of the tests and therefore go before the backend they use.
class SocialLive : public ::testing::Test {
protected:
    SocialLive() : Backend(LiveBackend::FromAssets()) {}

    // Each profile name leads to a folder of its own, which makes "first" and "second" different
    // players on the same backend.
    std::unique_ptr<LiveClient> InMenu(const std::string& profile) {
        auto client = std::make_unique<LiveClient>(
            LiveClient::Def{Backend->Url(), Backend->Dir.Path / profile});
        EXPECT_TRUE(client->Settled("MainScene"));
        return client;
    }
    // Reports race wins as the end point does, and waits until the backend holds them.
    void Win(LiveClient& client, int races) {
        auto statistics = client.Root->Resolve<Modules::Cloud::ITitleStatisticsStorage>();
        const std::int64_t player = std::stoll(client.Backend->PlayerId());
        // Reports one win at a time and waits until the stored total equals the race number: for 2
        // races it waits for 1, then for 2. This counts from zero, so the player must not have any
        // wins yet.
        for (int race = 1; race <= races; ++race) {
            Backend->AheadMs += 60'000;  // the drive to the next end point
            statistics->UpdateStatistics(SocialPopupController::Statistic, 1);
            // Waiting means stepping the client's engine, so that its request can move on
            // meanwhile.
            ASSERT_TRUE(PumpUntil(client.Engine, [&] {
                auto stored = Backend->Store->Statistics(player);
                auto it = stored.Value().find(SocialPopupController::Statistic);
                return it != stored.Value().end() && it->second.Value == race;
            }));
        }
    }
    // Returns a Ref because the waits run over many frames and test it before each look at the
    // popup.
    static Platform::Ref<SocialPopupController> OpenSocial(LiveClient& client) {
        Platform::GameObject& window =
            client.Root->Resolve<Views::Popups::PopupFactory>()->GetSocial();
        client.Windows().Show(window, false);
        return window.GetComponent<SocialPopupController>();
    }
    static std::string Nick(LiveClient& client) {
        return client.Root->Resolve<Modules::BasePlayerGamestate::PlayerGamestate>()
            ->Nick.Value()
            .value_or("");
    }

    std::unique_ptr<LiveBackend> Backend;
};

}  // namespace

TEST_F(SocialLive, ThePopupOfOnePlayerRanksBothByTheirWinsUnderTheirNicknames) {
    std::string firstNick;
    {
        auto first = InMenu("first");
        firstNick = Nick(*first);
        Win(*first, 2);
        // Opening the popup is what publishes the nickname.
        auto popup = OpenSocial(*first);
        ASSERT_TRUE(PumpUntil(first->Engine, [&] { return popup && !popup->ShownRows().empty(); }));
        EXPECT_EQ(popup->ShownRows(), (std::vector<std::string>{"1 " + firstNick + " 2"}));
    }
    // The first client is closed by now; its two wins and its published nickname remain in the
    // backend.
    auto second = InMenu("second");
    // Both clients here draw their random nickname from the same seed.
    const std::string secondNick = "Rival " + Nick(*second);
    // Set before the popup opens, since opening publishes it. Without the prefix both rows would
    // carry the same name and could not be told apart.
    second->Root->Resolve<Modules::BasePlayerGamestate::PlayerGamestate>()->Nick.SetValue(
        secondNick);
    Win(*second, 1);
    auto popup = OpenSocial(*second);
    // Waits for both rows, not just for any: 2 wins put the first player in place 1, and 1 win
    // puts the second in place 2.
    ASSERT_TRUE(PumpUntil(second->Engine, [&] { return popup && popup->ShownRows().size() == 2; }));
    EXPECT_EQ(popup->ShownRows(),
              (std::vector<std::string>{"1 " + firstNick + " 2", "2 " + secondNick + " 1"}));
    EXPECT_EQ(popup->Nickname->Value, secondNick);
    EXPECT_TRUE(popup->Rows[1].Name->Bold) << "the player's own row stands out";
    EXPECT_FALSE(popup->Rows[0].Name->Bold);
}

TEST_F(SocialLive, ABackendGoneWhileInTheMenuLeavesTheListUnavailableWithoutReconnecting) {
    auto client = InMenu("player");
    int cloudErrors = 0;
    Platform::Subscription onCloudError =
        client->Root->Resolve<Platform::SignalBus>()
            ->Subscribe<Signals::CloudSignal::CloudCommunicationErrorSignal>(
                [&] { ++cloudErrors; });
    // Stopped only once the client is in the menu, so that the popup's requests fail and not the
    // login.
    Backend->Stop();
    auto popup = OpenSocial(*client);
    const std::string unavailable =
        client->Root->Resolve<Modules::Vocabulary::Vocabulary>()->Get("IDS_SOCIAL_UNAVAILABLE");
    // The error count is read only after this text has appeared, when the popup has already dealt
    // with the failure; read earlier, it could be 0 simply because nothing had failed yet.
    ASSERT_TRUE(
        PumpUntil(client->Engine, [&] { return popup && popup->Status->Value == unavailable; }));
    EXPECT_EQ(cloudErrors, 0);
    EXPECT_EQ(client->State(), "MenuState");
    EXPECT_EQ(client->Windows().Count(), 1) << "no reconnection popup over it";
}
