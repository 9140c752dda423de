/*
 * Builds the match's cars and their crash effects out of components and child sprites. Register
 * turns the skins of the player configuration into Looks and stores each with a builder under its
 * car's path, so BuildCar later works from the Look alone. BuildCollision is registered under a
 * path of its own, while BuildExplosion is handed to CarDestroy as a function. BuildCar creates
 * the skin children before it gives them to CarDestroy.
 */
#include "game/gameplay/prefabs/CarTemplates.h"

#include "game/gameplay/CarBehavior.h"
#include "game/gameplay/CarDestroy.h"
#include "game/gameplay/CarNamePlate.h"
#include "game/gameplay/EffectFade.h"
#include "game/gameplay/LookAtEndPoint.h"
#include "game/gameplay/NetworkDestroyDelay.h"
#include "game/gameplay/PlayerGameInit.h"
#include "game/gameplay/hud/AddToRadarController.h"
#include "game/player/configs/PlayerConfig.h"
#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SpriteShapes.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/NetworkTransform.h"
#include "platform/rooms/NetworkView.h"

namespace Game::Scripts {

namespace {

// Sorting orders of what a car is drawn with, above the arena's floor and obstacles.
constexpr int WheelOrder = 10;
// Above the wheels, so the body covers the part of a wheel that lies under it.
constexpr int BodyOrder = 11;
constexpr int SparkOrder = 20;
constexpr int ExplosionOrder = 21;

Platform::SpriteRenderer& AddSprite(Platform::GameObject& object, const std::string& sprite,
                                    Platform::Vec2 size, int order,
                                    Platform::Color tint = Platform::Color::White()) {
    auto& renderer = object.AddComponent<Platform::SpriteRenderer>();
    renderer.Sprite = {sprite};
    renderer.Size = size;
    renderer.SortingOrder = order;
    renderer.Color = tint;
    return renderer;
}

}  // namespace

std::string CarTemplates::CarPath(int index) {
    return "Prefabs/Car" + std::to_string(index);
}

CarTemplates::Look CarTemplates::LookOf(const CoreEngine::Scripts::Configs::PlayerConfig* config,
                                        int index) {
    Look look;
    look.Image = "car_" + std::to_string(index);
    if (config && index >= 0 && index < static_cast<int>(config->Skins.size())) {
        const auto& skin = config->Skins[static_cast<std::size_t>(index)];
        // An empty Image keeps the default picture but the skin still sets the tint: skin 1
        // without an image is "car_1" in its own colour.
        if (!skin.Image.empty())
            look.Image = skin.Image;
        look.Tint = {skin.Color.R, skin.Color.G, skin.Color.B, skin.Color.A};
    }
    return look;
}

void CarTemplates::Register(Platform::Resources& resources,
                            const CoreEngine::Scripts::Configs::PlayerConfig* config) {
    for (int index = 0; index < CarCount; ++index) {
        const std::string path = CarPath(index);
        // A path that is already registered keeps its first look, even if a later call brings
        // another configuration.
        if (resources.HasTemplate(path))
            continue;
        // The look is copied into the builder now, so building a car later does not need the
        // configuration to be alive.
        resources.RegisterTemplate(path, [look = LookOf(config, index)](
                                             Platform::GameObject& root) { BuildCar(root, look); });
    }
    if (!resources.HasTemplate(CollisionPath))
        resources.RegisterTemplate(CollisionPath, &BuildCollision);
}

void CarTemplates::BuildCar(Platform::GameObject& root, const Look& look) {
    Platform::Rigidbody2DDef body;
    body.Mass = Mass;
    body.LinearDrag = LinearDrag;
    body.AngularDrag = AngularDrag;
    body.GravityScale = 0.f;  // seen from above
    root.AddComponent<Platform::Rigidbody2D>(body);
    Platform::BoxCollider2DDef collider;
    // Slightly smaller than the picture: 1.26 by 2.688 units against 1.4 by 2.8.
    collider.Size = {CarSize.x * 0.9f, CarSize.y * 0.96f};
    collider.Bounciness = Bounciness;
    collider.Friction = 0.2f;
    root.AddComponent<Platform::BoxCollider2D>(collider);
    root.AddComponent<Platform::Rooms::NetworkView>();
    root.AddComponent<Platform::Rooms::NetworkTransform>();
    root.AddComponent<CarBehavior>();
    auto& damage = root.AddComponent<CarDestroy>();
    damage.exp = &BuildExplosion;
    root.AddComponent<PlayerGameInit>();
    root.AddComponent<CarNamePlate>();
    CoreEngine::Scripts::Radar::AddToRadarController::AddTo(root, look.Tint);

    // The front wheels sit where the garage picture has them, under the body's edge.
    const float scale = CarSize.x / 64.f;  // world units per picture pixel
    // One picture pixel is 1.4 / 64 = 0.021875 units, so the wheels stand 0.525 to each side of
    // the middle, or about 0.569 for "car_2", and about 0.722 ahead of it. The choice follows the
    // picture's name, not the skin's index.
    const float wide = look.Image == "car_2" ? 2.f : 0.f;
    const float wheelX = (24.f + wide) * scale;
    const float wheelY = 33.f * scale;
    const char* names[] = {"wheels1", "wheels2"};
    for (int i = 0; i < 2; ++i) {
        Platform::GameObject& wheel = root.CreateChild(names[i]);
        wheel.GetTransform().SetLocalPosition({i == 0 ? -wheelX : wheelX, wheelY, 0.f});
        AddSprite(wheel, "Wheel", {10.f * scale, 26.f * scale}, WheelOrder);
    }
    Platform::GameObject& skin = root.CreateChild("skin");
    // The garage's picture without its front wheels, which turn as the children above.
    const std::string bodySprite = look.Image + "_body";
    // When no body shape exists under that name, the whole picture is used instead.
    AddSprite(skin, Platform::SpriteShapes::IsShape(bodySprite) ? bodySprite : look.Image, CarSize,
              BodyOrder, look.Tint);
    Platform::GameObject& deadskin = root.CreateChild("deadskin");
    AddSprite(deadskin, "CarWreck", CarSize, BodyOrder);
    // Hidden from the start, since it lies exactly over the skin, with the same size and sorting
    // order.
    deadskin.SetActive(false);
    damage.skin = skin;
    damage.deadskin = deadskin;

    // The way to the end point, shown over the local car only.
    Platform::GameObject& pointer = root.CreateChild("EndPointer");
    pointer.AddComponent<LookAtEndPoint>();
    Platform::GameObject& arrow = pointer.CreateChild("Arrow");
    // Set off from the pointer's origin, so that turning the pointer swings the arrow round the
    // car at 0.95 x 2.8 = 2.66 units.
    arrow.GetTransform().SetLocalPosition({0.f, CarSize.y * 0.95f, 0.f});
    AddSprite(arrow, "Arrow", {1.1f, 1.1f}, SparkOrder, {0.36f, 1.f, 0.55f, 0.9f});
}

void CarTemplates::BuildCollision(Platform::GameObject& root) {
    root.AddComponent<Platform::Rooms::NetworkView>();
    AddSprite(root, "Spark", {1.3f, 1.3f}, SparkOrder, {1.f, 0.93f, 0.55f, 1.f});
    auto& fade = root.AddComponent<EffectFade>();
    fade.Duration = 0.45f;
    fade.StartScale = 0.5f;
    fade.EndScale = 1.3f;
    fade.DestroyAtEnd = false;  // its owner removes it everywhere
    root.AddComponent<NetworkDestroyDelay>();
}

// Has no NetworkView, unlike the spark, and leaves DestroyAtEnd at EffectFade's default because no
// network owner removes it.
void CarTemplates::BuildExplosion(Platform::GameObject& root) {
    AddSprite(root, "Explosion", {4.f, 4.f}, ExplosionOrder);
    auto& fade = root.AddComponent<EffectFade>();
    fade.Duration = 0.9f;
    fade.StartScale = 0.3f;
    fade.EndScale = 1.4f;
}

}  // namespace Game::Scripts
