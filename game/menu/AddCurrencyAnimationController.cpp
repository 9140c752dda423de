/*
 * Runs a timed celebration as one routine: a wait, the icons one by one, a hold, then a fade-out
 * that ends by hiding the window. Inject has to come before Construct, which reads the vocabulary,
 * and Construct before the routine, which fades the canvas group found there. DropIcon makes an
 * icon a physics body under Parent and keeps no reference to it afterwards.
 */
#include "game/menu/AddCurrencyAnimationController.h"

#include "base/Log.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/WindowManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTweens.h"

namespace CoreEngine::Scripts::Views::MainMenu {

void AddCurrencyAnimationController::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<Popups::WindowManager>();
    _vocabulary = container.Resolve<Modules::Vocabulary::Vocabulary>();
}

void AddCurrencyAnimationController::Construct() {
    _view = GetGameObject().GetOrAddComponent<Platform::CanvasGroup>();
    if (Text)
        Text->Value = _vocabulary->Get("IDS_SUCCESSFULLY_ADD_CURRENCIES");
    Platform::UiTweens::Fade(*_view, 1.f, FadeInDuration);
}

void AddCurrencyAnimationController::Start() {
    StartRoutine(Celebrate());
}

Platform::Routine AddCurrencyAnimationController::Celebrate() {
    co_await Platform::WaitSeconds(FirstIconDelay);
    // With 50 icons the waits add up to 0.3 + 50 x 0.01 + 1.5 = 2.3 seconds before the fade-out
    // begins.
    for (int i = 0; i < NumberOf; ++i) {
        DropIcon();
        co_await Platform::WaitSeconds(IconInterval);
    }
    co_await Platform::WaitSeconds(HoldAfterLastIcon);
    if (!_view)
        co_return;
    // Its own window, not the top one: a window opened meanwhile stays open.
    Platform::GameObject* window = &GetGameObject();
    // Climbs to the object that has no parent, which is the one handed to Hide.
    while (window->Parent())
        window = window->Parent();
    // The callback runs after this routine has ended, so it holds the manager weakly and the
    // window by Ref, and does nothing if either is gone by then.
    std::weak_ptr<Popups::WindowManager> windows = _windowManager;
    Platform::Ref<Platform::GameObject> own(*window);
    Platform::UiTweens::Fade(*_view, 0.f, FadeOutDuration).OnComplete([windows, own] {
        if (auto manager = windows.lock(); manager && own)
            manager->Hide(own);
    });
}

void AddCurrencyAnimationController::DropIcon() {
    // Only the icon is skipped: the routine goes on and still closes the window.
    if (!Parent) {
        Platform::Log::Error("AddCurrencyAnimationController: " + GetGameObject().Name() +
                             " has no Parent for its icons");
        return;
    }
    // Drawn in this order: the picture, the place, the kick.
    Platform::Random& random = GetEngine().GetRandom();
    const Platform::Sprite& sprite = random.Range(0, 4) % 2 == 0 ? Currrency1 : Currrency2;
    // Braces evaluate left to right, so x is drawn before y; the same holds for the kick.
    const Platform::Vec2 position{static_cast<float>(random.Range(-800, 800)),
                                  static_cast<float>(random.Range(-200, 200))};
    const Platform::Vec2 kick{random.Range(-400.f, 400.f), random.Range(0.f, 400.f)};

    Platform::GameObject& icon =
        Parent->GetGameObject().CreateChild<Platform::RectTransform>("CurrencyIcon");
    static_cast<Platform::RectTransform&>(icon.GetTransform())
        .Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, IconSize);
    auto& image = icon.AddComponent<Platform::Image>();
    image.Sprite = sprite;
    image.RaycastTarget = false;
    icon.AddComponent<Platform::BoxCollider2D>(Platform::BoxCollider2DDef{.Size = IconSize});
    auto& body = icon.AddComponent<Platform::Rigidbody2D>();
    body.SetGravityScale(40.f);
    // The impulse acts once, and its y is never negative, so gravity is what brings the icon down.
    body.AddForce(kick, Platform::ForceMode2D::Impulse);
    body.AddTorque(90.f, Platform::ForceMode2D::Impulse);
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
