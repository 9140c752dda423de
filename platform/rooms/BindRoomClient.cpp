/*
 * Creates the NetworkObjects for a room client and registers it, the client and the settings as
 * ready instances, so whatever resolves them from the container shares the same objects.
 */
#include "platform/rooms/BindRoomClient.h"

#include "platform/di/DiContainer.h"
#include "platform/rooms/IRoomSession.h"
#include "platform/rooms/NetworkObjects.h"
#include "platform/rooms/RoomClient.h"

namespace Platform::Rooms {

std::shared_ptr<NetworkObjects> BindRoomClient(DiContainer& root,
                                               std::shared_ptr<RoomClient> client,
                                               const RoomClientSettings& settings,
                                               std::shared_ptr<const Resources> templates) {
    Engine* engine = root.GetEngine();
    // Must precede the construction below, which dereferences the engine.
    BUMPER_ASSERT(engine, "BindRoomClient needs a container with an engine");
    // Made now, not on first need, so that it follows the room from the first message on.
    auto objects = std::make_shared<NetworkObjects>(client, *engine, std::move(templates));
    root.Bind<RoomClient>().FromInstance(client);
    root.Bind<IRoomSession>().FromInstance(client);
    // The settings are copied into an instance of their own, so the caller's object need not
    // outlive this call.
    root.Bind<RoomClientSettings>().FromInstance(std::make_shared<RoomClientSettings>(settings));
    root.Bind<NetworkObjects>().FromInstance(objects);
    return objects;
}

}  // namespace Platform::Rooms
