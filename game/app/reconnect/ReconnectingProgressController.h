#pragma once

#include "base/Subscription.h"
#include "game/app/reconnect/ReconnectingController.h"
#include "platform/core/Ref.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Reconnecting {

/// Shows the reconnection's progress as a bar and a percentage.
class ReconnectingProgressController final : public Platform::Component {
public:
    Platform::Ref<ReconnectingController> Controller;  // set where the scene is built
    Platform::Ref<Platform::Slider> Slider;
    Platform::Ref<Platform::Text> Text;

    void Construct() override;
    void OnProgressUpdate(float progress);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Subscription _onProgress;
};

}  // namespace CoreEngine::Scripts::Reconnecting
