/*
 * Makes the feed's messages and takes them away again. ShowMessage instantiates the Message
 * template under this panel through the injected container, gives the texts to the message's own
 * controller, puts it before its siblings and starts a timer to destroy it. Before Inject has run,
 * ShowMessage does nothing.
 */
#include "game/gameplay/hud/GameplayChatManager.h"

#include "game/gameplay/hud/GameplayChatMessageController.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/render/SpriteShapes.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiBuilder.h"

namespace CoreEngine::Scripts::GameplayChat {

void GameplayChatManager::DefaultMessage(Platform::GameObject& root) {
    using namespace Platform::UiBuilder;
    auto& rect = root.ReplaceTransform<Platform::RectTransform>();
    rect.Place({0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, {}, {520.f, 34.f});
    AddImage(root, Platform::Sprites::RoundedRect, {0.05f, 0.06f, 0.09f, 0.72f}, false).SliceScale =
        0.35f;
    Platform::GameObject& label = Stretch(root, "Label");
    RectOf(label).SetSizeDelta({-20.f, 0.f});
    Platform::Text& text = AddText(label, "", 22.f, Platform::TextAnchor::MiddleCenter);
    text.Bold = true;
    text.Wrap = false;
    // Added after the label, since this component looks for a Text under the root when it is
    // constructed.
    root.AddComponent<GameplayChatMessageController>();
}

void GameplayChatManager::Inject(Platform::DiContainer& container) {
    _container = &container;
}

void GameplayChatManager::ShowMessage(const std::string& title, const std::string& text) {
    if (!_container)
        return;
    Platform::GameObject& message = _container->Instantiate(Message, "Message", &GetTransform());
    if (auto* controller = message.GetComponent<GameplayChatMessageController>())
        controller->SetText(title, text, TitleColour, TextColour);
    message.GetTransform().SetLocalScale(Platform::Vec3::One());
    message.GetTransform().SetAsFirstSibling();
    // The timer keeps a Ref and tests it, because the message may have been destroyed before its
    // time is up. The callback also uses this to reach the engine, hence the link to the panel.
    Platform::Ref<Platform::GameObject> shown(message);
    GetEngine()
        .Tweens()
        .DelayedCall(MessageLifetime,
                     [this, shown] {
                         if (Platform::GameObject* gone = shown.Get())
                             GetEngine().Destroy(*gone);
                     })
        .SetLink(*this);
}

}  // namespace CoreEngine::Scripts::GameplayChat
