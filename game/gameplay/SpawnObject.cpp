/*
 * Runs a pickup's life from its growth to its removal. Construct records the sprites, their scales
 * and the solid colliders; Start needs these to grow the sprites back from zero. The owner alone
 * sets the life timer, and its Clean shrinks the local copy, sends the view id and later destroys
 * the object over the network. On other clients the same id arrives through OnCleanSpawnObject,
 * which only plays the shrinking.
 */
#include "game/gameplay/SpawnObject.h"

#include "game/rooms/GameEventCode.h"
#include "game/rooms/ServerCallbackService.h"
#include "game/util/ServerEventHelper.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/rooms/NetworkObjects.h"
#include "platform/rooms/NetworkView.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/UiTweens.h"

namespace Game::Scripts {

void SpawnObject::Inject(Platform::DiContainer& container) {
    _serverCallbackService = container.Resolve<ServerCallbackService>();
    _networkObjects = container.Resolve<Platform::Rooms::NetworkObjects>();
}

void SpawnObject::Construct() {
    // Views and _scales are filled in step and share an index, so entries must be added or removed
    // in both together.
    for (auto* renderer : GetGameObject().GetComponentsInChildren<Platform::SpriteRenderer>()) {
        Views.emplace_back(*renderer);
        _scales.push_back(renderer->GetTransform().LocalScale());
    }
    for (auto* collider : GetGameObject().GetComponentsInChildren<Platform::Collider2D>())
        if (!collider->IsTrigger())
            Colliders.emplace_back(*collider);
    _view = GetComponent<Platform::Rooms::NetworkView>();
    SetTriggers(true);  // cars pass through while it appears
}

int SpawnObject::ViewId() const {
    return _view ? _view->ViewId() : 0;
}

bool SpawnObject::IsMine() const {
    return _view && _view->IsMine();
}

void SpawnObject::Start() {
    _onClean =
        _serverCallbackService->OnCleanSpawnObject.Add([this](int id) { OnCleanSpawnObject(id); });
    Platform::TweenManager& tweens = GetEngine().Tweens();
    if (IsMine()) {
        // The life counts from Start and so includes the appearing: a draw of 5 gives 17 s, of
        // which the first 2 pass before the sprites reach full size.
        const float life = MinLife + GetEngine().GetRandom().Range(0.f, ExtraLife);
        tweens.DelayedCall(life, [this] { Clean(); }).SetLink(*this);
    }
    for (std::size_t i = 0; i < Views.size(); ++i) {
        Platform::SpriteRenderer* view = Views[i].Get();
        if (!view)
            continue;
        // Hidden at once, through the delay too; the full scale was saved in Construct before this
        // overwrites it.
        view->GetTransform().SetLocalScale({0.f, 0.f, 0.f});
        Platform::UiTweens::Scale(view->GetTransform(), _scales[i], AnimationTime)
            .SetDelay(AppearDelay)
            .SetEase(Platform::Ease::InOutBounce);
    }
    tweens.DelayedCall(AppearDelay, [this] { SetTriggers(false); }).SetLink(*this);
}

void SpawnObject::OnDestroy() {
    // The handler captures this, so it must be dropped before the object is gone.
    _onClean.Reset();
    for (const auto& view : Views)
        if (view)
            GetEngine().Tweens().Kill(&view->GetTransform());
    // The delayed calls are linked to this component and go with it.
}

void SpawnObject::OnCleanSpawnObject(int id) {
    // The event names one pickup but each one listens, so the id picks out the copy that is meant.
    if (id == ViewId())
        StartAnimatonOut();
}

void SpawnObject::StartAnimatonOut() {
    AnimationOut([] {});
}

// The callback is attached to each sprite's tween: with three sprites it runs three times, and
// with none it never runs.
void SpawnObject::AnimationOut(std::function<void()> onComplete) {
    SetTriggers(true);
    for (const auto& view : Views) {
        if (!view)
            continue;
        Platform::UiTweens::Scale(view->GetTransform(), {0.f, 0.f, 0.f}, AnimationTime)
            .SetEase(Platform::Ease::InOutBounce)
            .OnComplete(onComplete);
    }
}

void SpawnObject::Clean() {
    StartAnimatonOut();
    CoreEngine::Scripts::Utils::EventStream stream;
    stream.Append(static_cast<std::int32_t>(ViewId()));
    CoreEngine::Scripts::Utils::ServerEventHelper::SendEvent(GameEventCode::CleanSpawnObject,
                                                             stream);
    // The delay of 1.1 s outlasts the 1 s of shrinking, so the sprites are gone from view before
    // the object is.
    GetEngine()
        .Tweens()
        .DelayedCall(RemoveDelay,
                     [this] {
                         // Ownership is asked again because it may have changed during the delay.
                         if (IsMine())
                             _networkObjects->Destroy(ViewId());
                     })
        .SetLink(*this);
}

void SpawnObject::SetTriggers(bool triggers) {
    for (const auto& collider : Colliders)
        if (collider)
            collider->SetIsTrigger(triggers);
}

}  // namespace Game::Scripts
