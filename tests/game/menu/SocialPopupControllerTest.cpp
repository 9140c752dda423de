/*
 * Tests what the social popup shows and asks for when online answers are late, fail or arrive
 * after it has closed. FakeSocialStorage replaces the real storage and holds the callbacks, so a
 * test decides when and how a request ends. With a nickname the popup first asks to set the
 * display name and, once that succeeds, asks for the leaderboard; the tests move along this chain
 * with Answer and check texts, rows and requests on the way. BindPlayer, where used, runs before
 * Open, so that the popup finds the player when it is shown.
 */
#include "game/menu/SocialPopupController.h"

#include <gtest/gtest.h>

#include "game/app/signals/CloudSignal.h"
#include "game/cloud/ISocialStorage.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "game/support/UiShellTest.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace CoreEngine::Scripts;
using Modules::BasePlayerGamestate::PlayerGamestate;
using Modules::Cloud::LeaderboardEntry;
using Views::MainMenu::SocialPopupController;

namespace {

/// Keeps every request until the test answers it.
class FakeSocialStorage final : public Modules::Cloud::ISocialStorage {
public:
    void SetDisplayName(const std::string& name, Callback onSuccess, Callback onError) override {
        Asked.push_back("SetDisplayName " + name);
        // Both kinds of request are stored in one form, so Answer can end either; this one ignores
        // the entries. Capturing by copy keeps the callbacks alive after the call has returned.
        _open.push_back([=](bool ok, const std::vector<LeaderboardEntry>&) {
            if (ok && onSuccess)
                onSuccess();
            if (!ok && onError)
                onError();
        });
    }
    void GetLeaderboard(const std::string& statistic, int count, OnLeaderboard onResult,
                        Callback onError) override {
        Asked.push_back("GetLeaderboard " + statistic + " " + std::to_string(count));
        _open.push_back([=](bool ok, const std::vector<LeaderboardEntry>& entries) {
            if (ok && onResult)
                onResult(entries);
            if (!ok && onError)
                onError();
        });
    }
    /// Answers the oldest open request.
    void Answer(bool ok, const std::vector<LeaderboardEntry>& entries = {}) {
        ASSERT_FALSE(_open.empty());
        // Taken out of the queue before it is called: the success callback of the name asks for
        // the leaderboard, which adds to _open during the call. Run in place, the function could
        // be moved away when the vector grows.
        auto answer = std::move(_open.front());
        _open.erase(_open.begin());
        answer(ok, entries);
    }
    std::size_t Open() const { return _open.size(); }

    // Not shortened by Answer, unlike _open, so it shows the order and number of requests over the
    // whole test.
    std::vector<std::string> Asked;

private:
    std::vector<std::function<void(bool, const std::vector<LeaderboardEntry>&)>> _open;
};

class SocialPopup : public TestSupport::UiShellTest {
protected:
    SocialPopup() {
        Root->Unbind<Modules::Cloud::ISocialStorage>();
        Root->Bind<Modules::Cloud::ISocialStorage>().FromInstance(Social);
        _onCloudError = Bus->Subscribe<Signals::CloudSignal::CloudCommunicationErrorSignal>(
            [this] { ++CloudErrors; });
    }
    // Unbinds before binding, so one test can call it repeatedly, as the failure loop does. Levels
    // follow from the thresholds 100, 300 and 600: 150 xp has passed only the first, which gives
    // level 1.
    void BindPlayer(const std::string& nick, float xp) {
        auto state = std::make_shared<PlayerGamestate>();
        state->Nick.SetValue(nick);
        state->Xp.SetValue(xp);
        Root->Unbind<PlayerGamestate>();
        Root->Bind<PlayerGamestate>().FromInstance(state);
        auto levels = std::make_shared<Configs::LevelConfig>();
        levels->MaxLevel = 3;
        levels->XpToLevel = {100.f, 300.f, 600.f};
        auto holder = std::make_shared<Configs::DataHolder>();
        holder->_list = {levels};
        Root->Unbind<Configs::DataHolder>();
        Root->Bind<Configs::DataHolder>().FromInstance(holder);
    }
    SocialPopupController& Open() {
        Platform::GameObject& window = Factory->GetSocial();
        Windows->Show(window, false);
        // Lets the popup run a frame, so its first request has been sent when the test looks at
        // it.
        Engine.Step(1.f / 60.f);
        return *window.GetComponent<SocialPopupController>();
    }
    std::string Said(const char* ids) { return Words->Get(ids); }
    // The first score is above 999 to show the thousands separator, the second entry appears under
    // the IDS_SOCIAL_DRIVER word, and only the third is flagged as the player's own.
    static std::vector<LeaderboardEntry> FourRacers() {
        return {{1, "7", "TurboTina", 1284, false},
                {2, "3", "", 986, false},
                {3, "9", "Speedy", 12, true},
                {4, "5", "Lena", 2, false}};
    }

    std::shared_ptr<FakeSocialStorage> Social = std::make_shared<FakeSocialStorage>();
    int CloudErrors = 0;

private:
    Platform::Subscription _onCloudError;
};

}  // namespace

TEST_F(SocialPopup, SetsTheNicknameFirstThenFillsTheRowsWithTheOwnRowHighlighted) {
    BindPlayer("Speedy", 150.f);
    SocialPopupController& popup = Open();
    EXPECT_EQ(popup.Nickname->Value, "Speedy");
    EXPECT_EQ(popup.Level->Value, Said("IDS_LEVEL") + " 1");
    EXPECT_TRUE(popup.LevelBadge->ActiveSelf());
    EXPECT_EQ(popup.Status->Value, Said("IDS_SOCIAL_LOADING"));
    EXPECT_TRUE(popup.Spinner->ActiveSelf());
    EXPECT_TRUE(popup.ShownRows().empty());
    // The list is not asked for until the name has been accepted.
    EXPECT_EQ(Social->Asked, (std::vector<std::string>{"SetDisplayName Speedy"}));

    Social->Answer(true);
    EXPECT_EQ(Social->Asked, (std::vector<std::string>{"SetDisplayName Speedy",
                                                       "GetLeaderboard daily_end_race 10"}));
    Social->Answer(true, FourRacers());
    EXPECT_EQ(popup.ShownRows(), (std::vector<std::string>{
                                     "1 TurboTina 1,284", "2 " + Said("IDS_SOCIAL_DRIVER") + " 986",
                                     "3 Speedy 12", "4 Lena 2"}));
    EXPECT_EQ(popup.Status->Value, "");
    EXPECT_FALSE(popup.Spinner->ActiveSelf());
    // There is a row for each of the ten entries asked for; only the four that were answered are
    // filled, and ShownRows() leaves out the rest.
    ASSERT_EQ(popup.Rows.size(), 10u);
    // Medals for the best three only; the player's own row stands out from the others.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(popup.Rows[i].Medal->GetGameObject().ActiveSelf(), i < 3) << i;
    // Compared with the other rows and not with a fixed colour, so a new palette does not break
    // the test.
    const Platform::Color own = popup.Rows[2].Background->Color;
    for (int i : {0, 1, 3})
        EXPECT_NE(popup.Rows[i].Background->Color, own) << i;
    EXPECT_TRUE(popup.Rows[2].Name->Bold);
    EXPECT_FALSE(popup.Rows[0].Name->Bold);
    EXPECT_FALSE(popup.Rows[0].Name->RichText) << "names of other players are shown as typed";
}

TEST_F(SocialPopup, AnyFailureSaysUnavailableAndStartsNoReconnection) {
    struct Case {
        const char* Name;
        int Successes;  // requests answered well before the failing one
    } cases[] = {{"display name refused", 0}, {"leaderboard not read", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        BindPlayer("Speedy", 0.f);
        SocialPopupController& popup = Open();
        // With 0 successes the name request fails and the list is never asked for; with 1 the name
        // is accepted and the list request fails.
        for (int i = 0; i < c.Successes; ++i)
            Social->Answer(true);
        Social->Answer(false);
        EXPECT_EQ(Social->Open(), 0u) << "nothing more is asked after a failure";
        EXPECT_EQ(popup.Status->Value, Said("IDS_SOCIAL_UNAVAILABLE"));
        EXPECT_FALSE(popup.Spinner->ActiveSelf());
        EXPECT_TRUE(popup.ShownRows().empty());
        // Closes this popup so that the next case opens a new one with its own requests.
        Windows->HideAll();
        Engine.Step(1.f / 60.f);
    }
    EXPECT_EQ(CloudErrors, 0);
}

TEST_F(SocialPopup, ClosedBeforeTheAnswerIgnoresIt) {
    BindPlayer("Speedy", 0.f);
    Open();
    // Closed while the name request is open: its late success must not lead to a second request.
    Windows->HideTop();
    Engine.Step(1.f / 60.f);
    Social->Answer(true);  // the name was set, but nobody is left to read the list
    EXPECT_EQ(Social->Asked.size(), 1u);

    Open();
    Social->Answer(true);
    // Closed while the list request is open: the rows arrive for a popup that is gone and must not
    // bring a window back.
    Windows->HideTop();
    Engine.Step(1.f / 60.f);
    Social->Answer(true, FourRacers());
    Engine.Step(1.f / 60.f);
    EXPECT_EQ(Windows->Count(), 0);
}

TEST_F(SocialPopup, BeforeLoginShowsWhatItHas) {
    Root->Unbind<PlayerGamestate>();
    Root->Unbind<Configs::DataHolder>();
    SocialPopupController& popup = Open();
    EXPECT_EQ(popup.Nickname->Value, Said("IDS_SOCIAL_DRIVER"));
    EXPECT_FALSE(popup.LevelBadge->ActiveSelf());
    // No nickname to publish: the list is read at once.
    EXPECT_EQ(Social->Asked, (std::vector<std::string>{"GetLeaderboard daily_end_race 10"}));
    // A successful answer without entries is not a failure and has a text of its own.
    Social->Answer(true);
    EXPECT_EQ(popup.Status->Value, Said("IDS_SOCIAL_EMPTY"));
    EXPECT_TRUE(popup.ShownRows().empty());
}
