#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/IRenderer.h"
#include "platform/render/Screen.h"

namespace Platform {

class RectTransform;

/// What a graphic's drawing depends on besides its rectangle, the mapping and the opacity of the
/// groups above it: two equal looks make the same calls.
struct GraphicLook {
    Color Colour;      ///< DrawnColor
    std::string Name;  ///< sprite name or text
    float Size = 0.f;  ///< slice scale or font size
    int Flags = -1;    ///< the rest, packed; -1 never matches a graphic's
};

/// A UI element that draws in its RectTransform, in hierarchy order under a Canvas (a parent
/// before its children, siblings in order: later ones on top).
class Graphic : public Component {
public:
    Platform::Color Color = Platform::Color::White();
    /// Whether pointer hits stop at this element (even when it is transparent).
    bool RaycastTarget = true;

    /// The element's rectangle; nullptr when its object has a plain Transform.
    RectTransform* Rect() const;
    /// The colour drawn: Color times the tint a button or slider gives for its state.
    Platform::Color DrawnColor() const;
    /// Set by a Selectable for pressed and disabled looks; white by default.
    void SetStateTint(Platform::Color tint) { _stateTint = tint; }
    Platform::Color StateTint() const { return _stateTint; }

    /// Draws with the opacity of the canvas groups above multiplied in.
    virtual void Draw(IRenderer& renderer, const ScreenMapping& mapping, float alpha) const = 0;
    /// Fills in the look it would draw with now.
    virtual void TakeLook(GraphicLook& look) const = 0;
    /// Whether it would draw with this look now (TakeLook, without the copy).
    virtual bool HasLook(const GraphicLook& look) const = 0;

protected:
    bool RunsPerFrame() const override { return false; }
    /// The rectangle's corners on the output; false when the object has no RectTransform.
    bool OutputQuad(const ScreenMapping& mapping, Quad& quad) const;

private:
    Platform::Color _stateTint = Platform::Color::White();
    // A transform is replaced only before other components are added, so it is this one's for
    // good; asked several times a frame.
    mutable RectTransform* _rect = nullptr;
    mutable bool _rectKnown = false;
};

}  // namespace Platform
