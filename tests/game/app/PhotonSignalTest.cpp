/*
 * Fires the two player signals on the root's bus and checks that their handlers receive the
 * player's number, name and properties. It then removes the listener of the first signal and fires
 * it again, to show that an unheard signal gives one warning and no exception.
 */
#include "game/app/signals/PhotonSignal.h"

#include <gtest/gtest.h>

#include "base/Log.h"
#include "game/support/AppTest.h"

using CoreEngine::Scripts::Signals::PhotonSignal;

namespace {

class PhotonSignals : public TestSupport::AppTest {};

TEST_F(PhotonSignals, TheRootDeclaresBothAndTheyCarryThePlayer) {
    Platform::Rooms::RoomPlayer player;
    player.ActorNumber = 3;
    player.NickName = "ann";
    player.CustomProperties = {{"T", Protocol::Rooms::Value("RT")}};
    // Declared before the subscriptions whose handlers refer to it, so it is destroyed after them.
    std::vector<std::string> heard;
    auto connected = Bus->Subscribe<PhotonSignal::OnPhotonPlayerConnected>(
        [&](const PhotonSignal::OnPhotonPlayerConnected& s) {
            heard.push_back("in " + std::to_string(s.Player.ActorNumber) + " " + s.Player.NickName +
                            " " + s.Player.CustomProperties.at("T").ToString());
        });
    auto disconnected = Bus->Subscribe<PhotonSignal::OnPhotonPlayerDisconnected>(
        [&](const PhotonSignal::OnPhotonPlayerDisconnected& s) {
            heard.push_back("out " + std::to_string(s.Player.ActorNumber));
        });
    Bus->Fire(PhotonSignal::OnPhotonPlayerConnected(player));
    Bus->Fire(PhotonSignal::OnPhotonPlayerDisconnected(player));
    // ToString() puts a string value in quotes, hence "RT" with its quotes inside the expected
    // line.
    EXPECT_EQ(heard, (std::vector<std::string>{"in 3 ann \"RT\"", "out 3"}));

    // Nothing in the game listens to them: unheard they are no error, only the bus's warning.
    connected.Reset();
    Platform::LogCapture log;
    EXPECT_NO_THROW(Bus->Fire(PhotonSignal::OnPhotonPlayerConnected(player)));
    EXPECT_EQ(log.Count(Platform::LogLevel::Warning), 1u);
}

}  // namespace
