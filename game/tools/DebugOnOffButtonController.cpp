#include "game/tools/DebugOnOffButtonController.h"

#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace CoreEngine::Scripts::DebugCore {

void DebugOnOffButtonController::Construct() {
    if (Button)
        _onClick = Button->OnClick.Add([this] { OnClick(); });
}

void DebugOnOffButtonController::OnDestroy() {
    _onClick.Reset();
}

void DebugOnOffButtonController::OnClick() {
    // Its own flag only: a view under a hidden parent still flips.
    if (View)
        View->SetActive(!View->ActiveSelf());
}

}  // namespace CoreEngine::Scripts::DebugCore
