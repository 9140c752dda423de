/*
 * Centres a grid of the active children in the element, holding no state between calls. Apply
 * gathers the children that have a RectTransform, derives the grid's extent from their count, then
 * writes each cell through the child's own anchoring methods.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <algorithm>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

void GridLayoutGroup::Apply() {
    auto* own = dynamic_cast<RectTransform*>(&GetTransform());
    if (!own)
        return;
    std::vector<RectTransform*> cells;
    for (const auto& child : GetGameObject().Children()) {
        if (!child->ActiveSelf())
            continue;
        if (auto* rect = dynamic_cast<RectTransform*>(&child->GetTransform()))
            cells.push_back(rect);
    }
    if (cells.empty())
        return;
    const int columns = std::max(1, Columns);
    const int count = static_cast<int>(cells.size());
    // Fewer children than columns narrow the grid, so a single short row is still centred.
    const int usedColumns = std::min(columns, count);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (count + columns - 1) / columns;
    const Vec2 step = CellSize + Spacing;
    const Vec2 grid{step.x * static_cast<float>(usedColumns) - Spacing.x,
                    step.y * static_cast<float>(rows) - Spacing.y};
    const Vec2 start = (own->Size() - grid) * 0.5f;  // from the top-left corner
    const Vec2 anchor{0.f, 1.f};
    for (int i = 0; i < count; ++i) {
        RectTransform& rect = *cells[static_cast<std::size_t>(i)];
        const Vec2 pivot = rect.Pivot();
        const float x = start.x + step.x * static_cast<float>(i % columns) + pivot.x * CellSize.x;
        // Here y grows downwards while a pivot counts from the bottom, hence 1 - pivot.y here and
        // -y below.
        const float y =
            start.y + step.y * static_cast<float>(i / columns) + (1.f - pivot.y) * CellSize.y;
        const Vec2 position{x, -y};
        // A child already in its cell is only compared, not written.
        if (rect.AnchorMin() != anchor || rect.AnchorMax() != anchor ||
            rect.SizeDelta() != CellSize)
            rect.Place(anchor, anchor, pivot, position, CellSize);
        else if (rect.AnchoredPosition() != position)
            rect.SetAnchoredPosition(position);
    }
}

}  // namespace Platform
