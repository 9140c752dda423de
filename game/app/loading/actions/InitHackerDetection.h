#pragma once

#include <memory>

#include "game/app/loading/ILoadAction.h"

namespace CoreEngine::Scripts::HackerDetection {
class HackerDetectionManager;
}

namespace CoreEngine::Scripts::InitApplication {

/// Registers the game state's validity test and runs the cheat check once. Done at once.
class InitHackerDetection final : public Modules::LoadingScene::ILoadAction {
public:
    void Inject(Platform::DiContainer& container) override;
    Platform::Routine Action() override;

private:
    std::shared_ptr<HackerDetection::HackerDetectionManager> _hackerDetectionManager;
};

}  // namespace CoreEngine::Scripts::InitApplication
