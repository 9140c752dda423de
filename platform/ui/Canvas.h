#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Platform {

class RectTransform;

/// The root of a UI tree, in screen space: its rectangle is the whole 1280x720 screen (canvas
/// units are screen units, y up from the bottom-left) and it scales with the window. Put it on a
/// root object made with a RectTransform. Canvases draw over the world by SortingOrder (ties in
/// scene order, so a later window lies over an earlier one); a Canvas under another canvas's
/// tree is drawn as part of it.
class Canvas final : public Component {
public:
    static constexpr Vec2 ReferenceResolution{1280.f, 720.f};

    int SortingOrder = 0;
    /// A window: while it is the top-most modal canvas, a press anywhere on the screen goes to
    /// it or to the canvases above it and never below, even beside its own elements, and the
    /// keyboard's focus stays inside it.
    bool Modal = false;

    void Awake() override;
    /// The canvas's RectTransform; nullptr when its object was made with a plain Transform.
    RectTransform* Rect() const;

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace Platform
