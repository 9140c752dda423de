#include "game/ui/WindowManager.h"

#include <algorithm>

#include "game/app/signals/CoreSignal.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"
#include "platform/ui/Canvas.h"

namespace CoreEngine::Scripts::Views::Popups {
namespace {

using Signals::CoreSignal;

// The same object, even after it is gone: two handles share its life token.
bool SameObject(const Platform::Ref<Platform::GameObject>& a,
                const Platform::Ref<Platform::GameObject>& b) {
    return !a.Token().owner_before(b.Token()) && !b.Token().owner_before(a.Token());
}

}  // namespace

void WindowManager::Inject(Platform::DiContainer& container) {
    _signalBus = container.Resolve<Platform::SignalBus>();
}

void WindowManager::Show(Platform::GameObject& window, bool skipDim) {
    window.DontDestroyOnLoad();
    // Whatever its size, the top window takes every press and the keyboard's focus, so nothing
    // under it can be pressed while it is open.
    if (auto* canvas = window.GetComponent<Platform::Canvas>())
        canvas->Modal = true;
    _windows.emplace_back(window);
    _signalBus->Fire(CoreSignal::ShowWindowSignal(skipDim));
}

void WindowManager::Hide(const Platform::Ref<Platform::GameObject>& window) {
    // A copy: `window` may be one of the entries erased below.
    const Platform::Ref<Platform::GameObject> target = window;
    const auto it = std::find_if(_windows.begin(), _windows.end(),
                                 [&](const auto& entry) { return SameObject(entry, target); });
    if (it != _windows.end())
        _windows.erase(it);
    if (Platform::GameObject* object = target.Get())
        object->GetEngine().Destroy(*object);
    _signalBus->Fire(CoreSignal::HideWindowSignal{});
}

void WindowManager::HideTop() {
    if (!_windows.empty())
        Hide(_windows.back());
}

void WindowManager::HideAll() {
    for (int i = Count() - 1; i >= 0; --i) {
        // A handler of the signal may have closed windows itself.
        if (i < Count())
            Hide(_windows[static_cast<std::size_t>(i)]);
    }
}

}  // namespace CoreEngine::Scripts::Views::Popups
