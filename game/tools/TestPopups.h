#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
class WindowManager;
}  // namespace CoreEngine::Scripts::Views::Popups

namespace CoreEngine::Scripts::DebugCore {

/// Exercises the window stack when it starts: one popup shown three times, then the top hidden
/// and then all of them.
class TestPopups final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;  // _windowManager, _popupFactory
    void Start() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    std::shared_ptr<Views::Popups::WindowManager> _windowManager;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
};

}  // namespace CoreEngine::Scripts::DebugCore
