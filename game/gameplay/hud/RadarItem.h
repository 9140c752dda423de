#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Transform.h"

namespace CoreEngine::Scripts::Radar {

/// What the radar tracks of one object.
struct RadarItem {
    /// The tracked object's transform; empty once the object is gone.
    Platform::Ref<Platform::Transform> Postion;
    /// Shown whatever the distance, pinned to the radar's edge when far.
    bool ForceShow = false;
};

}  // namespace CoreEngine::Scripts::Radar
