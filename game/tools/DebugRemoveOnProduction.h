#pragma once

#include "platform/core/Component.h"

namespace CoreEngine::Scripts::DebugCore {

/// Marks a developer-only object (labels, grids): it is destroyed with everything under it as
/// soon as it is created, so that no player ever sees it.
class DebugRemoveOnProduction final : public Platform::Component {
public:
    void Construct() override;

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace CoreEngine::Scripts::DebugCore
