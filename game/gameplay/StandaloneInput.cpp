#include "game/gameplay/StandaloneInput.h"

#include "game/gameplay/InputModel.h"
#include "platform/input/InputSystem.h"

namespace Game::Scripts {

void StandaloneInput::Update() {
    const Platform::Input* input = Platform::InputSystem::Of(GetEngine());
    if (!input)
        return;
    const struct {
        Platform::Key Key;
        float* Field;
    } keys[] = {{Platform::Key::W, &InputModel::Up},
                {Platform::Key::S, &InputModel::Down},
                {Platform::Key::A, &InputModel::Left},
                {Platform::Key::D, &InputModel::Right}};
    for (const auto& [key, field] : keys) {
        if (input->GetKeyDown(key))
            *field = 1.f;
        // A tap within one frame is down and up at once: it ends released.
        if (input->GetKeyUp(key))
            *field = 0.f;
    }
}

}  // namespace Game::Scripts
