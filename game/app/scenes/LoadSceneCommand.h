/*
 * Turns a LoadSceneSignal into two steps: the requested name goes into the container's model, then
 * the engine is asked for the intermediate scene. Inject must run first, since Execute uses both
 * pointers it resolves.
 */
#pragma once

#include <memory>

#include "game/app/scenes/LoadSceneModel.h"
#include "game/app/signals/CoreSignal.h"
#include "platform/core/Engine.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::Managers {

/// Records the scene asked for and starts the change through the scene "Between".
class LoadSceneCommand {
public:
    void Inject(Platform::DiContainer& container) {
        LoadSceneModel = container.Resolve<Managers::LoadSceneModel>();
        _engine = container.Resolve<Platform::Engine>();
    }
    void Execute(const Signals::CoreSignal::LoadSceneSignal& signal) {
        // Written before the load is requested, so the name is in place by the time the
        // intermediate scene runs; a later signal overwrites it.
        LoadSceneModel->ActualLevel = signal.SceneName;
        _engine->Scenes().LoadSceneAsync("Between");
    }

    std::shared_ptr<Managers::LoadSceneModel> LoadSceneModel;

private:
    std::shared_ptr<Platform::Engine> _engine;
};

}  // namespace CoreEngine::Scripts::Managers
