/*
 * Adds the test before calling Check, since a test added later would miss this run. Startup places
 * the action after ParsePlayerGamestate, and Reconnection leaves it out, so reconnecting adds no
 * second test.
 */
#include "game/app/loading/actions/InitHackerDetection.h"

#include "game/player/hacker/HackerDetectionManager.h"
#include "game/player/hacker/PlayerHasValidXp.h"
#include "platform/di/DiContainer.h"

namespace CoreEngine::Scripts::InitApplication {

void InitHackerDetection::Inject(Platform::DiContainer& container) {
    _hackerDetectionManager = container.Resolve<HackerDetection::HackerDetectionManager>();
}

Platform::Routine InitHackerDetection::Action() {
    _hackerDetectionManager->AddTest(std::make_shared<HackerDetection::Tests::PlayerHasValidXp>());
    _hackerDetectionManager->Check();
    SetDone();
    co_return;
}

}  // namespace CoreEngine::Scripts::InitApplication
