#include "game/app/loading/LoadingProgressController.h"

#include <cmath>
#include <cstdio>

namespace CoreEngine::Scripts::Modules::LoadingScene {

void LoadingProgressController::Construct() {
    // Before Awake: the manager reports its first action, which is done at once, while the
    // scene is still being set up.
    if (!LoadingManager)
        return;
    _onProgress = LoadingManager->OnProgressUpdate.Add([this](float f) { OnProgressUpdate(f); });
}

void LoadingProgressController::OnProgressUpdate(float progress) {
    if (Slider)
        Slider->SetValue(progress);
    if (Text)
        Text->Value = FormatPercent(progress);
}

std::string LoadingProgressController::FormatPercent(float progress) {
    // Halves round away from zero, as the format the label follows does.
    const long percent = std::lround(static_cast<double>(progress) * 100.0);
    char text[32];
    std::snprintf(text, sizeof text, "%02ld%%", percent);
    return text;
}

}  // namespace CoreEngine::Scripts::Modules::LoadingScene
