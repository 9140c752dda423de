#pragma once

#include "platform/core/Component.h"
#include "platform/input/Key.h"

namespace Platform {
class Input;
}

namespace Game::Scripts {

/// W, S, A and D drive InputModel's Up, Down, Left and Right: a press sets the field to 1, a
/// release to 0; holding a key writes nothing, so other input components are not undone.
class StandaloneInput final : public Platform::Component {
public:
    void Update() override;

    /// Writes Up, Down, Left and Right from the press and release moments of these keys; the
    /// arrow keys of ArrowsGamepadInput go the same way.
    static void WriteKeyEdges(const Platform::Input& input, Platform::Key up, Platform::Key down,
                              Platform::Key left, Platform::Key right);
};

}  // namespace Game::Scripts
