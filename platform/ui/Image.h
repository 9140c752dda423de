#pragma once

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace Platform {

/// A sprite stretched over the element's rectangle, tinted by Color.
class Image final : public Graphic {
public:
    Platform::Sprite Sprite;
    /// Sprites with a border (RoundedRect) keep their corners unstretched.
    bool Sliced = true;
    /// Canvas units per texture pixel of the kept border.
    float SliceScale = 1.f;

    void Draw(IRenderer& renderer, const ScreenMapping& mapping, float alpha) const override;
    void TakeLook(GraphicLook& look) const override;
    bool HasLook(const GraphicLook& look) const override;
};

}  // namespace Platform
