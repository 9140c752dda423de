/*
 * Draws a sprite over the element's quad, and records or compares the look that decides its
 * picture.
 */
#include "platform/ui/Image.h"

namespace Platform {

void Image::Draw(IRenderer& renderer, const ScreenMapping& mapping, float alpha) const {
    const Platform::Color colour = DrawnColor();
    if (colour.a * alpha <= 0.f)
        return;
    Quad quad;
    if (!OutputQuad(mapping, quad))
        return;
    renderer.DrawSprite(Sprite, quad, colour.WithAlpha(colour.a * alpha),
                        Sliced ? SliceScale * mapping.Scale : 0.f);
}

void Image::TakeLook(GraphicLook& look) const {
    look.Colour = DrawnColor();
    look.Name = Sprite.Name;
    look.Size = SliceScale;
    look.Flags = Sliced ? 1 : 0;
}

// Compares the same four values that TakeLook stores; a new field that alters the picture belongs
// in both, or its change goes unnoticed.
bool Image::HasLook(const GraphicLook& look) const {
    return look.Flags == (Sliced ? 1 : 0) && look.Size == SliceScale &&
           look.Colour == DrawnColor() && look.Name == Sprite.Name;
}

}  // namespace Platform
