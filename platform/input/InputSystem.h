#pragma once

#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/IInputSource.h"
#include "platform/input/Input.h"

namespace Platform {

/// Gathers device events at the start of every frame into the engine's Input. Add it before the
/// UI system, which reads the pointer events.
class InputSystem final : public EngineSystem {
public:
    /// Without a source only pushed (simulated) events arrive.
    explicit InputSystem(std::unique_ptr<IInputSource> source = nullptr);
    /// Adds a source polled after those before it (a replayed script beside the devices).
    void AddSource(std::unique_ptr<IInputSource> source);

    void BeginFrame(Engine& engine) override;

    Input& State() { return _input; }
    const Input& State() const { return _input; }

    /// The engine's input state, or nullptr when no input system was added.
    static Input* Of(const Engine& engine);

private:
    std::vector<std::unique_ptr<IInputSource>> _sources;
    Input _input;
};

}  // namespace Platform
