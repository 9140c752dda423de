/*
 * Checks how anchors, pivot, position and size delta turn into a world rectangle, and that the
 * link holds in both directions. Rectangles are placed under a parent of known size and their
 * world corners compared with values worked out by hand. Further cases resize the parent, move the
 * child through its plain transform, and hit-test it under a scaled and turned parent.
 */
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "support/UiTest.h"

using namespace Platform;

namespace {

class RectTransformLayout : public TestSupport::UiTest {};

// The tolerance absorbs float rounding; the label tells which case or step failed.
void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
}

}  // namespace

// The parent is a 400x200 panel whose bottom-left corner sits at canvas (100, 50).
TEST_F(RectTransformLayout, AnchorsPivotAndSizeGiveTheWorldRectangle) {
    struct Case {
        const char* Name;
        // Anchors are fractions of the parent's rectangle, and SizeDelta is added to the span
        // between them, so equal anchors make it the size itself.
        Vec2 AnchorMin, AnchorMax, Pivot, Position, SizeDelta;
        Vec2 WorldMin, Size;  // bottom-left corner in the canvas and size
    };
    // For "left half, pivot right" the anchors span x 100 to 300, so the width is 200 + 0. The
    // pivot lies on the right edge, at 300 + 5 = 305, which puts the left edge at 305 - 200 = 105.
    const Case cases[] = {
        {"centre point, centre pivot",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0, 0},
         {40, 20},
         {280, 140},
         {40, 20}},
        {"centre point, offset",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {10, -5},
         {40, 20},
         {290, 135},
         {40, 20}},
        {"top-left corner, top-left pivot",
         {0, 1},
         {0, 1},
         {0, 1},
         {0, 0},
         {40, 20},
         {100, 230},
         {40, 20}},
        {"top-right corner, bottom-left pivot",
         {1, 1},
         {1, 1},
         {0, 0},
         {-40, -20},
         {40, 20},
         {460, 230},
         {40, 20}},
        {"stretched fully", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {100, 50}, {400, 200}},
        {"stretched with 10 inset",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {0, 0},
         {-20, -20},
         {110, 60},
         {380, 180}},
        {"stretched across the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, 0},
         {0, 30},
         {100, 220},
         {400, 30}},
        {"left half, pivot right",
         {0, 0},
         {0.5f, 1},
         {1, 0.5f},
         {5, 0},
         {0, 0},
         {105, 50},
         {200, 200}},
    };
    GameObject& parent = Box("Parent", {300.f, 150.f}, {400.f, 200.f});
    for (const Case& c : cases) {
        GameObject& child = parent.CreateChild<RectTransform>(c.Name);
        RectTransform& rect = RectOf(child);
        rect.Place(c.AnchorMin, c.AnchorMax, c.Pivot, c.Position, c.SizeDelta);
        Vec3 corners[4];
        rect.WorldCorners(corners);
        // Corner 3 is the bottom left; corner 1, used in the next test, is the top right.
        ExpectNear(corners[3].XY(), c.WorldMin, c.Name);
        ExpectNear(rect.Size(), c.Size, c.Name);
        ExpectNear(rect.AnchoredPosition(), c.Position, c.Name);
    }
}

TEST_F(RectTransformLayout, ResizingTheParentKeepsChildrenOnTheirAnchors) {
    GameObject& parent = Box("Parent", {300.f, 150.f}, {400.f, 200.f});
    GameObject& corner = parent.CreateChild<RectTransform>("TopRight");
    RectOf(corner).Place({1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 50});
    GameObject& inner = corner.CreateChild<RectTransform>("Inner");
    // Stretched over a 50 x 50 parent with -10, this becomes 40 x 40, inset by 5 on each side.
    RectOf(inner).Place({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {-10, -10});

    RectOf(parent).SetSizeDelta({600.f, 200.f});  // grows 100 to each side around its pivot
    Vec3 corners[4];
    RectOf(corner).WorldCorners(corners);
    // The parent's right edge moves from 500 to 600, so the corner goes to 600 - 10 = 590 and 250
    // - 10 = 240; the inset grandchild ends 5 short of that.
    ExpectNear(corners[1].XY(), {590.f, 240.f}, "top-right corner follows the parent's edge");
    RectOf(inner).WorldCorners(corners);
    ExpectNear(corners[1].XY(), {585.f, 235.f}, "grandchild follows too");
    ExpectNear(RectOf(corner).AnchoredPosition(), {-10.f, -10.f}, "anchored position kept");
}

TEST_F(RectTransformLayout, MovingTheTransformMovesTheElementAndItsAnchoredPosition) {
    GameObject& parent = Box("Parent", {300.f, 150.f}, {400.f, 200.f});
    GameObject& child = parent.CreateChild<RectTransform>("Child");
    RectOf(child).Place({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {}, {10, 10});
    // What physics or a MoveLocal tween does.
    child.GetTransform().SetPosition({320.f, 170.f, 0.f});
    ExpectNear(RectOf(child).AnchoredPosition(), {20.f, 20.f}, "anchored position follows");
    // Scaled and turned, the hit test works in the element's own space.
    parent.GetTransform().SetLocalScale({2.f, 2.f, 1.f});
    parent.GetTransform().SetLocalRotation(90.f);
    // Read only now, because scaling and turning the parent also moves a child that sits off its
    // pivot.
    const Vec2 centre = child.GetTransform().Position().XY();
    // The 10 x 10 element covers 20 x 20 in the world, so its edges lie 10 from the centre: 9 is
    // inside, 11 is outside.
    EXPECT_TRUE(RectOf(child).ContainsWorldPoint(centre + Vec2{9.f, 9.f}));
    EXPECT_FALSE(RectOf(child).ContainsWorldPoint(centre + Vec2{11.f, 0.f}));
}
