#pragma once

namespace Platform {

/// Pixels of a sprite or of the canvas per world unit: the renderer draws one world unit as this
/// many pixels at zoom 1, and the world of canvas objects hands Box2D canvas pixels divided by it.
constexpr float PixelsPerUnit = 100.f;

}  // namespace Platform
