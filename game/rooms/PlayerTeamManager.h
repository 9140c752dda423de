#pragma once

#include <cstdint>
#include <memory>

#include "base/Subscription.h"
#include "game/rooms/TeamEnum.h"
#include "game/util/NotifiableValue.h"
#include "platform/di/IDisposable.h"
#include "protocol/rooms/Value.h"

namespace Platform {
class DiContainer;
}
namespace Platform::Rooms {
class RoomClient;
}

namespace CoreEngine::Scripts::Modules::GameTeam {

/// This client's own team, as the master client last told it (a SetTeam event). Lives with the
/// game scene.
class PlayerTeamManager final : public Platform::IDisposable {
public:
    Utils::NotifiableValue<TeamEnum> Team{TeamEnum::None};

    void Inject(Platform::DiContainer& container);  // the room client; listens from then on
    void Dispose() override;

    void OnEvent(std::uint8_t code, const Protocol::Rooms::Value& content, int sender);

private:
    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    Platform::Subscription _onEvent;
};

}  // namespace CoreEngine::Scripts::Modules::GameTeam
