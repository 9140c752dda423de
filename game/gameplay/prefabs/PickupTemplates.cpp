/*
 * Assembles the networked objects that the waves place, from shared steps: Pickup adds the network
 * parts, Experience puts a trigger circle and the experience component on top, and Sprite hangs
 * one picture on the root as a child. Register pairs the paths with the builders by position.
 * Collider sizes are written apart from the sprite sizes, so a change to one needs a look at the
 * other.
 */
#include "game/gameplay/prefabs/PickupTemplates.h"

#include "game/gameplay/AddXpTrigger.h"
#include "game/gameplay/SpawnObject.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/NetworkView.h"

namespace Game::Scripts {

namespace {

// Above the floor, under the cars.
constexpr int ShadowOrder = 4;
constexpr int PickupOrder = 5;

void Sprite(Platform::GameObject& parent, const char* name, const char* sprite, Platform::Vec2 size,
            Platform::Color colour, int order = PickupOrder, Platform::Vec2 at = {}) {
    Platform::GameObject& child = parent.CreateChild(name);
    child.GetTransform().SetLocalPosition({at.x, at.y, 0.f});
    auto& renderer = child.AddComponent<Platform::SpriteRenderer>();
    renderer.Sprite = {sprite};
    renderer.Size = size;
    renderer.Color = colour;
    renderer.SortingOrder = order;
}

void Pickup(Platform::GameObject& root) {
    root.AddComponent<Platform::Rooms::NetworkView>();
    root.AddComponent<SpawnObject>();
}

void Experience(Platform::GameObject& root, float radius) {
    Pickup(root);
    Platform::CircleCollider2DDef zone;
    zone.Radius = radius;
    // A trigger reports overlaps instead of blocking, so a car can drive through the pickup.
    zone.IsTrigger = true;
    root.AddComponent<Platform::CircleCollider2D>(zone);
    root.AddComponent<AddXpTrigger>();
}

}  // namespace

const std::vector<std::string>& PickupTemplates::Paths() {
    static const std::vector<std::string> paths{"Prefabs/PickupStar", "Prefabs/PickupGem",
                                                "Prefabs/ObstacleCrate", "Prefabs/ObstacleBarrel"};
    return paths;
}

void PickupTemplates::Register(Platform::Resources& resources) {
    // Same order as Paths(), index by index: 2 is "Prefabs/ObstacleCrate" and BuildCrate. A path
    // added without its builder would make the loop read past the end of this array.
    const Platform::TemplateBuilder builds[] = {&BuildStar, &BuildGem, &BuildCrate, &BuildBarrel};
    for (std::size_t i = 0; i < Paths().size(); ++i)
        if (!resources.HasTemplate(Paths()[i]))
            resources.RegisterTemplate(Paths()[i], builds[i]);
}

void PickupTemplates::BuildStar(Platform::GameObject& root) {
    // The zone reaches 1.1 units, a little past the star's half size of 0.95 but inside the glow's
    // 1.3.
    Experience(root, 1.1f);
    Sprite(root, "Glow", "Circle", {2.6f, 2.6f}, {1.f, 0.85f, 0.25f, 0.25f}, ShadowOrder);
    Sprite(root, "Star", "Star", {1.9f, 1.9f}, {1.f, 0.84f, 0.2f, 1.f});
}

void PickupTemplates::BuildGem(Platform::GameObject& root) {
    Experience(root, 1.f);
    Sprite(root, "Glow", "Circle", {2.4f, 2.4f}, {0.3f, 0.95f, 1.f, 0.22f}, ShadowOrder);
    Sprite(root, "Ring", "Ring", {1.7f, 1.7f}, {0.35f, 0.95f, 1.f, 1.f});
    Sprite(root, "Core", "Circle", {0.8f, 0.8f}, {0.85f, 1.f, 1.f, 1.f});
}

void PickupTemplates::BuildCrate(Platform::GameObject& root) {
    Pickup(root);
    Platform::BoxCollider2DDef box;
    // As large as the crate picture below, so cars stop at its visible edge.
    box.Size = {2.6f, 2.6f};
    box.Bounciness = 0.3f;
    root.AddComponent<Platform::BoxCollider2D>(box);
    // Larger than the crate and shifted: it spans -1.27 to 1.63 across while the crate spans -1.3
    // to 1.3, so it shows on the right and below only.
    Sprite(root, "Shadow", "RoundedRect", {2.9f, 2.9f}, {0.f, 0.f, 0.f, 0.35f}, ShadowOrder,
           {0.18f, -0.18f});
    Sprite(root, "Crate", "RoundedRect", {2.6f, 2.6f}, {0.62f, 0.43f, 0.24f, 1.f});
    Sprite(root, "Lid", "RoundedRect", {1.9f, 1.9f}, {0.74f, 0.54f, 0.31f, 1.f});
}

void PickupTemplates::BuildBarrel(Platform::GameObject& root) {
    Pickup(root);
    Platform::CircleCollider2DDef round;
    // Half of the barrel picture's 2.1, so the round collider ends at its edge.
    round.Radius = 1.05f;
    round.Bounciness = 0.5f;
    root.AddComponent<Platform::CircleCollider2D>(round);
    Sprite(root, "Shadow", "Circle", {2.35f, 2.35f}, {0.f, 0.f, 0.f, 0.35f}, ShadowOrder,
           {0.15f, -0.15f});
    Sprite(root, "Barrel", "Circle", {2.1f, 2.1f}, {0.78f, 0.2f, 0.16f, 1.f});
    Sprite(root, "Rim", "Ring", {1.5f, 1.5f}, {0.95f, 0.82f, 0.3f, 1.f});
}

}  // namespace Game::Scripts
