#pragma once

#include "platform/core/Math.h"

namespace Platform {

/// The picture the game draws: always 1280x720 screen units (y up, origin bottom-left), shown
/// letterboxed in whatever the window or headless surface measures. Canvas units are screen units.
class Screen {
public:
    static constexpr float Width = 1280.f;
    static constexpr float Height = 720.f;
    static constexpr float Aspect = Width / Height;
};

/// Where the screen lands on an output of some pixel size: uniform scale and centred bars.
struct ScreenMapping {
    float Scale = 1.f;  ///< output pixels per screen unit
    Vec2 Offset;        ///< output pixel of the screen's top-left corner
    int OutputWidth = static_cast<int>(Screen::Width);
    int OutputHeight = static_cast<int>(Screen::Height);

    /// The largest 16:9 area centred in an output of this many pixels.
    static ScreenMapping Fit(int outputWidth, int outputHeight) {
        ScreenMapping m;
        m.OutputWidth = outputWidth;
        m.OutputHeight = outputHeight;
        const float w = static_cast<float>(outputWidth);
        const float h = static_cast<float>(outputHeight);
        m.Scale = std::max(0.f, std::min(w / Screen::Width, h / Screen::Height));
        m.Offset = {(w - Screen::Width * m.Scale) * 0.5f, (h - Screen::Height * m.Scale) * 0.5f};
        return m;
    }
    /// Screen units (y up) to output pixels (y down).
    Vec2 ToOutput(Vec2 screen) const {
        return {Offset.x + screen.x * Scale, Offset.y + (Screen::Height - screen.y) * Scale};
    }
    /// Output pixels (y down) to screen units (y up); outside the picture gives values past
    /// 0..1280 or 0..720.
    Vec2 FromOutput(Vec2 pixel) const {
        if (Scale <= 0.f)
            return {};
        return {(pixel.x - Offset.x) / Scale, Screen::Height - (pixel.y - Offset.y) / Scale};
    }
};

}  // namespace Platform
