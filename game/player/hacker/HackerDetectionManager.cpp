/*
 * Runs the added tests until one answers true, then has HackerService set the mark. Inject must
 * come before Check, which uses what it stored.
 */
#include "game/player/hacker/HackerDetectionManager.h"

#include "game/player/PlayerGamestate.h"
#include "game/player/hacker/HackerService.h"

namespace CoreEngine::Scripts::HackerDetection {

void HackerDetectionManager::Inject(Platform::DiContainer& container) {
    _hackerService = container.Resolve<Modules::Hacker::HackerService>();
    _playerGamestate = Platform::Live<Modules::BasePlayerGamestate::PlayerGamestate>(container);
    _container = &container.Root();
}

void HackerDetectionManager::AddTest(std::shared_ptr<IHackerTest> test) {
    // A null test is dropped, because Check dereferences each entry.
    if (test)
        _tests.push_back(std::move(test));
}

void HackerDetectionManager::Check() {
    if (_playerGamestate->IsHacker.Value())
        return;
    for (const auto& test : _tests) {
        // Injected again on each run, so a test that resolves the game state there works on the
        // current one.
        _container->Inject(*test);
        if (test->IsHacker()) {
            _hackerService->MarkAsHacker();
            return;
        }
    }
}

}  // namespace CoreEngine::Scripts::HackerDetection
