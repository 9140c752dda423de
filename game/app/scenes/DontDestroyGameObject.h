#pragma once

#include "platform/core/GameObject.h"

namespace CoreEngine::Scripts::Managers {

/// Keeps its object through scene loads.
class DontDestroyGameObject final : public Platform::Component {
public:
    void Awake() override { GetGameObject().DontDestroyOnLoad(); }

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace CoreEngine::Scripts::Managers
