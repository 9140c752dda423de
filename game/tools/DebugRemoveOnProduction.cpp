/*
 * Destroys its own object and that object's children during Construct, whatever the build or
 * flags.
 */
#include "game/tools/DebugRemoveOnProduction.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace CoreEngine::Scripts::DebugCore {

void DebugRemoveOnProduction::Construct() {
    GetEngine().Destroy(GetGameObject());
}

}  // namespace CoreEngine::Scripts::DebugCore
