#pragma once

#include "platform/core/Component.h"

namespace Game::Scripts {

/// The arrow keys and the first game controller drive InputModel: the arrows as W, S, A, D do;
/// the right trigger (or the left stick pushed up) is Up, the left trigger (or the stick pulled
/// down) is Down, the stick's x is Left or Right. The controller writes only when what it
/// reads changes, so a resting controller leaves the other input components alone.
class ArrowsGamepadInput final : public Platform::Component {
public:
    /// Share of a stick's travel that counts as rest.
    float DeadZone = 0.2f;

    void Update() override;

private:
    struct Pedals {
        float Up = 0.f, Down = 0.f, Left = 0.f, Right = 0.f;
        bool operator==(const Pedals&) const = default;
    };
    Pedals _last;
};

}  // namespace Game::Scripts
