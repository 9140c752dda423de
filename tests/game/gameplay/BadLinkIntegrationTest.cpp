// The race over a link of 100 ms round trip, 20 ms of jitter and 5% loss each way, joined over
// that link: pickups are credited once, every client agrees on the end point after each win,
// and a player whose link drops for 3 s plays on or is told it was disconnected.
#include <gtest/gtest.h>

#include <chrono>

#include "game/gameplay/AddXpTrigger.h"
#include "game/gameplay/CircleEndRaceController.h"
#include "game/player/PlayerGamestate.h"
#include "game/support/LiveRoom.h"
#include "game/util/SerializeHelper.h"
#include "platform/core/Scene.h"
#include "platform/rooms/NetworkView.h"
#include "services/backend/SessionTickets.h"

using namespace Game::Scripts;
using TestSupport::LiveClient;
using TestSupport::LiveRoom;

namespace {

// Each way: 50 ms, ±10 ms and 5% loss, so 100 ms round trip and 20 ms of jitter.
const Platform::Rooms::LinkImpairment Poor{50.0, 10.0, 0.05};
const Platform::Rooms::LinkImpairment Down{50.0, 10.0, 1.0};

class BadLink : public ::testing::Test {
protected:
    BadLink() { room.StartRoomsBehindRelay(Poor); }

    // Joins over the poor link as a player would; the search for a room gives up after its
    // time in game seconds, so the clock keeps to real time here.
    LiveClient& InMatch(const std::string& profile) {
        LiveClient& client = room.Add(profile);
        LiveRoom::RealTime paced(room);
        EXPECT_TRUE(room.PlayToMatch(client)) << profile << ": " << client.TopPopup();
        return client;
    }
    static float Xp(LiveClient& client) {
        return client.Root
            ->Resolve<CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>()
            ->Xp.Value();
    }
    static Platform::GameObject& Car(LiveClient& client) {
        return *client.Engine.FindWithTag("Player");
    }
    static Platform::Vec3 Point(LiveClient& client) {
        return client.Engine.FindObjectOfType<CircleEndRaceController>()->GetTransform().Position();
    }
    // Where `viewer` shows the car of `owner`.
    static Platform::GameObject* CopyOf(LiveClient& viewer, LiveClient& owner) {
        const Platform::Rooms::RoomPlayer* player = owner.RoomClient->LocalPlayer();
        for (auto* view : viewer.Engine.FindObjectsOfType<Platform::Rooms::NetworkView>()) {
            if (player && !view->IsMine() && view->OwnerActor() == player->ActorNumber)
                return &view->GetGameObject();
        }
        return nullptr;
    }
    // The experience the backend holds for the client's player; -1 when it holds none.
    float StoredXp(LiveClient& client) {
        const auto guest = client.Prefs->GetString("guest_account_id");
        auto player = room.Backend->Store->FindPlayer(
            "bumper-rally", Services::Backend::SessionTickets::CustomIdHash(guest));
        if (!player.Ok() || !player.Value())
            return -1;
        auto data =
            room.Backend->Store->UserData(player.Value()->PlayerId, {"base_player_gamestate"});
        if (!data.Ok() || !data.Value().contains("base_player_gamestate"))
            return -1;
        auto state = CoreEngine::Scripts::Utils::SerializeHelper::Parse<
            CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate>(
            data.Value().at("base_player_gamestate"));
        return state.Ok() ? state.Value()->Xp.Value() : -1;
    }
    static std::vector<Platform::GameObject*> Pickups(LiveClient& client) {
        std::vector<Platform::GameObject*> all;
        for (auto* pickup : client.Engine.FindObjectsOfType<AddXpTrigger>())
            all.push_back(&pickup->GetGameObject());
        return all;
    }
    // Steps every client for `seconds` of real time.
    void ForRealSeconds(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        room.Until([&] { return std::chrono::steady_clock::now() > end; }, seconds + 5);
    }

    LiveRoom room{64};
};

TEST_F(BadLink, PickupsAreCreditedOnceAndEveryClientAgreesOnThePointAfterEachWin) {
    LiveClient& a = InMatch("a");
    LiveClient& b = InMatch("b");
    ASSERT_TRUE(room.Until([&] { return Pickups(b).size() >= 2 && Pickups(a).size() >= 2; }));
    const float aXp = Xp(a), bXp = Xp(b);
    Car(a).GetTransform().SetPosition(Pickups(a).front()->GetTransform().Position());
    Car(b).GetTransform().SetPosition(Pickups(b).back()->GetTransform().Position());
    ForRealSeconds(2.0);  // retransmits and late copies have come and gone
    EXPECT_EQ(Xp(a), aXp + AddXpTrigger::Xp);
    EXPECT_EQ(Xp(b), bXp + AddXpTrigger::Xp);

    // Three races in turn; after each, both show the winner's new point.
    LiveClient* winners[] = {&a, &b, &a};
    for (LiveClient* winner : winners) {
        const Platform::Vec3 before = Point(*winner);
        Car(*winner).GetTransform().SetPosition(before);
        ASSERT_TRUE(room.Until([&] { return Point(*winner) != before; }, 10)) << "no win";
        ASSERT_TRUE(room.Until([&] { return Point(a) == Point(b); }, 10)) << "points differ";
        // Away from the new point before the next race.
        for (LiveClient* client : {&a, &b})
            Car(*client).GetTransform().SetPosition({-58.f + 4.f * (client == &b), -33.f, 0.f});
        ForRealSeconds(0.5);
    }
}

// The link of one player carries nothing for 3 s, then comes back. Either the match goes on
// for both (each sees the other's car move again), or that player is told "You are
// disconnected from game !" with its experience saved while the other plays on alone.
TEST_F(BadLink, AClientWhoseLinkDropsForThreeSecondsPlaysOnOrIsToldWithItsProgressSaved) {
    LiveClient& a = InMatch("a");
    const std::vector<std::string> seen = room.Relay->ClientAddresses();
    ASSERT_EQ(seen.size(), 1u);  // a's one socket, to the endpoint and the worker alike
    LiveClient& b = InMatch("b");
    ASSERT_TRUE(room.Until([&] { return CopyOf(a, b) && CopyOf(b, a); }));
    ASSERT_TRUE(room.Until([&] { return !Pickups(a).empty(); }));
    const float xp = Xp(a) + AddXpTrigger::Xp;
    Car(a).GetTransform().SetPosition(Pickups(a).front()->GetTransform().Position());
    ASSERT_TRUE(room.Until([&] { return Xp(a) == xp; }));

    LiveRoom::RealTime paced(room);
    room.Relay->SetImpairment(seen.front(), Down, Down);
    ForRealSeconds(3.0);
    room.Relay->ClearImpairment(seen.front());

    // Both ways carry again: b's car, put somewhere new, shows there on a's screen, and an
    // event from a (of a code the game does not use) reaches b.
    const Platform::Vec3 bAt{-40.f, -30.f, 0.f};
    ASSERT_GT((Car(b).GetTransform().Position() - bAt).Length(), 1.f);
    Car(b).GetTransform().SetPosition(bAt);
    constexpr std::uint8_t Probe = 99;
    bool heard = false;
    const auto hook = b.RoomClient->AddEventHandler(
        [&](std::uint8_t code, const Protocol::Rooms::Value&, int) { heard |= code == Probe; });
    const auto playsOn = [&] {
        if (!a.RoomClient->InRoom())
            return false;
        a.RoomClient->RaiseEvent(Probe, Protocol::Rooms::Value(std::int32_t{0}), {false, {}});
        Platform::GameObject* copy = CopyOf(a, b);
        return heard && copy && (copy->GetTransform().Position() - bAt).Length() < 1.f;
    };
    const auto told = [&] { return a.TopPopup() == "Error / You are disconnected from game !"; };
    ASSERT_TRUE(room.Until([&] { return playsOn() || told(); }, 30)) << "a stuck match";
    if (told()) {
        ASSERT_TRUE(room.Until([&] { return LiveRoom::Settled(a, "MainScene"); }));
        EXPECT_TRUE(room.Until([&] { return StoredXp(a) >= xp; })) << StoredXp(a);
        // The other one is not left waiting for it.
        EXPECT_TRUE(room.Until([&] { return b.RoomClient->Players().size() == 1; }, 30));
        EXPECT_TRUE(b.RoomClient->InRoom());
        EXPECT_EQ(CopyOf(b, a), nullptr);
    } else {
        EXPECT_EQ(b.RoomClient->Players().size(), 2u);
        EXPECT_EQ(Xp(a), xp);
    }
    EXPECT_TRUE(LiveRoom::Settled(b, "Game"));
}

}  // namespace
