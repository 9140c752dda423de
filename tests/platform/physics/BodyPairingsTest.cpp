// Which pairs of body kinds meet in the physics world: a trigger-enter or a collision-begin for
// every mover (dynamic, kinematic, another client's copy) against every other collider (static,
// kinematic, dynamic; solid or trigger). Copies of other clients' cars must meet everything a
// car meets, pickups and the end point included, which a kinematic copy would not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Log.h"
#include "platform/physics/BoxCollider2D.h"
#include "tests/platform/physics/PhysicsFixture.h"
#include "tests/platform/rooms/NetworkTestSupport.h"

namespace NetworkTests {
namespace {

using TestSupport::ContactLog;

enum class Mover { Dynamic, Kinematic, Copy };
enum class Other { Static, Kinematic, Dynamic };

const char* Name(Mover m) {
    return m == Mover::Dynamic ? "dynamic" : m == Mover::Kinematic ? "kinematic" : "copy";
}
const char* Name(Other o) {
    return o == Other::Static ? "static" : o == Other::Kinematic ? "kinematic" : "dynamic";
}

TEST(BodyPairings, ACopyMeetsTriggersAndBodiesOfEveryKindAsADynamicBodyDoes) {
    Log::SetStderr(false);
    EnginePeer peer("b");
    peer.Templates->RegisterTemplate("Prefabs/Mover", [](GameObject& root) {
        root.AddComponent<Rigidbody2D>();  // gravity on, as a template may have it
        root.AddComponent<BoxCollider2D>();
        root.AddComponent<NetworkTransform>();
        root.AddComponent<ContactLog>();
    });
    Scene& scene = *peer.Engine->Scenes().ActiveScene();
    Rigidbody2DDef still;
    still.GravityScale = 0.f;

    struct Case {
        Mover From;
        Other To;
        bool Trigger;
        ContactLog* MoverLog = nullptr;
        ContactLog* OtherLog = nullptr;
    };
    std::vector<Case> cases;
    for (Mover m : {Mover::Dynamic, Mover::Kinematic, Mover::Copy})
        for (Other o : {Other::Static, Other::Kinematic, Other::Dynamic})
            for (bool trigger : {false, true})
                cases.push_back({m, o, trigger});

    // All cases at once, each on its own line of the world; every mover heads right at 5/s.
    constexpr float Speed = 5.f;
    std::vector<OwnerPath> owners;
    owners.reserve(cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Case& c = cases[i];
        const float y = 10.f * static_cast<float>(i);
        GameObject& other = scene.CreateObject("other");
        other.GetTransform().SetPosition({0.f, y, 0.f});
        if (c.To != Other::Static) {
            Rigidbody2DDef def = still;
            def.BodyType =
                c.To == Other::Kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
            other.AddComponent<Rigidbody2D>(def);
        }
        BoxCollider2DDef box;
        box.IsTrigger = c.Trigger;
        other.AddComponent<BoxCollider2D>(box);
        c.OtherLog = &other.AddComponent<ContactLog>();

        if (c.From == Mover::Copy) {
            const int viewId = 2001 + static_cast<int>(i);
            peer.Objects->OnInstantiate(Remote(viewId, "Prefabs/Mover", {-3.f, y, 0.f}));
            GameObject& copy = *peer.Copy(viewId);
            copy.SetName("mover");
            c.MoverLog = copy.GetComponent<ContactLog>();
            owners.push_back({*peer.Objects, viewId, [y](double t) {
                                  return Vec2{-3.f + Speed * static_cast<float>(t), y};
                              }});
            continue;
        }
        GameObject& mover = scene.CreateObject("mover");
        mover.GetTransform().SetPosition({-3.f, y, 0.f});
        Rigidbody2DDef def = still;
        def.BodyType =
            c.From == Mover::Kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic;
        mover.AddComponent<Rigidbody2D>(def).SetVelocity({Speed, 0.f});
        mover.AddComponent<BoxCollider2D>();
        c.MoverLog = &mover.AddComponent<ContactLog>();
    }
    for (int step = 0; step < 75; ++step) {
        for (OwnerPath& owner : owners)
            owner.Advance(0.02);
        peer.Engine->Step(0.02f);
    }

    for (const Case& c : cases) {
        const std::string what =
            std::string(Name(c.From)) + " into " + Name(c.To) + (c.Trigger ? " trigger" : " solid");
        // Box2D pairs only what has a dynamic body on one side at least.
        const bool meets = c.From != Mover::Kinematic || c.To == Other::Dynamic;
        if (c.Trigger) {
            EXPECT_EQ(c.MoverLog->Triggers.size(), meets ? 1u : 0u) << what;
            EXPECT_EQ(c.OtherLog->Triggers.size(), meets ? 1u : 0u) << what;
            continue;
        }
        ASSERT_EQ(c.MoverLog->Hits.size(), meets ? 1u : 0u) << what;
        ASSERT_EQ(c.OtherLog->Hits.size(), meets ? 1u : 0u) << what;
        if (meets) {
            EXPECT_EQ(c.MoverLog->Hits[0].Other, "other") << what;
            EXPECT_NEAR(c.MoverLog->Hits[0].RelativeVelocity.Length(), Speed, 0.5f) << what;
        }
    }
    Log::SetStderr(true);
}

}  // namespace
}  // namespace NetworkTests
