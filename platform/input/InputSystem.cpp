/*
 * Polls the sources in the order they were added and only then calls Input's own BeginFrame, so
 * whatever a source pushes is queued before that call runs.
 */
#include "platform/input/InputSystem.h"

namespace Platform {

InputSystem::InputSystem(std::unique_ptr<IInputSource> source) {
    AddSource(std::move(source));
}

void InputSystem::AddSource(std::unique_ptr<IInputSource> source) {
    if (source)
        _sources.push_back(std::move(source));
}

void InputSystem::BeginFrame(Engine& engine) {
    for (auto& source : _sources)
        source->Poll(_input, engine);
    _input.BeginFrame();
}

Input* InputSystem::Of(const Engine& engine) {
    auto* system = engine.GetSystem<InputSystem>();
    return system ? &system->State() : nullptr;
}

}  // namespace Platform
