/*
 * Prepares the player's game state, local save and configuration for tests, on top of the
 * application's root container. The fixture replaces bindings made by the installers with a small
 * fixed configuration and a fake cloud storage. Uploads, payments and inventory reads then wait in
 * that storage's lists until the test answers them, so a test decides when and how each one ends.
 * Preferences live in a temp folder of the fixture's own and are shared with the static save
 * helper, which is cleared again at the end.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/cloud/IUserCloudStorage.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/AttributesList.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/support/AppTest.h"
#include "game/util/LocalSaveHelper.h"
#include "platform/prefs/Preferences.h"

namespace TestSupport {

/// A folder under the system's temp folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        // The process id separates test programs running side by side, the counter separates
        // folders within one: process 4711 gets "bumper-player-test-4711-0", then
        // "bumper-player-test-4711-1".
        Path =
            std::filesystem::temp_directory_path() /
            ("bumper-player-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // Process ids are reused, so a run that ended without its destructors may have left a
        // folder of this name.
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TempFolder() { std::filesystem::remove_all(Path); }
    // A copy would hold the same path, and the first of the two destroyed would remove the other's
    // folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path Path;
};

/// A user storage that keeps every request and lets the test answer it.
class FakeUserCloudStorage final : public CoreEngine::Scripts::Modules::Cloud::IUserCloudStorage {
public:
    // One SetUserData call. The entry stays in the list after its answer, so the indexes of later
    // uploads do not shift.
    struct Upload {
        std::string Key;
        std::string Data;
        Callback OnSuccess;
        Callback OnError;
    };
    // Has no answering helper: the test calls one of the stored callbacks itself, passing the
    // balance on success.
    struct Payment {
        std::string Currency;
        int Amount;
        OnBalance OnSuccess;
        Callback OnError;
    };
    struct InventoryRead {
        OnInventory OnSuccess;
        Callback OnError;
    };

    // Succeeds at once, before the call returns; the error callback is ignored.
    void Login(Callback onSuccess, Callback) override {
        Connected = true;
        if (onSuccess)
            onSuccess();
    }
    bool IsConnected() const override { return Connected; }
    void GetUserInventory(OnInventory onSuccess, Callback onError) override {
        Inventory.push_back({std::move(onSuccess), std::move(onError)});
    }
    // Acts as a storage without any saved data: every key is reported missing, at once, and
    // nothing is recorded.
    void GetUserData(const std::string&, OnText, Callback, Callback hasNotKey) override {
        if (hasNotKey)
            hasNotKey();
    }
    void SetUserData(const std::string& key, const std::string& data, Callback onSuccess,
                     Callback onError) override {
        Uploads.push_back({key, data, std::move(onSuccess), std::move(onError)});
    }
    void MakePayments(const std::string& currency, int amount, OnBalance onSuccess,
                      Callback onError) override {
        Payments.push_back({currency, amount, std::move(onSuccess), std::move(onError)});
    }
    // Neither recorded nor answered, so code that waits for the new balance gets none.
    void AddCurrency(const std::string&, int, OnBalance, Callback) override {}

    /// Answers the upload at `index` (both callbacks are then dropped).
    void AnswerUpload(std::size_t index, bool ok) {
        // An index past the last upload throws std::out_of_range.
        Upload& upload = Uploads.at(index);
        // The callback is moved out and both slots are emptied before the call, because it may
        // start another upload: the list can then reallocate, leaving `upload` dangling. Answering
        // the same index twice does nothing the second time.
        Callback call =
            ok ? std::exchange(upload.OnSuccess, {}) : std::exchange(upload.OnError, {});
        upload.OnSuccess = upload.OnError = {};
        if (call)
            call();
    }

    // Starts as true, so tests need no login; set it to false to play an offline user.
    bool Connected = true;
    std::vector<Upload> Uploads;
    std::vector<Payment> Payments;
    std::vector<InventoryRead> Inventory;
};

/// The root container of the application with a fake user storage, preferences in a temp
/// folder (also behind LocalSaveHelper), a small configuration and a bound game state.
class PlayerTest : public AppTest {
public:
    using PlayerGamestate = CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;

    PlayerTest() {
        using namespace CoreEngine::Scripts;
        Prefs = std::make_shared<Platform::Preferences>(Folder.Path);
        Root->Bind<Platform::Preferences>().FromInstance(Prefs);
        // The helper and the container get the same object, so a save made through one is seen
        // through the other.
        Utils::LocalSaveHelper::SetStore(Prefs);
        // The installers have bound this type already; their binding is removed so that the fake
        // takes its place.
        Root->Unbind<Modules::Cloud::IUserCloudStorage>();
        Root->Bind<Modules::Cloud::IUserCloudStorage>().FromInstance(Storage);

        auto statics = std::make_shared<Configs::StaticDataHolder>();
        auto player = std::make_shared<Configs::PlayerConfig>();
        for (int price : {0, 300, 500}) {
            Configs::PlayerSkin skin;
            skin.Price = price;
            player->Skins.push_back(skin);
        }
        statics->_list.push_back(player);
        Root->Unbind<Configs::StaticDataHolder>();  // three skins priced 0, 300, 500
        Root->Bind<Configs::StaticDataHolder>().FromInstance(statics);
        BindDataHolder(MakeDataHolder(5.f));
        BindGamestate(std::make_shared<PlayerGamestate>());
    }
    // The helper's store is static and would outlive the fixture. Clearing it here, before the
    // members go, keeps the next test from saving into a removed folder.
    ~PlayerTest() override { CoreEngine::Scripts::Utils::LocalSaveHelper::SetStore(nullptr); }

    /// Levels 100, 300, 600 up to 3; four attributes; the given save delay.
    static std::shared_ptr<CoreEngine::Scripts::Configs::DataHolder> MakeDataHolder(float delay) {
        using namespace CoreEngine::Scripts::Configs;
        auto holder = std::make_shared<DataHolder>();
        auto levels = std::make_shared<LevelConfig>();
        levels->MaxLevel = 3;
        // Holds one entry per level, so change it together with MaxLevel.
        levels->XpToLevel = {100.f, 300.f, 600.f};
        auto connection = std::make_shared<ConnectionConfig>();
        connection->DelaySendPlayerGamestate = delay;
        auto attributes = std::make_shared<AttributesList>();
        for (const char* type : {"health", "defence", "attack", "speed"}) {
            Data::AttributeData attribute;
            attribute.Type = type;
            attributes->Attributes.push_back(attribute);
        }
        holder->_list = {levels, connection, attributes};
        return holder;
    }
    // Swaps only the binding; State stays the same object.
    void BindDataHolder(std::shared_ptr<CoreEngine::Scripts::Configs::DataHolder> holder) {
        Root->Unbind<CoreEngine::Scripts::Configs::DataHolder>();
        Root->Bind<CoreEngine::Scripts::Configs::DataHolder>().FromInstance(std::move(holder));
    }
    // Keeps State and the container on one object. Assigning State alone would leave the
    // application working with the old one.
    void BindGamestate(std::shared_ptr<PlayerGamestate> state) {
        Root->Unbind<PlayerGamestate>();
        Root->Bind<PlayerGamestate>().FromInstance(state);
        State = std::move(state);
    }

    TempFolder Folder;
    std::shared_ptr<Platform::Preferences> Prefs;
    std::shared_ptr<FakeUserCloudStorage> Storage = std::make_shared<FakeUserCloudStorage>();
    std::shared_ptr<PlayerGamestate> State;
};

}  // namespace TestSupport
