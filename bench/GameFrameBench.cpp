// The whole frame of the scene "Game" on one of four clients in one room, headless: input,
// driving, physics, network objects and their sync, drawing at 1280x720 to the headless
// renderer (every draw call, sorted and placed; its pixels are filled only when read).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "base/Log.h"
#include "game/app/installers/BindGameInstaller.h"
#include "game/app/installers/CloudContextInstaller.h"
#include "game/app/installers/CoreContextInstaller.h"
#include "game/app/installers/GameInstaller.h"
#include "game/app/signals/CoreGameplaySignals.h"
#include "game/app/signals/PhotonSignal.h"
#include "game/gameplay/CarDestroy.h"
#include "game/gameplay/GameScene.h"
#include "game/gameplay/InputModel.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/DataHolder.h"
#include "game/player/configs/LevelConfig.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/rooms/PhotonCallback.h"
#include "game/rooms/ServerCallbackService.h"
#include "game/rooms/StrayRoomGuard.h"
#include "game/support/MatchClientRoot.h"
#include "game/util/LocalSaveHelper.h"
#include "game/util/RoomClientAccess.h"
#include "platform/audio/AudioManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/di/SceneContext.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/BindRoomClient.h"
#include "platform/rooms/NetworkScene.h"
#include "platform/rooms/RoomClient.h"
#include "platform/rooms/RoomSystem.h"
#include "platform/signals/SignalBus.h"
#include "platform/signals/SignalBusInstaller.h"
#include "platform/ui/Presentation.h"
#include "services/rooms/RoomServer.h"

namespace {

using CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
using Game::Scripts::InputModel;

// Pauses dispatch from within the join callback itself, before the caller's wait loop can notice
// the join. The benchmark resumes it once the scene "Game" is active, so that what the room sends
// meets a scene ready for it.
struct PauseOnJoin final : Platform::Rooms::RoomCallbacks {
    explicit PauseOnJoin(Platform::Rooms::RoomClient& room) : Room(room) {}
    void OnJoinedRoom() override { Room.PauseDispatch(); }
    Platform::Rooms::RoomClient& Room;
};

// One client as the application wires the match: root services, the room client, and the
// scene "Game" filled by GameScene.
struct Client {
    // The order matters: engine and presentation first, then the container and its bindings, then
    // the scenes that use them, and Build and Start last. The member initialisers have already
    // run, so Room, Templates, State and Folder are usable throughout.
    Client(int skin, bool draw) {
        Platform::EngineDef def;
        def.ManualClock = true;
        Engine = std::make_unique<Platform::Engine>(def);
        Platform::PresentationDef presentation;
        presentation.Headless = true;
        presentation.DrawOnlyForScreenshots = !draw;
        // Value aborts with a message in every build if the presentation could not be installed.
        Platform::Presentation::Install(*Engine, presentation).Value();
        Root = Platform::DiContainer::CreateRoot(Engine.get());
        Objects = TestSupport::BindMatchClientRoot(*Root, *Engine, Room, Templates, Folder);
        State->Skin.SetValue(skin);
        State->AttributesLevel = {0, 0, 0, 0};
        Root->Bind<PlayerGamestate>().FromInstance(State);
        auto data = std::make_shared<CoreEngine::Scripts::Configs::DataHolder>();
        auto levels = std::make_shared<CoreEngine::Scripts::Configs::LevelConfig>();
        levels->MaxLevel = 1;
        levels->XpToLevel = {100.f};
        data->_list.push_back(levels);
        Root->Bind<CoreEngine::Scripts::Configs::DataHolder>().FromInstance(data);
        auto statics = std::make_shared<CoreEngine::Scripts::Configs::StaticDataHolder>();
        auto config = std::make_shared<CoreEngine::Scripts::Configs::PlayerConfig>();
        config->Health = {1e9f};  // nobody dies while measured
        config->Defence = config->Attack = config->Speed = {1.f};
        statics->_list.push_back(config);
        // The earlier binding is removed so that the container resolves this car configuration
        // instead.
        Root->Unbind<CoreEngine::Scripts::Configs::StaticDataHolder>();
        Root->Bind<CoreEngine::Scripts::Configs::StaticDataHolder>().FromInstance(statics);
        Engine->AddSystem(std::make_shared<Platform::Rooms::RoomSystem>(Room));
        Engine->Scenes().Register("Empty", [](Platform::Scene&) {});
        // The callback captures this, so a client must stay at its address. The benchmark keeps
        // clients behind unique_ptr, and growing its vector moves only the pointers.
        Engine->Scenes().Register("Game", [this](Platform::Scene& scene) {
            Platform::SceneContext::Install(scene, *Root, [](Platform::DiContainer& container) {
                CoreEngine::Scripts::Context::Bindings::GameInstaller().InstallBindings(container);
            });
            scene.CreateObject("NetworkScene").AddComponent<Platform::Rooms::NetworkScene>();
            Game::Scripts::GameScene::Fill(scene);
        });
        Root->Build();
        Pausing = Room->AddReceiver(Pause);
        // Starts in an empty scene, because "Game" is to be loaded only after the room is joined.
        Engine->Start("Empty");
        Step();
    }
    ~Client() {
        // Destroyed by hand, ahead of the other members: Engine is declared before Root and Room,
        // so by default it would outlive them. The save store is then detached before its folder
        // is deleted.
        Engine.reset();
        CoreEngine::Scripts::Utils::LocalSaveHelper::SetStore(nullptr);
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    void Step() {
        // Several clients share this process and take turns, so the static room access is set to
        // this client's room for just the length of its step.
        CoreEngine::Scripts::Utils::RoomClientAccess::Scope scope(Room);
        Engine->Step(1.f / 60.f);
    }

    // The process id separates concurrent runs and the static counter separates clients within
    // one, giving names that end in "-4242-0", "-4242-1" and so on.
    std::filesystem::path Folder = [] {
        static int count = 0;
        return std::filesystem::temp_directory_path() /
               ("bumper-match-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    }();
    std::unique_ptr<Platform::Engine> Engine;
    std::shared_ptr<Platform::DiContainer> Root;
    std::shared_ptr<PlayerGamestate> State = std::make_shared<PlayerGamestate>();
    std::shared_ptr<Platform::Resources> Templates =
        std::make_shared<Platform::Resources>(Platform::Resources::Located());
    std::shared_ptr<Platform::Rooms::NetworkObjects> Objects;
    std::shared_ptr<Platform::Rooms::RoomClient> Room =
        std::make_shared<Platform::Rooms::RoomClient>();
    // Declared after Room, which it dereferences when initialised, and before Pausing, so that the
    // subscription is dropped while the receiver still exists.
    PauseOnJoin Pause{*Room};
    Platform::Subscription Pausing;
};

// Argument 1: drawn every frame; 0: everything but the drawing.
void BM_GameFrameFourCarsHeadless(benchmark::State& state) {
    Platform::Log::SetStderr(false);
    Services::Rooms::RoomServerConfig config;
    config.ListenHost = "127.0.0.1";
    // Port 0 lets the system pick a free one; clients read the actual address from the server
    // after Start.
    config.ListenPort = 0;
    config.Workers = 1;
    Services::Rooms::RoomServer server(config);
    if (!server.Start()) {
        state.SkipWithError("room server did not start");
        return;
    }
    // Declared after the server, so that an early return also destroys the clients first.
    std::vector<std::unique_ptr<Client>> clients;
    auto stepAll = [&] {
        for (auto& client : clients)
            client->Step();
    };
    // Steps every client created so far, not just the one waited for, so those already in the room
    // keep running. Gives up after 15 seconds, and tests the condition once more at the end so
    // that success on the last step still counts.
    auto until = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            stepAll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    };
    for (int i = 0; i < 4; ++i) {
        // Only client 0 can draw, and only when the argument is 1; the index also serves as the
        // skin, 0 to 3.
        clients.push_back(std::make_unique<Client>(i, i == 0 && state.range(0) == 1));
        Client& client = *clients.back();
        Platform::Rooms::RoomClientSettings settings;
        settings.Address = server.Address().ToString();
        client.Room->ConnectUsingSettings(settings, "1.0");
        until([&] { return client.Room->IsConnectedAndReady(); });
        client.Room->JoinOrCreateRoom("room_1_0", {4});
        until([&] { return client.Room->InRoom(); });
        client.Engine->Scenes().LoadSceneAsync("Game");
        until([&] {
            const Platform::Scene* scene = client.Engine->Scenes().ActiveScene();
            return scene && scene->Name() == "Game";
        });
        // Releases the dispatch that PauseOnJoin stopped; without it this client would stay
        // paused.
        client.Room->ResumeDispatch();
    }
    // Client 0 is the one measured, so it is enough that its own world holds all four cars.
    if (!until([&] { return clients[0]->Engine->FindObjectsOfType<CarDestroy>().size() == 4; })) {
        state.SkipWithError("the four cars did not all arrive");
        return;
    }
    // Every car drives round in a wide circle (the input state is the process's, so all share it).
    InputModel::Up = 1.f;
    InputModel::Left = 0.4f;
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Only client 0's step is timed. The other three run after the clock is read, so they keep
        // driving and sending without adding to the result.
        clients[0]->Step();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames.push_back(seconds);
        state.SetIterationTime(seconds);
        for (std::size_t i = 1; i < clients.size(); ++i)
            clients[i]->Step();
    }
    // Sorted so that percentiles can be read by index: with 1200 frames the median is element 600
    // and the 99th percentile element 1188. The factor 1e3 turns seconds into milliseconds.
    std::sort(frames.begin(), frames.end());
    if (!frames.empty()) {
        state.counters["median_ms"] = frames[frames.size() / 2] * 1e3;
        state.counters["p99_ms"] = frames[frames.size() * 99 / 100] * 1e3;
    }
    // The input state outlives this call, so it is cleared lest the next argument's run begin with
    // the cars already driving.
    InputModel::Reset();
    clients.clear();
}
// The fixed count spares the costly room setup from being repeated while the library looks for an
// iteration count, and gives both arguments the same number of frames for their percentiles.
BENCHMARK(BM_GameFrameFourCarsHeadless)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1200);

}  // namespace
