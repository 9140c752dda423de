#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/Subscription.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Collider2D;
class SpriteRenderer;
}  // namespace Platform
namespace Platform::Rooms {
class NetworkObjects;
class NetworkView;
}  // namespace Platform::Rooms

namespace Game::Scripts {

class ServerCallbackService;

/// A pickup of the master client's waves. It appears (its solid colliders are triggers while it
/// grows, so cars pass through), stays 12 to 24 s and goes on every client: its owner shrinks
/// it, tells the others, who shrink their copies, and removes it everywhere 1.1 s later.
class SpawnObject final : public Platform::Component {
public:
    static constexpr float AppearDelay = 1.f;    // seconds before it grows
    static constexpr float AnimationTime = 1.f;  // seconds of growing or shrinking
    static constexpr float MinLife = 12.f;       // seconds on the owner before Clean()
    static constexpr float ExtraLife = 12.f;     // ... plus up to this many more
    static constexpr float RemoveDelay = 1.1f;   // seconds from Clean() to the removal

    std::vector<Platform::Ref<Platform::SpriteRenderer>> Views;  // every sprite of it
    std::vector<Platform::Ref<Platform::Collider2D>> Colliders;  // solid ones, at creation

    void Inject(Platform::DiContainer& container) override;  // ServerCallbackService, objects
    void Construct() override;
    void Start() override;
    void OnDestroy() override;

    void OnCleanSpawnObject(int id);
    void StartAnimatonOut();
    void AnimationOut(std::function<void()> onComplete);
    /// On the owner: shrinks, tells the others, and removes it everywhere RemoveDelay later.
    void Clean();

    int ViewId() const;
    bool IsMine() const;

private:
    void SetTriggers(bool triggers);

    std::shared_ptr<ServerCallbackService> _serverCallbackService;
    std::shared_ptr<Platform::Rooms::NetworkObjects> _networkObjects;
    Platform::Ref<Platform::Rooms::NetworkView> _view;
    std::vector<Platform::Vec3> _scales;  // each view's own scale
    Platform::Subscription _onClean;
};

}  // namespace Game::Scripts
