/*
 * Turns the master client's SetTeam event into the notifying value Team. Inject starts the
 * listening and Dispose ends it.
 */
#include "game/rooms/PlayerTeamManager.h"

#include "game/rooms/GameEventCode.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/RoomClient.h"

namespace CoreEngine::Scripts::Modules::GameTeam {

void PlayerTeamManager::Inject(Platform::DiContainer& container) {
    _client = container.Resolve<Platform::Rooms::RoomClient>();
    _onEvent =
        _client->AddEventHandler([this](std::uint8_t code, const Protocol::Rooms::Value& content,
                                        int sender) { OnEvent(code, content, sender); });
}

void PlayerTeamManager::Dispose() {
    _onEvent.Reset();
}

void PlayerTeamManager::OnEvent(std::uint8_t code, const Protocol::Rooms::Value& content,
                                int sender) {
    const std::uint8_t* team = content.Get<std::uint8_t>();
    // Other codes, content that is not a single byte and senders other than the current master
    // client leave Team as it was; a byte of 2 from the master makes it Blue.
    if (code != ::Game::Scripts::RaisEventID::SetTeam || !team || sender != _client->MasterActor())
        return;
    Team.SetValue(static_cast<TeamEnum>(*team));
}

}  // namespace CoreEngine::Scripts::Modules::GameTeam
