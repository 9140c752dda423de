#pragma once

#include <string>
#include <vector>

#include "platform/render/IRenderer.h"

namespace Platform {

/// Stands in for a renderer while a frame is drawn: keeps what was drawn and hands it to the
/// renderer at the end of the frame only when it differs from the frame shown last, or when the
/// output no longer shows that frame (IRenderer::ShowsLastFrame). An idle screen then costs a
/// walk of the scene, not a repaint of every pixel. Queries and screenshots go to the renderer.
class FrameRecorder final : public IRenderer {
public:
    explicit FrameRecorder(IRenderer& target) : _target(target) {}

    int OutputWidth() const override { return _target.OutputWidth(); }
    int OutputHeight() const override { return _target.OutputHeight(); }
    bool HasWindow() const override { return _target.HasWindow(); }
    bool ShowsLastFrame() const override { return _target.ShowsLastFrame(); }

    void Clear(Color colour) override;
    void FillRect(Vec2 min, Vec2 max, Color colour) override;
    void DrawSprite(const Sprite& sprite, const Quad& quad, Color tint,
                    float sliceScale = 0.f) override;
    void DrawText(const TextDraw& text) override;
    SpriteInfo Describe(const Sprite& sprite) override { return _target.Describe(sprite); }

    /// Draws the frame so far on the renderer first, so the file holds it.
    Result<void> SaveScreenshot(const std::string& path) override;
    /// Ends the frame: draws and presents it on the renderer, or leaves the renderer alone when
    /// the frame is the one it shows.
    void Present() override;

    DrawMark Mark() const override { return {_serial, _count}; }
    /// The calls of the frame before stay in the frame shown, or in the frame that matched it.
    bool RepeatLast(DrawMark begin, DrawMark end) override;

    /// Whether the last frame ended by Present was drawn on the renderer.
    bool LastFrameDrawn() const { return _lastDrawn; }

private:
    enum class Kind { Clear, Fill, Sprite, Text };
    // One drawing call with what it was given; the fields a kind does not use stay default.
    struct Command {
        Kind What = Kind::Clear;
        Color Colour;
        Quad Where{};
        float Scale = 0.f;
        std::string Name;  // sprite name or text
        const Object* Owner = nullptr;
        float FontPixels = 0.f;
        float Alpha = 0.f;
        TextAnchor Alignment = TextAnchor::MiddleCenter;
        bool RichText = false;
        bool Wrap = false;
        bool Bold = false;
        Vec2 RectPixels;

        bool operator==(const Command& other) const;
    };

    Command& Next();
    void Replay();
    bool SameAsShown() const;

    IRenderer& _target;
    std::vector<Command> _frame;  // entries reused from frame to frame
    std::size_t _count = 0;
    std::vector<Command> _shown;
    std::size_t _shownCount = 0;
    bool _haveShown = false;
    bool _replayed = false;
    bool _lastDrawn = false;
    std::uint64_t _serial = 1;  // of the frame being recorded
    // The calls of _frame up to _shownCount are those of _shown (the frame before matched it).
    bool _mirrorsShown = false;
    // Calls of this frame repeated in place from _shown, so known to match it.
    std::size_t _repeatedBegin = 0;
    std::size_t _repeatedEnd = 0;
};

}  // namespace Platform
