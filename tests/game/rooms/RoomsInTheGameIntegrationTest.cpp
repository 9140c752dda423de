// Whole clients from Play to a joined room and back, against an in-process room server.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "game/player/PlayerGamestate.h"
#include "game/rooms/PhotonConnectToGame.h"
#include "game/rooms/PlayerTeamManager.h"
#include "game/rooms/TeamManager.h"
#include "game/support/LiveRoom.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"

using namespace CoreEngine::Scripts;
using Modules::GameTeam::PlayerTeamManager;
using Modules::GameTeam::TeamEnum;
using Platform::Rooms::ClientState;
using TestSupport::LiveClient;
using TestSupport::LiveRoom;

namespace {

// Each client is a whole game with its own engine and container, and they meet only through the
// server in room. Nothing advances between calls, so a test waits through room.Until or
// room.StepFor before it looks at a result.
class RoomsInTheGame : public ::testing::Test {
protected:
    std::string State(LiveClient& client) { return client.State(); }
    std::shared_ptr<Modules::BasePlayerGamestate::PlayerGamestate> Gamestate(LiveClient& client) {
        return client.Root->Resolve<Modules::BasePlayerGamestate::PlayerGamestate>();
    }
    // The team manager belongs to the container of the "Game" scene, so ask for it only while that
    // client is in a match.
    std::shared_ptr<PlayerTeamManager> Team(LiveClient& client) {
        return client.Engine.Scenes()
            .GetSceneByName("Game")
            ->Container()
            ->Resolve<PlayerTeamManager>();
    }
    // Reads the client's event log from its profile directory. A file that does not exist gives an
    // empty string, the same as a client that sent nothing.
    std::string Analytics(const std::string& profile) {
        std::ifstream file(room.Backend->Dir.Path / profile / "analytics.jsonl");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    LiveRoom room;
};

TEST_F(RoomsInTheGame, TheRoomIsNamedByVersionAndLevelBucket) {
    // The last number of the name is the level bucket. 2749 experience is still level 9 and gives
    // 0, while 2750 reaches level 10 and gives 1.
    struct Case {
        float Xp;
        const char* Room;
    };
    // Level 9 starts at 2250 experience and level 10 at 2750 in the seeded configuration.
    for (const Case& c : {Case{2250.f, "room_1_0"}, Case{2749.f, "room_1_0"},
                          Case{2750.f, "room_1_1"}, Case{0.f, "room_1_0"}}) {
        LiveClient& client = room.Add("xp" + std::to_string(static_cast<int>(c.Xp)));
        // Set before Play is pressed, since the room's name is worked out from the experience when
        // the client joins.
        Gamestate(client)->Xp.SetValue(c.Xp);
        ASSERT_TRUE(room.PlayToMatch(client)) << c.Xp;
        EXPECT_EQ(client.RoomClient->RoomName(), c.Room) << c.Xp;
        client.RoomClient->LeaveRoom();
        ASSERT_TRUE(room.Until([&] { return LiveRoom::Settled(client, "MainScene"); }));
    }
}

TEST_F(RoomsInTheGame, TwoPlayersMeetAndTheSecondMatchOfARunJoinsWithoutConnectingAgain) {
    LiveClient& a = room.Add("a");
    LiveClient& b = room.Add("b");
    ASSERT_TRUE(room.PlayToMatch(a));
    ASSERT_TRUE(room.PlayToMatch(b));
    ASSERT_TRUE(room.Until([&] { return a.RoomClient->Players().size() == 2; }));
    EXPECT_EQ(a.RoomClient->RoomName(), b.RoomClient->RoomName());
    EXPECT_EQ(State(a), "GameState");

    // Leaving returns to the menu through the left-room notification, still connected.
    a.RoomClient->LeaveRoom();
    // Both conditions matter: the menu scene must be ready, and the client must be back at the
    // master server, from where it can join again.
    ASSERT_TRUE(room.Until([&] {
        return LiveRoom::Settled(a, "MainScene") &&
               a.RoomClient->State() == ClientState::ConnectedToMaster;
    }));
    EXPECT_EQ(State(a), "MenuState");
    LiveRoom::PressPlay(a);
    bool connectedAgain = false;
    ASSERT_TRUE(room.Until([&] {
        // Collected on every poll, because the connecting state is brief and would be over by the
        // time the wait ends.
        connectedAgain |= a.RoomClient->State() == ClientState::ConnectingToMaster;
        return LiveRoom::Settled(a, "Game") && a.RoomClient->Players().size() == 2;
    }));
    EXPECT_FALSE(connectedAgain);
}

TEST_F(RoomsInTheGame, TeamsAlternateBlueRedAndTheNewMasterReleasesTheDepartedMastersTeam) {
    std::vector<LiveClient*> players;
    for (const char* profile : {"p1", "p2", "p3", "p4"}) {
        // Each player is in the match before the next is added, which fixes the actor numbers as 1
        // to 4 and with them the order of the teams.
        players.push_back(&room.Add(profile));
        ASSERT_TRUE(room.PlayToMatch(*players.back()));
    }
    ASSERT_TRUE(room.Until([&] {
        // None means that the master's assignment has not arrived yet, so the wait covers all four
        // players.
        for (LiveClient* player : players)
            if (Team(*player)->Team.Value() == TeamEnum::None)
                return false;
        return true;
    }));
    std::vector<TeamEnum> teams;
    for (LiveClient* player : players)
        teams.push_back(Team(*player)->Team.Value());
    EXPECT_EQ(teams, (std::vector{TeamEnum::Blue, TeamEnum::Red, TeamEnum::Blue, TeamEnum::Red}));
    auto& properties = players[3]->RoomClient->RoomProperties();
    // "BT" and "RT" count the players on the Blue and Red teams. They are read from the last
    // player's client, so the values have travelled through the server.
    EXPECT_EQ(properties.at("BT"), Protocol::Rooms::Value(std::int32_t{2}));
    EXPECT_EQ(properties.at("RT"), Protocol::Rooms::Value(std::int32_t{2}));

    // A SetTeam from a client that is not the master changes nothing.
    Platform::Rooms::RaiseEventOptions toFirst;
    // Actor 1 is the first player, who is Blue, and the byte 1 stands for Red: accepting the event
    // would change the team.
    toFirst.TargetActors = {1};
    ASSERT_TRUE(
        players[1]->RoomClient->RaiseEvent(0, Protocol::Rooms::Value(std::uint8_t{1}), toFirst));
    // No change is expected, so there is nothing to wait for; half a second gives the event time
    // to arrive.
    room.StepFor(0.5f);
    EXPECT_EQ(Team(*players[0])->Team.Value(), TeamEnum::Blue);

    // The master (Blue) leaves: the new master, named before the leave, frees its place.
    players[0]->RoomClient->LeaveRoom();
    // The second player takes over as master, and "BT" drops from 2 to 1 although the player who
    // kept the counts is gone.
    ASSERT_TRUE(room.Until([&] {
        const auto& now = players[3]->RoomClient->RoomProperties();
        return players[1]->RoomClient->IsMasterClient() &&
               now.at("BT") == Protocol::Rooms::Value(std::int32_t{1});
    }));
    // Leaves never take a counter below 0.
    players[2]->RoomClient->LeaveRoom();
    players[3]->RoomClient->LeaveRoom();
    // A Blue and a Red player left, so "BT" goes from 1 to 0 and "RT" from 2 to 1, which is the
    // remaining player.
    ASSERT_TRUE(room.Until([&] {
        const auto& now = players[1]->RoomClient->RoomProperties();
        return players[1]->RoomClient->Players().size() == 1 &&
               now.at("BT") == Protocol::Rooms::Value(std::int32_t{0}) &&
               now.at("RT") == Protocol::Rooms::Value(std::int32_t{1});
    }));
}

TEST_F(RoomsInTheGame, AFifthPlayerOfAFullRoomSeesTheErrorUntilOkThenTheMenu) {
    for (const char* profile : {"p1", "p2", "p3", "p4"})
        ASSERT_TRUE(room.PlayToMatch(room.Add(profile)));
    LiveClient& fifth = room.Add("p5");
    // Only presses Play and does not wait for a match, since this client never reaches one: the
    // four before it hold all the places.
    LiveRoom::PressPlay(fifth);
    ASSERT_TRUE(room.Until([&] { return fifth.TopPopup() == "Error / Can't joint to game !"; }));
    room.StepFor(2.f);  // it stays until the player answers
    EXPECT_EQ(fifth.TopPopup(), "Error / Can't joint to game !");
    // The state does not move on by itself either; the return to the menu starts with the press on
    // the popup.
    EXPECT_EQ(State(fifth), "ConnectToGameState");
    fifth.PressPopup();
    ASSERT_TRUE(room.Until([&] { return LiveRoom::Settled(fifth, "MainScene"); }));
    EXPECT_EQ(fifth.Windows().Count(), 0);
    EXPECT_FALSE(fifth.RoomClient->InRoom());
}

TEST_F(RoomsInTheGame, TheUserLimitSendsOneAnalyticsEventAndShowsTheConnectFailure) {
    // The clients go before their server is replaced. The new one admits a single user, so the
    // second client is turned away.
    room.Clients.clear();
    room.StartRooms(1);
    LiveClient& first = room.Add("first");
    ASSERT_TRUE(room.PlayToMatch(first));
    LiveClient& second = room.Add("second");
    LiveRoom::PressPlay(second);
    ASSERT_TRUE(room.Until([&] { return second.TopPopup() == "Error / Can't joint to game !"; }));
    // Leaves time for a repeated event to be written, which a count taken at once would miss.
    room.StepFor(1.f);
    const std::string events = Analytics("second");
    std::size_t count = 0;
    // Continues one character after each match, so every occurrence is counted. The spelling has
    // to match the event id exactly as it is sent.
    for (std::size_t at = events.find("OnPhotonMaxCccuReached"); at != std::string::npos;
         at = events.find("OnPhotonMaxCccuReached", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << events;
    EXPECT_EQ(Analytics("first").find("OnPhotonMaxCccuReached"), std::string::npos);
}

TEST_F(RoomsInTheGame, LosingTheConnectionInAMatchGoesToTheMenuAndThePopupStaysOverIt) {
    LiveClient& a = room.Add("a");
    ASSERT_TRUE(room.PlayToMatch(a));
    room.Rooms.reset();  // the server goes away; the client is told it shut down
    ASSERT_TRUE(room.Until([&] { return State(a) == "MenuState"; }));
    // Checked twice: once when the state changes and again after the menu scene has loaded, so the
    // popup must survive the change of scene.
    EXPECT_EQ(a.TopPopup(), "Error / You are disconnected from game !");
    ASSERT_TRUE(room.Until([&] { return LiveRoom::Settled(a, "MainScene"); }));
    EXPECT_EQ(a.TopPopup(), "Error / You are disconnected from game !");
    a.PressPopup();
    EXPECT_EQ(a.Windows().Count(), 0);
}

TEST_F(RoomsInTheGame, MinimisingLeavesTheRoomButLosingFocusToAnotherWindowDoesNot) {
    LiveClient& a = room.Add("a");
    a.Engine.SetApplicationFocus(false);  // outside a room: nothing
    a.Engine.SetApplicationFocus(true);
    ASSERT_TRUE(room.PlayToMatch(a));
    a.Engine.SetApplicationFocus(false);  // another window took focus; ours stays on screen
    room.StepFor(0.5f);
    EXPECT_TRUE(a.RoomClient->InRoom());
    // Focus is still lost from before, so the pause is the one new thing here and must be what
    // makes the client leave.
    a.Engine.SetApplicationPause(true);  // minimised
    a.Engine.SetApplicationPause(false);
    a.Engine.SetApplicationFocus(true);
    ASSERT_TRUE(room.Until([&] { return LiveRoom::Settled(a, "MainScene"); }));
    EXPECT_FALSE(a.RoomClient->InRoom());
    EXPECT_EQ(State(a), "MenuState");
}

TEST_F(RoomsInTheGame, BackWhileSearchingReturnsToTheMenuAndLeavesARoomJoinedAfterIt) {
    LiveClient& a = room.Add("a");
    LiveRoom::PressPlay(a);
    ASSERT_TRUE(room.Until([&] {
        // The object exists only once its scene is loaded, so null means keep waiting. Past
        // ConnectingToMaster the connection stands and the join is under way, the moment this test
        // needs.
        auto* connect = a.Engine.FindObjectOfType<Modules::Game::PhotonConnectToGame>();
        return connect && a.RoomClient->State() != ClientState::Disconnected &&
               a.RoomClient->State() != ClientState::ConnectingToMaster;
    }));
    // Pressed while the join is under way: the room answers after the player gave up.
    a.Engine.FindObjectOfType<Modules::Game::PhotonConnectToGame>()->Cancel();
    ASSERT_TRUE(room.Until([&] { return LiveRoom::Settled(a, "MainScene"); }));
    // The menu can be ready before the server has answered the join. This second wait ends when
    // the client is out of the room again and the server has no rooms left.
    ASSERT_TRUE(room.Until([&] {
        return a.RoomClient->State() == ClientState::ConnectedToMaster &&
               room.Rooms->Counters().Rooms.load() == 0;
    }));
    EXPECT_EQ(State(a), "MenuState");
}

}  // namespace
