/*
 * Fills a TextDraw from the label's fields, scaled from canvas units to pixels, and packs its
 * style into flags for comparing looks.
 */
#include "platform/ui/Text.h"

#include "platform/ui/RectTransform.h"

namespace Platform {

void Text::Draw(IRenderer& renderer, const ScreenMapping& mapping, float alpha) const {
    const Platform::Color colour = DrawnColor();
    if (Value.empty() || colour.a * alpha <= 0.f)
        return;
    TextDraw draw;
    if (!OutputQuad(mapping, draw.Placement))
        return;
    draw.Owner = this;
    draw.Text = Value;
    draw.FontPixels = FontSize * mapping.Scale;
    draw.Colour = colour;
    // Passed apart from the colour, which carries its own alpha.
    draw.Alpha = alpha;
    draw.Alignment = Alignment;
    draw.RichText = RichText;
    draw.Wrap = Wrap;
    draw.Bold = Bold;
    draw.RectPixels = Rect()->Size() * mapping.Scale;
    renderer.DrawText(draw);
}

int Text::Flags() const {
    // Alignment sits above the three style bits: an alignment of 4 with RichText and Wrap gives 32
    // + 4 + 2 = 38.
    return static_cast<int>(Alignment) << 3 | (RichText ? 4 : 0) | (Wrap ? 2 : 0) | (Bold ? 1 : 0);
}

void Text::TakeLook(GraphicLook& look) const {
    look.Colour = DrawnColor();
    look.Name = Value;
    look.Size = FontSize;
    look.Flags = Flags();
}

bool Text::HasLook(const GraphicLook& look) const {
    return look.Flags == Flags() && look.Size == FontSize && look.Colour == DrawnColor() &&
           look.Name == Value;
}

}  // namespace Platform
