#include "platform/input/InputSystem.h"

namespace Platform {

InputSystem::InputSystem(std::unique_ptr<IInputSource> source) : _source(std::move(source)) {}

void InputSystem::BeginFrame(Engine& engine) {
    if (_source)
        _source->Poll(_input, engine);
    _input.BeginFrame();
}

Input* InputSystem::Of(const Engine& engine) {
    auto* system = engine.GetSystem<InputSystem>();
    return system ? &system->State() : nullptr;
}

}  // namespace Platform
