/*
 * Turns template paths into new window objects and fills in the texts of the simple popups. The
 * public methods end in Create, which loads the template and instantiates it through the
 * container; popups with texts then go to their controller's Init. Nothing is cached and nothing
 * is shown here, so two calls give two windows.
 */
#include "game/ui/PopupFactory.h"

#include "base/Log.h"
#include "game/ui/PopupOnlyTextController.h"
#include "game/ui/PopupYesNoController.h"
#include "game/ui/Vocabulary.h"
#include "game/ui/popups/PopupTemplates.h"
#include "platform/core/GameObject.h"
#include "platform/di/DiContainer.h"
#include "platform/resources/Resources.h"

namespace CoreEngine::Scripts::Views::Popups {
namespace {

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. In "Need {0} coins" with "25" the match is at 5 and the search goes on at 7.
// `from` must not be empty, since an empty string matches at every position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// "Popups/PopupShop" is named "PopupShop".
std::string NameOf(const std::string& path) {
    // A path without a slash is its own name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

void PopupFactory::Inject(Platform::DiContainer& container) {
    _vocabulary = container.Resolve<Modules::Vocabulary::Vocabulary>();
    _resources = container.Resolve<Platform::Resources>();
    // A plain pointer with no ownership: the container has to outlive this factory.
    _container = &container;
}

// On a failed load it still returns a real, empty object named after the path, so callers need no
// null check. For popups with texts a second error line follows, because the empty window has no
// controller.
Platform::GameObject& PopupFactory::Create(const std::string& path) {
    auto build = _resources->LoadTemplate(path);
    if (!build) {
        Platform::Log::Error("PopupFactory: " + build.ErrorText());
        return _container->Instantiate([](Platform::GameObject&) {}, NameOf(path));
    }
    return _container->Instantiate(build.Value(), NameOf(path));
}

// A window without the controller is left as it is and logged; the caller still gets it back.
void PopupFactory::InitOnlyText(Platform::GameObject& window, const std::string& title,
                                const std::string& text, Action onClick) {
    if (auto* popup = window.GetComponent<PopupOnlyTextController>())
        popup->Init(title, text, std::move(onClick));
    else
        Platform::Log::Error("PopupFactory: " + window.Name() + " has no PopupOnlyTextController");
}

Platform::GameObject& PopupFactory::GetOnlyText(const std::string& title, const std::string& text,
                                                Action onClick) {
    Platform::GameObject& window = Create(PopupTemplates::OnlyText);
    InitOnlyText(window, title, text, std::move(onClick));
    return window;
}

// Either action may be left out and then reaches Init as an empty function.
Platform::GameObject& PopupFactory::YesNo(const std::string& title, const std::string& text,
                                          Action onYesClick, Action onNoClick) {
    Platform::GameObject& window = Create(PopupTemplates::YesNo);
    if (auto* popup = window.GetComponent<PopupYesNoController>())
        popup->Init(title, text, std::move(onYesClick), std::move(onNoClick));
    else
        Platform::Log::Error("PopupFactory: " + window.Name() + " has no PopupYesNoController");
    return window;
}

Platform::GameObject& PopupFactory::GetReconnect() {
    Platform::GameObject& window = Create(PopupTemplates::Reconnect);
    InitOnlyText(window, _vocabulary->Get("IDS_RECONNECT_TITLE"),
                 _vocabulary->Get("IDS_RECONNECT_TEXT"), {});
    return window;
}

// The value goes into the body alone; the title is used as the vocabulary gives it. std::to_string
// adds no grouping, so 1500 appears as "1500".
Platform::GameObject& PopupFactory::NeedMore(const std::string& path, const char* titleIds,
                                             const char* textIds, int value) {
    Platform::GameObject& window = Create(path);
    const std::string body = ReplaceAll(_vocabulary->Get(textIds), "{0}", std::to_string(value));
    InitOnlyText(window, _vocabulary->Get(titleIds), body, {});
    return window;
}

Platform::GameObject& PopupFactory::NeedMoreCoins(int value) {
    return NeedMore(PopupTemplates::NeedMoreCoins, "IDS_MORE_COINS", "IDS_NEED_MORE_COINS", value);
}

Platform::GameObject& PopupFactory::NeedMoreGold(int value) {
    return NeedMore(PopupTemplates::NeedMoreGold, "IDS_MORE_GOLD", "IDS_NEED_MORE_GOLD", value);
}

// Like the methods below, it returns what Create gives and sets no texts itself.
Platform::GameObject& PopupFactory::GetWaiting() {
    return Create(PopupTemplates::Waiting);
}

Platform::GameObject& PopupFactory::GetShop() {
    return Create(PopupTemplates::Shop);
}

Platform::GameObject& PopupFactory::GetSettings() {
    return Create(PopupTemplates::Settings);
}

Platform::GameObject& PopupFactory::GetSocial() {
    return Create(PopupTemplates::Social);
}

Platform::GameObject& PopupFactory::PurchaseSuccess() {
    return Create(PopupTemplates::PurchaseSuccess);
}

// Each call makes another background, so keeping to a single one is up to the caller.
Platform::GameObject& PopupFactory::GetWindowBackground() {
    return Create(PopupTemplates::BackgroundWindow);
}

}  // namespace CoreEngine::Scripts::Views::Popups
