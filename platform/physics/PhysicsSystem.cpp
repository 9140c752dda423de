/*
 * Keeps one PhysicsWorld for each scene that needs it, made on first use and removed when the
 * scene unloads, and steps them together. FixedStep works in phases across the worlds: stray
 * bodies change world, the worlds prepare, simulate, then write transforms and give up their
 * contacts. Handlers run last, outside the simulation, so they may destroy or disable objects.
 * Deliver therefore checks the colliders and receivers again as it goes.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace Platform {
namespace {

bool Live(const Collider2D* c) {
    return c && c->IsActiveAndEnabled() && !c->GetGameObject().IsDestroying();
}

// The components that hear about a collider's contacts: those of its object and, when its body
// sits on another object, those of the body's object. Taken before any handler runs.
std::vector<Ref<Component>> Receivers(const Collider2D& collider) {
    std::vector<Ref<Component>> receivers;
    auto add = [&](const GameObject& o) {
        for (const auto& c : o.Components())
            receivers.emplace_back(c.get());
    };
    add(collider.GetGameObject());
    // A body on the collider's own object adds nothing, or its components would hear the same
    // contact twice.
    if (const Rigidbody2D* body = collider.AttachedRigidbody();
        body && &body->GetGameObject() != &collider.GetGameObject())
        add(body->GetGameObject());
    return receivers;
}

}  // namespace

PhysicsSystem::PhysicsSystem(PhysicsSystemDef def) : _def(def) {}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Of(Engine& engine) {
    if (auto* system = engine.GetSystem<PhysicsSystem>())
        return *system;
    // This one has the default settings, so a system with its own PhysicsSystemDef has to be added
    // before the first call.
    auto system = std::make_shared<PhysicsSystem>();
    PhysicsSystem& ref = *system;
    engine.AddSystem(std::move(system));
    return ref;
}

PhysicsWorld* PhysicsSystem::FindWorld(const Scene& scene) const {
    for (const auto& entry : _worlds)
        if (entry.Owner == &scene)
            return entry.World.get();
    return nullptr;
}

PhysicsWorld& PhysicsSystem::WorldOf(Scene& scene) {
    if (PhysicsWorld* world = FindWorld(scene))
        return *world;
    const bool persistent = &scene == &scene.GetEngine().Scenes().PersistentScene();
    PhysicsWorldDef def;
    def.Gravity = _def.Gravity;
    def.LengthScale = persistent ? _def.PersistentLengthScale : _def.SceneLengthScale;
    _worlds.push_back({&scene, std::make_unique<PhysicsWorld>(scene, def)});
    // The scene can outlive this system. Once _life has gone with the system, the callback returns
    // without touching the dead this.
    std::weak_ptr<char> life = _life;
    Scene* owner = &scene;
    scene.OnUnloaded([this, life, owner] {
        if (!life.expired())
            RemoveWorld(owner);
    });
    return *_worlds.back().World;
}

void PhysicsSystem::RemoveWorld(Scene* scene) {
    auto it = std::find_if(_worlds.begin(), _worlds.end(),
                           [&](const Entry& e) { return e.Owner == scene; });
    if (it == _worlds.end())
        return;
    // The entry leaves the list before anything is attached again, so WorldOf cannot hand back the
    // dying world. The local pointer keeps that world alive until its bodies and colliders have
    // left.
    std::unique_ptr<PhysicsWorld> world = std::move(it->World);
    _worlds.erase(it);
    // Whatever is still in it moved to another scene before this one went: it goes along.
    const std::vector<Rigidbody2D*> bodies = world->_bodies;
    for (Rigidbody2D* body : bodies) {
        body->DestroyBody(false);
        body->CreateBody();
    }
    // A copy, because Detach erases from the world's own list during the loop.
    const std::vector<Collider2D*> colliders = world->_colliders;
    for (Collider2D* c : colliders) {
        if (c->_world != world.get())
            continue;
        c->Detach();
        c->Attach();
    }
}

void PhysicsSystem::MoveStrays() {
    // WorldOf appends to _worlds, and growth would invalidate a loop running over it. The worlds
    // sit behind unique_ptr, so these pointers stay good.
    std::vector<PhysicsWorld*> worlds;
    for (const auto& entry : _worlds)
        worlds.push_back(entry.World.get());
    for (PhysicsWorld* world : worlds) {
        // Only bodies are moved here; static colliders notice a new scene in their SyncBeforeStep.
        // The list is copied because moving a body changes it.
        const std::vector<Rigidbody2D*> bodies = world->_bodies;
        for (Rigidbody2D* body : bodies) {
            if (&body->GetGameObject().GetScene() == &world->GetScene())
                continue;
            body->DestroyBody(false);
            body->CreateBody();
        }
    }
}

void PhysicsSystem::FixedStep(Engine& engine, float seconds) {
    MoveStrays();
    std::vector<PhysicsWorld*> worlds;
    // Worlds follow the order of AllScenes, and a scene that has not needed physics has none and
    // is skipped.
    for (Scene* scene : engine.Scenes().AllScenes())
        if (PhysicsWorld* world = FindWorld(*scene))
            worlds.push_back(world);
    for (PhysicsWorld* world : worlds)
        world->PrepareStep();
    for (PhysicsWorld* world : worlds)
        world->Step(seconds);
    // Contacts are gathered from every stepped world before any is delivered, so a handler sees
    // the transforms of them all already written.
    std::vector<PhysicsWorld::Contact> contacts;
    for (PhysicsWorld* world : worlds) {
        world->WriteTransforms();
        std::move(world->_contacts.begin(), world->_contacts.end(), std::back_inserter(contacts));
        world->_contacts.clear();
    }
    Deliver(contacts);
}

void PhysicsSystem::Deliver(std::vector<PhysicsWorld::Contact>& contacts) {
    for (PhysicsWorld::Contact& contact : contacts) {
        // Each contact is told twice, first to A's side and then to B's.
        for (int side = 0; side < 2; ++side) {
            Collider2D* self = (side == 0 ? contact.A : contact.B).Get();
            Collider2D* other = (side == 0 ? contact.B : contact.A).Get();
            // A handler of the first side may have destroyed or switched off either one.
            if (!Live(self) || !Live(other))
                break;
            const std::vector<Ref<Component>> receivers = Receivers(*self);
            if (contact.Trigger) {
                for (const auto& ref : receivers)
                    if (Component* c = ref.Get(); c && c->IsActiveAndEnabled())
                        c->OnTriggerEnter2D(*other);
                continue;
            }
            Collision2D collision;
            collision.Collider = other;
            collision.OwnCollider = self;
            collision.Rigidbody = other->AttachedRigidbody();
            collision.GameObject = &other->GetGameObject();
            // The contact is stored as A sees it, so B gets both vectors reversed: a relative
            // velocity of (3, 0) for A is (-3, 0) for B.
            const float sign = side == 0 ? 1.f : -1.f;
            collision.RelativeVelocity = contact.RelativeVelocity * sign;
            collision.Contacts = contact.Points;
            for (ContactPoint2D& point : collision.Contacts)
                point.Normal = point.Normal * sign;
            // Tested for each receiver, since a handler called earlier in this loop may have
            // destroyed or disabled a later one.
            for (const auto& ref : receivers)
                if (Component* c = ref.Get(); c && c->IsActiveAndEnabled())
                    c->OnCollisionEnter2D(collision);
        }
    }
}

}  // namespace Platform
