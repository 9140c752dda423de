#pragma once

#include <memory>

#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiSystem.h"

namespace TestSupport {

/// The input and UI systems of a test engine, for keys, pads and pointers to reach its widgets.
struct UiSystems {
    Platform::Input* Input = nullptr;
    Platform::UiSystem* Ui = nullptr;
};

inline UiSystems AddUiSystems(Platform::Engine& engine) {
    auto input = std::make_shared<Platform::InputSystem>();
    auto ui = std::make_shared<Platform::UiSystem>();
    UiSystems systems{&input->State(), ui.get()};
    engine.AddSystem(input);
    engine.AddSystem(ui);
    return systems;
}

}  // namespace TestSupport
