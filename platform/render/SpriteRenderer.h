#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"

namespace Platform {

/// Draws a sprite in the world, centred on its object, turned and scaled with it.
/// Lower sorting orders draw first; ties draw in scene order.
class SpriteRenderer final : public Component {
public:
    Platform::Sprite Sprite;
    /// Multiplies the sprite's colours (alpha included).
    Platform::Color Color = Platform::Color::White();
    /// 0 invisible .. 1 opaque, on top of the colour's alpha.
    float Opacity = 1.f;
    int SortingOrder = 0;
    /// Not drawn while set (the object stays active).
    bool Hidden = false;
    /// World units at a scale of 1.
    Vec2 Size{1.f, 1.f};

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace Platform
