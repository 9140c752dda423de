#pragma once

#include <memory>

#include "game/app/loading/ILoadAction.h"

namespace Platform {
class Engine;
class Resources;
class SignalBus;
namespace Rooms {
class IRoomSession;
}
}  // namespace Platform
namespace CoreEngine::Scripts::Modules::Vocabulary {
class Vocabulary;
}
namespace CoreEngine::Scripts::Views::Popups {
class PopupFactory;
}

namespace CoreEngine::Scripts::InitApplication {

/// The first load action: the room client keeps nothing alive in the background, the state
/// machine is built, the vocabulary is read and the dimmed background made. Done at once.
class InitApplication final : public Modules::LoadingScene::ILoadAction {
public:
    void Inject(Platform::DiContainer& container) override;
    Platform::Routine Action() override;

private:
    std::shared_ptr<Modules::Vocabulary::Vocabulary> _vocabulary;
    std::shared_ptr<Views::Popups::PopupFactory> _popupFactory;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Platform::Rooms::IRoomSession> _rooms;  // null when no room client is bound
    std::shared_ptr<Platform::Resources> _resources;
    std::shared_ptr<Platform::Engine> _engine;
};

}  // namespace CoreEngine::Scripts::InitApplication
