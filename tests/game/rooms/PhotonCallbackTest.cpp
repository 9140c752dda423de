/*
 * Calls the room callbacks on the hub by hand and checks who hears of them. An entering player
 * goes first to the subscribers of the hub's own list and then onto the signal bus, while the user
 * limit goes to analytics. Subscribers of both kinds write into one list, which makes their order
 * visible.
 */
#include "game/rooms/PhotonCallback.h"

#include <gtest/gtest.h>

#include "game/app/analytics/IAnalytics.h"
#include "game/app/signals/PhotonSignal.h"
#include "game/support/AppTest.h"

using CoreEngine::Scripts::Modules::Game::PhotonCallback;
using CoreEngine::Scripts::Signals::PhotonSignal;

namespace {

struct RecordedAnalytics final : CoreEngine::Scripts::Modules::Analytics::IAnalytics {
    std::vector<std::string> Events;
    void SendEvent(const std::string& id, const std::string& body) override {
        Events.push_back(id + " " + body);
    }
};

class PhotonCallbacks : public TestSupport::AppTest {
protected:
    PhotonCallbacks() {
        // The recorder has to be bound before the hub is resolved, so that the hub is given this
        // one.
        Root->Unbind<CoreEngine::Scripts::Modules::Analytics::IAnalytics>();
        Root->Bind<CoreEngine::Scripts::Modules::Analytics::IAnalytics>().FromInstance(Analytics);
        hub = Root->Resolve<PhotonCallback>();
        signals = Bus->Subscribe<PhotonSignal::OnPhotonPlayerConnected>(
            [this](const PhotonSignal::OnPhotonPlayerConnected& s) {
                heard.push_back("signal " + s.Player.NickName);
            });
    }

    std::shared_ptr<RecordedAnalytics> Analytics = std::make_shared<RecordedAnalytics>();
    std::shared_ptr<PhotonCallback> hub;
    Platform::Subscription signals;
    std::vector<std::string> heard;
};

TEST_F(PhotonCallbacks, AnEnteringPlayerReachesEveryListInOrderThenTheSignalOnce) {
    Platform::Rooms::RoomPlayer bob;
    bob.NickName = "Bob";
    // Accounts for the lone "signal Bob" at the start of the expected list.
    hub->OnPlayerEntered(bob);  // no subscriber: the signal all the same
    auto first = hub->OnPhotonPlayerConnectedAction.Add(
        [this](const Platform::Rooms::RoomPlayer& p) { heard.push_back("first " + p.NickName); });
    auto second = hub->OnPhotonPlayerConnectedAction.Add(
        [this](const Platform::Rooms::RoomPlayer& p) { heard.push_back("second " + p.NickName); });
    hub->OnPlayerEntered(bob);
    first.Reset();
    first.Reset();  // removing again changes nothing
    // With first removed, only second and the signal are added, which makes six entries in all.
    hub->OnPlayerEntered(bob);
    EXPECT_EQ(heard, (std::vector<std::string>{"signal Bob", "first Bob", "second Bob",
                                               "signal Bob", "second Bob", "signal Bob"}));
}

TEST_F(PhotonCallbacks, FailuresCarryNoArgumentsAndTheUserLimitOnlySendsOneEvent) {
    // other counts the two lists that must stay silent. The final sum of 4 is three failed joins,
    // one failed connection and nothing else, so the user limit reached no list.
    int failed = 0, connectFailed = 0, other = 0;
    auto onFailed = hub->OnPhotonJoinRoomFailedAction.Add([&] { ++failed; });
    auto onConnectFailed = hub->OnFailedToConnectToPhotonAction.Add([&] { ++connectFailed; });
    auto onLeft = hub->OnLeftRoomAction.Add([&] { ++other; });
    auto onDisconnected = hub->OnDisconnectedFromPhotonAction.Add([&] { ++other; });
    // Three different codes lead to the same notification without arguments, so subscribers cannot
    // tell them apart.
    for (int code : {1, 32765, -2})
        hub->OnJoinRoomFailed(code, "any");
    hub->OnConnectFailed(Platform::Rooms::DisconnectCause::ServerTimeout);
    EXPECT_EQ(failed, 3);
    EXPECT_EQ(connectFailed, 1);
    hub->OnMaxCcuReached();
    EXPECT_EQ(Analytics->Events, (std::vector<std::string>{"OnPhotonMaxCccuReached error"}));
    EXPECT_EQ(failed + connectFailed + other, 4);
}

}  // namespace
