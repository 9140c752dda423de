#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Platform {
class DiContainer;
class GameObject;
class Resources;
}  // namespace Platform

namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}

namespace CoreEngine::Scripts::Views::Popups {

/// Builds each kind of popup from its object template under "Popups/", through the container
/// so that its components are injected, and fills the texts of the simple ones. Every call
/// returns the new window's root object, made in the active scene and not shown: the caller
/// opens it with WindowManager::Show. A missing template logs one error line and gives an
/// empty window.
class PopupFactory {
public:
    using Action = std::function<void()>;

    void Inject(Platform::DiContainer& container);  // _vocabulary, _resources, the container

    /// "Popups/PopupOnlyText" with the texts; `onClick` (when given) runs on OK.
    Platform::GameObject& GetOnlyText(const std::string& title, const std::string& text,
                                      Action onClick = {});
    /// "Popups/PopupYesNo" with the texts and the actions of its two buttons.
    Platform::GameObject& YesNo(const std::string& title, const std::string& text,
                                Action onYesClick = {}, Action onNoClick = {});
    /// "Popups/Reconnect": no button; code closes it.
    Platform::GameObject& GetReconnect();
    /// "Popups/NeedMoreCoins", saying how many coins are missing.
    Platform::GameObject& NeedMoreCoins(int value);
    /// "Popups/NeedMoreGold", saying how much gold is missing.
    Platform::GameObject& NeedMoreGold(int value);
    /// "Popups/Waiting": a spinner that takes every touch, no button.
    Platform::GameObject& GetWaiting();
    Platform::GameObject& GetShop();
    Platform::GameObject& GetSettings();
    Platform::GameObject& GetSocial();
    Platform::GameObject& PurchaseSuccess();
    /// "Popups/BackgroundWindow", the dimmed background; made once, never put on the stack.
    Platform::GameObject& GetWindowBackground();

private:
    Platform::GameObject& Create(const std::string& path);
    Platform::GameObject& NeedMore(const std::string& path, const char* titleIds,
                                   const char* textIds, int value);
    void InitOnlyText(Platform::GameObject& window, const std::string& title,
                      const std::string& text, Action onClick);

    std::shared_ptr<Modules::Vocabulary::Vocabulary> _vocabulary;
    std::shared_ptr<Platform::Resources> _resources;
    Platform::DiContainer* _container = nullptr;  // the one that made this factory
};

}  // namespace CoreEngine::Scripts::Views::Popups
