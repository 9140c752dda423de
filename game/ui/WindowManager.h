#pragma once

#include <memory>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace Platform {
class DiContainer;
class SignalBus;
}  // namespace Platform

namespace CoreEngine::Scripts::Views::Popups {

/// The window stack: every popup and window is opened and closed here, the last shown on top.
/// It builds no window (PopupFactory does) and never orders or parents one; a dimmed background
/// follows its signals. Windows outlive scene changes. Main thread only.
class WindowManager {
public:
    void Inject(Platform::DiContainer& container);  // _signalBus

    /// Marks the window (a root object) to survive scene loads, makes its canvas modal (it takes
    /// every press on the screen and the keyboard's focus while on top), puts it on top and
    /// fires ShowWindowSignal with `skipDim`. The same window shown twice takes two entries.
    void Show(Platform::GameObject& window, bool skipDim);
    /// Removes the first entry of this window, destroys it (at the end of the frame) and fires
    /// HideWindowSignal; the destroy and the signal happen also when it is not listed. A window
    /// already destroyed is only removed and signalled.
    void Hide(const Platform::Ref<Platform::GameObject>& window);
    /// Hides the top window; nothing at all on an empty stack.
    void HideTop();
    /// Hides every window, top first, one HideWindowSignal each.
    void HideAll();
    /// Entries on the stack.
    int Count() const { return static_cast<int>(_windows.size()); }
    /// The entries, oldest first; an entry reads empty once its window is destroyed.
    const std::vector<Platform::Ref<Platform::GameObject>>& Windows() const { return _windows; }

private:
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::vector<Platform::Ref<Platform::GameObject>> _windows;
};

}  // namespace CoreEngine::Scripts::Views::Popups
