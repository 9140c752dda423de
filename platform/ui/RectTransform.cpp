/*
 * Computes a UI element's rectangle from its anchors, pivot and size delta. Only those four fields
 * and the inherited local position are stored; size, reference point and anchored position are
 * worked out on each call, climbing the parents as needed. The setters that alter the rectangle go
 * through KeepingLayout, which puts anchored positions back afterwards.
 */
#include "platform/ui/RectTransform.h"

#include <vector>

#include "platform/core/GameObject.h"

namespace Platform {
namespace {

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Goes on through children without a RectTransform, so that rectangles deeper down are kept too.
void CollectDescendants(const GameObject& object,
                        std::vector<std::pair<RectTransform*, Vec2>>& out) {
    for (const auto& child : object.Children()) {
        if (auto* rect = dynamic_cast<RectTransform*>(&child->GetTransform()))
            out.emplace_back(rect, rect->AnchoredPosition());
        CollectDescendants(*child, out);
    }
}

}  // namespace

RectTransform* RectTransform::ParentRect() const {
    return dynamic_cast<RectTransform*>(Parent());
}

Vec2 RectTransform::ParentSize() const {
    const RectTransform* parent = ParentRect();
    return parent ? parent->Size() : Vec2{};
}

Vec2 RectTransform::Size() const {
    // A parent 800 wide with anchors 0.25 to 0.75 and a delta of -20 gives 400 - 20 = 380. With
    // equal anchors the parent's size drops out.
    return Mul(ParentSize(), _anchorMax - _anchorMin) + _sizeDelta;
}

Rect RectTransform::LocalRect() const {
    const Vec2 size = Size();
    return {-Mul(_pivot, size), size};
}

Vec2 RectTransform::AnchorReference() const {
    const RectTransform* parent = ParentRect();
    if (!parent)
        return {};
    const Rect parentRect = parent->LocalRect();
    // The pivot picks the point between the anchors: with anchors 0 to 1 and pivot 0.25, a centred
    // parent 800 wide gives -400 + 200 = -200. Changing the pivot therefore moves the reference.
    const Vec2 fraction = _anchorMin + Mul(_anchorMax - _anchorMin, _pivot);
    return parentRect.Min + Mul(parentRect.Size, fraction);
}

Vec2 RectTransform::AnchoredPosition() const {
    return LocalPosition().XY() - AnchorReference();
}

void RectTransform::SetAnchoredPosition(Vec2 position) {
    SetLocalPosition({AnchorReference() + position, LocalPosition().z});
}

// Reads the anchored positions before the change, because they are derived from the local position
// and the very fields that change alters; read afterwards, they would already have shifted. It
// walks the whole subtree, so callers first check that something differs.
void RectTransform::KeepingLayout(const std::function<void()>& change) {
    const Vec2 own = AnchoredPosition();
    std::vector<std::pair<RectTransform*, Vec2>> kept;
    CollectDescendants(GetGameObject(), kept);
    change();
    // A size alone moves no pose, but it changes what the element and its children cover.
    Moved();
    SetAnchoredPosition(own);
    for (auto& [rect, position] : kept)
        rect->SetAnchoredPosition(position);
}

void RectTransform::SetAnchorMin(Vec2 anchor) {
    // Layouts set the same sizes every frame; the walk below would then find nothing to keep.
    if (anchor == _anchorMin)
        return;
    KeepingLayout([&] { _anchorMin = anchor; });
}

void RectTransform::SetAnchorMax(Vec2 anchor) {
    if (anchor == _anchorMax)
        return;
    KeepingLayout([&] { _anchorMax = anchor; });
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    if (min == _anchorMin && max == _anchorMax)
        return;
    KeepingLayout([&] {
        _anchorMin = min;
        _anchorMax = max;
    });
}

void RectTransform::SetPivot(Vec2 pivot) {
    if (pivot == _pivot)
        return;
    KeepingLayout([&] { _pivot = pivot; });
}

void RectTransform::SetSizeDelta(Vec2 sizeDelta) {
    if (sizeDelta == _sizeDelta)
        return;
    KeepingLayout([&] { _sizeDelta = sizeDelta; });
}

void RectTransform::SetSize(Vec2 size) {
    // Size() solved for the delta; a later change of the parent's size or of the anchors changes
    // the size again.
    SetSizeDelta(size - Mul(ParentSize(), _anchorMax - _anchorMin));
}

void RectTransform::Place(Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 anchoredPosition,
                          Vec2 sizeDelta) {
    // One walk for the four properties together, where separate setters could each walk the
    // subtree.
    if (anchorMin != _anchorMin || anchorMax != _anchorMax || pivot != _pivot ||
        sizeDelta != _sizeDelta)
        KeepingLayout([&] {
            _anchorMin = anchorMin;
            _anchorMax = anchorMax;
            _pivot = pivot;
            _sizeDelta = sizeDelta;
        });
    // Replaces the old anchored position that KeepingLayout has just restored.
    SetAnchoredPosition(anchoredPosition);
}

void RectTransform::WorldCorners(Vec3 (&corners)[4]) const {
    WorldCorners(World(), corners);
}

void RectTransform::WorldCorners(const WorldPose& world, Vec3 (&corners)[4]) const {
    const Rect r = LocalRect();
    const Vec2 max = r.Max();
    corners[0] = world.Apply({r.Min.x, max.y, 0.f});
    corners[1] = world.Apply({max.x, max.y, 0.f});
    corners[2] = world.Apply({max.x, r.Min.y, 0.f});
    corners[3] = world.Apply({r.Min.x, r.Min.y, 0.f});
}

bool RectTransform::ContainsWorldPoint(Vec2 point) const {
    // The element's own world z fills in for the missing one, so its depth adds no offset.
    const Vec3 local = InverseTransformPoint({point.x, point.y, Position().z});
    return LocalRect().Contains(local.XY());
}

}  // namespace Platform
