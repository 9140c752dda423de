#pragma once

namespace Platform {

class Engine;
class Input;

/// Where device events come from (SDL in a window; nothing headless).
class IInputSource {
public:
    virtual ~IInputSource() = default;
    /// Pushes what happened since the last call into `input`; may also tell the engine of window
    /// focus, pause and quit.
    virtual void Poll(Input& input, Engine& engine) = 0;
};

}  // namespace Platform
