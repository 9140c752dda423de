#pragma once

#include <memory>

#include "platform/core/Engine.h"

namespace Platform::Rooms {

class RoomClient;

/// Gives the room client its Service() call once per frame, on the main thread, at the start
/// of the frame: what arrived since the last frame (states, events, new and removed network
/// objects, a scene change asked for by a handler) is handled before that frame's physics,
/// Start and Update, the way input is.
class RoomSystem final : public EngineSystem {
public:
    explicit RoomSystem(std::shared_ptr<RoomClient> client);

    void BeginFrame(Engine&) override;

private:
    std::shared_ptr<RoomClient> _client;
};

}  // namespace Platform::Rooms
