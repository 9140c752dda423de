#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/Result.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextAnchor.h"

namespace Platform {

/// Four corners on the output, in pixels (y down), in the order top-left, top-right,
/// bottom-right, bottom-left of the picture drawn into them. Any parallelogram: turned, scaled.
struct Quad {
    Vec2 Corners[4];
};

/// What the renderer knows of a sprite once it has loaded it.
struct SpriteInfo {
    int Width = 0;   ///< texture pixels
    int Height = 0;  ///< texture pixels
    int Border = 0;  ///< texture pixels kept unstretched at each edge when drawn sliced
    bool Found = false;
};

/// A block of text to draw. Transient: do not store.
struct TextDraw {
    /// Identifies the label across frames so its picture is kept until something changes;
    /// the cache entry goes when the owner is destroyed.
    const Object* Owner = nullptr;
    std::string_view Text;
    float FontPixels = 24.f;  ///< glyph size on the output
    Color Colour;             ///< untagged text; tags bring their own colours
    float Alpha = 1.f;        ///< multiplies every colour's alpha
    TextAnchor Alignment = TextAnchor::MiddleCenter;
    bool RichText = true;  ///< honour <color=#RRGGBBAA> tags
    bool Wrap = true;      ///< break lines at spaces to fit the width
    bool Bold = false;
    Vec2 RectPixels;  ///< the label's rectangle on the output before its transform's scale
    Quad Placement;   ///< that rectangle as placed (scaled, turned) on the output
};

/// A place in the calls of one frame (IRenderer::Mark).
struct DrawMark {
    std::uint64_t Frame = 0;  ///< 0: the renderer keeps no calls
    std::size_t Call = 0;
    constexpr bool operator==(const DrawMark&) const = default;
};

/// Draws one frame at a time on a window or an off-screen surface. Not thread-safe: main
/// thread only. Sprites and text pictures are cached by the renderer and live as long as it.
class IRenderer {
public:
    virtual ~IRenderer() = default;

    /// Size of what is drawn on, in pixels (the window's drawable or the headless surface).
    virtual int OutputWidth() const = 0;
    virtual int OutputHeight() const = 0;
    /// True when a real window shows the frames.
    virtual bool HasWindow() const = 0;
    /// Whether the output still shows the frame presented last, so that the same picture need
    /// not be drawn again: false once a window was uncovered, resized or restored, and for
    /// outputs that keep nothing.
    virtual bool ShowsLastFrame() const { return false; }

    /// Starts a frame: fills everything with the colour.
    virtual void Clear(Color colour) = 0;
    /// Fills an axis-aligned rectangle given in output pixels.
    virtual void FillRect(Vec2 min, Vec2 max, Color colour) = 0;
    /// Draws a sprite into the quad, tinted (alpha included). With sliceScale > 0 a sprite with
    /// a border is drawn 9-sliced, its border shown at sliceScale output pixels per texture pixel.
    virtual void DrawSprite(const Sprite& sprite, const Quad& quad, Color tint,
                            float sliceScale = 0.f) = 0;
    virtual void DrawText(const TextDraw& text) = 0;
    /// Loads the sprite if needed and describes it.
    virtual SpriteInfo Describe(const Sprite& sprite) = 0;

    /// Writes what has been drawn so far in this frame as a PNG file.
    virtual Result<void> SaveScreenshot(const std::string& path) = 0;
    /// Ends the frame: shows it (window) and drops caches of destroyed labels.
    virtual void Present() = 0;

    /// Where the frame being drawn stands now, for RepeatLast.
    virtual DrawMark Mark() const { return {}; }
    /// Makes again, in this frame, the calls made between two marks of the frame before; false
    /// (and nothing drawn) when the renderer no longer has them, so the caller draws instead.
    virtual bool RepeatLast(DrawMark /*begin*/, DrawMark /*end*/) { return false; }
};

}  // namespace Platform
