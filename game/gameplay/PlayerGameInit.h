#pragma once

#include "platform/core/Component.h"

namespace Game::Scripts {

/// Marks an object as a car. On a car that another client drives it switches the driving off,
/// so that only the owner simulates it.
class PlayerGameInit final : public Platform::Component {
public:
    void Start() override;

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace Game::Scripts
