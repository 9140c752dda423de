#pragma once

#include "platform/core/Component.h"
#include "platform/ui/PointerEvents.h"

namespace Game::Scripts {

/// A touch button of the driving controls: pressing it sets one InputModel field to 1,
/// releasing it sets it to 0. I selects the field: 1 Up, 2 Down, 3 Left, 4 Right; any other
/// value does nothing.
class InputButtonController final : public Platform::Component,
                                    public Platform::IPointerDownHandler,
                                    public Platform::IPointerUpHandler {
public:
    int I = 0;

    void OnPointerDown(const Platform::PointerEventData& event) override;
    void OnPointerUp(const Platform::PointerEventData& event) override;
    /// A button hidden while pressed never hears its release: it lets go of its field.
    void OnDisable() override;

    /// The InputModel field of a button number; null for any other number.
    static float* FieldOf(int i);

protected:
    bool RunsPerFrame() const override { return false; }

private:
    bool _pressed = false;
};

}  // namespace Game::Scripts
