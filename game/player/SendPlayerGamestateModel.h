#pragma once

#include "platform/core/Ref.h"

namespace CoreEngine::Scripts::Models {

/// Whether a save of the game state still has to reach the backend. Also the owner of the
/// pending delayed upload: that timer is linked to this object and targets it, so killing the
/// tweens of this target cancels it.
class SendPlayerGamestateModel final : public Platform::Object {
public:
    /// True from a save request until an upload of the newest state succeeds.
    bool ShouldSendPlayerGamestate = false;
};

}  // namespace CoreEngine::Scripts::Models
