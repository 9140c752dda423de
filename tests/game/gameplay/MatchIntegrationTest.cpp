// Two clients' game scenes in one process over a room server on 127.0.0.1 (ephemeral ports):
// each creates its own car, judges its own crashes and tells the other of deaths and revivals.
// Each engine runs on its own manual clock; the network is waited for in real time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Log.h"
#include "game/app/installers/BindGameInstaller.h"
#include "game/app/installers/CloudContextInstaller.h"
#include "game/app/installers/CoreContextInstaller.h"
#include "game/app/installers/GameInstaller.h"
#include "game/app/signals/CoreGameplaySignals.h"
#include "game/app/signals/PhotonSignal.h"
#include "game/gameplay/CarBehavior.h"
#include "game/gameplay/CarDestroy.h"
#include "game/gameplay/EffectFade.h"
#include "game/gameplay/GameScene.h"
#include "game/gameplay/InputModel.h"
#include "game/gameplay/SpawnManager.h"
#include "game/gameplay/SpawnPoint.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "game/rooms/GameEventCode.h"
#include "game/rooms/PhotonCallback.h"
#include "game/rooms/ServerCallbackService.h"
#include "game/rooms/StrayRoomGuard.h"
#include "game/support/MatchClientRoot.h"
#include "game/util/LocalSaveHelper.h"
#include "game/util/RoomClientAccess.h"
#include "platform/audio/AudioManager.h"
#include "platform/backend/BackendClient.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/di/SceneContext.h"
#include "platform/physics/Collision2D.h"
#include "platform/prefs/Preferences.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/BindRoomClient.h"
#include "platform/rooms/NetworkObjects.h"
#include "platform/rooms/NetworkScene.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomClient.h"
#include "platform/rooms/RoomSystem.h"
#include "platform/signals/SignalBus.h"
#include "platform/signals/SignalBusInstaller.h"
#include "services/rooms/RoomServer.h"
#include "tests/services/rooms/RoomTestSupport.h"

namespace GameplayTests {
namespace {

using CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
using CoreEngine::Scripts::Signals::CoreGameplaySignals;
using Game::Scripts::InputModel;
using Game::Scripts::ServerCallbackService;
using Platform::GameObject;

// Holds the room's messages back from the moment of joining, as the application does while
// it loads the game scene.
struct PauseOnJoin final : Platform::Rooms::RoomCallbacks {
    explicit PauseOnJoin(Platform::Rooms::RoomClient& room) : Room(room) {}
    // Pausing inside the join callback leaves no moment in which a message could be handled before
    // the game scene exists; InGame resumes the dispatch once that scene is active.
    void OnJoinedRoom() override { Room.PauseDispatch(); }
    Platform::Rooms::RoomClient& Room;
};

// One client: its engine, root container and game scene, as the application builds them, with
// full life 100 (health level 0) or 120 (level 1) and defence 1 or 0.5.
struct Client {
    // Order matters here: the test's values replace bindings before Build, the scenes are
    // registered before Start, and the pausing receiver is added before InGame connects.
    explicit Client(int skin, int defenceLevel) {
        Platform::EngineDef def;
        // Time moves only by the seconds given to Step, so a test can jump through a timer of
        // seconds in one call.
        def.ManualClock = true;
        Engine = std::make_unique<Platform::Engine>(def);
        Root = Platform::DiContainer::CreateRoot(Engine.get());
        Objects = TestSupport::BindMatchClientRoot(*Root, *Engine, Room, Templates, Folder);
        State->Skin.SetValue(skin);
        // Only the second level varies: 0 picks defence 1 and 1 picks 0.5. The first stays 0,
        // which gives a full life of 100.
        State->AttributesLevel = {0, defenceLevel, 0, 0};
        Root->Bind<PlayerGamestate>().FromInstance(State);
        auto statics = std::make_shared<CoreEngine::Scripts::Configs::StaticDataHolder>();
        auto config = std::make_shared<CoreEngine::Scripts::Configs::PlayerConfig>();
        config->Health = {100.f, 120.f};
        config->Defence = {1.f, 0.5f};
        config->Attack = {1.f};
        config->Speed = {1.f};
        statics->_list.push_back(config);
        // The type is unbound first, so that the values above are the only ones bound for it.
        Root->Unbind<CoreEngine::Scripts::Configs::StaticDataHolder>();
        Root->Bind<CoreEngine::Scripts::Configs::StaticDataHolder>().FromInstance(statics);
        Engine->AddSystem(std::make_shared<Platform::Rooms::RoomSystem>(Room));
        Engine->Scenes().Register("Empty", [](Platform::Scene&) {});
        Engine->Scenes().Register("Game", [this](Platform::Scene& scene) {
            Platform::SceneContext::Install(scene, *Root, [](Platform::DiContainer& container) {
                CoreEngine::Scripts::Context::Bindings::GameInstaller().InstallBindings(container);
            });
            // Subscribed before Fill, so that a car announced while the scene is being filled is
            // not missed.
            Created = scene.Container()
                          ->Resolve<Platform::SignalBus>()
                          ->Subscribe<CoreGameplaySignals::MyPlayerCreated>(
                              [this](const CoreGameplaySignals::MyPlayerCreated& signal) {
                                  Announced = signal.Player.Get();
                              });
            scene.CreateObject("NetworkScene").AddComponent<Platform::Rooms::NetworkScene>();
            Game::Scripts::GameScene::Fill(scene);
        });
        Root->Build();
        Bus = Root->Resolve<Platform::SignalBus>();
        Pausing = Room->AddReceiver(Pause);
        Engine->Start("Empty");
        Step();
    }
    // The engine goes first, while the container, the room and the other members it worked with
    // still exist. The error code keeps a failed removal of the folder from throwing out of the
    // destructor.
    ~Client() {
        Engine.reset();
        CoreEngine::Scripts::Utils::LocalSaveHelper::SetStore(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    // The static event helpers send on this client's room connection while it runs.
    void Step(float seconds = 1.f / 60.f) {
        CoreEngine::Scripts::Utils::RoomClientAccess::Scope scope(Room);
        Engine->Step(seconds);
    }
    int Actor() const { return Room->LocalPlayer() ? Room->LocalPlayer()->ActorNumber : 0; }
    std::vector<CarDestroy*> Cars() const { return Engine->FindObjectsOfType<CarDestroy>(); }
    // Finds a car by the actor that owns it; null until this client has its copy, which is what
    // the last wait in InGame tests for.
    CarDestroy* CarOf(int actor) const {
        for (CarDestroy* car : Cars())
            if (car->OwnerActor() == actor)
                return car;
        return nullptr;
    }
    // Has no check for null: for use once InGame has seen the car appear, and not after the car is
    // destroyed.
    CarDestroy& Own() const { return *CarOf(Actor()); }
    // Sparks are told by the object name alone, so those created here and those that came over the
    // network count alike.
    int Sparks() const {
        int count = 0;
        Engine->ForEachActiveObject([&](GameObject& o) { count += o.Name() == "Collision"; });
        return count;
    }
    ServerCallbackService& Events() const {
        return *Engine->Scenes().ActiveScene()->Container()->Resolve<ServerCallbackService>();
    }
    // A crash of a car as its physics would report it.
    void Crash(CarDestroy& car, Platform::Vec2 relative, int contacts) {
        // A crash is played outside Step and needs a scope of its own: a car that dies of it
        // announces that through the static helpers.
        CoreEngine::Scripts::Utils::RoomClientAccess::Scope scope(Room);
        Platform::Collision2D collision;
        collision.RelativeVelocity = relative;
        // Contacts lie one unit apart at (0, 2), (1, 2) and so on. With 0 the speed still costs
        // life, but no spark is left.
        for (int i = 0; i < contacts; ++i)
            collision.Contacts.push_back({{1.f * static_cast<float>(i), 2.f}, {0.f, 1.f}, 0.f});
        car.OnCollisionEnter2D(collision);
    }

    // The process id separates test runs side by side and the counter separates the clients of one
    // run.
    std::filesystem::path Folder = [] {
        static int count = 0;
        return std::filesystem::temp_directory_path() /
               ("bumper-match-" + std::to_string(::getpid()) + "-" + std::to_string(count++));
    }();
    // Members are destroyed in reverse order, which would leave the engine until after the root
    // and the room; that is why the destructor resets it by hand.
    std::unique_ptr<Platform::Engine> Engine;
    std::shared_ptr<Platform::DiContainer> Root;
    std::shared_ptr<PlayerGamestate> State = std::make_shared<PlayerGamestate>();
    std::shared_ptr<Platform::Resources> Templates =
        std::make_shared<Platform::Resources>(std::filesystem::path(BUMPER_SOURCE_DIR) / "assets");
    std::shared_ptr<Platform::Rooms::RoomClient> Room =
        std::make_shared<Platform::Rooms::RoomClient>();
    std::shared_ptr<Platform::Rooms::NetworkObjects> Objects;
    std::shared_ptr<Platform::SignalBus> Bus;
    Platform::Subscription Created;
    // Set by the MyPlayerCreated handler; null until the scene announces the driven car.
    GameObject* Announced = nullptr;
    PauseOnJoin Pause{*Room};
    Platform::Subscription Pausing;
};

// Both halves count: the wreck must be shown and the normal skin hidden. A null car is not
// wrecked, so a wait for !Wrecked also ends if the car is gone.
bool Wrecked(const CarDestroy* car) {
    return car && car->deadskin && car->deadskin->ActiveSelf() && !car->skin->ActiveSelf();
}

// Owns a room server and the clients joined to it. InGame brings a client all the way into the
// match, Until keeps every client stepping while the network works, and crashes are then played by
// hand. InputModel is static and so common to all clients in the process, which is why it is reset
// before and after each test.
class MatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::SetStderr(false);
        InputModel::Reset();
        Services::Rooms::RoomServerConfig config;
        config.ListenHost = "127.0.0.1";
        // Port 0 lets the system pick a free one, which InGame reads back from the server's
        // address.
        config.ListenPort = 0;
        config.Workers = 1;
        server = std::make_unique<Services::Rooms::RoomServer>(config);
        auto started = server->Start();
        ASSERT_TRUE(started.Ok()) << started.ErrorText();
    }
    void TearDown() override {
        // The clients go while the server they are connected to still runs.
        clients.clear();
        server.reset();
        InputModel::Reset();
        Platform::Log::SetStderr(true);
    }
    void StepAll(float seconds = 1.f / 60.f) {
        for (auto& client : clients)
            client->Step(seconds);
    }
    // The limit is real time, but each round also moves every engine by 1/60 s, so game timers run
    // on during a wait.
    bool Until(const std::function<bool()>& done, double seconds = 15) {
        return RoomTests::WaitUntil(
            done, [this] { StepAll(); }, seconds);
    }
    // A client that joined the room and loaded the game scene.
    Client& InGame(int skin, int defenceLevel = 0) {
        // Stored before it connects, because Until steps only what is in the list. The list holds
        // pointers, so references given out earlier stay valid when it grows.
        clients.push_back(std::make_unique<Client>(skin, defenceLevel));
        Client& client = *clients.back();
        Platform::Rooms::RoomClientSettings settings;
        settings.Address = server->Address().ToString();
        settings.ConnectTimeout = 10;
        // Checked with EXPECT, as ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(client.Room->ConnectUsingSettings(settings, "1.0"));
        EXPECT_TRUE(Until([&] { return client.Room->IsConnectedAndReady(); }));
        // The same name for everyone: the first client creates the room and the later ones join
        // it.
        EXPECT_TRUE(client.Room->JoinOrCreateRoom("room_1_0", {4}));
        EXPECT_TRUE(Until([&] { return client.Room->InRoom(); }));
        client.Engine->Scenes().LoadSceneAsync("Game");
        EXPECT_TRUE(Until([&] {
            const Platform::Scene* scene = client.Engine->Scenes().ActiveScene();
            return scene && scene->Name() == "Game";
        }));
        client.Room->ResumeDispatch();
        EXPECT_TRUE(Until([&] { return client.CarOf(client.Actor()) != nullptr; }));
        return client;
    }

    std::unique_ptr<Services::Rooms::RoomServer> server;
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(MatchTest, EachClientCreatesItsOwnCarAndSeesTheOther) {
    Client& a = InGame(2);
    // Lowered before b joins, so that the refill checked below shows.
    a.State->Life.SetValue(40.f);
    Client& b = InGame(7);
    ASSERT_TRUE(Until([&] { return a.Cars().size() == 2 && b.Cars().size() == 2; }));

    // The template of each skin; tag and name "Player" only where the car is driven.
    for (Client* client : {&a, &b}) {
        GameObject& own = client->Own().GetGameObject();
        EXPECT_EQ(own.Name(), "Player");
        EXPECT_TRUE(own.CompareTag("Player"));
        EXPECT_EQ(client->Announced, &own);
        EXPECT_TRUE(own.GetComponent<CarBehavior>()->Enabled());
        const CarDestroy* other = client->CarOf(client == &a ? b.Actor() : a.Actor());
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(other->GetGameObject().CompareTag("Player"));
        EXPECT_FALSE(other->GetComponent<CarBehavior>()->Enabled());  // driven by its owner
    }
    // Skin 7 lands on the template Car0, while 2 has a Car2 of its own.
    EXPECT_EQ(a.Own().GetComponent<Platform::Rooms::NetworkView>()->Path(), "Prefabs/Car2");
    EXPECT_EQ(b.Own().GetComponent<Platform::Rooms::NetworkView>()->Path(), "Prefabs/Car0");
    EXPECT_EQ(b.CarOf(a.Actor())->GetGameObject().Name(), "Car2");
    // Another player's car appearing refilled the local life.
    EXPECT_FLOAT_EQ(a.State->Life.Value(), 100.f);

    // With every point used, the car still finds a place.
    auto* manager = a.Engine->FindObjectOfType<Game::Scripts::SpawnManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_GE(manager->Points.size(), 40u);
    for (auto& point : manager->Points)
        point->IsUsed = true;
    EXPECT_NE(manager->GetEmptySpawnPoint(), nullptr);
    // With a single free point the answer is fixed, however the manager chooses among free ones.
    manager->Points[7]->IsUsed = false;
    EXPECT_EQ(manager->GetEmptySpawnPoint(), manager->Points[7].Get());
    // A new master client frees every point.
    a.Root->Resolve<CoreEngine::Scripts::Modules::Game::PhotonCallback>()
        ->OnMasterClientSwitchedAction.Invoke(*a.Room->LocalPlayer());
    EXPECT_TRUE(std::none_of(manager->Points.begin(), manager->Points.end(),
                             [](const auto& point) { return point->IsUsed; }));
}

TEST_F(MatchTest, CrashesCostTheOwnersLifeAndLeaveOneSparkPerContact) {
    Client& a = InGame(0);
    Client& b = InGame(1, 1);  // defence 0.5
    ASSERT_TRUE(Until([&] { return a.Cars().size() == 2 && b.Cars().size() == 2; }));

    // The length of (30, 40) is 50, and at defence 1 that costs 5 of 100. The same speed costs b
    // half, 2.5.
    a.Crash(a.Own(), {30.f, 40.f}, 2);  // relative speed 50
    EXPECT_FLOAT_EQ(a.State->Life.Value(), 95.f);
    EXPECT_EQ(a.Sparks(), 2);
    EXPECT_TRUE(Until([&] { return b.Sparks() == 2; }));  // network objects, seen by all
    b.Crash(b.Own(), {0.f, 50.f}, 1);
    EXPECT_FLOAT_EQ(b.State->Life.Value(), 97.5f);

    a.Crash(a.Own(), {}, 2);  // touching without speed
    EXPECT_FLOAT_EQ(a.State->Life.Value(), 95.f);
    EXPECT_EQ(a.Sparks(), 2);
    a.Crash(*a.CarOf(b.Actor()), {30.f, 40.f}, 2);  // another client's car: not ours to judge
    EXPECT_FLOAT_EQ(a.State->Life.Value(), 95.f);
    EXPECT_EQ(a.Sparks(), 2);

    // The sparks remove themselves everywhere after 1.5 s.
    for (int i = 0; i < 100; ++i)
        StepAll(0.02f);
    // The loop above has moved the clocks by 100 x 0.02 = 2 s, past the sparks' time; the wait is
    // for removals still on the network.
    EXPECT_TRUE(Until([&] { return a.Sparks() == 0 && b.Sparks() == 0; }));

    // Twenty such hits wreck the car.
    a.State->Life.SetValue(100.f);
    // 19 x 5 = 95 leaves 5, and the next hit brings exactly 0, which already counts as dead. No
    // contacts, so no sparks pile up.
    for (int i = 0; i < 19; ++i)
        a.Crash(a.Own(), {30.f, 40.f}, 0);
    EXPECT_FALSE(Wrecked(&a.Own()));
    a.Crash(a.Own(), {30.f, 40.f}, 0);
    EXPECT_TRUE(Wrecked(&a.Own()));
}

TEST_F(MatchTest, AWreckedCarIsAnnouncedAndComesBackAfterThreeSecondsOnEachTimer) {
    Client& a = InGame(0);
    Client& b = InGame(0);
    ASSERT_TRUE(Until([&] { return a.Cars().size() == 2 && b.Cars().size() == 2; }));
    const int actorA = a.Actor();

    a.State->Life.SetValue(1.f);
    a.Crash(a.Own(), {0.f, 20.f}, 1);
    EXPECT_TRUE(Wrecked(&a.Own()));
    EXPECT_TRUE(InputModel::Block);
    ASSERT_TRUE(Until([&] { return Wrecked(b.CarOf(actorA)); }));
    EXPECT_FALSE(Wrecked(&b.Own()));  // only the car the event names
    EXPECT_FALSE(b.Engine->FindObjectsOfType<Game::Scripts::EffectFade>().empty());  // explosion

    // Hit again while wrecked: it dies again, with a timer of its own, 1 s later.
    a.Step(1.f);
    a.Crash(a.Own(), {0.f, 20.f}, 0);
    EXPECT_LE(a.State->Life.Value(), 0.f);

    // Only a is stepped here, so b's clock stands still while a's runs on.
    a.Step(1.9f);  // 2.9 s after the first death
    EXPECT_TRUE(Wrecked(&a.Own()));
    a.Step(0.2f);  // the first timer
    EXPECT_FALSE(Wrecked(&a.Own()));
    EXPECT_FALSE(InputModel::Block);
    EXPECT_FLOAT_EQ(a.State->Life.Value(), 100.f);
    ASSERT_TRUE(Until([&] { return !Wrecked(b.CarOf(actorA)); }));  // CarAlife arrived
    // The first revival left 100; without lowering it the second refill could not be seen.
    a.State->Life.SetValue(60.f);
    a.Step(1.f);  // the second timer revives (and refills) it again
    EXPECT_FLOAT_EQ(a.State->Life.Value(), 100.f);

    // An announcement naming another actor leaves this car alone.
    a.Events().OnEvent(Game::Scripts::GameEventCode::CarDestroy,
                       Protocol::Rooms::ValueArray{Protocol::Rooms::Value(std::int32_t{b.Actor()})},
                       b.Actor());
    // The event was handed to a alone, so b's car is a wreck only on a's screen.
    EXPECT_TRUE(Wrecked(a.CarOf(b.Actor())));
    EXPECT_FALSE(Wrecked(&a.Own()));

    // A car destroyed while wrecked lets go of the pedals.
    a.Crash(a.Own(), {0.f, 2000.f}, 0);
    EXPECT_TRUE(InputModel::Block);
    a.Engine->Destroy(a.Own().GetGameObject());
    // One step of 1/60 s is far from the 3 s of the revival timer, so it is the destruction that
    // lifts the block.
    a.Step();
    EXPECT_FALSE(InputModel::Block);
}

}  // namespace
}  // namespace GameplayTests
