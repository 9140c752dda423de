/*
 * Sets up two application signals with their commands, then binds the game's attributes and skill
 * trees as ready-made instances. The container must already hold the signal bus and Resources,
 * since both are resolved during installation. Configurations set on the public fields beforehand
 * take the place of the assets.
 */
#include "game/app/installers/BindGameInstaller.h"

#include "game/app/machine/CreateAppStateMachineCommand.h"
#include "game/app/machine/EndLoadingCommand.h"
#include "game/app/signals/CoreSignal.h"
#include "game/player/configs/GameAttributesConfig.h"
#include "game/player/configs/GameSkillsConfig.h"
#include "game/player/configs/ListGameSkillsConfig.h"
#include "platform/di/DiContainer.h"
#include "platform/resources/Resources.h"
#include "platform/signals/SignalBus.h"

namespace CoreEngine::Scripts::Context::Bindings {

using namespace CoreEngine::Scripts::Signals;

void BindGameInstaller::InstallBindings(Platform::DiContainer& container) {
    Platform::SignalBus& bus = *container.Resolve<Platform::SignalBus>();
    bus.DeclareSignal<CoreSignal::InitAppSignal>();
    bus.DeclareSignal<CoreSignal::EndLoadingSignal>();
    bus.BindCommand<CoreSignal::InitAppSignal,
                    Modules::MachineState::CreateAppStateMachineCommand>();
    bus.BindCommand<CoreSignal::EndLoadingSignal, Modules::MachineState::EndLoadingCommand>();

    // Has to come before the bindings below, which dereference the three trees and hand over the
    // attributes pointer.
    LoadAssets(container);
    container.Bind<Configs::GameAttributesConfig>().FromInstance(_gameAttributesConfig);
    auto skills = std::make_shared<Configs::ListGameSkillsConfig>();
    // Assigned by value: pointing TypeA, TypeB or TypeC at another tree later does not change the
    // bound list.
    skills->TypeA = *TypeA;
    skills->TypeB = *TypeB;
    skills->TypeC = *TypeC;
    container.Bind<Configs::ListGameSkillsConfig>().FromInstance(skills);
}

void BindGameInstaller::LoadAssets(Platform::DiContainer& container) {
    // Built-in assets: a broken one is a broken build, so it stops here with its reason.
    auto& resources = *container.Resolve<Platform::Resources>();
    auto read = [&resources](const std::string& path) {
        auto text = resources.LoadJsonText(path);
        BUMPER_ASSERT(text.Ok(), text.ErrorText().c_str());
        return text.Value();
    };
    if (!_gameAttributesConfig) {
        // Loading and parsing are checked apart: read stops on a file that cannot be loaded, the
        // assertion below on text that does not parse.
        auto attributes =
            Configs::GameAttributesConfig::FromJson(read("Configs/GameAttributesConfig"));
        BUMPER_ASSERT(attributes.Ok(), attributes.ErrorText().c_str());
        _gameAttributesConfig = attributes.Value();
    }
    auto skills = [&read](const char* path) {
        auto tree = Configs::GameSkillsConfig::FromJson(read(path));
        BUMPER_ASSERT(tree.Ok(), tree.ErrorText().c_str());
        return tree.Value();
    };
    // Each field is tested on its own, so a caller may preset TypeB alone and still get the other
    // two from the assets.
    if (!TypeA)
        TypeA = skills("Configs/SkillsA");
    if (!TypeB)
        TypeB = skills("Configs/SkillsB");
    if (!TypeC)
        TypeC = skills("Configs/SkillsC");
}

}  // namespace CoreEngine::Scripts::Context::Bindings
