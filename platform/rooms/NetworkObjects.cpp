/*
 * Keeps this client's game objects in step with the room's network objects, indexed by view id in
 * _copies. Local requests go to the room client first; they and the room's callbacks then share
 * Create for building and DestroyLocal for removal. Building needs a registered template and a
 * hook set beforehand through SetCreateHook. An entry in _copies can outlast its object, so code
 * that reads one checks that the object is still there and not being destroyed.
 */
#include "platform/rooms/NetworkObjects.h"

#include <vector>

#include "base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/resources/Resources.h"
#include "platform/rooms/NetworkTransform.h"
#include "platform/rooms/NetworkView.h"
#include "platform/rooms/RoomClient.h"

namespace Platform::Rooms {
namespace {

// "Prefabs/Car0" makes an object named "Car0".
std::string NameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Describe(const NetworkObjectInfo& info) {
    return "'" + info.Path + "' (view " + std::to_string(info.ViewId) + " of actor " +
           std::to_string(info.Owner) + ")";
}

}  // namespace

NetworkObjects::NetworkObjects(std::shared_ptr<RoomClient> client, Engine& engine,
                               std::shared_ptr<const Resources> templates)
    : _client(std::move(client)), _engine(engine), _templates(std::move(templates)) {
    BUMPER_ASSERT(_client && _templates, "NetworkObjects needs a room client and templates");
    _receiver = _client->AddReceiver(*this);
}

// Members go in reverse order of declaration, so _receiver, declared last, is released while the
// map and the hook still exist.
NetworkObjects::~NetworkObjects() = default;

Subscription NetworkObjects::SetCreateHook(CreateHook hook) {
    _hook = std::move(hook);
    // The id tells hooks apart: if hook 1 is replaced by hook 2, dropping the first subscription
    // compares 2 with 1 and leaves the hook alone. The weak pointer is tested first because a
    // subscription may outlive this object, and _hookId must not be read then.
    const std::uint64_t id = ++_hookId;
    std::weak_ptr<char> life = _life;
    return Subscription([this, life, id] {
        // A later hook (the next scene's) stays when the earlier scene goes.
        if (!life.expired() && _hookId == id)
            _hook = nullptr;
    });
}

NetworkObjects::CreateHook NetworkObjects::HookFor(DiContainer& container) {
    std::weak_ptr<DiContainer> weak = container.weak_from_this();
    return [weak](const TemplateBuilder& build, const std::string& name) -> GameObject* {
        const auto target = weak.lock();
        return target ? &target->Instantiate(build, name) : nullptr;
    };
}

Result<GameObject*> NetworkObjects::Create(const NetworkObjectInfo& info) {
    auto build = _templates->LoadTemplate(info.Path);
    if (!build)
        return Error{"no template registered for " + Describe(info)};
    if (!_hook)
        return Error{"no scene supplies a hook to create " + Describe(info)};
    const std::weak_ptr<RoomClient> client = _client;
    // Runs inside the hook. The template is applied first, so the room's pose overrides its own,
    // and a NetworkView it already has is reused. Only the Z rotation is applied; X and Y are
    // ignored. The captures are copies, so the builder does not depend on the caller's info.
    const TemplateBuilder networked = [make = build.Value(), info, client](GameObject& root) {
        make(root);
        root.GetTransform().SetPosition({info.Position.X, info.Position.Y, info.Position.Z});
        root.GetTransform().SetRotation(info.Rotation.Z);
        NetworkView* view = &root.GetOrAddComponent<NetworkView>();
        view->_info = info;
        view->_client = client;
    };
    const CreateHook hook = _hook;  // what the new object does as it wakes may replace it
    GameObject* object = hook(networked, NameOf(info.Path));
    if (!object)
        return Error{"the scene's hook made nothing for " + Describe(info)};
    // Replaces an entry left by an earlier copy with the same view id, which a plain insert would
    // keep.
    _copies.insert_or_assign(info.ViewId, Ref<GameObject>(object));
    return object;
}

Result<GameObject*> NetworkObjects::Instantiate(const std::string& path, Vec3 position,
                                                float rotation) {
    // Checked before the room hears of it, so that no other client gets an object we lack.
    if (!_templates->HasTemplate(path))
        return Error{"NetworkObjects: no template registered as '" + path + "'"};
    if (!_hook)
        return Error{"NetworkObjects: no scene supplies a hook to create '" + path + "'"};
    auto info =
        _client->Instantiate(path, {position.x, position.y, position.z}, {0.f, 0.f, rotation});
    if (!info)
        return Error{"NetworkObjects: " + info.ErrorText()};
    auto made = Create(info.Value());
    // The room already has the object by now, so a failure here withdraws it from the room before
    // the error is returned.
    if (!made) {
        _client->Destroy(info.Value().ViewId);
        return Error{"NetworkObjects: " + made.ErrorText()};
    }
    return made;
}

bool NetworkObjects::Destroy(int viewId) {
    if (!_client->Destroy(viewId)) {
        Log::Warning("NetworkObjects: view " + std::to_string(viewId) +
                     " may not be removed here (unknown, or another client's and we are not "
                     "the master client)");
        return false;
    }
    DestroyLocal(viewId);
    return true;
}

bool NetworkObjects::Destroy(GameObject& object) {
    const NetworkView* view = object.GetComponent<NetworkView>();
    if (!view || view->ViewId() == 0) {
        Log::Warning("NetworkObjects: " + object.Name() + " is not a network object");
        return false;
    }
    return Destroy(view->ViewId());
}

bool NetworkObjects::DestroyLocal(int viewId) {
    const auto found = _copies.find(viewId);
    if (found == _copies.end())
        return false;
    // Read before the erase, which invalidates the iterator. The entry goes even when the object
    // is already dead or dying, though the result is then false.
    GameObject* object = found->second.Get();
    _copies.erase(found);
    if (!object || object->IsDestroying())
        return false;
    _engine.Destroy(*object);
    return true;
}

GameObject* NetworkObjects::Find(int viewId) const {
    const auto found = _copies.find(viewId);
    if (found == _copies.end())
        return nullptr;
    GameObject* object = found->second.Get();
    return object && !object->IsDestroying() ? object : nullptr;
}

NetworkView* NetworkObjects::FindView(int viewId) const {
    GameObject* object = Find(viewId);
    return object ? object->GetComponent<NetworkView>() : nullptr;
}

std::size_t NetworkObjects::Count() const {
    std::size_t alive = 0;
    // Counts through Find because the map's size would include entries whose object the engine has
    // already destroyed.
    for (const auto& [viewId, copy] : _copies)
        alive += Find(viewId) != nullptr;
    return alive;
}

void NetworkObjects::OnInstantiate(const NetworkObjectInfo& info) {
    if (Find(info.ViewId))
        return;  // made already
    auto made = Create(info);
    if (!made)
        Log::Error("NetworkObjects: cannot create " + made.ErrorText());
}

void NetworkObjects::OnNetworkDestroy(int viewId) {
    DestroyLocal(viewId);
}

void NetworkObjects::OnObjectState(const ObjectState& state) {
    if (GameObject* object = Find(state.ViewId)) {
        if (auto* transform = object->GetComponent<NetworkTransform>())
            transform->Receive(state);
    }
}

// View ids are unique only within a room: a leftover copy of view 5 would make OnInstantiate skip
// the new room's view 5.
void NetworkObjects::OnJoinedRoom() {
    DestroyAllLocal();
}

void NetworkObjects::OnLeftRoom() {
    DestroyAllLocal();
}

void NetworkObjects::OnDisconnected(DisconnectCause) {
    DestroyAllLocal();
}

void NetworkObjects::DestroyAllLocal() {
    // The copies mirror a room this client is no longer in.
    std::vector<int> viewIds;
    // The ids are collected first because DestroyLocal erases from _copies, which would invalidate
    // the iterator of a loop over the map.
    for (const auto& [viewId, copy] : _copies)
        viewIds.push_back(viewId);
    for (int viewId : viewIds)
        DestroyLocal(viewId);
    _copies.clear();
}

}  // namespace Platform::Rooms
