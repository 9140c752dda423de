#pragma once

#include <cstdint>
#include <memory>

#include "base/Subscription.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Math.h"
#include "platform/di/IDisposable.h"
#include "platform/di/IInitializable.h"
#include "protocol/rooms/Value.h"

namespace Platform {
class DiContainer;
}
namespace Platform::Rooms {
class RoomClient;
}

namespace Game::Scripts {

/// The game scene's dispatcher of game events: it accepts each event only from the client
/// entitled to send it (a car's owner for its death and revival, the winner or the master
/// client for a new end point, a pickup's owner for its removal) and invokes its list. Bound in
/// the game scene's container; it listens from the scene's start to its end.
class ServerCallbackService final : public Platform::IInitializable, public Platform::IDisposable {
public:
    Platform::CallbackList<Platform::Vec3, int> OnGenerateNewPoint;  // position, actor
    Platform::CallbackList<int> OnCarDestroy;                        // owner's actor
    Platform::CallbackList<int> OnCarAlife;                          // owner's actor
    Platform::CallbackList<int> OnCleanSpawnObject;                  // pickup's view id

    void Inject(Platform::DiContainer& container);  // the room client

    void Initialize() override;
    void Dispose() override;

    /// One incoming event: its code, content and the sender's actor number.
    void OnEvent(std::uint8_t eventcode, const Protocol::Rooms::Value& content, int sender);

private:
    std::shared_ptr<Platform::Rooms::RoomClient> _client;
    Platform::Subscription _onEvent;
};

}  // namespace Game::Scripts
