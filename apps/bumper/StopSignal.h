#pragma once

#include <sys/types.h>

#include "platform/core/Engine.h"

/// SIGTERM and SIGINT end the run as a normal exit would (the room is left, started bots are
/// stopped); a second one ends the process at once.
class StopSignal final : public Platform::EngineSystem {
public:
    StopSignal();
    void AfterUpdate(Platform::Engine& engine) override;

    /// The process gets SIGTERM when `parent` ends. False when it has ended already.
    static bool FollowParent(pid_t parent);
};
