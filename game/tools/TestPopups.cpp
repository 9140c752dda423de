/*
 * Runs a fixed sequence against the window stack and logs the outcome. Inject supplies the shared
 * WindowManager and PopupFactory that Start then uses.
 */
#include "game/tools/TestPopups.h"

#include "base/Log.h"
#include "game/ui/PopupFactory.h"
#include "game/ui/WindowManager.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::DebugCore {

void TestPopups::Inject(Platform::DiContainer& container) {
    _windowManager = container.Resolve<Views::Popups::WindowManager>();
    _popupFactory = container.Resolve<Views::Popups::PopupFactory>();
}

void TestPopups::Start() {
    Platform::GameObject& window = _popupFactory->GetOnlyText("title", "text");
    // The same window object goes in three times, so this tries repeated entries, not three
    // popups.
    for (int i = 0; i < 3; ++i)
        _windowManager->Show(window, false);
    _windowManager->HideTop();
    _windowManager->HideAll();
    // Count is read after HideAll, so the line tells what was left behind.
    Platform::Log::Info("TestPopups: shown three times, then the top and all hidden; " +
                        std::to_string(_windowManager->Count()) + " window(s) left");
}

}  // namespace CoreEngine::Scripts::DebugCore
