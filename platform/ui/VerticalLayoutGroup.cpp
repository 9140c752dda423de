/*
 * Stacks child rects from the top by moving a running offset down past each one; inactive children
 * and those without a RectTransform take no space.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

void VerticalLayoutGroup::Apply() {
    auto* own = dynamic_cast<RectTransform*>(&GetTransform());
    if (!own)
        return;
    const float innerWidth = own->Size().x - PaddingLeft - PaddingRight;
    float y = PaddingTop;
    for (const auto& child : GetGameObject().Children()) {
        if (!child->ActiveSelf())
            continue;
        auto* rect = dynamic_cast<RectTransform*>(&child->GetTransform());
        if (!rect)
            continue;
        const Vec2 pivot = rect->Pivot();
        Vec2 size = rect->Size();
        Vec2 anchorMin{0.f, 1.f};
        Vec2 anchorMax{0.f, 1.f};
        Vec2 sizeDelta = size;
        float x;
        if (ControlChildWidth) {
            anchorMax.x = 1.f;
            sizeDelta.x = -(PaddingLeft + PaddingRight);
            // The anchors' reference point sits at pivot.x of the full width.
            x = PaddingLeft - pivot.x * (PaddingLeft + PaddingRight);
        } else {
            // With left padding 10, inner width 200, child width 80 and alignment and pivot 0.5, x
            // is 10 + 60 + 40 = 110.
            x = PaddingLeft + (innerWidth - size.x) * ChildAlignment + pivot.x * size.x;
        }
        // Down is negative. At offset 10, a child 40 high with pivot 0.5 sits at -30.
        const Vec2 position{x, -(y + (1.f - pivot.y) * size.y)};
        // Writes only what differs, so a settled list is left untouched.
        if (rect->AnchorMin() != anchorMin || rect->AnchorMax() != anchorMax ||
            rect->SizeDelta() != sizeDelta)
            rect->Place(anchorMin, anchorMax, pivot, position, sizeDelta);
        else if (rect->AnchoredPosition() != position)
            rect->SetAnchoredPosition(position);
        y += size.y + Spacing;
    }
}

}  // namespace Platform
