// Network objects, their sync and the room system between engines in one process, over a room
// server on 127.0.0.1 with ephemeral ports. Each engine runs on its own manual clock; all of
// them step together while a test waits for the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "tests/platform/physics/PhysicsFixture.h"
#include "tests/platform/rooms/NetworkTestSupport.h"
#include "tests/services/rooms/RoomTestSupport.h"

namespace NetworkTests {
namespace {

using Protocol::Rooms::Value;
using Services::Rooms::RoomServer;
using Services::Rooms::RoomServerConfig;

// What a client's receivers heard, one line each, with the engine frame it came in.
struct Notes final : RoomCallbacks {
    explicit Notes(Platform::Engine& engine) : Engine(engine) {}
    Platform::Engine& Engine;
    std::vector<std::string> Lines;
    std::function<void()> OnJoined;
    std::map<int, std::vector<std::int32_t>> StateTimes;  // by view id

    // Matches a whole line, so the callbacks' plain lines can be found this way, while a line from
    // Write ends in its frame number and needs a prefix search.
    bool Has(const std::string& line) const {
        return std::find(Lines.begin(), Lines.end(), line) != Lines.end();
    }
    // A line written in frame 12 reads "update @12". Two lines with the same suffix came in the
    // same frame, and their order in Lines tells which came first.
    void Write(const std::string& line) {
        Lines.push_back(line + " @" + std::to_string(Engine.GetTime().FrameCount));
    }
    void OnConnectedToMaster() override { Lines.push_back("connected"); }
    // The hook runs inside the callback, so a test can act on the client before control goes back
    // to the dispatch that reported the join.
    void OnJoinedRoom() override {
        Lines.push_back("joined");
        if (OnJoined)
            OnJoined();
    }
    void OnLeftRoom() override { Lines.push_back("left room"); }
    void OnDisconnected(DisconnectCause cause) override {
        Lines.push_back(std::string("disconnected: ") + ToString(cause));
    }
    // Times are kept in the order of arrival, in milliseconds of the sender's physics time, so
    // neighbouring entries give the sending interval.
    void OnObjectState(const ObjectState& state) override {
        StateTimes[state.ViewId].push_back(state.Time);
    }
};

// Notes each of its frames' Update with the frame number.
class FrameProbe final : public Component {
public:
    explicit FrameProbe(Notes& notes) : _notes(notes) {}
    void Update() override { _notes.Write("update"); }

private:
    Notes& _notes;
};

// One client with its engine and what it heard. The member order matters: Heard takes the engine
// out of Peer, so Peer is built first, and on the way out Receiver ends its subscription before
// Heard and then Peer go.
struct Player {
    explicit Player(const std::string& name) : Peer(name), Heard(*Peer.Engine) {
        Peer.Client->SetNickName(name);
        Receiver = Peer.Client->AddReceiver(Heard);
    }
    // Gives 0 while the client has no local player.
    int Actor() const {
        const RoomPlayer* local = Peer.Client->LocalPlayer();
        return local ? local->ActorNumber : 0;
    }
    EnginePeer Peer;
    Notes Heard;
    Subscription Receiver;
};

// Each test gets its own server and adds players to it. Waiting goes through Until, which steps
// every player, so one client's progress never depends on a test stepping the others by hand.
class NetworkObjectsLive : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderr(false);
        RoomServerConfig config;
        config.ListenHost = "127.0.0.1";
        // Port 0 lets the system pick a free port, so the address is known only after Start;
        // Settings reads it from the server.
        config.ListenPort = 0;
        config.Workers = 2;
        server = std::make_unique<RoomServer>(config);
        auto started = server->Start();
        ASSERT_TRUE(started.Ok()) << started.ErrorText();
    }
    void TearDown() override {
        // Clients go first, while the server they talk to still exists.
        players.clear();
        server.reset();
        Log::SetStderr(true);
    }

    RoomClientSettings Settings() const {
        RoomClientSettings settings;
        settings.Address = server->Address().ToString();
        settings.ConnectTimeout = 10;
        return settings;
    }
    void StepAll() {
        for (auto& player : players)
            player->Peer.Step();
    }
    // Steps all the players until the condition holds, and gives false if the seconds run out
    // first. Conditions are evaluated repeatedly, so they should only look at state.
    bool Until(const std::function<bool()>& done, double seconds = 15) {
        return RoomTests::WaitUntil(
            done, [this] { StepAll(); }, seconds);
    }
    // Adds a player without connecting it. The vector holds pointers, so the returned reference
    // stays good when later players make it grow.
    Player& Add(const std::string& name) {
        players.push_back(std::make_unique<Player>(name));
        return *players.back();
    }
    // Connects a player and brings it into the shared room. The checks are EXPECT, not ASSERT,
    // because ASSERT needs a function returning void; after a failure the player is still returned
    // and the test goes on.
    Player& Joined(const std::string& name, std::function<void(Player&)> onJoined = {}) {
        Player& player = Add(name);
        // Set before connecting, so the join can't come in ahead of the hook.
        if (onJoined)
            player.Heard.OnJoined = [&player, onJoined] { onJoined(player); };
        EXPECT_TRUE(player.Peer.Client->ConnectUsingSettings(Settings(), "1.0"));
        EXPECT_TRUE(Until([&] { return player.Heard.Has("connected"); })) << name;
        // Every player names the same room, so the first one creates it and the later ones join
        // it.
        EXPECT_TRUE(player.Peer.Client->JoinOrCreateRoom("room_1_0", {4}));
        EXPECT_TRUE(Until([&] { return player.Peer.Client->InRoom(); })) << name;
        return player;
    }
    // Waits until every player of the room knows every other one.
    void Settle() {
        EXPECT_TRUE(Until([&] {
            // A player outside a room passes at once. For the others, the size of their player
            // list must equal the number of players in a room: with two joined, both must list 2.
            return std::all_of(players.begin(), players.end(), [&](const auto& p) {
                return !p->Peer.Client->InRoom() ||
                       p->Peer.Client->Players().size() ==
                           static_cast<std::size_t>(std::count_if(
                               players.begin(), players.end(),
                               [](const auto& q) { return q->Peer.Client->InRoom(); }));
            });
        }));
    }
    // Gives 0 when the object could not be made, so callers that skip the Ok check carry on with
    // view id 0.
    static int ViewOf(const Result<GameObject*>& made) {
        return made.Ok() ? made.Value()->GetComponent<NetworkView>()->ViewId() : 0;
    }

    std::unique_ptr<RoomServer> server;
    std::vector<std::unique_ptr<Player>> players;
};

TEST_F(NetworkObjectsLive, AnObjectMadeByOneClientAppearsOnTheOtherInjectedByItsScene) {
    Player& a = Joined("a");
    Player& b = Joined("b");
    Settle();
    // Position and angle differ from the defaults, so a copy made without them would fail the
    // checks at the end.
    auto made = a.Peer.Objects->Instantiate("Prefabs/Car0", {1, 2, 0}, 90.f);
    ASSERT_TRUE(made.Ok()) << made.ErrorText();
    const int viewId = ViewOf(made);
    const NetworkView& mine = *made.Value()->GetComponent<NetworkView>();
    EXPECT_TRUE(mine.IsMine());
    EXPECT_EQ(mine.OwnerActor(), a.Actor());
    EXPECT_EQ(made.Value()->GetComponent<Seat>()->Service->Owner, "a");
    EXPECT_EQ(a.Peer.Copy(viewId), made.Value());

    ASSERT_TRUE(Until([&] { return b.Peer.Copy(viewId) != nullptr; }));
    GameObject& copy = *b.Peer.Copy(viewId);
    // Children are included, so injection is checked on nested seats as well as on the root's.
    for (Seat* seat : copy.GetComponentsInChildren<Seat>()) {
        ASSERT_TRUE(seat->Service);
        EXPECT_EQ(seat->Service->Owner, "b");  // b's scene container, not a's
    }
    const NetworkView& theirs = *b.Peer.Objects->FindView(viewId);
    EXPECT_FALSE(theirs.IsMine());
    EXPECT_EQ(theirs.OwnerActor(), a.Actor());
    EXPECT_EQ(theirs.Path(), "Prefabs/Car0");
    EXPECT_EQ(copy.GetComponent<Seat>()->PositionAtAwake, Vec3(1, 2, 0));
    EXPECT_FLOAT_EQ(copy.GetTransform().Rotation(), 90.f);
}

TEST_F(NetworkObjectsLive, ALateJoinerGetsTheCachedObjectsOnlyOnceItResumesDispatch) {
    Player& a = Joined("a");
    std::vector<int> views;
    for (const char* path : {"Prefabs/Car0", "Prefabs/Pickup", "Prefabs/Effect"})
        views.push_back(ViewOf(a.Peer.Objects->Instantiate(path, {}, 0.f)));
    // Pausing within the join callback leaves the messages for the room's existing objects in the
    // queue, where the test can count them before any object is made.
    Player* late = &Joined("c", [](Player& c) { c.Peer.Client->PauseDispatch(); });
    ASSERT_TRUE(Until([&] { return late->Peer.Client->QueuedMessages() >= 3; }));
    EXPECT_EQ(late->Peer.Objects->Count(), 0u);

    late->Peer.Client->ResumeDispatch();
    // A single step has to empty the queue: the three objects are checked right after it, with no
    // further waiting.
    late->Peer.Step();
    ASSERT_EQ(late->Peer.Objects->Count(), 3u);
    for (int viewId : views) {
        const NetworkView* view = late->Peer.Objects->FindView(viewId);
        ASSERT_NE(view, nullptr) << viewId;
        EXPECT_EQ(view->OwnerActor(), a.Actor());
        EXPECT_FALSE(view->IsMine());
        EXPECT_EQ(view->GetGameObject().GetComponent<Seat>()->Service->Owner, "c");
    }
}

TEST_F(NetworkObjectsLive, AfterALocalDestroyTheOwnersRemovalIsQuiet) {
    Player& a = Joined("a");
    Player& b = Joined("b");
    Settle();
    const int viewId = ViewOf(a.Peer.Objects->Instantiate("Prefabs/Pickup", {}, 0.f));
    ASSERT_TRUE(Until([&] { return b.Peer.Copy(viewId) != nullptr; }));
    Ref<GameObject> copy = b.Peer.Copy(viewId);
    EXPECT_TRUE(b.Peer.Objects->DestroyLocal(viewId));
    // The step lets the destruction take effect before the reference is checked.
    b.Peer.Step();
    EXPECT_FALSE(copy);
    EXPECT_NE(a.Peer.Copy(viewId), nullptr);  // only b's copy went

    // Capturing starts after the local destroy, so just the log lines around the owner's removal
    // are counted.
    LogCapture log;
    Ref<GameObject> original = a.Peer.Copy(viewId);
    ASSERT_TRUE(a.Peer.Objects->Destroy(viewId));
    // The copy on b is already gone, so a null Copy would say nothing about the removal having
    // arrived. The client's own record of the object is watched instead.
    ASSERT_TRUE(Until([&] { return b.Peer.Client->FindObject(viewId) == nullptr; }));
    StepAll();
    EXPECT_FALSE(original);
    EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

TEST_F(NetworkObjectsLive, AnOwnerLeavingTakesItsObjectsFromEveryClient) {
    Player& a = Joined("a");
    Player& b = Joined("b");
    Settle();
    const int carA = ViewOf(a.Peer.Objects->Instantiate("Prefabs/Car0", {}, 0.f));
    const int pickupA = ViewOf(a.Peer.Objects->Instantiate("Prefabs/Pickup", {}, 0.f));
    const int carB = ViewOf(b.Peer.Objects->Instantiate("Prefabs/Car0", {}, 0.f));
    ASSERT_TRUE(
        Until([&] { return a.Peer.Objects->Count() == 3 && b.Peer.Objects->Count() == 3; }));
    // Taken while the copies exist, so that they can be checked after their ids no longer lead to
    // them.
    std::vector<Ref<GameObject>> onB{b.Peer.Copy(carA), b.Peer.Copy(pickupA)};

    ASSERT_TRUE(a.Peer.Client->LeaveRoom());
    // Of three objects two belong to a, which leaves b with its own car; a, out of the room, keeps
    // none.
    ASSERT_TRUE(
        Until([&] { return b.Peer.Objects->Count() == 1 && a.Peer.Objects->Count() == 0; }));
    StepAll();
    for (const auto& copy : onB)
        EXPECT_FALSE(copy);
    EXPECT_NE(b.Peer.Copy(carB), nullptr);
}

TEST_F(NetworkObjectsLive, OnlyTheOwnerOrTheMasterClientRemovesAnObject) {
    Player& master = Joined("a");
    Player& b = Joined("b");
    Settle();
    // The rest of the test relies on the first to join being the master.
    ASSERT_TRUE(master.Peer.Client->IsMasterClient());
    const int mastersObject = ViewOf(master.Peer.Objects->Instantiate("Prefabs/Car0", {}, 0.f));
    const int bsObject = ViewOf(b.Peer.Objects->Instantiate("Prefabs/Car0", {}, 0.f));
    ASSERT_TRUE(Until([&] { return b.Peer.Objects->Count() == 2; }));
    // The master must have its copy of b's car before the test dereferences it below.
    ASSERT_TRUE(Until([&] { return master.Peer.Objects->Count() == 2; }));

    // b is neither the owner nor the master here, so the call is refused on the spot, with a false
    // result.
    EXPECT_FALSE(b.Peer.Objects->Destroy(mastersObject));
    EXPECT_TRUE(master.Peer.Objects->Destroy(*master.Peer.Copy(bsObject)));
    ASSERT_TRUE(Until([&] { return b.Peer.Copy(bsObject) == nullptr; }));
    StepAll();
    EXPECT_NE(b.Peer.Copy(mastersObject), nullptr);
    EXPECT_NE(master.Peer.Copy(mastersObject), nullptr);
}

TEST_F(NetworkObjectsLive, AMovingOwnerIsFollowedByItsCopyAndSendsLittleAtRest) {
    Player& a = Joined("a");
    Player& b = Joined("b");
    Settle();
    auto made = a.Peer.Objects->Instantiate("Prefabs/Car0", {0, 0, 0}, 0.f);
    ASSERT_TRUE(made.Ok()) << made.ErrorText();
    const int viewId = ViewOf(made);
    GameObject& car = *made.Value();
    ASSERT_TRUE(Until([&] { return b.Peer.Copy(viewId) != nullptr; }));

    // One second driving at 5 units a second, then three seconds still.
    auto& body = *car.GetComponent<Rigidbody2D>();
    body.SetVelocity({5, 0});
    for (int frame = 0; frame < 60; ++frame)
        StepAll();
    body.SetVelocity({});
    for (int frame = 0; frame < 180; ++frame)
        StepAll();
    // The owner's physics time in milliseconds, the same clock and unit as the states' stamps, so
    // the two can be compared directly.
    const auto endMs =
        static_cast<std::int32_t>(std::llround(a.Peer.Engine->GetTime().FixedTime * 1000));
    const Vec3 rest = car.GetTransform().Position();
    EXPECT_NEAR(rest.x, 5.f, 0.2f);

    // The last state of that stretch was sent within its last second.
    const auto& times = b.Heard.StateTimes[viewId];
    // The list is a reference to the live one, so states still on their way show up as the wait
    // steps the engines.
    ASSERT_TRUE(Until([&] { return !times.empty() && times.back() >= endMs - 1000; }));
    // The wait above also runs the owner on, so states stamped after the measured stretch are left
    // out of the count.
    const auto sent =
        std::count_if(times.begin(), times.end(), [&](std::int32_t t) { return t <= endMs; });
    EXPECT_GE(sent, 22) << sent;  // about 25 while driving
    EXPECT_LE(sent, 34);          // and about one a second at rest
    // Stamped with the physics time of their poses: while driving, every second step exactly.
    int even = 0;
    // 25 states sent while driving have 24 gaps of 40 ms between them, so asking for 20 leaves
    // room for the change to rest.
    for (std::size_t i = 1; i < times.size(); ++i)
        even += times[i] - times[i - 1] == 40;
    EXPECT_GE(even, 20);
    // The copy comes to rest where its owner rests.
    ASSERT_TRUE(Until([&] {
        // Both position and velocity must settle, so a copy merely passing through the resting
        // point does not end the wait.
        const GameObject& copy = *b.Peer.Copy(viewId);
        return Vec3::Distance(copy.GetTransform().Position(), rest) < 0.01f &&
               copy.GetComponent<Rigidbody2D>()->Velocity().Length() < 0.01f;
    }));
}

// Holds its owner's car at a speed along x until the car first hits something.
class Cruise final : public Component {
public:
    // Setting the velocity anew in each physics step makes up for drag. On the other client IsMine
    // is false, so the copy is left to the network sync, and after the first hit the crash plays
    // out undisturbed. The car needs a ContactLog and a Rigidbody2D beside this component.
    void FixedUpdate() override {
        const NetworkView* view = GetComponent<NetworkView>();
        if (Speed != 0 && view && view->IsMine() &&
            GetComponent<TestSupport::ContactLog>()->Hits.empty())
            GetComponent<Rigidbody2D>()->SetVelocity({Speed, 0.f});
    }
    // At 0 the car is left alone, which lets a test place both cars first and start them later.
    float Speed = 0;
};

// Two cars driven head-on into each other, each by its own client: each client's physics sees
// its own car hit the other's copy, at nearly the same relative speed, which sets the damage.
TEST_F(NetworkObjectsLive, BothClientsOfAHeadOnCrashSeeAboutTheSameRelativeSpeed) {
    Player& a = Joined("a");
    Player& b = Joined("b");
    Settle();
    // Each engine makes its copies from its own templates, so both need this one.
    for (Player* p : {&a, &b}) {
        p->Peer.Templates->RegisterTemplate("Prefabs/Crasher", [](GameObject& root) {
            Rigidbody2DDef def;
            def.GravityScale = 0.f;
            def.LinearDrag = 0.5f;
            root.AddComponent<Rigidbody2D>(def);
            BoxCollider2DDef box;
            box.Size = {2.5f, 1.2f};
            root.AddComponent<BoxCollider2D>(box);
            root.AddComponent<NetworkTransform>();
            root.AddComponent<TestSupport::ContactLog>();
            root.AddComponent<Cruise>();
        });
    }
    auto carA = a.Peer.Objects->Instantiate("Prefabs/Crasher", {-8, 0, 0}, 0.f);
    // Offset by 0.3 against a box height of 1.2, the cars still meet. Their centres start 16 apart
    // and the boxes are 2.5 long, so 13.5 units close at 16 a second, in about 0.85 s.
    auto carB = b.Peer.Objects->Instantiate("Prefabs/Crasher", {8, 0.3f, 0}, 0.f);
    ASSERT_TRUE(carA.Ok() && carB.Ok());
    // Neither car moves until both clients have both objects, so no car drives at a copy that
    // isn't there yet.
    ASSERT_TRUE(
        Until([&] { return a.Peer.Objects->Count() == 2 && b.Peer.Objects->Count() == 2; }));
    carA.Value()->GetComponent<Cruise>()->Speed = 8.f;
    carB.Value()->GetComponent<Cruise>()->Speed = -8.f;
    const auto hits = [](GameObject* car) {
        return car->GetComponent<TestSupport::ContactLog>()->Hits;
    };
    ASSERT_TRUE(Until([&] { return !hits(carA.Value()).empty() && !hits(carB.Value()).empty(); }));
    // The first contact is the one that counts; after it the cars no longer hold their speed. Two
    // cars at 8 head-on give 16, and 1.6 is a tenth of that.
    const float onA = hits(carA.Value())[0].RelativeVelocity.Length();
    const float onB = hits(carB.Value())[0].RelativeVelocity.Length();
    EXPECT_NEAR(onA, 16.f, 1.6f);
    EXPECT_NEAR(onB, 16.f, 1.6f);
    // A remote copy moves at its path's speed plus a share of the gap it is closing, so the two
    // sides may differ by that share (seen up to 1.0 under load), within the same 10%.
    EXPECT_NEAR(onA, onB, 1.6f);
}

TEST_F(NetworkObjectsLive, TheRoomSystemDispatchesAtTheStartOfEachFrame) {
    Player& a = Add("a");
    a.Peer.Engine->Scenes().ActiveScene()->CreateObject("probe").AddComponent<FrameProbe>(a.Heard);
    StepAll();  // the probe starts
    // Lines from before the connection are skipped in the searches below.
    const std::size_t before = a.Heard.Lines.size();
    // Notes records its own "connected" without a frame, so a second receiver writes the same
    // event with its frame number.
    struct FrameNote final : RoomCallbacks {
        explicit FrameNote(Notes& notes) : Heard(notes) {}
        Notes& Heard;
        void OnConnectedToMaster() override { Heard.Write("dispatch"); }
    } note(a.Heard);
    Subscription receiver = a.Peer.Client->AddReceiver(note);
    ASSERT_TRUE(a.Peer.Client->ConnectUsingSettings(Settings(), "1.0"));
    ASSERT_TRUE(Until([&] { return a.Heard.Has("connected"); }));
    // Never dispatched without a frame, and within a frame before its Update.
    const auto& lines = a.Heard.Lines;
    const auto dispatch = std::find_if(lines.begin() + before, lines.end(),
                                       [](const auto& l) { return l.starts_with("dispatch @"); });
    ASSERT_NE(dispatch, lines.end());
    // Cuts "@12" out of "dispatch @12", to look for the "update @12" of that same frame.
    const std::string frame = dispatch->substr(dispatch->find('@'));
    const auto update = std::find(lines.begin() + before, lines.end(), "update " + frame);
    ASSERT_NE(update, lines.end());
    // Both iterators point into one list, so the smaller one was written earlier.
    EXPECT_LT(dispatch, update);
}

TEST_F(NetworkObjectsLive, TheRoomClientServesTheApplicationAsItsRoomSession) {
    Player& a = Joined("a");
    Player& b = Joined("b");
    Settle();
    IRoomSession& session = *b.Peer.Client;

    std::vector<int> events;
    // A value of another type is noted as -1, which would fail the comparison with 0, 1, 2.
    Subscription hook = b.Peer.Client->AddEventHandler(
        [&](std::uint8_t, const Value& v, int) { events.push_back(v.GetOr<std::int32_t>(-1)); });
    // Paused before the events are raised, so they can be counted in the queue while the handler
    // has heard nothing.
    session.PauseDispatch();
    for (std::int32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(a.Peer.Client->RaiseEvent(1, Value(i)));
    ASSERT_TRUE(Until([&] { return b.Peer.Client->QueuedMessages() == 3; }));
    EXPECT_TRUE(events.empty());
    session.ResumeDispatch();
    b.Peer.Step();
    EXPECT_EQ(events, (std::vector<int>{0, 1, 2}));

    EXPECT_TRUE(session.LeaveRoom(true));
    // Leaving the room keeps the connection: the client is back at the master and could join
    // again.
    ASSERT_TRUE(Until([&] {
        return b.Heard.Has("left room") && b.Peer.Client->State() == ClientState::ConnectedToMaster;
    }));
    EXPECT_FALSE(session.InRoom());
    // With no room to leave, the call reports false.
    EXPECT_FALSE(session.LeaveRoom(false));

    IRoomSession& other = *a.Peer.Client;
    // Even a disconnect the client asked for is reported through the callback, with its own cause
    // text.
    other.Disconnect();
    ASSERT_TRUE(Until([&] { return a.Heard.Has("disconnected: disconnected by the client"); }));
    EXPECT_FALSE(other.InRoom());
}

TEST_F(NetworkObjectsLive, NoBackgroundTimeOutHoldsOverALaterConnectionsSettings) {
    Player& b = Add("b");
    IRoomSession& session = *b.Peer.Client;
    // As the application does at start-up: no connection kept in the background. That holds
    // over the settings of a later connection.
    session.SetBackgroundTimeout(0);
    RoomClientSettings settings = Settings();
    // If these settings won over the earlier call, the connection would outlast the 15 s wait
    // below and the test would fail.
    settings.BackgroundTimeout = 60;
    ASSERT_TRUE(b.Peer.Client->ConnectUsingSettings(settings, "1.0"));
    // The server's count of connected clients is the outside view of the connection: it must reach
    // 1 before its fall to 0 means anything.
    ASSERT_TRUE(Until([&] { return server->Counters().Ccu.load() == 1; }));

    // Left unserviced, as in the background, it lets go after the pump's floor, not 60 s.
    ASSERT_TRUE(
        RoomTests::WaitUntil([&] { return server->Counters().Ccu.load() == 0; }, [] {}, 15));
    // The client hears of the time-out once its engine is stepped again.
    ASSERT_TRUE(Until([&] { return b.Heard.Has("disconnected: background time-out"); }));
}

}  // namespace
}  // namespace NetworkTests
