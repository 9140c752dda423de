#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace Platform {
class GameObject;
class Scene;
}  // namespace Platform

namespace Game::Scripts {

/// The match's arena: a walled field of Width x Height world units centred on the origin, a
/// floor whose tiles and markings show speed, fixed obstacles, and the places of the spawn
/// points, which keep clear of the obstacles.
class Arena {
public:
    static constexpr float Width = 120.f;
    static constexpr float Height = 70.f;
    static constexpr float WallThickness = 2.f;

    /// Builds the floor, walls and obstacles under one root object "Arena".
    static Platform::GameObject& Build(Platform::Scene& scene);
    /// Where the spawn points stand, in a fixed order (a grid of 8 x 6 over the field).
    static std::vector<Platform::Vec2> SpawnPlaces();
};

}  // namespace Game::Scripts
