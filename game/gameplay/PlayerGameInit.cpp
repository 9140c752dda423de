#include "game/gameplay/PlayerGameInit.h"

#include "game/gameplay/CarBehavior.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/rooms/NetworkView.h"

namespace Game::Scripts {

void PlayerGameInit::Start() {
    const auto* view = GetComponent<Platform::Rooms::NetworkView>();
    const bool mine = view && view->IsMine();
    Platform::Log::Info("PlayerGameInit: car of actor " +
                        std::to_string(view ? view->OwnerActor() : 0) +
                        (mine ? ", driven here" : ", driven by its owner"));
    if (mine)
        return;
    if (auto* behavior = GetComponent<CarBehavior>())
        behavior->SetEnabled(false);
}

}  // namespace Game::Scripts
