/*
 * Each pointer handler finds its InputModel field through FieldOf and does nothing when that is
 * null. _pressed records that this button holds the field, from the press until release or hiding.
 */
#include "game/gameplay/InputButtonController.h"

#include "game/gameplay/InputModel.h"

namespace Game::Scripts {

float* InputButtonController::FieldOf(int i) {
    switch (i) {
        case 1:
            return &InputModel::Up;
        case 2:
            return &InputModel::Down;
        case 3:
            return &InputModel::Left;
        case 4:
            return &InputModel::Right;
        default:
            return nullptr;
    }
}

void InputButtonController::OnPointerDown(const Platform::PointerEventData&) {
    if (float* field = FieldOf(I)) {
        *field = 1.f;
        _pressed = true;
    }
}

void InputButtonController::OnPointerUp(const Platform::PointerEventData&) {
    if (float* field = FieldOf(I)) {
        *field = 0.f;
        _pressed = false;
    }
}

void InputButtonController::OnDisable() {
    // Hiding an untouched button must leave the field alone, since a key may be holding it.
    if (!_pressed)
        return;
    _pressed = false;
    if (float* field = FieldOf(I))
        *field = 0.f;
}

}  // namespace Game::Scripts
