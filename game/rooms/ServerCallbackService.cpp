/*
 * Checks incoming room events and passes them on as typed callbacks. Initialize registers OnEvent
 * with the room client, so Inject must have run first. OnEvent unpacks the content array, compares
 * the sender with the actor the event concerns and invokes the matching callback list; an event
 * that fails a check is dropped without a log line.
 */
#include "game/rooms/ServerCallbackService.h"

#include "game/rooms/GameEventCode.h"
#include "platform/di/DiContainer.h"
#include "platform/rooms/RoomClient.h"

namespace Game::Scripts {

using Protocol::Rooms::Float3;
using Protocol::Rooms::Value;
using Protocol::Rooms::ValueArray;

namespace {

// Null stands for both a missing element and one of another type, so callers need a single test.
const std::int32_t* IntAt(const ValueArray& values, std::size_t index) {
    return index < values.size() ? values[index].Get<std::int32_t>() : nullptr;
}

}  // namespace

void ServerCallbackService::Inject(Platform::DiContainer& container) {
    _client = container.Resolve<Platform::Rooms::RoomClient>();
}

void ServerCallbackService::Initialize() {
    _onEvent = _client->AddEventHandler([this](std::uint8_t code, const Value& content,
                                               int sender) { OnEvent(code, content, sender); });
}

void ServerCallbackService::Dispose() {
    _onEvent.Reset();
}

void ServerCallbackService::OnEvent(std::uint8_t eventcode, const Value& content, int sender) {
    const ValueArray* values = content.Get<ValueArray>();
    if (!values)
        return;  // a SetTeam byte, for the team listener
    switch (eventcode) {
        case GameEventCode::GenerateNewPoint: {
            const Float3* point = values->empty() ? nullptr : (*values)[0].Get<Float3>();
            const std::int32_t* actor = IntAt(*values, 1);
            if (!point || !actor)
                return;
            // The content names the actor itself, so it is held against the sender: actor 3 may
            // send a point for 3, but one for 5 only as the master client.
            if (sender != *actor && sender != _client->MasterActor())
                return;
            OnGenerateNewPoint.Invoke(Platform::Vec3(point->X, point->Y, point->Z), *actor);
            return;
        }
        case GameEventCode::CarDestroy:
        case GameEventCode::CarAlife: {
            const std::int32_t* actor = IntAt(*values, 0);
            if (!actor || *actor != sender)
                return;
            (eventcode == GameEventCode::CarDestroy ? OnCarDestroy : OnCarAlife).Invoke(*actor);
            return;
        }
        case GameEventCode::CleanSpawnObject: {
            const std::int32_t* viewId = IntAt(*values, 0);
            if (!viewId)
                return;
            // The event carries only the view id, so the owner comes from the client's own record
            // of the object; an id it does not find is dropped.
            const auto* object = _client->FindObject(*viewId);
            if (!object || object->Owner != sender)
                return;
            OnCleanSpawnObject.Invoke(*viewId);
            return;
        }
        default:
            return;
    }
}

}  // namespace Game::Scripts
