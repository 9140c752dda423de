/*
 * Runs the start-up pipeline against a scripted backend and checks what it leaves behind:
 * bindings, machine state, popups, progress and the requests sent. A test starts the pipeline,
 * answers its requests in the order the actions make them, then steps the engine until no action
 * remains. Other tests spoil one answer, the saved copy or the vocabulary and check whether
 * start-up stops, retries or goes on. The container outlives a pipeline, so a second run can be
 * started over the results of the first.
 */
#include "game/app/loading/actions/LoadActions.h"

#include <gtest/gtest.h>

#include <fstream>

#include "game/app/signals/PlayerSignal.h"
#include "game/player/CurrencyModel.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/PurchaseList.h"
#include "game/player/purchase/PurchaseService.h"
#include "game/support/PlayerTest.h"
#include "game/support/StartupTest.h"
#include "platform/resources/Resources.h"

using namespace CoreEngine::Scripts;
using Platform::LogLevel;
using TestSupport::Reply;
using PlayerGamestate = Modules::BasePlayerGamestate::PlayerGamestate;

namespace {

// Counts the new-player signal, which tells a freshly created game state from one that was
// downloaded.
class LoadActions : public TestSupport::StartupTest {
protected:
    LoadActions() {
        _created = Bus->Subscribe<Signals::PlayerSignal::CreatePlayerSignal>(
            [this] { ++CreatePlayerSignals; });
    }
    int CreatePlayerSignals = 0;

private:
    Platform::Subscription _created;
};

}  // namespace

TEST_F(LoadActions, ANewPlayerGoesThroughTheNineActionsToTheMenu) {
    // Set to the opposite of what the pipeline leaves, so the check below proves that the first
    // frame changed it.
    Engine.App().RunInBackground = true;
    Platform::LogCapture log;
    auto& manager = StartPipeline();
    // InitApplication is done within the first frame.
    EXPECT_EQ(MachineStateId(), "InitState");
    EXPECT_FALSE(Engine.App().RunInBackground);
    EXPECT_EQ(Rooms->Calls, (std::vector<std::string>{"SetBackgroundTimeout(0)"}));
    EXPECT_NE(Engine.Find("BackgroundWindow"), nullptr);
    // Get hands back the id itself for a word it does not know, so any other text means the
    // vocabulary has been read.
    EXPECT_NE(Words->Get("IDS_RECONNECT_TITLE"), "IDS_RECONNECT_TITLE");

    // With no game state text given, the backend has no stored player and the pipeline creates
    // one.
    AnswerStartup();
    ASSERT_TRUE(Engine.RunUntil([&] { return manager.Remaining() == 0; }, 2.f, 0.02f))
        << manager.Remaining() << " " << TopPopupText() << " " << log.Lines().back().Text;
    EXPECT_EQ(CreatePlayerSignals, 1);
    EXPECT_TRUE(Root->HasBinding<PlayerGamestate>());
    EXPECT_EQ(MachineStateId(), "MenuState");
    EXPECT_EQ(Windows->Count(), 0);
    EXPECT_TRUE(log.Has(LogLevel::Info, "LoadingManager: done"));
    ASSERT_EQ(Progress.size(), 9u);
    // Nine equal shares: the first finished action reports 1/9, the last 9/9.
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(Progress[i], (i + 1) / 9.f);

    // The new player is uploaded at once; the balances were asked for; the shop items are in
    // the configuration and the store sells the real-money one.
    EXPECT_EQ(Cloud->Count("SetUserData"), 1);
    // The balances do not hold the pipeline back: this request is still open when no action
    // remains, and the coins are checked once it is answered.
    ASSERT_TRUE(Cloud->Answer("GetUserInventory", Reply::Ok));
    EXPECT_EQ(Root->Resolve<Models::CurrencyModel>()->Coins.Value(), 1000);
    auto list = Root->Resolve<Configs::DataHolder>()->GetConfig<Configs::PurchaseList>();
    ASSERT_EQ(list->Items.size(), 2u);
    EXPECT_EQ(list->Items[0].Sku, "coins_pack_2");
    Engine.Step(0.02f);
    EXPECT_TRUE(Root->Resolve<Modules::Purchase::PurchaseService>()->IsInitialized());
    // Compared in order as well: the inventory is asked for before the new player is uploaded.
    EXPECT_EQ(Cloud->Asked,
              (std::vector<std::string>{"Login", "GetTitleData dataholder1.0", "GetShopItems",
                                        "GetUserData base_player_gamestate", "GetUserInventory",
                                        "SetUserData base_player_gamestate"}));
}

TEST_F(LoadActions, AStoredGameStateIsDownloadedAndAPendingLocalCopyWinsAndIsUploadedAtOnce) {
    {
        // The block keeps this manager apart from the one the second run declares below.
        auto& manager = StartPipeline();
        AnswerStartup(GamestateText("FromBackend"));
        ASSERT_TRUE(Engine.RunUntil([&] { return manager.Remaining() == 0; }, 2.f, 0.02f));
        EXPECT_EQ(Root->Resolve<PlayerGamestate>()->Nick.Value().value_or(""), "FromBackend");
        EXPECT_EQ(CreatePlayerSignals, 0);
        EXPECT_EQ(Cloud->Count("SetUserData"), 0);
    }
    // A save of this device never reached the backend: the local copy is taken and sent.
    Utils::LocalSaveHelper::SaveLocal(GamestateText("FromDevice"));
    // This flag makes the saved text count: with it set, the local copy is taken and no
    // GetUserData is sent.
    Utils::LocalSaveHelper::SetShouldLoadLocal(true);
    // The counts below are to cover the second run alone.
    Cloud->Asked.clear();
    // Runs the shorter list of a reconnection, which must honour the pending local copy just as a
    // full start-up does.
    auto& manager = StartPipeline([] {
        auto all = InitApplication::LoadActions::Reconnection();
        return all;
    });
    AnswerStartup();
    ASSERT_TRUE(Engine.RunUntil([&] { return manager.Remaining() == 0; }, 2.f, 0.02f));
    EXPECT_EQ(Root->Resolve<PlayerGamestate>()->Nick.Value().value_or(""), "FromDevice");
    EXPECT_EQ(Cloud->Count("GetUserData"), 0);
    ASSERT_EQ(Cloud->Saved.size(), 1u);  // with Force: no waiting for the save delay
    EXPECT_NE(Cloud->Saved[0].find("FromDevice"), std::string::npos);
}

TEST_F(LoadActions, ARepeatedVocabularyIdKeepsTheTextsBeforeItAndStartUpGoesOn) {
    TestSupport::TempFolder assets;
    // The second row repeats IDS_FIRST, so reading stops there: "Kept" stays, "Again" does not
    // replace it, and IDS_LATER in the third row is not reached, so Get returns its id.
    std::ofstream(assets.Path / "Vocabulary.txt")
        << "IDS_FIRST,Kept\nIDS_FIRST,Again\nIDS_LATER,Lost\n";
    // Swapped before the pipeline starts, so that the vocabulary is read from the temporary
    // folder.
    Root->Unbind<Platform::Resources>();
    Root->Bind<Platform::Resources>().FromInstance(
        std::make_shared<Platform::Resources>(assets.Path));
    Platform::LogCapture log;
    auto& manager = StartPipeline();
    AnswerStartup();
    ASSERT_TRUE(Engine.RunUntil([&] { return manager.Remaining() == 0; }, 2.f, 0.02f))
        << manager.Remaining() << " " << TopPopupText();
    EXPECT_EQ(MachineStateId(), "MenuState");
    EXPECT_TRUE(log.Has(LogLevel::Error,
                        "Vocabulary: repeated id IDS_FIRST; the rest of the file is not read"));
    EXPECT_EQ(Words->Get("IDS_FIRST"), "Kept");
    EXPECT_EQ(Words->Get("IDS_LATER"), "IDS_LATER");
}

// One spoiled answer: the calls before Call succeed, then Call gets Bad with BadText. Reply::Ok
// with a malformed text covers a download that arrives but cannot be parsed.
struct FailureCase {
    // Becomes the suffix of the test's name, so it must be unique among the cases and hold no
    // spaces or punctuation.
    const char* Name;
    const char* Call;
    Reply Bad;
    std::string BadText;
    const char* Popup;
    const char* LogLine;  // a prefix; empty: no error line
};

class LoadActionFailures : public LoadActions, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoadActionFailures, ShowItsPopupAndTheButtonRetriesUntilItWorks) {
    const FailureCase& c = GetParam();
    Platform::LogCapture log;
    auto& manager = StartPipeline();
    // In the order the pipeline makes the calls. Call has to be one of these, or the search for
    // the failing step would run past the end of the vector.
    const std::vector<std::string> steps = {"Login", "GetTitleData", "GetShopItems", "GetUserData"};
    // Only the configuration and the game state need a text that parses; the other two are
    // answered with an empty one.
    auto good = [](const std::string& step) {
        return step == "GetTitleData"  ? ConfigText()
               : step == "GetUserData" ? GamestateText("Again")
                                       : std::string();
    };
    // For GetShopItems, Login and GetTitleData are answered well and failing stops at 2; after the
    // button press the answers start again at index 2.
    std::size_t failing = 0;
    for (; steps[failing] != c.Call; ++failing)
        Answer(steps[failing], Reply::Ok, good(steps[failing]));
    Answer(c.Call, c.Bad, c.BadText);
    Engine.Step(0.02f);
    EXPECT_EQ(TopPopupText(), c.Popup);
    EXPECT_EQ(Windows->Count(), 1);
    // An empty LogLine turns the check round: the popup alone reports the failure and no error may
    // be logged.
    if (*c.LogLine)
        EXPECT_TRUE(log.Contains(c.LogLine));
    else
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
    // Nothing goes on by itself: no retry, no time-out.
    const std::size_t remaining = manager.Remaining();
    StepFor(3.f);
    EXPECT_EQ(manager.Remaining(), remaining);
    EXPECT_FALSE(HasOpen(c.Call));

    PressTopPopup();
    EXPECT_EQ(Windows->Count(), 0);  // the popup closes first
    // The failed call and those after it are answered; steps finished before the failure are not
    // asked for again.
    for (std::size_t i = failing; i < steps.size(); ++i)
        Answer(steps[i], Reply::Ok, good(steps[i]));
    EXPECT_TRUE(Engine.RunUntil([&] { return manager.Remaining() == 0; }, 2.f, 0.02f));
    EXPECT_EQ(Windows->Count(), 0);
    EXPECT_EQ(Root->Resolve<PlayerGamestate>()->Nick.Value().value_or(""), "Again");
}

// The three configuration cases share one popup and the two game state cases another, so within
// such a group the log line is what tells an unusable answer from a failed call.
INSTANTIATE_TEST_SUITE_P(
    EachDownload, LoadActionFailures,
    ::testing::Values(
        FailureCase{"Login", "Login", Reply::Fail, "", "Error / Can't login to your account !", ""},
        FailureCase{"ConfigDownload", "GetTitleData", Reply::Fail, "",
                    "Error / Can't parse configs !", ""},
        FailureCase{"ConfigMissing", "GetTitleData", Reply::Missing, "",
                    "Error / Can't parse configs !", "ParseConfigs: ContainsKey(dataholder)"},
        FailureCase{"ConfigUnreadable", "GetTitleData", Reply::Ok, "{\"_list\": [",
                    "Error / Can't parse configs !", "ParseConfigs: parse error: "},
        FailureCase{"ShopItems", "GetShopItems", Reply::Fail, "",
                    "Error / Can't download shop items !", ""},
        FailureCase{"GameStateDownload", "GetUserData", Reply::Fail, "",
                    "Error / Can't parse playerGamestate !", ""},
        FailureCase{"GameStateUnreadable", "GetUserData", Reply::Ok, "{\"Xp\": \"many\"}",
                    "Error / Can't parse playerGamestate !", "ParsePlayerGamestate: parse error"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(LoadActions, AnUnreadableLocalCopyIsReportedAndTheButtonDownloadsTheBackendsState) {
    Utils::LocalSaveHelper::SaveLocal("not a game state");
    Utils::LocalSaveHelper::SetShouldLoadLocal(true);
    Platform::LogCapture log;
    auto& manager = StartPipeline();
    Answer("Login", Reply::Ok);
    Answer("GetTitleData", Reply::Ok, ConfigText());
    Answer("GetShopItems", Reply::Ok);
    Engine.Step(0.02f);
    EXPECT_TRUE(log.Has(LogLevel::Error, "ParsePlayerGamestate: parse error"));
    EXPECT_EQ(TopPopupText(), "Error / Can't parse playerGamestate !");
    // The popup came from the saved text alone, before anything was asked of the backend.
    EXPECT_EQ(Cloud->Count("GetUserData"), 0);
    // The press has to turn to the backend: trying the same unreadable copy again would bring the
    // popup back without end.
    PressTopPopup();
    Answer("GetUserData", Reply::Ok, GamestateText("FromBackend"));
    ASSERT_TRUE(Engine.RunUntil([&] { return manager.Remaining() == 0; }, 2.f, 0.02f));
    EXPECT_EQ(Root->Resolve<PlayerGamestate>()->Nick.Value().value_or(""), "FromBackend");
}

TEST_F(LoadActions, AnUpdateRequiredStopsTheStartUpForGoodAndEachPressOpensTheStorePage) {
    const struct {
        const char* Name;
        // Alters the otherwise good configuration that is sent as the answer to GetTitleData.
        std::function<void(Configs::DataHolder&)> Edit;
        bool Stops;
    } cases[] = {
        {"update required",
         [](Configs::DataHolder& holder) {
             holder.GetConfig<Configs::ConnectionConfig>()->ShouldUpdateToNewVersion = true;
         },
         true},
        {"no connection settings",
         [](Configs::DataHolder& holder) {
             // A configuration without this record must not be taken as a demand to update, so the
             // run is expected to reach GetShopItems.
             std::erase_if(holder._list, [](const auto& record) {
                 return std::dynamic_pointer_cast<Configs::ConnectionConfig>(record) != nullptr;
             });
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Platform::LogCapture log;
        auto& manager = StartPipeline();
        Answer("Login", Reply::Ok);
        Answer("GetTitleData", Reply::Ok, ConfigText(c.Edit));
        StepFor(1.f, 0.02f);
        if (!c.Stops) {
            EXPECT_TRUE(AwaitRequest("GetShopItems"));
            EXPECT_EQ(Windows->Count(), 0);
            // Skips the clean-up at the end of the loop and leaves this pipeline in the scene, so
            // a case that does not stop has to be the last one.
            continue;
        }
        EXPECT_EQ(TopPopupText(), "Error / You should update app !");
        // Six of the nine actions are left, and the same number is expected after the presses: the
        // button opens the page but does not move the pipeline on.
        EXPECT_EQ(manager.Remaining(), 6u);
        for (int press = 0; press < 3; ++press) {
            PressTopPopup();
            StepFor(1.f, 0.02f);
        }
        // Three presses must give three openings, which also shows that the popup is there again
        // for the next press.
        std::size_t opened = 0;
        for (const auto& line : log.Lines())
            opened += line.Text == "Application: open URL market://details?id=com.bumperrally.game";
        EXPECT_EQ(opened, 3u);
        EXPECT_EQ(manager.Remaining(), 6u);
        EXPECT_EQ(Windows->Count(), 1);
        EXPECT_FALSE(HasOpen("GetShopItems"));
        // A stopped pipeline does not end by itself, so it and its popup are removed before the
        // next case starts its own.
        Engine.Destroy(manager.GetGameObject());
        Windows->HideAll();
        Engine.Step(0.02f);
    }
}

TEST_F(LoadActions, ASecondRunReplacesTheConfigurationAndGameStateBindings) {
    auto& first = StartPipeline();
    AnswerStartup(GamestateText("First"));
    ASSERT_TRUE(Engine.RunUntil([&] { return first.Remaining() == 0; }, 2.f, 0.02f));
    auto holder = Root->Resolve<Configs::DataHolder>();
    auto state = Root->Resolve<PlayerGamestate>();

    // Starts while the bindings of the first run are still in the container, the state a
    // reconnection meets in a running game.
    auto& second = StartPipeline(&InitApplication::LoadActions::Reconnection);
    AnswerStartup(GamestateText("Second"));
    ASSERT_TRUE(Engine.RunUntil([&] { return second.Remaining() == 0; }, 2.f, 0.02f));
    // Compares identity, not content: both runs may receive the same configuration, so a different
    // object is what shows that the binding was replaced.
    EXPECT_NE(Root->Resolve<Configs::DataHolder>(), holder);
    EXPECT_EQ(Root->Resolve<PlayerGamestate>()->Nick.Value().value_or(""), "Second");
    EXPECT_NE(Root->Resolve<PlayerGamestate>(), state);
}
