#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Platform {

/// Places the active child elements in cells of CellSize, Columns to a row, row by row from
/// the top-left in sibling order, Spacing apart; the whole grid is centred in the element.
/// Children are anchored to the top-left and take the cell's size. The UI system applies it
/// before each raycast and draw.
class GridLayoutGroup final : public Component {
public:
    /// Canvas units.
    Vec2 CellSize{100.f, 100.f};
    /// Canvas units between columns (x) and between rows (y).
    Vec2 Spacing{};
    /// Cells to a row; at least 1.
    int Columns = 1;

    /// Places the children now.
    void Apply();

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace Platform
