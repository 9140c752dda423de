#pragma once

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsUnits.h"
#include "platform/physics/PhysicsWorld.h"

namespace Platform {

struct PhysicsSystemDef {
    Vec2 Gravity{0.f, -9.81f};  ///< of every new world, world units per second squared
    float SceneLengthScale = 1.f;
    /// The survivors' world holds windows, whose objects measure in canvas pixels.
    float PersistentLengthScale = PixelsPerUnit;
};

/// 2D physics of the engine: one world per loaded scene plus one for objects that survive scene
/// loads. Each fixed step (after the components' FixedUpdate) it steps every world, moves the
/// simulated transforms, then delivers collision-begin and trigger-enter to the components.
class PhysicsSystem final : public EngineSystem {
public:
    explicit PhysicsSystem(PhysicsSystemDef def = {});
    ~PhysicsSystem() override;

    /// The engine's physics system; added with default settings when the engine has none.
    static PhysicsSystem& Of(Engine& engine);

    /// The scene's world, made on first use; it goes when the scene unloads.
    PhysicsWorld& WorldOf(Scene& scene);
    /// The scene's world, or null when it has none.
    PhysicsWorld* FindWorld(const Scene& scene) const;
    int WorldCount() const { return static_cast<int>(_worlds.size()); }

    void FixedStep(Engine& engine, float seconds) override;

private:
    struct Entry {
        Scene* Owner;
        std::unique_ptr<PhysicsWorld> World;
    };

    void MoveStrays();
    void RemoveWorld(Scene* scene);
    void Deliver(std::vector<PhysicsWorld::Contact>& contacts);

    PhysicsSystemDef _def;
    std::vector<Entry> _worlds;
    std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace Platform
