#pragma once

#include <memory>
#include <string>

#include "game/gameplay/InputModel.h"
#include "game/player/PlayerGamestate.h"
#include "game/player/configs/PlayerConfig.h"
#include "game/player/configs/StaticDataHolder.h"
#include "platform/core/Scene.h"
#include "platform/di/DiContainer.h"
#include "support/EngineTest.h"

namespace GameplayTests {

using PlayerGamestate = CoreEngine::Scripts::Modules::BasePlayerGamestate::PlayerGamestate;
using Game::Scripts::InputModel;

/// An engine on a manual clock whose root container holds a game state (every attribute at
/// level 0) and a built-in configuration: full life 100 then 120, defence 1 then 0.5, attack
/// and speed 1 then 1.5. InputModel starts and ends at rest.
class GameplayTest : public TestSupport::EngineTest {
public:
    GameplayTest() {
        InputModel::Reset();
        Root = Platform::DiContainer::CreateRoot(&Engine);
        State = std::make_shared<PlayerGamestate>();
        State->AttributesLevel = {0, 0, 0, 0};
        Root->Bind<PlayerGamestate>().FromInstance(State);
        auto statics = std::make_shared<CoreEngine::Scripts::Configs::StaticDataHolder>();
        Config = std::make_shared<CoreEngine::Scripts::Configs::PlayerConfig>();
        Config->Health = {100.f, 120.f};
        Config->Defence = {1.f, 0.5f};
        Config->Attack = {1.f, 1.5f};
        Config->Speed = {1.f, 1.5f};
        statics->_list.push_back(Config);
        Root->Bind<CoreEngine::Scripts::Configs::StaticDataHolder>().FromInstance(statics);
    }
    ~GameplayTest() override { InputModel::Reset(); }

    /// An object built by `build` in the active scene, injected from the root container.
    Platform::GameObject& Make(const Platform::TemplateBuilder& build,
                               const std::string& name = "Object") {
        return Engine.Instantiate(build, name, nullptr, Root.get());
    }

    std::shared_ptr<Platform::DiContainer> Root;
    std::shared_ptr<PlayerGamestate> State;
    std::shared_ptr<CoreEngine::Scripts::Configs::PlayerConfig> Config;
};

}  // namespace GameplayTests
