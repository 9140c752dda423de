/*
 * Checks where a grid layout puts its children: one of five cells is switched off, and after a
 * single engine step the world corners of the others are compared with positions worked out by
 * hand.
 */
#include "platform/ui/GridLayoutGroup.h"

#include <gtest/gtest.h>

#include "support/UiTest.h"

using namespace Platform;

namespace {

class GridLayout : public TestSupport::UiTest {};

}  // namespace

TEST_F(GridLayout, FillsRowsFromTheTopLeftCentredInItsRectangleSkippingInactiveChildren) {
    // 400 x 300 with its bottom-left corner at (100, 100).
    GameObject& area = Box("Area", {300.f, 250.f}, {400.f, 300.f});
    auto& grid = area.AddComponent<GridLayoutGroup>();
    grid.CellSize = {100.f, 80.f};
    grid.Spacing = {20.f, 10.f};
    grid.Columns = 3;
    std::vector<GameObject*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(&Box(area, "Cell", {}, {30.f, 30.f}));
    // If the inactive cell kept its slot, cells[2] would land at x 370 instead of 250.
    cells[1]->SetActive(false);
    Engine.Step(0.01f);

    // Four active cells: a full row of three, then one. The grid is 340 x 170, centred.
    const Vec2 topLeftCorners[] = {{130.f, 335.f}, {250.f, 335.f}, {370.f, 335.f}, {130.f, 245.f}};
    // Left is 100 + (400 - 340) / 2 = 130 and top is 400 - (300 - 170) / 2 = 335; columns step by
    // 120, rows by 90.
    GameObject* const active[] = {cells[0], cells[2], cells[3], cells[4]};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        Vec3 corners[4];
        RectOf(*active[i]).WorldCorners(corners);
        EXPECT_NEAR(corners[0].x, topLeftCorners[i].x, 1e-3f);
        EXPECT_NEAR(corners[0].y, topLeftCorners[i].y, 1e-3f);
        EXPECT_NEAR(corners[2].x - corners[0].x, 100.f, 1e-3f) << "takes the cell's size";
        EXPECT_NEAR(corners[0].y - corners[2].y, 80.f, 1e-3f);
    }
}
