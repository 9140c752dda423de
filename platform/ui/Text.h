#pragma once

#include <string>

#include "platform/render/TextAnchor.h"
#include "platform/ui/Graphic.h"

namespace Platform {

/// A label in DejaVu Sans inside the element's rectangle: line feeds break lines, long lines
/// wrap at spaces, and with RichText <color=#RRGGBBAA>...</color> colours parts of it (text from
/// players goes in through TextMarkup::Escape, so it shows as written). The
/// picture is kept until the text, size, colour, width or alignment changes.
class Text final : public Graphic {
public:
    std::string Value;
    /// Canvas units.
    float FontSize = 28.f;
    TextAnchor Alignment = TextAnchor::MiddleCenter;
    bool RichText = true;
    bool Wrap = true;
    bool Bold = false;

    void Draw(IRenderer& renderer, const ScreenMapping& mapping, float alpha) const override;
    void TakeLook(GraphicLook& look) const override;
    bool HasLook(const GraphicLook& look) const override;

private:
    int Flags() const;
};

}  // namespace Platform
