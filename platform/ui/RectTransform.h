#pragma once

#include <functional>

#include "platform/core/Transform.h"

namespace Platform {

/// An axis-aligned rectangle in its own space: min corner and size.
struct Rect {
    Vec2 Min;
    Vec2 Size;
    Vec2 Max() const { return Min + Size; }
    bool Contains(Vec2 p) const {
        return p.x >= Min.x && p.y >= Min.y && p.x <= Min.x + Size.x && p.y <= Min.y + Size.y;
    }
};

/// The transform of a UI element: a rectangle placed in its parent's rectangle by anchors
/// (fractions of the parent, minimum and maximum corner), a pivot (fraction of its own
/// rectangle) and an anchored position (canvas units from the anchors' reference point to the
/// pivot). Its size is the anchors' span of the parent plus SizeDelta. Under no RectTransform
/// (a canvas root) the parent counts as an empty rectangle at the origin.
///
/// The local position stays the truth that the hierarchy uses, so code that moves the transform
/// (physics, MoveLocal tweens) moves the element; changing anchors, pivot or size keeps the
/// anchored positions of the element and of its descendants, as a layout would.
class RectTransform : public Transform {
public:
    Vec2 AnchorMin() const { return _anchorMin; }
    Vec2 AnchorMax() const { return _anchorMax; }
    Vec2 Pivot() const { return _pivot; }
    Vec2 SizeDelta() const { return _sizeDelta; }
    void SetAnchorMin(Vec2 anchor);
    void SetAnchorMax(Vec2 anchor);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 pivot);
    void SetSizeDelta(Vec2 sizeDelta);

    /// Canvas units from the anchors' reference point to the pivot.
    Vec2 AnchoredPosition() const;
    void SetAnchoredPosition(Vec2 position);

    /// Width and height in canvas units (before scale).
    Vec2 Size() const;
    /// Sets SizeDelta so the size becomes this under the current anchors.
    void SetSize(Vec2 size);
    /// The rectangle in its own space, around the pivot.
    Rect LocalRect() const;
    /// Corners in world (canvas) space: top-left, top-right, bottom-right, bottom-left.
    void WorldCorners(Vec3 (&corners)[4]) const;
    /// The same from a world pose found already (World()).
    void WorldCorners(const WorldPose& world, Vec3 (&corners)[4]) const;
    /// Whether a world-space point (z ignored) lies in the rectangle, turned and scaled.
    bool ContainsWorldPoint(Vec2 point) const;

    /// The parent as a RectTransform, or nullptr.
    RectTransform* ParentRect() const;

    /// Places the element at once: anchors, pivot, size delta and anchored position.
    void Place(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition, Vec2 sizeDelta);

private:
    Vec2 ParentSize() const;
    Vec2 AnchorReference() const;  // in the parent's space
    void KeepingLayout(const std::function<void()>& change);

    Vec2 _anchorMin{0.5f, 0.5f};
    Vec2 _anchorMax{0.5f, 0.5f};
    Vec2 _pivot{0.5f, 0.5f};
    Vec2 _sizeDelta{100.f, 100.f};
};

}  // namespace Platform
