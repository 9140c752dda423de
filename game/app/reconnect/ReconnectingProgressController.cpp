/*
 * Passes the pipeline's progress on to the widgets. Each of the three references may be unset, and
 * the part that depends on it is then skipped.
 */
#include "game/app/reconnect/ReconnectingProgressController.h"

#include "game/app/loading/LoadingProgressController.h"

namespace CoreEngine::Scripts::Reconnecting {

void ReconnectingProgressController::Awake() {
    if (Controller)
        _onProgress = Controller->OnProgressUpdate.Add([this](float f) { OnProgressUpdate(f); });
}

// The same 0..1 share goes to the bar as it is and to the label through the formatter of the
// loading screen, so both screens write percentages alike.
void ReconnectingProgressController::OnProgressUpdate(float progress) {
    if (Slider)
        Slider->SetValue(progress);
    if (Text)
        Text->Value = Modules::LoadingScene::LoadingProgressController::FormatPercent(progress);
}

}  // namespace CoreEngine::Scripts::Reconnecting
