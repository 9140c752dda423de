/*
 * Turns key presses and releases into values of InputModel's static fields, which other input
 * components write too. Update runs this each frame for W, S, A and D; without an input system the
 * fields keep their last values.
 */
#include "game/gameplay/StandaloneInput.h"

#include "game/gameplay/InputModel.h"
#include "platform/input/InputSystem.h"

namespace Game::Scripts {

void StandaloneInput::Update() {
    if (const Platform::Input* input = Platform::InputSystem::Of(GetEngine()))
        WriteKeyEdges(*input, Platform::Key::W, Platform::Key::S, Platform::Key::A,
                      Platform::Key::D);
}

void StandaloneInput::WriteKeyEdges(const Platform::Input& input, Platform::Key up,
                                    Platform::Key down, Platform::Key left, Platform::Key right) {
    const struct {
        Platform::Key Key;
        float* Field;
    } keys[] = {{up, &InputModel::Up},
                {down, &InputModel::Down},
                {left, &InputModel::Left},
                {right, &InputModel::Right}};
    // Each key is handled by itself, so opposite keys do not cancel out: with W and S both held,
    // Up and Down are both 1.
    for (const auto& [key, field] : keys) {
        if (input.GetKeyDown(key))
            *field = 1.f;
        // A tap within one frame is down and up at once: it ends released.
        if (input.GetKeyUp(key))
            *field = 0.f;
    }
}

}  // namespace Game::Scripts
