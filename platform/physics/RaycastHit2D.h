#pragma once

#include "platform/core/Math.h"

namespace Platform {

class Collider2D;
class Rigidbody2D;

/// What a ray cast skips.
struct RaycastFilter2D {
    /// Triggers (pickups, zones) count as hits only when set.
    bool HitTriggers = false;
    /// Colliders that move with this body are skipped (the caster's own car).
    const Rigidbody2D* IgnoreBody = nullptr;
};

/// The closest collider a ray cast met. Transient: do not keep the pointers across frames.
struct RaycastHit2D {
    Collider2D* Collider = nullptr;    ///< null when nothing was hit
    Rigidbody2D* Rigidbody = nullptr;  ///< the collider's body; null for a static collider
    Vec2 Point;                        ///< world units, where the segment enters the shape
    Vec2 Normal;                       ///< unit vector out of the shape at Point
    float Distance = 0.f;              ///< world units from the segment's start to Point
    float Fraction = 0.f;              ///< 0 at the segment's start, 1 at its end

    explicit operator bool() const { return Collider != nullptr; }
};

}  // namespace Platform
