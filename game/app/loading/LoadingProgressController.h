#pragma once

#include <string>

#include "base/Subscription.h"
#include "game/app/loading/LoadingManager.h"
#include "platform/core/Ref.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Modules::LoadingScene {

/// Shows the loading progress as a bar and a percentage.
class LoadingProgressController final : public Platform::Component {
public:
    Platform::Ref<LoadingScene::LoadingManager>
        LoadingManager;  // set where the loading scene is built
    Platform::Ref<Platform::Slider> Slider;
    Platform::Ref<Platform::Text> Text;

    void Construct() override;
    void OnProgressUpdate(float progress);
    /// The label for a share done: rounded percent, at least two digits ("07%", "56%", "100%").
    static std::string FormatPercent(float progress);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Subscription _onProgress;
};

}  // namespace CoreEngine::Scripts::Modules::LoadingScene
