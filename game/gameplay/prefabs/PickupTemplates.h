#pragma once

#include <string>
#include <vector>

namespace Platform {
class GameObject;
class Resources;
}  // namespace Platform

namespace Game::Scripts {

/// What the master client's waves place: two experience pickups (a star and a gem, 5
/// experience each, a trigger zone) and two obstacles (a crate and a barrel, solid once shown
/// and fixed in place), so that the arena changes from wave to wave.
class PickupTemplates {
public:
    /// The template paths, in the order SpawnManager draws from.
    static const std::vector<std::string>& Paths();
    /// Registers every pickup template that is not registered yet.
    static void Register(Platform::Resources& resources);

    static void BuildStar(Platform::GameObject& root);
    static void BuildGem(Platform::GameObject& root);
    static void BuildCrate(Platform::GameObject& root);
    static void BuildBarrel(Platform::GameObject& root);
};

}  // namespace Game::Scripts
