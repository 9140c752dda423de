/*
 * Keeps the highest player count read from the room client on joining and on each entry, never
 * lowering it.
 */
#include "apps/bumper/PlayerCountWatch.h"

#include <algorithm>

#include "platform/rooms/RoomClient.h"

PlayerCountWatch::PlayerCountWatch(std::shared_ptr<Platform::Rooms::RoomClient> client)
    : _client(std::move(client)), _receiver(_client->AddReceiver(*this)) {}

void PlayerCountWatch::Count() {
    _most = std::max(_most, static_cast<int>(_client->Players().size()));
}
