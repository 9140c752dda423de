#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace Platform {

class Collider2D;
class GameObject;
class Rigidbody2D;

/// One point where two colliders touch.
struct ContactPoint2D {
    Vec2 Point;              ///< world units
    Vec2 Normal;             ///< unit vector from the other collider towards the receiving one
    float Separation = 0.f;  ///< world units; negative while the shapes overlap
};

/// A collision-begin as seen by one of the two objects. Transient: valid during the call only.
struct Collision2D {
    Collider2D* Collider = nullptr;     ///< the other object's collider
    Collider2D* OwnCollider = nullptr;  ///< the receiving object's collider
    Rigidbody2D* Rigidbody = nullptr;   ///< the other collider's body; null for a static collider
    Platform::GameObject* GameObject = nullptr;  ///< the other collider's object
    /// The other object's velocity minus the receiving one's, at the contact, just before the
    /// impact (world units per second).
    Vec2 RelativeVelocity;
    std::vector<ContactPoint2D> Contacts;  ///< one or two points
};

}  // namespace Platform
