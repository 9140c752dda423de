// The game's save through its real adapters against the bumper-backend program, which is
// stopped and started again on the same port and database in the middle.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>

#include "game/app/signals/CloudSignal.h"
#include "game/cloud/GuestAccountManager.h"
#include "game/cloud/IUserCloudStorage.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/SendPlayerGamestateModel.h"
#include "game/player/configs/ConnectionConfig.h"
#include "game/player/configs/DataHolder.h"
#include "game/support/AppTest.h"
#include "game/util/LocalSaveHelper.h"
#include "game/util/SerializeHelper.h"
#include "platform/backend/BackendClient.h"
#include "platform/prefs/Preferences.h"
#include "support/ChildProcess.h"
#include "support/PumpUntil.h"
#include "support/StoredGamestate.h"

using namespace CoreEngine::Scripts;
using Modules::BasePlayerGamestate::PlayerGamestate;
using Signals::CloudSignal;

namespace {

namespace fs = std::filesystem;

/// bumper-backend on 127.0.0.1, seeded from the game's seed folder; `port` 0 picks one.
class BackendProgram {
public:
    // Returns once the program has printed its address. On any failure Port stays 0 instead of
    // throwing, and the caller checks it.
    BackendProgram(const fs::path& db, int port)
        : _program({std::string(BUMPER_BINARY_DIR) + "/bin/bumper-backend", "--listen",
                    "127.0.0.1:" + std::to_string(port), "--db", db.string(), "--seed",
                    std::string(BUMPER_SOURCE_DIR) + "/assets/backend", "--quiet"}) {
        std::smatch match;
        if (_program.Pid() <= 0 || !_program.Out())
            return;
        const std::string line = _program.ReadLine();
        if (std::regex_search(line, match, std::regex(R"(listening on 127\.0\.0\.1:(\d+))")))
            Port = std::stoi(match[1].str());
    }
    // Waits for the exit after the signal, so the port and the database file can be used by the
    // next program.
    ~BackendProgram() {
        _program.Signal(SIGTERM);
        _program.Wait(-1);
    }

    int Port = 0;  // 0: it did not start

private:
    TestSupport::ChildProcess _program;
};

// The game's save model with real preferences and a real backend client, on a folder of its own
// that holds both the local profile and the backend's database.
class GameSave : public TestSupport::AppTest {
protected:
    GameSave() {
        Folder = fs::temp_directory_path() / ("bumper-game-save-" + std::to_string(::getpid()));
        fs::remove_all(Folder);
        fs::create_directories(Folder);
        Prefs = std::make_shared<Platform::Preferences>(Folder / "profile");
        Root->Bind<Platform::Preferences>().FromInstance(Prefs);
        // The store is set for the whole process, not for this object, so the destructor has to
        // clear it again.
        Utils::LocalSaveHelper::SetStore(Prefs);
        auto holder = std::make_shared<Configs::DataHolder>();
        auto connection = std::make_shared<Configs::ConnectionConfig>();
        // A short send delay keeps the waits of the test short.
        connection->DelaySendPlayerGamestate = 0.5f;
        holder->_list.push_back(connection);
        Root->Bind<Configs::DataHolder>().FromInstance(holder);
        State = std::make_shared<PlayerGamestate>();
        State->AttributesLevel = {0, 1, 2, 3};
        State->SkinBlock = {false, true, true};
        Root->Bind<PlayerGamestate>().FromInstance(State);
        // Resolved last, after the preferences, configuration and game state have been bound.
        Model = Root->Resolve<Models::SendPlayerGamestateModel>();
    }
    ~GameSave() override {
        // The program is stopped before its database folder is deleted.
        Backend.reset();
        Utils::LocalSaveHelper::SetStore(nullptr);
        fs::remove_all(Folder);
    }
    /// Starts the program and points the game's backend client at it.
    void StartBackend(int port) {
        // The new program is started before the assignment would end an old one, so a restart on
        // the same port needs Backend.reset() first.
        Backend = std::make_unique<BackendProgram>(Folder / "backend.db", port);
        ASSERT_NE(Backend->Port, 0) << "bumper-backend did not start";
        // A restart keeps the bound client, whose address was fixed at the first start. It reaches
        // the new program only if that one takes the same port.
        if (Root->HasBinding<Platform::Backend::BackendClient>())
            return;
        Platform::Backend::BackendClientOptions options;
        options.BaseUrl = Url();
        options.ConnectTimeoutSeconds = 1;
        Root->Bind<Platform::Backend::BackendClient>().FromInstance(
            std::make_shared<Platform::Backend::BackendClient>(options, Engine.Queue()));
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Backend->Port); }
    // Pumps the engine until the condition holds, since login and upload results arrive through
    // its queue. It gives false if that takes too long.
    bool Await(const std::function<bool()>& done) {
        return TestSupport::PumpUntil(Engine, done, 15.0, 0.01f);
    }
    // True when no save waits to be sent and the local copy is not marked for loading.
    bool Clean() const {
        return !Model->ShouldSendPlayerGamestate && !Utils::LocalSaveHelper::GetShouldLoadLocal();
    }
    /// The game-state document the program holds for this device, read as another client would.
    std::string Stored() {
        return TestSupport::StoredGamestate(
            Url(), Root->Resolve<Modules::GuestAccount::GuestAccountManager>()->GuestAccountId(),
            15);
    }

    fs::path Folder;
    std::unique_ptr<BackendProgram> Backend;
    std::shared_ptr<Platform::Preferences> Prefs;
    std::shared_ptr<PlayerGamestate> State;
    std::shared_ptr<Models::SendPlayerGamestateModel> Model;
};

}  // namespace

// Saves once with the backend up and once with it down, then checks that the second save arrives
// after the restart without being requested again.
TEST_F(GameSave, ASaveReachesBumperBackendAsTheExactDocumentAlsoOneMadeWhileItWasDown) {
    StartBackend(0);
    bool loggedIn = false;
    Root->Resolve<Modules::Cloud::IUserCloudStorage>()->Login([&] { loggedIn = true; }, {});
    ASSERT_TRUE(Await([&] { return loggedIn; }));
    // The quotes in the name must survive being written into JSON and read back, as the documents
    // are compared character by character.
    State->Nick.SetValue(std::string("O'Neil \"the\" fast"));
    State->Xp.SetValue(123.5f);
    Bus->Fire(CloudSignal::SendPlayerGamestateSignal(true));
    ASSERT_TRUE(Await([&] { return Clean(); }));
    EXPECT_EQ(Stored(), Utils::SerializeHelper::ToString(*State));

    // The port is kept because it goes away with the Backend object on the next line.
    const int port = Backend->Port;
    Backend.reset();  // the program stops
    State->Xp.SetValue(200.f);
    State->SkinBlock[1] = false;
    Bus->Fire(CloudSignal::SendPlayerGamestateSignal(false));
    // The expected text is taken now, so later changes to the state would show up as a difference.
    const std::string saved = Utils::SerializeHelper::ToString(*State);
    StepFor(2.f, 0.05f);  // the upload and a few retries fail meanwhile
    // With no request in flight, the checks below see the outcome of failed uploads and not one
    // still under way.
    ASSERT_TRUE(Await(
        [&] { return Root->Resolve<Platform::Backend::BackendClient>()->Outstanding() == 0; }));
    // The failed save must still count as unsent, and the local copy must hold the newest state.
    EXPECT_FALSE(Clean());
    EXPECT_EQ(Utils::LocalSaveHelper::LoadLocal(), saved);

    StartBackend(port);  // the same database on the same port
    // No signal is fired here: pumping the engine alone has to get the waiting save uploaded.
    ASSERT_TRUE(Await([&] { return Clean(); }));
    EXPECT_EQ(Stored(), saved);
}
