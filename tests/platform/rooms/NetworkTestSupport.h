#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "platform/di/SceneContext.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/BindRoomClient.h"
#include "platform/rooms/NetworkObjects.h"
#include "platform/rooms/NetworkScene.h"
#include "platform/rooms/NetworkTransform.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomClient.h"
#include "platform/rooms/RoomSystem.h"

namespace NetworkTests {

using namespace Platform;
using namespace Platform::Rooms;
using Protocol::Rooms::Float3;

/// A service that only the game scene's container binds, so a component that has it was
/// injected there.
struct SceneService {
    std::string Owner;
};

/// A component of the test templates that needs the scene's service and notes what its
/// network view said when it woke.
class Seat final : public Component {
public:
    void Inject(DiContainer& container) override { Service = container.Resolve<SceneService>(); }
    void Awake() override {
        const NetworkView* view = GetComponent<NetworkView>();
        ViewIdAtAwake = view ? view->ViewId() : -1;
        MineAtAwake = view && view->IsMine();
        PositionAtAwake = GetTransform().Position();
    }

    std::shared_ptr<SceneService> Service;
    int ViewIdAtAwake = -1;
    bool MineAtAwake = false;
    Vec3 PositionAtAwake;
};

/// The record of an object made by another client: actor number viewId / 1000.
inline NetworkObjectInfo Remote(int viewId, const std::string& path, Float3 position = {},
                                float rotation = 0.f) {
    NetworkObjectInfo info;
    info.ViewId = viewId;
    info.Owner = viewId / 1000;
    info.Path = path;
    info.Position = position;
    info.Rotation = {0.f, 0.f, rotation};
    return info;
}

/// Plays the owner of a copy without a network: the states of a path at 25 a second, stamped
/// with the owner's clock and handed over the moment they are taken.
struct OwnerPath {
    NetworkObjects& Objects;
    int ViewId = 0;
    std::function<Vec2(double)> Path;  // position at owner time t
    double Now = 0;                    // owner's clock, seconds
    double Next = 0;

    /// The owner's clock moves on by `seconds`; the states that fall due are delivered.
    void Advance(double seconds) {
        Now += seconds;
        for (; Next <= Now + 1e-9; Next += 0.04) {
            ObjectState state;
            state.ViewId = ViewId;
            state.Time = static_cast<std::int32_t>(std::llround(Next * 1000));
            const Vec2 p = Path(Next);
            const Vec2 v = (Path(Next + 0.01) - p) / 0.01f;
            state.Position = {p.x, p.y, 0.f};
            state.Velocity = {v.x, v.y, 0.f};
            Objects.OnObjectState(state);
        }
    }
};

/// One client's engine on a manual clock: a root container with the room client bound, the
/// templates "Prefabs/Car0" (a body that syncs its transform), "Prefabs/Pickup" (which brings
/// its own NetworkView) and "Prefabs/Effect" (nothing synced), and a scene "Game" whose
/// container binds SceneService and which supplies the hook.
struct EnginePeer {
    explicit EnginePeer(std::string name) : Name(std::move(name)) {
        EngineDef def;
        def.ManualClock = true;
        Engine = std::make_unique<Platform::Engine>(def);
        Root = DiContainer::CreateRoot(Engine.get());
        Templates->RegisterTemplate("Prefabs/Car0", [](GameObject& root) {
            Rigidbody2DDef body;
            body.GravityScale = 0.f;
            root.AddComponent<Rigidbody2D>(body);
            root.AddComponent<Seat>();
            root.AddComponent<NetworkTransform>();
            root.CreateChild("skin").AddComponent<Seat>();
        });
        Templates->RegisterTemplate("Prefabs/Pickup", [](GameObject& root) {
            root.AddComponent<NetworkView>();
            root.AddComponent<Seat>();
        });
        Templates->RegisterTemplate("Prefabs/Effect",
                                    [](GameObject& root) { root.AddComponent<Seat>(); });
        Objects = BindRoomClient(*Root, Client, RoomClientSettings{}, Templates);
        Engine->AddSystem(std::make_shared<RoomSystem>(Client));
        Engine->Scenes().Register("Game", [this](Scene& scene) {
            SceneContext::Install(scene, *Root, [this](DiContainer& container) {
                container.Bind<SceneService>().FromInstance(
                    std::make_shared<SceneService>(SceneService{Name}));
            });
            scene.CreateObject("Network").AddComponent<NetworkScene>();
        });
        Engine->Scenes().Register("Menu", [](Scene&) {});
        Engine->Start("Game");
        Engine->Step(Frame);
    }
    ~EnginePeer() {
        // Scenes go before the services they were injected with.
        Engine.reset();
    }

    void Step() { Engine->Step(Frame); }
    /// This client's copy of the object; null when it has none.
    GameObject* Copy(int viewId) const { return Objects->Find(viewId); }

    static constexpr float Frame = 1.f / 60.f;
    std::string Name;
    std::unique_ptr<Platform::Engine> Engine;
    std::shared_ptr<DiContainer> Root;
    std::shared_ptr<RoomClient> Client = std::make_shared<RoomClient>();
    std::shared_ptr<Resources> Templates = std::make_shared<Resources>("");
    std::shared_ptr<NetworkObjects> Objects;
};

}  // namespace NetworkTests
