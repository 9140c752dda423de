#pragma once

#include <memory>

#include "game/app/loading/ILoadAction.h"

namespace Platform {
class SignalBus;
}

namespace CoreEngine::Scripts::InitApplication {

/// The last load action of either pipeline: the state machine goes to the menu. Done at the
/// end of the frame in which it asked.
class EndLoad final : public Modules::LoadingScene::ILoadAction {
public:
    void Inject(Platform::DiContainer& container) override;
    Platform::Routine Action() override;

private:
    std::shared_ptr<Platform::SignalBus> _signalBus;
};

}  // namespace CoreEngine::Scripts::InitApplication
