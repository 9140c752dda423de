#pragma once

#include <memory>

#include "platform/di/Live.h"

namespace Platform {
class Engine;
class SignalBus;
}  // namespace Platform
namespace CoreEngine::Scripts::Configs {
class DataHolder;
class StaticDataHolder;
}  // namespace CoreEngine::Scripts::Configs

namespace CoreEngine::Scripts::Commands {

/// Makes the game state of a player the backend does not know yet, binds it in the root
/// container and saves it at once.
class CreatePlayerCommand {
public:
    void Inject(Platform::DiContainer& container);
    void Execute();

private:
    Platform::DiContainer* _container = nullptr;  // the root, where the new state is bound
    Platform::Live<Configs::DataHolder> _dataHolder;
    std::shared_ptr<Configs::StaticDataHolder> _staticDataHolder;
    std::shared_ptr<Platform::SignalBus> _signalBus;
    std::shared_ptr<Platform::Engine> _engine;
};

}  // namespace CoreEngine::Scripts::Commands
