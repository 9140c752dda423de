#include "game/tools/DebugGodModeController.h"

#include "base/Log.h"
#include "platform/ui/Toggle.h"

namespace CoreEngine::Scripts::DebugCore {

namespace {

void Set(bool on) {
    if (DebugGodModeController::IsGodMode != on)
        Platform::Log::Info(std::string("DebugGodModeController: god mode ") + (on ? "on" : "off"));
    DebugGodModeController::IsGodMode = on;
}

}  // namespace

void DebugGodModeController::Construct() {
    if (_toggle)
        _onValueChanged = _toggle->OnValueChanged.Add([](bool on) { Set(on); });
}

void DebugGodModeController::OnEnable() {
    // A panel opened with the toggle already on must not wait for a change.
    if (_toggle)
        Set(_toggle->IsOn());
}

void DebugGodModeController::OnDestroy() {
    _onValueChanged.Reset();
}

}  // namespace CoreEngine::Scripts::DebugCore
