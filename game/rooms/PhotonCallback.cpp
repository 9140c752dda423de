/*
 * Passes the room client's notifications on to the game. Construct registers this object as a
 * receiver, and the client then calls the overrides, which mostly invoke the matching callback
 * list. Players coming and going are also logged and fired on the signal bus, while the
 * player-limit notice goes to analytics alone.
 */
#include "game/rooms/PhotonCallback.h"

#include "base/Log.h"
#include "game/app/analytics/IAnalytics.h"
#include "game/app/signals/PhotonSignal.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/RoomClient.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Modules::Game {

using Signals::PhotonSignal;

namespace {

// Another player's nickname in our log: quoted, with control characters made visible, so
// that it cannot forge log lines.
std::string Quoted(const std::string& nick) {
    std::string out = "\"";
    // The unsigned type matters: where char is signed, the bytes of a non-ASCII UTF-8 letter are
    // negative, would pass the test for below 0x20 and turn into question marks. A line break,
    // 0x0a, does become one.
    for (unsigned char c : nick)
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    return out + "\"";
}

std::string Describe(const Platform::Rooms::RoomPlayer& player) {
    return Quoted(player.NickName) + " (actor " + std::to_string(player.ActorNumber) + ")";
}

}  // namespace

void PhotonCallback::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
    _analytics = Platform::Live<Analytics::IAnalytics>(container);
    _client = container.TryResolve<Platform::Rooms::RoomClient>();
}

void PhotonCallback::Construct() {
    // The subscription is kept in a member, so the registration lasts as long as this component
    // holds it.
    if (_client)
        _receiver = _client->AddReceiver(*this);
}

void PhotonCallback::OnConnectedToMaster() {
    OnConnectedToMasterAction.Invoke();
}

// The cause is dropped here and in OnDisconnected, so subscribers learn that it happened but not
// why.
void PhotonCallback::OnConnectFailed(Platform::Rooms::DisconnectCause) {
    OnFailedToConnectToPhotonAction.Invoke();
}

void PhotonCallback::OnDisconnected(Platform::Rooms::DisconnectCause) {
    OnDisconnectedFromPhotonAction.Invoke();
}

void PhotonCallback::OnJoinedRoom() {
    // _client needs no null test: this is called through the receiver, which is registered only
    // when a client exists.
    Platform::Log::Info("PhotonCallback: joined the room " + _client->RoomName() + " with " +
                        std::to_string(_client->Players().size()) + " player(s)");
    OnJoinedRoomAction.Invoke();
}

void PhotonCallback::OnJoinRoomFailed(int, const std::string&) {
    OnPhotonJoinRoomFailedAction.Invoke();
}

void PhotonCallback::OnLeftRoom() {
    OnLeftRoomAction.Invoke();
}

void PhotonCallback::OnMasterClientSwitched(const Platform::Rooms::RoomPlayer& newMaster) {
    OnMasterClientSwitchedAction.Invoke(newMaster);
}

void PhotonCallback::OnPlayerEntered(const Platform::Rooms::RoomPlayer& player) {
    Platform::Log::Info("PhotonCallback: " + Describe(player) + " entered the room");
    // Direct subscribers run before the signal goes out; OnPlayerLeft keeps the same order.
    OnPhotonPlayerConnectedAction.Invoke(player);
    _signalBus->Fire(PhotonSignal::OnPhotonPlayerConnected(player));
}

void PhotonCallback::OnPlayerLeft(const Platform::Rooms::RoomPlayer& player) {
    Platform::Log::Info("PhotonCallback: " + Describe(player) + " left the room");
    OnPhotonPlayerDisconnectedAction.Invoke(player);
    _signalBus->Fire(PhotonSignal::OnPhotonPlayerDisconnected(player));
}

void PhotonCallback::OnMaxCcuReached() {
    _analytics->SendEvent("OnPhotonMaxCccuReached", "error");
}

}  // namespace CoreEngine::Scripts::Modules::Game
