#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "base/Result.h"
#include "base/Subscription.h"
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/rooms/RoomCallbacks.h"

namespace Platform {
class DiContainer;
class GameObject;
class Resources;
}  // namespace Platform

namespace Platform::Rooms {

class NetworkView;
class RoomClient;

/// The room's network objects in this engine. Instantiate makes an object here from the
/// template registered under its path and on every other client of the room (late joiners get
/// it from the room's cache); objects of other clients are made here as they arrive. Each has a
/// NetworkView. Objects are made through the hook of the active scene, so that its container
/// injects every component, whoever created the object. A path that arrives from the room only
/// ever selects a registered template.
///
/// Copies go when the room removes their object (its owner or the master client removed it,
/// or the owner left), and all of them when this client leaves the room or is disconnected. A
/// copy destroyed here alone (DestroyLocal, or Engine::Destroy) stays gone: a later removal of
/// its object, or a state for it, is quietly ignored. Main thread only.
class NetworkObjects final : public RoomCallbacks {
public:
    /// Builds an object from `build` (the template, already set up as a network object) in
    /// the scene that supplies the hook, injected by its container; null when it cannot.
    using CreateHook =
        std::function<GameObject*(const TemplateBuilder& build, const std::string& name)>;

    /// Listens to `client` for the rest of its life; templates come from `templates`.
    NetworkObjects(std::shared_ptr<RoomClient> client, Engine& engine,
                   std::shared_ptr<const Resources> templates);
    ~NetworkObjects() override;
    NetworkObjects(const NetworkObjects&) = delete;
    NetworkObjects& operator=(const NetworkObjects&) = delete;

    /// Makes the hook the way objects are created, until the subscription goes (or another
    /// hook replaces it). Objects that arrive while there is no hook are not made here.
    [[nodiscard]] Subscription SetCreateHook(CreateHook hook);
    bool HasCreateHook() const { return static_cast<bool>(_hook); }
    /// A hook that creates objects through `container` (a scene's): in its scene, with every
    /// component injected from it. It holds the container weakly.
    static CreateHook HookFor(DiContainer& container);

    /// Creates a network object owned by this client from the template at `path`: here at
    /// once (returned; transient) and on every other client of the room. `position` in world
    /// units, `rotation` in degrees about the screen axis. An error outside a room, for an
    /// unregistered path, or with no hook.
    Result<GameObject*> Instantiate(const std::string& path, Vec3 position, float rotation = 0.f);
    /// Removes a network object everywhere; allowed to its owner and the master client. False
    /// when not allowed or unknown.
    bool Destroy(int viewId);
    bool Destroy(GameObject& object);
    /// Destroys this client's copy alone (at the end of the frame); the object lives on
    /// elsewhere. False when there is no copy here.
    bool DestroyLocal(int viewId);

    /// This client's copy of the object with that view id; null when there is none (never
    /// made here, destroyed, or being destroyed). Transient: do not store.
    GameObject* Find(int viewId) const;
    NetworkView* FindView(int viewId) const;
    /// Copies alive here.
    std::size_t Count() const;

    RoomClient& Client() const { return *_client; }

    // RoomCallbacks
    void OnInstantiate(const NetworkObjectInfo& info) override;
    void OnNetworkDestroy(int viewId) override;
    void OnObjectState(const ObjectState& state) override;
    void OnJoinedRoom() override;
    void OnLeftRoom() override;
    void OnDisconnected(DisconnectCause cause) override;

private:
    Result<GameObject*> Create(const NetworkObjectInfo& info);
    void DestroyAllLocal();

    std::shared_ptr<RoomClient> _client;
    Engine& _engine;
    std::shared_ptr<const Resources> _templates;
    CreateHook _hook;
    std::uint64_t _hookId = 0;
    std::shared_ptr<char> _life = std::make_shared<char>(0);  // outlived by hook subscriptions
    std::map<int, Ref<GameObject>> _copies;
    Subscription _receiver;
};

}  // namespace Platform::Rooms
