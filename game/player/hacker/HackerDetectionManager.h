#pragma once

#include <memory>
#include <vector>

#include "game/player/hacker/IHackerTest.h"
#include "platform/di/Live.h"

namespace CoreEngine::Scripts::Modules::BasePlayerGamestate {
class PlayerGamestate;
}
namespace CoreEngine::Scripts::Modules::Hacker {
class HackerService;
}

namespace CoreEngine::Scripts::HackerDetection {

/// Runs the registered validity tests of the game state and marks the player at the first test
/// that finds it implausible. Creating it creates HackerService, which starts the detectors.
class HackerDetectionManager {
public:
    void Inject(Platform::DiContainer& container);

    /// Appends a test; tests run in the order they were added.
    void AddTest(std::shared_ptr<IHackerTest> test);
    /// Nothing when the player is already marked; otherwise injects and asks each test in turn,
    /// and marks the player at the first that answers true.
    void Check();

    std::size_t TestCount() const { return _tests.size(); }

private:
    std::shared_ptr<Modules::Hacker::HackerService> _hackerService;
    Platform::Live<Modules::BasePlayerGamestate::PlayerGamestate> _playerGamestate;
    Platform::DiContainer* _container = nullptr;  // the root, which injects the tests
    std::vector<std::shared_ptr<IHackerTest>> _tests;
};

}  // namespace CoreEngine::Scripts::HackerDetection
