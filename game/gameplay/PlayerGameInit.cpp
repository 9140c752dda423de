#include "game/gameplay/PlayerGameInit.h"

#include "game/gameplay/CarBehavior.h"
#include "platform/core/GameObject.h"
#include "platform/rooms/NetworkView.h"

namespace Game::Scripts {

void PlayerGameInit::Start() {
    const auto* view = GetComponent<Platform::Rooms::NetworkView>();
    if (view && view->IsMine())
        return;
    if (auto* behavior = GetComponent<CarBehavior>())
        behavior->SetEnabled(false);
}

}  // namespace Game::Scripts
