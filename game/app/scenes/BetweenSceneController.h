#pragma once

#include <memory>

#include "game/app/scenes/LoadSceneModel.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/routines/Routine.h"
#include "platform/ui/Image.h"

namespace CoreEngine::Scripts::Managers {

/// The scene change behind a full-screen fade: fade in, swap the scenes, fade out. Its object
/// survives the swap and goes when the fade-out is over.
class BetweenSceneController final : public Platform::Component {
public:
    void Inject(Platform::DiContainer& container) override;
    void Awake() override;
    /// Unloads the scene "Between" (no effect when it is no longer loaded).
    void Remove();

    std::shared_ptr<Managers::LoadSceneModel> LoadSceneModel;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    Platform::Routine LoadLevel();

    Platform::Ref<Platform::Image> _view;
};

}  // namespace CoreEngine::Scripts::Managers
