// The room server and the room client together, over 127.0.0.1 with ephemeral ports.
#include <gtest/gtest.h>

#include "base/Log.h"
#include "tests/services/rooms/RoomTestSupport.h"

namespace RoomTests {
namespace {

using Services::Rooms::RoomServer;
using Services::Rooms::RoomServerConfig;

// Gives each test its own running server and a list of clients. The server works on its own
// threads, while the clients' callbacks run only when the test thread services them inside a wait.
// The helpers build on each other: Add makes a client, Connected takes it to the endpoint, Joined
// takes it into a room, and Settle waits until the room's members agree on who is there.
class RoomService : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Log::SetStderr(false);
        RoomServerConfig config;
        config.Workers = 2;
        config.MaxCcu = 64;
        Start(config);
    }
    // The clients are destroyed first, while the server they talk to still exists. Stderr logging
    // is process-wide, so it is switched back on for the tests that follow.
    void TearDown() override {
        clients.clear();
        server.reset();
        Platform::Log::SetStderr(true);
    }

    // Overrides host and port whatever the caller's config says. Port 0 lets the system pick a
    // free one, so tests do not collide; the port really bound is read back through the server's
    // Address(). A test may call this again after resetting the server.
    void Start(RoomServerConfig config) {
        config.ListenHost = "127.0.0.1";
        config.ListenPort = 0;
        server = std::make_unique<RoomServer>(config);
        auto started = server->Start();
        ASSERT_TRUE(started.Ok()) << started.ErrorText();
    }

    // Reads the address from the server at the time of the call, so it needs a started server and
    // follows one that a test has put in place of the first.
    RoomClientSettings Settings() const {
        RoomClientSettings settings;
        settings.Address = server->Address().ToString();
        settings.ConnectTimeout = 10;
        return settings;
    }

    void ServiceAll() {
        for (auto& client : clients)
            client->Client.Service();
    }
    // Waits while servicing the clients made through Add, including those that are not part of the
    // condition, so their logs fill up during another client's wait. Raw peers are not in that
    // list and have to be pumped by themselves. The result is false on a time-out, which callers
    // turn into a failure.
    bool Until(const std::function<bool()>& done, double seconds = 15) {
        return WaitUntil(
            done, [this] { ServiceAll(); }, seconds);
    }

    // Clients are held by pointer, so the references returned here stay valid when the vector
    // grows with later clients.
    TestClient& Add(const std::string& nick) {
        clients.push_back(std::make_unique<TestClient>(nick));
        return *clients.back();
    }
    // Uses EXPECT rather than ASSERT because a fatal assertion can only stand in a function
    // returning void. A failure here is therefore reported and the test goes on.
    TestClient& Connected(const std::string& nick, const std::string& version = "1.0") {
        TestClient& client = Add(nick);
        EXPECT_TRUE(client.Client.ConnectUsingSettings(Settings(), version));
        EXPECT_TRUE(Until([&] { return client.Has("connected"); })) << nick;
        return client;
    }
    // Returns only once the client is in the room. Calls made one after the other thus fix the
    // actor numbers: in a new room the first client is 1, the second 2, and so on, which the tests
    // rely on.
    TestClient& Joined(const std::string& nick, const std::string& room = "room_1_0",
                       const std::string& version = "1.0", int maxPlayers = 4) {
        TestClient& client = Connected(nick, version);
        EXPECT_TRUE(client.Client.JoinOrCreateRoom(room, {maxPlayers}));
        EXPECT_TRUE(Until([&] { return client.Client.InRoom(); })) << nick;
        return client;
    }
    // Waits until every client of the room knows every other player.
    void Settle(std::initializer_list<TestClient*> room) {
        // A client's player list includes itself, so in a room of four each list must hold four.
        // Joined alone is not enough: it waits for the newcomer, while the others may not have
        // heard of it yet.
        EXPECT_TRUE(Until([&] {
            for (TestClient* client : room) {
                if (client->Client.Players().size() != room.size())
                    return false;
            }
            return true;
        }));
    }

    std::unique_ptr<RoomServer> server;
    std::vector<std::unique_ptr<TestClient>> clients;
};

TEST_F(RoomService, JoinOrCreateFillsFourSeatsAndRefusesTheFifth) {
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    TestClient& c = Joined("c");
    TestClient& d = Joined("d");
    Settle({&a, &b, &c, &d});
    // The whole log is compared, not just searched, so a duplicate or a notice out of order would
    // fail too.
    EXPECT_EQ(a.Lines, (std::vector<std::string>{"connected", "joined 1", "entered 2 b",
                                                 "entered 3 c", "entered 4 d"}));
    EXPECT_EQ(d.Actor(), 4);
    EXPECT_EQ(d.Client.Players().size(), 4u);
    EXPECT_EQ(d.Client.MaxPlayers(), 4);

    TestClient& e = Connected("e");
    ASSERT_TRUE(e.Client.JoinOrCreateRoom("room_1_0", {4}));
    // The first line is "connected", so a second one means the join was answered, whichever way.
    // Waiting on the count makes a wrong answer show up in the comparison below rather than as a
    // time-out.
    ASSERT_TRUE(Until([&] { return e.Lines.size() == 2; }));
    EXPECT_EQ(e.Lines[1], "join failed 32765 Game full");
    EXPECT_EQ(e.Client.State(), ClientState::ConnectedToMaster);
    // Still at the endpoint: another room is open to it at once.
    ASSERT_TRUE(e.Client.JoinOrCreateRoom("room_1_1", {4}));
    // The number is 1 because this is another room with a count of its own.
    ASSERT_TRUE(Until([&] { return e.Has("joined 1"); }));
    EXPECT_FALSE(b.Has("entered 5 e"));
    EXPECT_FALSE(c.Has("entered 5 e"));
}

TEST_F(RoomService, APlayerTakesTheNewestBotsSeatOfAFullRoomAndABotTakesNone) {
    TestClient& a = Joined("a");
    TestClient* bots[3];
    for (int i = 0; i < 3; ++i) {
        TestClient& bot = Connected("bot" + std::to_string(i + 2));
        // The flag is set before the join is asked for, since it is what decides whether this
        // client may be made to give up its seat.
        bot.Client.SetBot(true);
        ASSERT_TRUE(bot.Client.JoinOrCreateRoom("room_1_0", {4}));
        ASSERT_TRUE(Until([&] { return bot.Client.InRoom(); }));
        // Player a holds actor 1, so bots[0] to bots[2] are actors 2 to 4; the table below names
        // them by actor number.
        bots[i] = &bot;
    }
    Settle({&a, bots[0], bots[1], bots[2]});

    // Each player who finds the room full sends the bot that came last back to the endpoint;
    // a bot finds it full, and so does a player once no bot is left.
    struct Case {
        const char* Nick;
        bool IsBot;
        int Evicted;  // actor of the bot that makes way; 0: refused as full
        int Actor;
    };
    // Traced through: e evicts 4 and becomes 5, g evicts 3 and becomes 6, h evicts 2 and becomes
    // 7. Then 1, 5, 6 and 7 are all players, so i is refused as well. The refusal of f between e
    // and g uses up no actor number.
    const Case cases[] = {{"e", false, 4, 5}, {"f", true, 0, 0},  {"g", false, 3, 6},
                          {"h", false, 2, 7}, {"i", false, 0, 0}, {"j", true, 0, 0}};
    for (const Case& c : cases) {
        TestClient& joiner = Connected(c.Nick);
        joiner.Client.SetBot(c.IsBot);
        ASSERT_TRUE(joiner.Client.JoinOrCreateRoom("room_1_0", {4}));
        // Ends on either outcome: in the room, or a second line after "connected", which is the
        // refusal.
        ASSERT_TRUE(Until([&] { return joiner.Client.InRoom() || joiner.Lines.size() == 2; }))
            << c.Nick;
        if (c.Evicted == 0) {
            EXPECT_EQ(joiner.Lines.back(), "join failed 32765 Game full") << c.Nick;
            continue;
        }
        EXPECT_EQ(joiner.Actor(), c.Actor) << c.Nick;
        // Actor 4 is bots[2], actor 3 is bots[1] and actor 2 is bots[0].
        TestClient& evicted = *bots[c.Evicted - 2];
        // It leaves as after a leave of its own: left, then back at the endpoint, no error.
        ASSERT_TRUE(Until([&] { return evicted.Lines.back() == "connected"; })) << c.Nick;
        EXPECT_EQ(*(evicted.Lines.end() - 2), "left room") << c.Nick;
        EXPECT_EQ(evicted.Client.State(), ClientState::ConnectedToMaster);
        // The eviction and the newcomer's arrival reach a as separate notices. Both must be in
        // before its players are counted, or the list could briefly hold three.
        ASSERT_TRUE(Until([&] {
            return a.Has("player left " + std::to_string(c.Evicted)) &&
                   a.Has("entered " + std::to_string(c.Actor) + " " + c.Nick);
        })) << c.Nick;
        EXPECT_EQ(a.Client.Players().size(), 4u) << c.Nick;
    }
    // Actor 1 was in the room throughout, so the coming and going of the others must not have
    // moved the master role.
    EXPECT_TRUE(a.Client.IsMasterClient());
    // One for each of e, g and h; the three refused joins take no seat from a bot.
    EXPECT_EQ(server->Counters().BotSeatsTaken.load(), 3u);
}

TEST_F(RoomService, APlayerTakesTheSeatOfABotStillOnItsWayIn) {
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    TestClient& c = Joined("c");
    RawPeer bot;
    std::string ticket;
    std::uint16_t port = 0;
    // Reserve stops halfway through a join: the bot has a ticket and the port to take it to, but
    // has not entered. Its reservation fills the fourth seat next to a, b and c.
    ASSERT_TRUE(bot.Reserve(server->Address(), "1.0", "room_1_0", true, ticket, port));

    TestClient& d = Joined("d");
    // Numbers 1 to 3 went to a, b and c, so a 4 here shows that the bot's reservation did not
    // consume a number.
    EXPECT_EQ(d.Actor(), 4);
    Settle({&a, &b, &c, &d});
    // The ticket was good when it was handed out, but its seat has gone to d since. The bot must
    // be turned away with the reason for a refused ticket, or the room would hold five.
    EXPECT_FALSE(bot.Enter(server->Address(), port, ticket));
    EXPECT_EQ(bot.DisconnectData, static_cast<std::uint32_t>(DisconnectReason::TicketRefused));
    EXPECT_EQ(server->Counters().BotSeatsTaken.load(), 1u);
}

TEST_F(RoomService, MasterIsTheLowestActorAndSwitchesWhenItLeaves) {
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    TestClient& c = Joined("c");
    Settle({&a, &b, &c});
    EXPECT_TRUE(a.Client.IsMasterClient());
    EXPECT_FALSE(b.Client.IsMasterClient());
    EXPECT_EQ(c.Client.FindPlayer(1)->IsMaster, true);

    ASSERT_TRUE(a.Client.LeaveRoom());
    // Each remaining client learns of the change by itself, so both have to report it before
    // either is examined.
    ASSERT_TRUE(Until([&] { return b.Has("master 2") && c.Has("master 2"); }));
    // The new master is named before the leave is reported (once, though the server names it
    // again after), so that it is master when it handles the leave.
    const auto left = std::find(b.Lines.begin(), b.Lines.end(), "player left 1");
    ASSERT_NE(left, b.Lines.end());
    ASSERT_TRUE(Until([&] { return a.Has("connected") && a.Lines.back() == "connected"; }));
    Settle({&b, &c});
    EXPECT_EQ(*(left - 1), "master 2");
    EXPECT_EQ(std::count(b.Lines.begin(), b.Lines.end(), "master 2"), 1);
    EXPECT_TRUE(b.Client.IsMasterClient());
    EXPECT_TRUE(c.Client.FindPlayer(2)->IsMaster);
    EXPECT_EQ(c.Client.FindPlayer(1), nullptr);

    // Actor numbers are never reused in a room: the leaver comes back as 4.
    ASSERT_TRUE(Until([&] { return a.Has("connected") && a.Lines.back() == "connected"; }));
    // The room is still held open by b and c, so its actor counter goes on from 3 instead of
    // starting again.
    ASSERT_TRUE(a.Client.JoinOrCreateRoom("room_1_0", {4}));
    ASSERT_TRUE(Until([&] { return a.Client.InRoom(); }));
    EXPECT_EQ(a.Actor(), 4);
    EXPECT_FALSE(a.Client.IsMasterClient());
    // Coming back does not restore the role: among actors 2, 3 and 4 the lowest is now 2.
    EXPECT_EQ(a.Client.MasterActor(), 2);
}

TEST_F(RoomService, LeavingReturnsToMasterAndJoinsAgainWithoutReconnecting) {
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    Settle({&a, &b});
    ASSERT_TRUE(b.Client.LeaveRoom());
    // No client has been serviced since the call, so this shows that the leave takes effect
    // locally without waiting for the server.
    EXPECT_FALSE(b.Client.InRoom());
    ASSERT_TRUE(Until([&] { return b.Client.State() == ClientState::ConnectedToMaster; }));
    // The second "connected" is the return to the endpoint. The test asks for no new connection
    // before joining again.
    EXPECT_EQ(b.Lines,
              (std::vector<std::string>{"connected", "joined 2", "left room", "connected"}));
    EXPECT_TRUE(b.Client.Players().empty());
    ASSERT_TRUE(Until([&] { return a.Has("player left 2"); }));

    ASSERT_TRUE(b.Client.JoinOrCreateRoom("room_1_0", {4}));
    // Player a kept the room alive, so b gets 3 and its old number 2 stays used.
    ASSERT_TRUE(Until([&] { return b.Has("joined 3"); }));
    ASSERT_TRUE(Until([&] { return a.Has("entered 3 b"); }));

    // The last one out removes the room: a new one starts again at actor 1.
    ASSERT_TRUE(a.Client.LeaveRoom());
    ASSERT_TRUE(b.Client.LeaveRoom());
    // The clients may be back at the endpoint before the server has finished removing the room.
    // Joining before the room count is 0 could still find the old room, where the next number
    // would be 4 and not 1.
    ASSERT_TRUE(Until([&] {
        return a.Client.State() == ClientState::ConnectedToMaster &&
               b.Client.State() == ClientState::ConnectedToMaster &&
               server->Counters().Rooms.load() == 0;
    }));
    ASSERT_TRUE(b.Client.JoinOrCreateRoom("room_1_0", {4}));
    ASSERT_TRUE(Until([&] { return b.Client.InRoom(); }));
    EXPECT_EQ(b.Actor(), 1);
    // Moving between the endpoint and a room must not be reported to the game as a disconnect.
    EXPECT_FALSE(b.Has("disconnected: disconnected by the client"));
}

// Order is kept per sender only. Events from different senders can arrive interleaved in any way,
// so the tests compare sorted copies.
std::vector<std::string> Sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

TEST_F(RoomService, EventsGoToOthersOrNamedActorsStampedWithTheSender) {
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    TestClient& c = Joined("c");
    Settle({&a, &b, &c});

    const Value payload(ValueArray{Value(Float3{3, 4, 0}), Value(std::int32_t{2})});
    // With no actors named, the event goes to a and c but not back to b.
    ASSERT_TRUE(b.Client.RaiseEvent(0, payload));                                 // to others
    ASSERT_TRUE(c.Client.RaiseEvent(0, Value(std::uint8_t{1}), {true, {1}}));     // to a only
    // The sender gets its own event only because it names itself; c, as actor 3, gets the other
    // copy.
    ASSERT_TRUE(a.Client.RaiseEvent(7, Value(std::int32_t{1}), {true, {1, 3}}));  // names itself
    // Events from one sender stay in order, so this one arriving means any echo would have too.
    ASSERT_TRUE(b.Client.RaiseEvent(9, Value("barrier"), {true, {2}}));
    // The expected counts follow from the targets: a gets one event each from b, c and itself, b
    // gets just the barrier, and c gets one from b and one from a.
    ASSERT_TRUE(Until(
        [&] { return a.Events.size() == 3 && b.Events.size() == 1 && c.Events.size() == 2; }));
    EXPECT_EQ(Sorted(a.Events),
              (std::vector<std::string>{"0 from 2: [(3,4,0), 2]", "0 from 3: b1", "7 from 1: 1"}));
    EXPECT_EQ(b.Events, (std::vector<std::string>{"9 from 2: \"barrier\""}));
    EXPECT_EQ(Sorted(c.Events),
              (std::vector<std::string>{"0 from 2: [(3,4,0), 2]", "7 from 1: 1"}));

    // This client was never connected, so there is no room to send to and the call itself must say
    // no.
    EXPECT_FALSE(Add("outside").Client.RaiseEvent(1, Value()));           // not in a room
    // The size is checked on the sending side: the call returns false instead of leaving the
    // server to deal with the message.
    EXPECT_FALSE(a.Client.RaiseEvent(1, Value(std::string(5000, 'x'))));  // too large to send
}

TEST_F(RoomService, PropertiesAreSharedAndSentToLateJoiners) {
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    Settle({&a, &b});
    ASSERT_TRUE(a.Client.SetRoomProperties(
        {{"RT", Value(std::int32_t{0})}, {"BT", Value(std::int32_t{1})}}));
    // No client was serviced in between, so the value comes from the local write and not from the
    // server's answer.
    EXPECT_EQ(a.Client.RoomProperties().at("BT"), Value(std::int32_t{1}));  // applied at once
    ASSERT_TRUE(a.Client.SetPlayerProperties(1, {{"T", Value("BT")}}));
    // Actor 1 is the master here, so it may write another player's properties; b, which is not, is
    // turned down by its own client just below.
    ASSERT_TRUE(a.Client.SetPlayerProperties(2, {{"T", Value("RT")}}));            // the master may
    EXPECT_FALSE(b.Client.SetPlayerProperties(1, {{"T", Value("RT")}}));           // others may not
    // Both clients write "RT". Had b written before seeing a's table, the two writes could reach
    // the server in either order and the final value might be 0 instead of 1.
    ASSERT_TRUE(Until([&] { return b.Client.RoomProperties().contains("BT"); }));  // then b writes
    ASSERT_TRUE(b.Client.SetRoomProperties({{"RT", Value(std::int32_t{1})}, {"gone", Value("x")}}));
    ASSERT_TRUE(b.Client.SetRoomProperties({{"gone", Value()}}));  // null removes
    // "gone" is set in the same message that sets "RT" to 1, so a holds three entries at first. A
    // size of 2 together with the new "RT" shows that the removal has arrived too.
    ASSERT_TRUE(Until([&] {
        const auto* t = b.Client.FindPlayer(2);
        return t && t->CustomProperties.contains("T") && a.Client.RoomProperties().size() == 2 &&
               a.Client.RoomProperties().at("RT") == Value(std::int32_t{1});
    }));

    // Made with Add and connected by hand below, because the handler has to be in place before the
    // join begins.
    TestClient& late = Add("late");
    Properties seenAtJoin;
    std::string teamOfOneAtJoin;
    // Copies what is visible inside the handler itself. Checking after the wait would also pass if
    // the properties came in later, while a game reads them right here.
    late.OnJoined = [&] {
        seenAtJoin = late.Client.RoomProperties();
        teamOfOneAtJoin =
            late.Client.FindPlayer(1)->CustomProperties.at("T").GetOr<std::string>("");
    };
    ASSERT_TRUE(late.Client.ConnectUsingSettings(Settings(), "1.0"));
    ASSERT_TRUE(Until([&] { return late.Has("connected"); }));
    ASSERT_TRUE(late.Client.JoinOrCreateRoom("room_1_0", {4}));
    ASSERT_TRUE(Until([&] { return late.Client.InRoom(); }));
    EXPECT_EQ(seenAtJoin,
              (Properties{{"BT", Value(std::int32_t{1})}, {"RT", Value(std::int32_t{1})}}));
    EXPECT_EQ(teamOfOneAtJoin, "BT");
    // This value was written by the master on b's behalf, so the late joiner must get it along
    // with what players set for themselves.
    EXPECT_EQ(late.Client.FindPlayer(2)->CustomProperties.at("T"), Value("RT"));
    EXPECT_EQ(late.Client.FindPlayer(1)->NickName, "a");
}

TEST_F(RoomService, NetworkObjectsAreCachedForLateJoinersAndGoWithTheirOwner) {
    TestClient& a = Joined("a");
    auto car = a.Client.Instantiate("Prefabs/Car0", {1, 2, 0}, {0, 0, 90});
    auto pickup = a.Client.Instantiate("Prefabs/Pickup", {5, 5, 0}, {});
    auto effect = a.Client.Instantiate("Prefabs/Collision", {0, 0, 0}, {});
    ASSERT_TRUE(car.Ok() && pickup.Ok() && effect.Ok());
    // View ids are the owner's actor number times 1,000,000 plus a running count: a's three
    // objects are 1000001 to 1000003, and b's first one below is 2000001.
    EXPECT_EQ(car.Value().ViewId, 1'000'001);
    EXPECT_TRUE(car.Value().IsMine);
    // Object 1000003 is gone before b joins, so b must be sent the other two and must not see this
    // one at all, neither created nor destroyed.
    ASSERT_TRUE(a.Client.Destroy(effect.Value().ViewId));

    TestClient& b = Joined("b");
    ASSERT_TRUE(Until([&] { return b.Client.Objects().size() == 2; }));
    EXPECT_EQ(b.Lines, (std::vector<std::string>{"connected", "joined 2",
                                                 "instantiate 1000001 Prefabs/Car0 owner 1",
                                                 "instantiate 1000002 Prefabs/Pickup owner 1"}));
    const NetworkObjectInfo* seen = b.Client.FindObject(1'000'001);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Rotation, (Float3{0, 0, 90}));
    EXPECT_FALSE(seen->IsMine);
    EXPECT_FALSE(b.Client.Destroy(1'000'001));  // neither owner nor master
    // State may come only from the object's owner; b's client refuses to send it.
    EXPECT_FALSE(b.Client.SendState(1'000'001, {}, {}, {}));

    ASSERT_TRUE(Until([&] { return a.Client.Players().size() == 2; }));
    auto mine = b.Client.Instantiate("Prefabs/Car1", {9, 9, 0}, {});
    ASSERT_TRUE(mine.Ok());
    EXPECT_EQ(mine.Value().ViewId, 2'000'001);
    ASSERT_TRUE(a.Client.SendState(1'000'001, {7, 0, 0}, {}, {1, 0, 0}));
    // Waiting for a's third object matters for the next step: a has to know of b's 2000001 before
    // it can destroy it.
    ASSERT_TRUE(
        Until([&] { return b.Has("state 1000001 x 7") && a.Client.Objects().size() == 3; }));
    ASSERT_TRUE(a.Client.Destroy(2'000'001));  // the master may remove any object
    ASSERT_TRUE(Until([&] { return b.Has("destroy 2000001"); }));

    // The owner leaves: its objects go on every client and from the cache.
    ASSERT_TRUE(a.Client.LeaveRoom());
    ASSERT_TRUE(Until([&] { return b.Has("player left 1"); }));
    // The leave is reported last. By then the objects are gone and the new master is named, so a
    // handler of the leave finds the room already in its final state.
    const auto left = std::find(b.Lines.begin(), b.Lines.end(), "player left 1");
    EXPECT_EQ(std::vector<std::string>(left - 3, left + 1),
              (std::vector<std::string>{"destroy 1000001", "destroy 1000002", "master 2",
                                        "player left 1"}));
    EXPECT_TRUE(b.Client.Objects().empty());
    // Both original objects went with their owner and 2000001 was destroyed, so a newcomer must
    // find nothing in the cache.
    TestClient& c = Joined("c");
    ASSERT_TRUE(Until([&] { return c.Client.Players().size() == 2; }));
    ASSERT_TRUE(b.Client.RaiseEvent(1, Value(), {true, {3}}));  // a barrier behind the cache
    ASSERT_TRUE(Until([&] { return c.Events.size() == 1; }));
    EXPECT_TRUE(c.Client.Objects().empty());
}

TEST_F(RoomService, PauseInTheJoinedHandlerHoldsTheCachedObjectsUntilResume) {
    TestClient& a = Joined("a");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(a.Client.Instantiate("Prefabs/P" + std::to_string(i), {}, {}).Ok());
    TestClient& b = Add("b");
    // The cached objects follow the join closely. Pausing inside the handler, before it returns,
    // is what keeps them from being dispatched in the same batch.
    b.OnJoined = [&] { b.Client.PauseDispatch(); };
    ASSERT_TRUE(b.Client.ConnectUsingSettings(Settings(), "1.0"));
    ASSERT_TRUE(Until([&] { return b.Has("connected"); }));
    ASSERT_TRUE(b.Client.JoinOrCreateRoom("room_1_0", {4}));
    // Paused dispatch does not stop receiving: the five instantiations still arrive and pile up in
    // the queue.
    ASSERT_TRUE(Until([&] { return b.Client.QueuedMessages() >= 5; }));
    EXPECT_EQ(b.Lines.back(), "joined 2");
    EXPECT_TRUE(b.Client.Objects().empty());
    EXPECT_TRUE(b.Client.IsDispatchPaused());

    b.Client.ResumeDispatch();
    b.Client.Service();
    // "connected" and "joined 2" plus the five held-back objects. One Service call after the
    // resume delivers them in the order they were created.
    EXPECT_EQ(b.Lines.size(), 7u);
    EXPECT_EQ(b.Lines[2], "instantiate 1000001 Prefabs/P0 owner 1");
    EXPECT_EQ(b.Lines[6], "instantiate 1000005 Prefabs/P4 owner 1");
}

TEST_F(RoomService, PausedDispatchQueuesAndReplaysInOrder) {
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    Settle({&a, &b});
    b.Client.PauseDispatch();
    for (std::int32_t i = 0; i < 20; ++i)
        ASSERT_TRUE(a.Client.RaiseEvent(1, Value(i)));
    ASSERT_TRUE(a.Client.SetRoomProperties({{"k", Value(std::int32_t{1})}}));
    // Twenty events and one property change; both kinds of message wait in the same queue.
    ASSERT_TRUE(Until([&] { return b.Client.QueuedMessages() == 21; }));
    EXPECT_TRUE(b.Events.empty());
    EXPECT_TRUE(b.Client.RoomProperties().empty());  // nothing is applied while held back

    // A handler pausing again stops the batch at once; the rest waits for the next resume.
    Platform::Subscription pauser =
        b.Client.AddEventHandler([&](std::uint8_t, const Value& v, int) {
            // Values 0 to 9 are delivered, which makes ten, and eleven messages stay queued: ten
            // events and the property change. On the second resume value 9 is already past, so
            // nothing pauses again and the queue drains.
            if (v == Value(std::int32_t{9}))
                b.Client.PauseDispatch();
        });
    b.Client.ResumeDispatch();
    b.Client.Service();
    ASSERT_EQ(b.Events.size(), 10u);
    EXPECT_EQ(b.Client.QueuedMessages(), 11u);
    b.Client.ResumeDispatch();
    b.Client.Service();
    ASSERT_EQ(b.Events.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(b.Events[i], "1 from 1: " + std::to_string(i));
    // The property change was sent last and is applied after the events, so its place in the order
    // is kept as well.
    EXPECT_EQ(b.Client.RoomProperties().at("k"), Value(std::int32_t{1}));
}

TEST_F(RoomService, ClientsOfTwoGameVersionsNeverMeet) {
    // On one worker both rooms live side by side: the version must keep them apart there too,
    // not only the worker hash.
    server.reset();
    // The fixture's server has two workers, where the versions might be kept apart merely by
    // landing on different ones. With a single worker that cannot hide a mix-up.
    RoomServerConfig oneWorker;
    oneWorker.Workers = 1;
    Start(oneWorker);
    TestClient& a = Joined("a", "room_1_0", "1.0");
    // Same room name, other version: b must become actor 1 of a room of its own, not actor 2 of
    // a's.
    TestClient& b = Joined("b", "room_1_0", "2.0");
    ASSERT_TRUE(a.Client.RaiseEvent(1, Value("hi")));
    // A third client on b's version gives b something to wait for that happens after a's event was
    // sent, and shows that clients of one version still do meet.
    TestClient& c = Joined("c", "room_1_0", "2.0");
    ASSERT_TRUE(Until([&] { return b.Has("entered 2 c"); }));
    EXPECT_EQ(a.Actor(), 1);
    EXPECT_EQ(b.Actor(), 1);
    EXPECT_TRUE(b.Client.IsMasterClient());
    EXPECT_EQ(c.Client.Players().size(), 2u);
    EXPECT_FALSE(a.Has("entered 2 c"));
    EXPECT_TRUE(b.Events.empty());
}

TEST_F(RoomService, AMastersBurstOfInstantiationsAndEventsPasses) {
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    Settle({&a, &b});
    // Scene start and a wave in one frame: 30 + 50 pickups, each later with an event and removal.
    std::vector<int> views;
    // With the two loops below this makes 240 messages without servicing any client in between, so
    // they leave in one burst.
    for (int i = 0; i < 80; ++i) {
        auto object = a.Client.Instantiate("Prefabs/Pickup", {float(i), 0, 0}, {0, 0, float(i)});
        ASSERT_TRUE(object.Ok());
        views.push_back(object.Value().ViewId);
    }
    for (int view : views)
        ASSERT_TRUE(a.Client.RaiseEvent(4, Value(ValueArray{Value(view)})));
    for (int view : views)
        ASSERT_TRUE(a.Client.Destroy(view));
    // One sender's messages stay in order, so the removal of the last object shows that the burst
    // before it has come through.
    ASSERT_TRUE(Until(
        [&] { return b.Events.size() == 80 && b.Has("destroy " + std::to_string(views.back())); }));
    EXPECT_TRUE(a.Client.InRoom());
    // Legitimate traffic must stay under the limit that cuts off the flood in the test of bad
    // peers.
    EXPECT_EQ(server->Counters().RateLimitDisconnects.load(), 0u);
}

TEST_F(RoomService, BadPeersAreDroppedOrCutOffWhileOthersAreServed) {
    TestClient& a = Joined("a");
    TestClient& b = Joined("b");
    Settle({&a, &b});

    // A raw peer writes bytes straight to the link, so it can send what the real client would
    // refuse to build. This one never joins and exercises the endpoint; the next one does the same
    // from inside a room.
    RawPeer garbage;
    ASSERT_TRUE(garbage.Connect(server->Address()));
    garbage.Send({0xFF, 0x00});                                           // unknown id
    garbage.Send({static_cast<std::uint8_t>(MessageId::Hello), 0xc1});    // not MessagePack
    garbage.Send({static_cast<std::uint8_t>(MessageId::Welcome), 0x90});  // server's message
    garbage.Send(std::vector<std::uint8_t>(5000, static_cast<std::uint8_t>(MessageId::Hello)));
    // The first three messages count as malformed and the 5000-byte one as oversized.
    ASSERT_TRUE(garbage.Pump([&] {
        return server->Counters().Malformed.load() >= 3 && server->Counters().Oversized.load() >= 1;
    }));

    RawPeer inRoom;
    // With a and b as actors 1 and 2, this peer is actor 3. That decides which view ids it may
    // use.
    ASSERT_TRUE(inRoom.JoinRoom(server->Address(), "1.0", "room_1_0"));
    Writer spoof(MessageId::Instantiate);  // a view id in actor 1's range
    spoof.Int(1'000'500).String("Prefabs/Car0").Vector({}).Vector({});
    inRoom.Send(spoof.Bytes());
    // A well-formed event except for its last byte, so the fault shows only once the value is
    // decoded.
    Writer badTarget(MessageId::RaiseEvent);
    badTarget.Int(1).IntList({}).AnyValue(Value());
    auto bytes = badTarget.Bytes();
    ASSERT_FALSE(bytes.empty());
    bytes.back() = 0xc1;  // never used in MessagePack
    inRoom.Send(bytes);
    // Two tables that each pass, but together outgrow what a late joiner could be sent.
    for (int half = 0; half < 2; ++half) {
        Properties table;
        for (int i = 0; i < 200; ++i)
            table["k" + std::to_string(half * 200 + i)] = Value(i);
        Writer set(MessageId::SetRoomProperties);
        set.Table(table);
        inRoom.Send(set.Bytes());
    }
    // The refusals are the foreign view id and the second table. The fourth malformed message is
    // the broken event, on top of the endpoint's three.
    ASSERT_TRUE(inRoom.Pump([&] {
        return server->Counters().Refused.load() >= 2 && server->Counters().Malformed.load() >= 4;
    }));

    // A flood of state sync is thinned, and the sender stays.
    Writer object(MessageId::Instantiate);
    object.Int(3'000'001).String("Prefabs/Car2").Vector({}).Vector({});
    inRoom.Send(object.Bytes());
    Writer state(MessageId::SendState);
    state.Int(3'000'001).Int(0).Vector({1, 1, 0}).Vector({}).Vector({});
    for (int i = 0; i < 1000; ++i)
        inRoom.Send(state.Bytes(), Channel::Unreliable);
    // Excess state may be dropped because a later one replaces it; the peer must not be
    // disconnected for that.
    ASSERT_TRUE(inRoom.Pump([&] { return server->Counters().UnreliableThinned.load() > 0; }));
    EXPECT_FALSE(inRoom.Disconnected);

    // A flood of reliable events: the peer is cut off with a reason, never quietly thinned.
    Writer event(MessageId::RaiseEvent);
    event.Int(1).IntList({}).AnyValue(Value("flood"));
    for (int i = 0; i < 3000; ++i)
        inRoom.Send(event.Bytes());
    // Sends the queued events now, so that the server sees them as one flood.
    inRoom.Flush();
    ASSERT_TRUE(inRoom.Pump([&] { return inRoom.Disconnected; }));
    EXPECT_EQ(inRoom.DisconnectData, static_cast<std::uint32_t>(DisconnectReason::RateLimited));
    EXPECT_EQ(server->Counters().RateLimitDisconnects.load(), 1u);

    // The others go on: events pass, and a newcomer can still join.
    ASSERT_TRUE(Until([&] { return a.Has("player left 3"); }));
    a.Events.clear();
    b.Events.clear();
    ASSERT_TRUE(b.Client.RaiseEvent(2, Value(std::int32_t{2})));
    TestClient& c = Joined("c");
    ASSERT_TRUE(Until([&] { return a.Events.size() == 1 && c.Client.Players().size() == 3; }));
    EXPECT_EQ(a.Events[0], "2 from 2: 2");
    // The object with the foreign id must not have been passed on to the room.
    EXPECT_FALSE(a.Has("instantiate 1000500 Prefabs/Car0 owner 3"));
    EXPECT_EQ(c.Client.RoomProperties().size(), 200u);
}

TEST_F(RoomService, AClientLeftUnservicedPastItsBackgroundTimeOutLetsGo) {
    TestClient& a = Joined("a");
    a.Client.SetBackgroundTimeout(0.2);  // raised to the pump's floor of 2 s
    // No more Service() calls, as in a game in the background: the I/O thread gives up alone.
    ASSERT_TRUE(WaitUntil([&] { return server->Counters().Players.load() == 0; }, [] {}, 15));
    // Servicing starts again only here, and the disconnect that happened meanwhile is now
    // delivered to the client's handlers.
    ASSERT_TRUE(
        Until([&] { return !a.Lines.empty() && a.Lines.back().starts_with("disconnected"); }));
    EXPECT_EQ(a.Lines.back(), "disconnected: background time-out");
    EXPECT_EQ(a.Client.State(), ClientState::Disconnected);
}

TEST_F(RoomService, AWorkerFullOfItsShareRefusesSeatsItCouldNotHost) {
    // Two workers share 8 users: each host has peers for 6 (its share and half again) plus the
    // refusal margin, so the seventh seat on one worker is refused in words, below the CCU limit.
    RoomServerConfig config;
    config.Workers = 2;
    config.MaxCcu = 8;
    server.reset();
    Start(config);
    // One room lives on one worker, so joining the same room sends these six to the same place.
    // The room allows 8 players, so the seventh is not refused for a full room.
    for (int i = 0; i < 6; ++i)
        Joined("p" + std::to_string(i), "big", "1.0", 8);
    TestClient& late = Connected("late");
    ASSERT_TRUE(late.Client.JoinOrCreateRoom("big", {8}));
    ASSERT_TRUE(Until([&] { return late.Lines.size() == 2; }));
    // The code is the same as for a full room; only the text tells the two apart.
    EXPECT_EQ(late.Lines[1], "join failed 32765 Game server full");
    EXPECT_EQ(late.Client.State(), ClientState::ConnectedToMaster);
}

// Builds its own server and clients instead of using the fixture, because the limit is 2 and each
// client is connected at a chosen moment.
TEST(RoomServiceLimits, ConcurrentUserLimitRefusesWithItsOwnReason) {
    Platform::Log::SetStderr(false);
    RoomServerConfig config;
    config.MaxCcu = 2;
    RoomServer server(config);
    ASSERT_TRUE(server.Start().Ok());
    RoomClientSettings settings;
    settings.Address = server.Address().ToString();
    TestClient a("a"), b("b"), c("c");
    ASSERT_TRUE(a.Client.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(b.Client.ConnectUsingSettings(settings, "1.0"));
    const auto all = [&] {
        a.Client.Service();
        b.Client.Service();
        c.Client.Service();
    };
    ASSERT_TRUE(WaitUntil([&] { return a.Has("connected") && b.Has("connected"); }, all));
    ASSERT_TRUE(c.Client.ConnectUsingSettings(settings, "1.0"));
    // The refusal produces two lines: the specific notice first, then the general connect failure.
    ASSERT_TRUE(WaitUntil([&] { return c.Lines.size() == 2; }, all));
    EXPECT_EQ(c.Lines, (std::vector<std::string>{
                           "max ccu", "connect failed: limit of concurrent users reached"}));
    EXPECT_EQ(server.Counters().CcuRefused.load(), 1u);

    // A user counts once all the way into a room (its slot moves to the worker) and back, and
    // a refused join hands the slot back.
    std::int64_t most = 0;
    // Samples the user count at each step of the waits below. The peak matters because counting a
    // twice, at the endpoint and at the worker, might last only for a moment and be gone at the
    // end.
    const auto watching = [&] {
        all();
        most = std::max(most, server.Counters().Ccu.load());
    };
    // The room has a single seat, so b's join below is refused and has to give back whatever it
    // had taken.
    ASSERT_TRUE(a.Client.JoinOrCreateRoom("r", {1}));
    ASSERT_TRUE(WaitUntil([&] { return a.Client.InRoom(); }, watching));
    ASSERT_TRUE(b.Client.JoinOrCreateRoom("r", {1}));
    ASSERT_TRUE(WaitUntil([&] { return b.Has("join failed 32765 Game full"); }, watching));
    ASSERT_TRUE(a.Client.LeaveRoom());
    ASSERT_TRUE(WaitUntil([&] { return a.Lines.back() == "connected"; }, watching))
        << testing::PrintToString(a.Lines);
    // Both users held one slot each throughout; a 3 would mean one was counted twice during a
    // move.
    EXPECT_EQ(most, 2);
    EXPECT_EQ(server.Counters().Ccu.load(), 2);
    // With b gone a slot is free, and c, refused before, now gets in with the same settings.
    b.Client.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return b.Has("disconnected: disconnected by the client"); }, all));
    ASSERT_TRUE(c.Client.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(WaitUntil([&] { return c.Has("connected"); }, all));
    a.Client.Disconnect();
    c.Client.Disconnect();
    // Slots must come back after the clients leave, or the server would slowly fill up with users
    // who are gone.
    ASSERT_TRUE(WaitUntil([&] { return server.Counters().Ccu.load() == 0; }, all));
    Platform::Log::SetStderr(true);
}

// A player leaving a room says hello to the endpoint at once; its worker may hand the slot back
// a moment later. Here the slot a hello waits for is that of a player who quits from a room.
TEST(RoomServiceLimits, AHelloWhileEverySlotIsTakenWaitsForOneToComeFree) {
    Platform::Log::SetStderr(false);
    RoomServerConfig config;
    config.MaxCcu = 2;
    config.Limits.SlotGraceSeconds = 30;  // longer than any stall of a loaded test machine
    RoomServer server(config);
    ASSERT_TRUE(server.Start().Ok());
    RoomClientSettings settings;
    settings.Address = server.Address().ToString();
    TestClient a("a"), b("b"), c("c");
    const auto all = [&] {
        a.Client.Service();
        b.Client.Service();
        c.Client.Service();
    };
    ASSERT_TRUE(a.Client.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(b.Client.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(WaitUntil([&] { return a.Has("connected") && b.Has("connected"); }, all));
    // One user sits in a room and the other at the endpoint, and together they hold both slots.
    // The slot that c is to get is therefore one held by a worker.
    ASSERT_TRUE(a.Client.JoinOrCreateRoom("r", {4}));
    ASSERT_TRUE(WaitUntil([&] { return a.Client.InRoom(); }, all));
    ASSERT_TRUE(c.Client.ConnectUsingSettings(settings, "1.0"));
    // Its hello is in and waits: nothing is refused, and c hears nothing yet.
    ASSERT_TRUE(WaitUntil([&] { return server.Counters().MessagesIn.load() >= 5; }, all));
    EXPECT_TRUE(c.Lines.empty()) << testing::PrintToString(c.Lines);
    // Quitting from the room frees the slot, and the waiting hello is then answered without c
    // sending another.
    a.Client.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return c.Has("connected"); }, all))
        << testing::PrintToString(c.Lines);
    // The wait must not be booked as a refusal, and the count stays at two, now b and c.
    EXPECT_EQ(server.Counters().CcuRefused.load(), 0u);
    EXPECT_EQ(server.Counters().Ccu.load(), 2);
    b.Client.Disconnect();
    c.Client.Disconnect();
    ASSERT_TRUE(WaitUntil([&] { return server.Counters().Ccu.load() == 0; }, all));
    Platform::Log::SetStderr(true);
}

// Squatters spread over loopback addresses 127.0.0.2-4; the real clients come from 127.0.0.1.
TEST(RoomServiceLimits, SquattersAreCappedPerAddressAndMakeWayWhenSeatsRunShort) {
    Platform::Log::SetStderr(false);
    RoomServerConfig config;
    config.MaxCcu = 10;  // above 9 in use, idle users are dropped
    config.MaxPeersPerAddress = 4;
    RoomServer server(config);
    ASSERT_TRUE(server.Start().Ok());
    const Endpoint address = server.Address();
    std::vector<std::unique_ptr<RawPeer>> squatters;
    TestClient player("player"), menu("menu"), late("late");
    // Pumping with a condition that already holds and a wait of 0 services a squatter without
    // blocking. The list is captured by reference, so squatters added later are serviced too;
    // without that their links would go stale.
    const auto all = [&] {
        for (auto& squatter : squatters)
            squatter->Pump([] { return true; }, 0);
        player.Client.Service();
        menu.Client.Service();
        late.Client.Service();
    };
    // Returns false when the server turns the squatter away. It stays in the list even then, so
    // its disconnect reason can be read.
    const auto squat = [&](const char* from) {
        squatters.push_back(std::make_unique<RawPeer>(from));
        return squatters.back()->Squat(address);
    };
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(squat("127.0.0.2")) << i;
    // A fifth connection from the same address is refused; the others keep theirs.
    ASSERT_FALSE(squat("127.0.0.2"));
    EXPECT_EQ(squatters.back()->DisconnectData,
              static_cast<std::uint32_t>(DisconnectReason::CcuLimit));
    squatters.pop_back();
    EXPECT_EQ(server.Counters().AddressRefused.load(), 1u);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(squat("127.0.0.3")) << i;

    RoomClientSettings settings;
    settings.Address = address.ToString();
    ASSERT_TRUE(player.Client.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(WaitUntil([&] { return player.Has("connected"); }, all));
    ASSERT_TRUE(player.Client.JoinOrCreateRoom("r", {4}));
    ASSERT_TRUE(WaitUntil([&] { return player.Client.InRoom(); }, all));
    // This client stays at the endpoint without joining, so it counts as idle like the squatters,
    // only newer than the seven already there.
    ASSERT_TRUE(menu.Client.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(WaitUntil([&] { return menu.Has("connected"); }, all));
    // 9 of 10 in use: nobody is dropped yet.
    WaitUntil([] { return false; }, all, 0.3);
    EXPECT_EQ(server.Counters().IdleDropped.load(), 0u);
    EXPECT_EQ(server.Counters().Ccu.load(), 9);

    // Four more: the four oldest idle users go, with the concurrent-user reason.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(squat("127.0.0.4")) << i;
    // Each arrival raises the count from 9 to 10, above the threshold, and one idle user goes.
    // Four arrivals thus cost four users and leave 9.
    ASSERT_TRUE(WaitUntil([&] { return server.Counters().IdleDropped.load() == 4; }, all));
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(squatters[i]->Pump([&] { return squatters[i]->Disconnected; })) << i;
        EXPECT_EQ(squatters[i]->DisconnectData,
                  static_cast<std::uint32_t>(DisconnectReason::CcuLimit));
    }
    // The remaining squatters are younger than those dropped, and so is the menu client. The
    // player is in a room and therefore not idle.
    for (std::size_t i = 4; i < squatters.size(); ++i)
        EXPECT_FALSE(squatters[i]->Disconnected) << i;
    EXPECT_TRUE(player.Client.InRoom());
    EXPECT_EQ(menu.Client.State(), ClientState::ConnectedToMaster);

    // A newcomer still gets in and plays, and so does the menu client, on the link it kept.
    ASSERT_TRUE(late.Client.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(WaitUntil([&] { return late.Has("connected"); }, all));
    ASSERT_TRUE(late.Client.JoinOrCreateRoom("r", {4}));
    ASSERT_TRUE(menu.Client.JoinOrCreateRoom("r", {4}));
    ASSERT_TRUE(WaitUntil([&] { return late.Client.InRoom() && menu.Client.InRoom(); }, all));
    ASSERT_GE(menu.Lines.size(), 2u);  // no drop, no new connection
    EXPECT_EQ(menu.Lines[0], "connected");
    EXPECT_TRUE(menu.Lines[1].starts_with("joined")) << menu.Lines[1];
    // The count is only bounded here, because late's arrival crosses the threshold again and may
    // push out another squatter.
    EXPECT_LE(server.Counters().Ccu.load(), 10);
    EXPECT_TRUE(player.Client.InRoom());
    Platform::Log::SetStderr(true);
}

TEST(RoomServiceLimits, ConnectFailuresAndShutdownAreReportedWithTheirCause) {
    Platform::Log::SetStderr(false);
    TestClient bad("bad");
    // Bad settings make the call return false at once, yet the failure is also reported through
    // the handlers on the next Service, so a game can handle it in one place.
    EXPECT_FALSE(bad.Client.ConnectUsingSettings({"no-port"}, "1.0"));
    bad.Client.Service();
    EXPECT_EQ(bad.Lines, (std::vector<std::string>{"connect failed: invalid settings"}));

    auto server = std::make_unique<RoomServer>(RoomServerConfig{});
    ASSERT_TRUE(server->Start().Ok());
    // A copy taken while the server runs, to be used again after the stop.
    const Endpoint address = server->Address();
    TestClient gone("gone");
    RoomClientSettings settings;
    settings.Address = address.ToString();
    ASSERT_TRUE(gone.Client.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(WaitUntil([&] { return gone.Has("connected"); }, [&] { gone.Client.Service(); }));
    ASSERT_TRUE(gone.Client.JoinOrCreateRoom("r", {4}));
    ASSERT_TRUE(WaitUntil([&] { return gone.Client.InRoom(); }, [&] { gone.Client.Service(); }));
    server->Stop();
    // "connected" and "joined" are already there, so the third line is the first thing the client
    // hears after the stop.
    ASSERT_TRUE(WaitUntil([&] { return gone.Lines.size() == 3; }, [&] { gone.Client.Service(); }));
    EXPECT_EQ(gone.Lines[2], "disconnected: server shut down");
    EXPECT_EQ(gone.Client.State(), ClientState::Disconnected);

    // Nobody listens there now: the first connection fails within the connect time-out.
    TestClient nobody("nobody");
    settings.ConnectTimeout = 0.3;
    // The settings are valid, so the call succeeds; that nobody answers is found out only later.
    // The short time-out keeps that wait brief.
    ASSERT_TRUE(nobody.Client.ConnectUsingSettings(settings, "1.0"));
    ASSERT_TRUE(WaitUntil([&] { return !nobody.Lines.empty(); }, [&] { nobody.Client.Service(); }));
    EXPECT_EQ(nobody.Lines, (std::vector<std::string>{"connect failed: server unreachable"}));
    Platform::Log::SetStderr(true);
}

}  // namespace
}  // namespace RoomTests

namespace RoomTests {
namespace {

// A server that takes ENet connections and then says nothing, or only welcomes. ENet's pings
// keep such a link up for ever, so the client must give up on the unanswered step by itself.
class SilentServer {
public:
    // Leaves the port at 0 so the system picks one, then reads it back from the host. If the host
    // could not be made, Address keeps port 0, which the test checks before using it.
    explicit SilentServer(bool welcomes) : _welcomes(welcomes) {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        _host = enet_host_create(&address, 4, 2, 0, 0);
        Address = {"127.0.0.1", _host ? _host->address.port : std::uint16_t{0}};
    }
    ~SilentServer() {
        if (_host)
            enet_host_destroy(_host);
    }
    // Has no thread of its own, so the test calls it at each step; without that not even the
    // connection would be accepted. It handles what is pending and returns without blocking.
    void Service() {
        ENetEvent event;
        while (_host && enet_host_service(_host, &event, 0) > 0) {
            if (event.type != ENET_EVENT_TYPE_RECEIVE)
                continue;
            // Owns the packet from here on, so it is freed at the end of each round, whether it is
            // answered or not.
            const Protocol::Rooms::EnetPacketPtr packet(event.packet);
            // The length is checked first because an empty packet has no first byte to read.
            // Messages other than a hello, such as the join request, are dropped unanswered.
            const bool hello = packet->dataLength > 0 &&
                               packet->data[0] == static_cast<std::uint8_t>(MessageId::Hello);
            if (hello && _welcomes)
                Services::Rooms::SendToPeer(event.peer, Channel::Reliable,
                                            Writer(MessageId::Welcome).Bytes());
        }
    }
    Endpoint Address;

private:
    bool _welcomes;
    ENetHost* _host = nullptr;
};

TEST(RoomClientDeadlines, AStepOfTheJoinLeftUnansweredFailsWithinTheConnectTimeOut) {
    Platform::Log::SetStderr(false);
    struct Case {
        bool welcomes;
        std::vector<std::string> lines;
    };
    // The first server leaves the hello unanswered, so the connect fails. The second answers it,
    // and so the step that times out is the join.
    const Case cases[] = {
        {false, {"connect failed: server timed out"}},
        {true, {"connected", "join failed 32761 No answer to the join: server timed out"}},
    };
    for (const Case& c : cases) {
        SilentServer server(c.welcomes);
        ASSERT_NE(server.Address.Port, 0);
        TestClient client;
        RoomClientSettings settings;
        settings.Address = server.Address.ToString();
        settings.ConnectTimeout = 0.5;
        ASSERT_TRUE(client.Client.ConnectUsingSettings(settings, "1.0"));
        const auto step = [&] {
            server.Service();
            client.Client.Service();
            // Asks to join just once. After the failure the client is back in the same state, but
            // its log then has two lines, so the request is not repeated.
            if (client.Client.State() == ClientState::ConnectedToMaster && client.Lines.size() == 1)
                client.Client.JoinOrCreateRoom("r", {4});
        };
        EXPECT_TRUE(WaitUntil([&] { return client.Lines.size() >= c.lines.size(); }, step, 10));
        EXPECT_EQ(client.Lines, c.lines) << "welcomes " << c.welcomes;
        // After a failed join it is back at the endpoint, ready for the next try.
        const ClientState back =
            c.welcomes ? ClientState::ConnectedToMaster : ClientState::Disconnected;
        EXPECT_TRUE(WaitUntil([&] { return client.Client.State() == back; }, step, 10));
    }
    Platform::Log::SetStderr(true);
}

}  // namespace
}  // namespace RoomTests
