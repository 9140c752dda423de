/*
 * Puts the start-up load actions in a root container with scripted services and lets a test drive
 * them one request at a time. StartPipeline builds and starts a LoadingManager; cloud requests
 * then stay open in the ScriptedCloud until Answer steps the engine to one and replies, which runs
 * its callbacks. Results are read from Progress, the window stack and the machine state.
 * LocalSaveHelper shares the fixture's preferences through static calls, so the destructor has to
 * take them back.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "game/app/ads/AdsTest.h"
#include "game/app/loading/LoadingManager.h"
#include "game/app/loading/actions/LoadActions.h"
#include "game/app/machine/MachineState.h"
#include "game/cloud/CloudKeys.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/DataHolder.h"
#include "game/support/PlayerTest.h"
#include "game/support/ScriptedCloud.h"
#include "game/support/UiShellTest.h"
#include "game/ui/PopupOnlyTextController.h"
#include "game/util/LocalSaveHelper.h"
#include "game/util/SerializeHelper.h"
#include "platform/ads/AdService.h"
#include "platform/backend/BackendClient.h"
#include "platform/store/SandboxStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace TestSupport {

/// The game's root container with the UI shell, preferences in a temp folder, a scripted
/// backend for both cloud contracts, the sandbox store and journal analytics: what the load
/// actions need, on the manual clock.
class StartupTest : public UiShellTest {
public:
    using DataHolder = CoreEngine::Scripts::Configs::DataHolder;

    // Interfaces the container already binds are unbound before their test double goes in.
    // BackendClient and AdService are bound without that step.
    StartupTest() {
        using namespace CoreEngine::Scripts;
        Prefs = std::make_shared<Platform::Preferences>(Folder.Path);
        Root->Unbind<Platform::Preferences>();
        Root->Bind<Platform::Preferences>().FromInstance(Prefs);
        // The helper is reached without an object, so it is handed the same Preferences instance
        // as the container; saved values then agree whichever way they are read.
        Utils::LocalSaveHelper::SetStore(Prefs);
        // One object stands behind both cloud interfaces, so user and title requests share one
        // queue and keep the order in which they were made.
        Cloud = std::make_shared<ScriptedCloud>(Bus);
        Root->Unbind<Modules::Cloud::IUserCloudStorage>();
        Root->Bind<Modules::Cloud::IUserCloudStorage>().FromInstance(Cloud);
        Root->Unbind<Modules::Cloud::ITitleCloudStorage>();
        Root->Bind<Modules::Cloud::ITitleCloudStorage>().FromInstance(Cloud);
        Root->Unbind<Modules::Analytics::IAnalytics>();
        Root->Bind<Modules::Analytics::IAnalytics>().FromInstance(
            std::make_shared<AdsTestSupport::JournalAnalytics>(Analytics));
        // Purchases are confirmed elsewhere; this client reaches no server.
        Platform::Backend::BackendClientOptions offline;
        offline.BaseUrl = "http://127.0.0.1:9";
        Root->Bind<Platform::Backend::BackendClient>().FromInstance(
            std::make_shared<Platform::Backend::BackendClient>(offline, Engine.Queue()));
        // The menu scene shows ads, as in the client.
        Platform::Ads::AdServiceDef ads;
        ads.Headless = true;
        Root->Bind<Platform::Ads::AdService>().FromInstance(
            std::make_shared<Platform::Ads::AdService>(Engine, ads));
        Platform::Store::SandboxStoreOptions store;
        store.Answer = Platform::Store::DialogAnswer::Buy;
        store.AssetsRoot = std::filesystem::path(BUMPER_SOURCE_DIR) / "assets";
        store.Catalog = {{"coins_pack_2", {"Chest of coins", 199, "USD"}}};
        Store = Platform::Store::SandboxStore::Create(Engine, store);
        Root->Unbind<Platform::Store::IStore>();
        Root->Bind<Platform::Store::IStore>().FromInstance(Store);
        // GetShopItems reads this list when it is answered, not when it is asked, so a test may
        // still change it while the request is open. Only coins_pack_2 has an entry in the store
        // catalogue above, at the same 199; gold_pack_0 is priced in C0.
        Cloud->Items = {ShopItemOf("coins_pack_2", "RM", 199),
                        ShopItemOf("gold_pack_0", "C0", 500)};
    }
    // The helper's store is not tied to the life of the fixture; left in place, it would carry
    // over into the next test.
    ~StartupTest() override { CoreEngine::Scripts::Utils::LocalSaveHelper::SetStore(nullptr); }

    // The price list and the main price are filled from the same arguments so that they agree. The
    // grant does not depend on the sku: gold_pack_0 made with 500 C0 costs 500 C0 and adds 1000
    // C0.
    static CoreEngine::Scripts::Modules::Shop::ShopItem ShopItemOf(const std::string& sku,
                                                                   const std::string& currency,
                                                                   std::uint32_t price) {
        CoreEngine::Scripts::Modules::Shop::ShopItem item;
        item.Sku = sku;
        item.Price = {{currency, price}};
        item.mainCurrency = currency;
        item.mainPrize = price;
        item.addCurrency = "C0";
        item.valueAdd = 1000;
        item.Comsumable = true;
        return item;
    }
    /// The configuration the backend seed serves, changed by `edit` when given.
    static std::string ConfigText(const std::function<void(DataHolder&)>& edit = {}) {
        std::ifstream in(std::filesystem::path(BUMPER_SOURCE_DIR) /
                         "assets/backend/dataholder.json");
        std::ostringstream text;
        text << in.rdbuf();
        // Without an edit the file's text goes out untouched; with one it is parsed, changed and
        // written again, so its layout may differ from the file.
        if (!edit)
            return text.str();
        auto holder = CoreEngine::Scripts::Utils::SerializeHelper::Parse<DataHolder>(text.str());
        EXPECT_TRUE(holder.Ok());
        edit(*holder.Value());
        return CoreEngine::Scripts::Utils::SerializeHelper::ToString(*holder.Value());
    }
    // A default state with only the nick set, in the text form that a GetUserData answer carries.
    static std::string GamestateText(const std::string& nick) {
        CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate state;
        state.Nick.SetValue(nick);
        return CoreEngine::Scripts::Utils::SerializeHelper::ToString(state);
    }

    /// A LoadingManager with the given actions in the active scene, started.
    CoreEngine::Scripts::Modules::LoadingScene::LoadingManager& StartPipeline(
        std::function<CoreEngine::Scripts::Modules::LoadingScene::LoadingManager::ActionList()>
            actions = &CoreEngine::Scripts::InitApplication::LoadActions::Startup) {
        // The object stays unfinished until FinishBuild, so the actions and the progress callback
        // are in place before the manager starts.
        Platform::GameObject& object = Engine.BeginObject(ActiveScene(), "LoadingManager");
        auto& manager =
            object.AddComponent<CoreEngine::Scripts::Modules::LoadingScene::LoadingManager>();
        manager.Actions = std::move(actions);
        Progress.clear();
        _progress = manager.OnProgressUpdate.Add([this](float f) { Progress.push_back(f); });
        Engine.FinishBuild(object, Root.get());
        return manager;
    }
    /// Steps frames until the scripted backend has a request of this call open.
    bool AwaitRequest(const std::string& call) {
        // The request may stand anywhere in the queue, not just at the front. The wait is bounded,
        // so a request that never comes gives false instead of hanging the test.
        return Engine.RunUntil([&] { return Cloud->Next(call) || HasOpen(call); }, 2.f, 0.02f);
    }
    // Names are compared up to the first space, so "GetUserData" also matches a request that
    // carries a key after it.
    bool HasOpen(const std::string& call) const {
        for (const auto& request : Cloud->Open)
            if (request.Call.substr(0, request.Call.find(' ')) == call)
                return true;
        return false;
    }
    /// Waits for a request and answers it.
    void Answer(const std::string& call, Reply reply, const std::string& text = {}) {
        // A failed ASSERT returns from this helper only; the calling test goes on with its next
        // step.
        ASSERT_TRUE(AwaitRequest(call)) << call;
        Cloud->Answer(call, reply, text);
    }
    /// The text popup on top of the window stack; null when the top is something else.
    CoreEngine::Scripts::Views::Popups::PopupOnlyTextController* TopPopup() {
        // The empty check has to come first, because back() on an empty list is undefined.
        if (Windows->Count() == 0 || !Windows->Windows().back())
            return nullptr;
        return Windows->Windows()
            .back()
            ->GetComponent<CoreEngine::Scripts::Views::Popups::PopupOnlyTextController>();
    }
    // Title and text joined by " / ". The "(none)" keeps a comparison readable when no text popup
    // is on top.
    std::string TopPopupText() {
        auto* popup = TopPopup();
        return popup ? popup->Title->Value + " / " + popup->Text->Value : std::string("(none)");
    }
    void PressTopPopup() {
        auto* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->Ok);
        popup->Ok->Press();
    }
    std::string MachineStateId() {
        auto machine = Root->Resolve<CoreEngine::Scripts::Modules::MachineState::MachineState>();
        return machine->Actual() ? machine->Actual()->Id() : std::string("(none)");
    }
    /// Answers the whole start-up for a player the backend has a state of (or none).
    void AnswerStartup(const std::string& gamestate = {}) {
        // Each answer waits for its request, so these lines must follow the order in which
        // start-up asks.
        Answer("Login", Reply::Ok);
        Answer("GetTitleData", Reply::Ok, ConfigText());
        Answer("GetShopItems", Reply::Ok);
        // With the local flag set, no request for the user's state is awaited. Otherwise a call
        // without a gamestate is answered Missing, which runs the callback for an absent key
        // rather than the error path.
        if (!CoreEngine::Scripts::Utils::LocalSaveHelper::GetShouldLoadLocal())
            Answer("GetUserData", gamestate.empty() ? Reply::Missing : Reply::Ok, gamestate);
    }

    TempFolder Folder;
    std::shared_ptr<Platform::Preferences> Prefs;
    std::shared_ptr<ScriptedCloud> Cloud;
    std::shared_ptr<Platform::Store::SandboxStore> Store;
    std::vector<std::string> Analytics;
    // Values reported since the last StartPipeline, in order.
    std::vector<float> Progress;

private:
    // Declared after Progress, so it is destroyed before the list its callback writes to.
    Platform::Subscription _progress;
};

}  // namespace TestSupport
