/*
 * Swaps scenes while a full-screen image hides the change. Awake fades the image in, its
 * completion starts LoadLevel, and that routine unloads the old scene, loads the one named in
 * LoadSceneModel and fades out again. The last callback unloads "Between" and destroys the object,
 * which had to outlive the swap to finish the fade.
 */
#include "game/app/scenes/BetweenSceneController.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiTweens.h"

namespace CoreEngine::Scripts::Managers {

void BetweenSceneController::Inject(Platform::DiContainer& container) {
    LoadSceneModel = container.Resolve<Managers::LoadSceneModel>();
}

void BetweenSceneController::Awake() {
    // The fade-out runs after the target scene has replaced this one.
    GetGameObject().DontDestroyOnLoad();
    _view = GetComponent<Platform::Image>();
    // Without an image there is no fade to complete, so the scene change does not start either.
    if (!_view)
        return;
    // The callback may come after the component is gone, so it holds a checked reference instead
    // of this.
    Platform::Ref<BetweenSceneController> self(this);
    Platform::UiTweens::Fade(*_view, 1.f, 1.f).OnComplete([self] {
        if (self)
            self->StartRoutine(self->LoadLevel());
    });
}

Platform::Routine BetweenSceneController::LoadLevel() {
    Platform::SceneManager& scenes = GetEngine().Scenes();
    if (scenes.SceneCount() > 0) {
        // Waits for the unload to finish before loading, so the old scene and its successor do not
        // overlap.
        co_await Platform::WaitFor(scenes.UnloadSceneAsync(scenes.GetSceneAt(0).BuildIndex()));
    }
    // The target is read only now, after the unload, so a change to ActualLevel up to this point
    // still counts.
    co_await Platform::WaitFor(scenes.LoadSceneAsync(LoadSceneModel->ActualLevel));
    Platform::Ref<BetweenSceneController> self(this);
    Platform::UiTweens::Fade(*_view, 0.f, 1.f).OnComplete([self] {
        if (!self)
            return;
        // Before Destroy, because Remove reaches the scene manager through this component.
        self->Remove();
        self->GetEngine().Destroy(self->GetGameObject());
    });
}

void BetweenSceneController::Remove() {
    GetEngine().Scenes().UnloadSceneAsync("Between");
}

}  // namespace CoreEngine::Scripts::Managers
