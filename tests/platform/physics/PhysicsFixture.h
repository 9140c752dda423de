#pragma once

#include <string>
#include <vector>

#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody2D.h"
#include "support/EngineTest.h"

namespace TestSupport {

/// What one object heard of its contacts, copied out of the transient event.
class ContactLog final : public Platform::Component {
public:
    struct Hit {
        std::string Other;
        Platform::Vec2 RelativeVelocity;
        std::vector<Platform::ContactPoint2D> Contacts;
        Platform::Rigidbody2D* OtherBody = nullptr;
        Platform::Collider2D* Own = nullptr;
        Platform::Vec2 PositionAtHit;  // of this object's transform, when the event came
    };

    void OnCollisionEnter2D(const Platform::Collision2D& c) override {
        Hits.push_back({c.GameObject->Name(), c.RelativeVelocity, c.Contacts, c.Rigidbody,
                        c.OwnCollider, GetTransform().Position().XY()});
    }
    void OnTriggerEnter2D(Platform::Collider2D& other) override {
        Triggers.push_back(other.GetGameObject().Name());
    }

    std::vector<Hit> Hits;
    std::vector<std::string> Triggers;
};

/// An engine with a scene whose world has no gravity (unless a test wants it), in steps of 0.02 s.
class PhysicsTest : public EngineTest {
public:
    PhysicsTest() { Physics().WorldOf(ActiveScene()).SetGravity({0.f, 0.f}); }

protected:
    Platform::PhysicsSystem& Physics() { return Platform::PhysicsSystem::Of(Engine); }
    /// Runs this many physics steps, one frame each.
    void Steps(int count) {
        for (int i = 0; i < count; ++i)
            Engine.Step(0.02f);
    }

    Platform::GameObject& Object(const std::string& name, Platform::Vec2 position,
                                 Platform::Scene* scene = nullptr) {
        Platform::GameObject& o = (scene ? *scene : ActiveScene()).CreateObject(name);
        o.GetTransform().SetPosition(position);
        return o;
    }
    Platform::Rigidbody2D& Body(Platform::GameObject& o, Platform::Vec2 velocity = {},
                                Platform::Rigidbody2DDef def = {}) {
        auto& body = o.AddComponent<Platform::Rigidbody2D>(def);
        body.SetVelocity(velocity);
        return body;
    }
};

}  // namespace TestSupport
