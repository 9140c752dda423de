#pragma once

#include "platform/core/Component.h"

namespace Game::Scripts {

/// W, S, A and D drive InputModel's Up, Down, Left and Right: a press sets the field to 1, a
/// release to 0; holding a key writes nothing, so other input components are not undone.
class StandaloneInput final : public Platform::Component {
public:
    void Update() override;
};

}  // namespace Game::Scripts
