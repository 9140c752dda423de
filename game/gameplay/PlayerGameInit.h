#pragma once

#include "platform/core/Component.h"

namespace Platform {
class Collider2D;
}

namespace Game::Scripts {

/// Marks an object as a car. On a car that another client drives it switches the driving off,
/// so that only the owner simulates it.
class PlayerGameInit final : public Platform::Component {
public:
    void Start() override;

    /// The car that a collider belongs to (on its object or its body's); null for any other.
    static PlayerGameInit* Of(const Platform::Collider2D& collider);
    /// Whether this client owns, and so drives, the car.
    bool IsMine() const;
    /// The actor number of the car's owner; 0 outside a room.
    int OwnerActor() const;

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace Game::Scripts
