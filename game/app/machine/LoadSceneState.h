#pragma once

#include <memory>
#include <string>

#include "game/app/machine/IState.h"
#include "platform/di/DiContainer.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::MachineGameStates {

/// A state whose entry asks for its scene; the four states with a scene share it.
class LoadSceneState : public Modules::MachineState::IState {
public:
    void Inject(Platform::DiContainer& container) {
        _signalBus = container.Resolve<Platform::SignalBus>();
    }

    const std::string& Id() const override { return _id; }
    void OnEnter() override { RequestScene(); }
    void OnExit() override {}

protected:
    LoadSceneState(std::string id, std::string sceneName)
        : _id(std::move(id)), _sceneName(std::move(sceneName)) {}
    /// Fires the scene request for this state's scene.
    void RequestScene();

    std::shared_ptr<Platform::SignalBus> _signalBus;

private:
    std::string _id;
    std::string _sceneName;
};

}  // namespace CoreEngine::Scripts::MachineGameStates
