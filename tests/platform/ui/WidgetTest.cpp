/*
 * Checks sliders, toggles, toggle groups, vertical layouts and buttons on the canvas that the
 * shared UI fixture provides. Each test builds boxes at known positions, so that the expected
 * values follow from plain arithmetic on centres and sizes. Input goes in as pointer events or
 * taps, and an engine step lets the widgets act on it. Results are read from values,
 * notifications, world corners or the drawn colour.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "support/UiTest.h"

using namespace Platform;

namespace {

class Widgets : public TestSupport::UiTest {};

}  // namespace

TEST_F(Widgets, SliderClampsAndNotifiesOncePerRealChange) {
    GameObject& object = Box("Slider", {300.f, 300.f}, {200.f, 20.f});
    WithImage(object);
    auto& slider = object.AddComponent<Slider>();
    std::vector<float> seen;
    // Records each notified value in order, so both a missing and a repeated notification show up
    // in the comparison.
    Subscription sub = slider.OnValueChanged.Add([&](float v) { seen.push_back(v); });

    slider.SetValue(0.5f);
    slider.SetValue(0.5f);  // no change
    slider.SetValue(7.f);   // clamped to 1
    slider.SetValue(1.5f);  // still 1: no change
    slider.SetValue(-3.f);  // clamped to 0
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.f, 0.f}));

    // Bounds set one by one, as a bar does for a level: min, then max, then the value.
    seen.clear();
    // The value was 0 and the maximum 1, so the minimum of 100 pulls the value up to 100 and
    // notifies once. Raising the maximum to 300 leaves the value alone, hence no second 100 in the
    // list.
    slider.SetMinValue(100.f);  // crosses the old max for a moment: the value follows the min
    slider.SetMaxValue(300.f);
    slider.SetValue(150.f);
    EXPECT_EQ(seen, (std::vector<float>{100.f, 150.f}));
    // (150 - 100) / (300 - 100) = 0.25.
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.25f);
    slider.SetMaxValue(120.f);  // narrowing clamps and notifies
    EXPECT_EQ(seen.back(), 120.f);
    // The size stays at 3 (100, 150, 120), although the value itself does move to 110.
    slider.SetValueWithoutNotify(110.f);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(slider.Value(), 110.f);
}

TEST_F(Widgets, SliderFollowsPressAndDragAlongItsRectangleAndMovesItsFill) {
    GameObject& object = Box("Slider", {300.f, 300.f}, {200.f, 20.f});  // x from 200 to 400
    WithImage(object);
    GameObject& fill = object.CreateChild<RectTransform>("Fill");
    RectOf(fill).Place({0, 0}, {1, 1}, {0.5f, 0.5f}, {}, {});
    auto& slider = object.AddComponent<Slider>();
    slider.FillRect = &RectOf(fill);
    int notifications = 0;
    Subscription sub = slider.OnValueChanged.Add([&](float) { ++notifications; });

    // 50 units into a width of 200 gives 0.25, and the fill becomes 0.25 * 200 = 50 wide.
    Input->PointerDown(0, {250.f, 300.f});
    Engine.Step(0.01f);
    EXPECT_FLOAT_EQ(slider.Value(), 0.25f);
    EXPECT_NEAR(RectOf(fill).Size().x, 50.f, 1e-3f);
    // x decides alone: (350 - 200) / 200 = 0.75, while y 340 lies well above the slider's top edge
    // at 310.
    Input->PointerMove(0, {350.f, 340.f});  // off the slider: the drag still counts
    Engine.Step(0.01f);
    EXPECT_FLOAT_EQ(slider.Value(), 0.75f);
    // Far past the right end, so the value stops at 1 instead of growing with the distance.
    Input->PointerMove(0, {900.f, 300.f});
    Engine.Step(0.01f);
    EXPECT_FLOAT_EQ(slider.Value(), 1.f);
    Input->PointerUp(0, {900.f, 300.f});
    Engine.Step(0.01f);
    // One for the press and one for each of the two moves; the release changes no value and so
    // adds none.
    EXPECT_EQ(notifications, 3);
    Input->PointerMove(0, {200.f, 300.f});  // released: moves do nothing
    Engine.Step(0.01f);
    EXPECT_FLOAT_EQ(slider.Value(), 1.f);
}

TEST_F(Widgets, ToggleGroupKeepsOneOnAndReportsOffBeforeOn) {
    auto& group = CanvasObject->AddComponent<ToggleGroup>();
    std::vector<std::string> log;
    // Holds the subscriptions until the test ends, beyond the loop that makes them.
    std::vector<Subscription> subs;
    Toggle* toggles[3];
    for (int i = 0; i < 3; ++i) {
        // Centres at x 100, 200 and 300 with a width of 80 leave gaps of 20, so a tap at x 300 can
        // hit T2 alone.
        GameObject& object = Box("T" + std::to_string(i), {100.f + 100.f * i, 100.f}, {80.f, 40.f});
        WithImage(object);
        toggles[i] = &object.AddComponent<Toggle>();
        toggles[i]->SetGroup(&group);
        subs.push_back(toggles[i]->OnValueChanged.Add(
            [&log, i](bool on) { log.push_back("T" + std::to_string(i) + (on ? "+" : "-")); }));
    }
    toggles[0]->SetIsOn(true);
    Tap({300.f, 100.f});  // click T2
    // The old toggle reports off before the new one reports on, so a listener that follows the
    // events does not see two on at once.
    EXPECT_EQ(log, (std::vector<std::string>{"T0+", "T0-", "T2+"}));
    EXPECT_EQ(group.ActiveToggle(), toggles[2]);
    log.clear();
    Tap({300.f, 100.f});  // the one that is on cannot be clicked off
    EXPECT_TRUE(toggles[2]->IsOn());
    // With this set, the same tap that was just refused turns the toggle off and leaves the group
    // with no active one.
    group.AllowSwitchOff = true;
    Tap({300.f, 100.f});
    EXPECT_EQ(log, (std::vector<std::string>{"T2-"}));
    EXPECT_EQ(group.ActiveToggle(), nullptr);

    // Joining while on turns the others off; leaving frees it from the group.
    toggles[0]->SetIsOn(true);
    GameObject& late = Box("Late", {600.f, 100.f}, {80.f, 40.f});
    auto& lateToggle = late.AddComponent<Toggle>();
    // Switched on before it joins, so for a moment two toggles are on and SetGroup has to settle
    // which one stays: the newcomer wins.
    lateToggle.SetIsOnWithoutNotify(true);
    lateToggle.SetGroup(&group);
    EXPECT_FALSE(toggles[0]->IsOn());
    lateToggle.SetGroup(nullptr);
    // Switching on a member would turn off the others of the group, so this shows that the toggle
    // that left is no longer among them.
    toggles[1]->SetIsOn(true);
    EXPECT_TRUE(lateToggle.IsOn());
}

TEST_F(Widgets, ToggleShowsItsCheckmarkOnlyWhileOn) {
    GameObject& object = Box("Toggle", {100.f, 100.f}, {40.f, 40.f});
    WithImage(object);
    GameObject& mark = Box(object, "Mark", {20.f, 20.f}, {20.f, 20.f});
    auto& toggle = object.AddComponent<Toggle>();
    toggle.Checkmark = mark;
    toggle.SetIsOn(true);
    // No step comes between: setting the state shows the mark at once.
    EXPECT_TRUE(mark.ActiveSelf());
    // The tap hits the mark's place too, since both are centred on the same point, and it still
    // reaches the toggle.
    Tap({100.f, 100.f});
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_FALSE(mark.ActiveSelf());
}

TEST_F(Widgets, VerticalLayoutStacksActiveChildrenInSiblingOrder) {
    GameObject& list = Box("List", {300.f, 400.f}, {200.f, 300.f});  // top edge at y 550
    auto& layout = list.AddComponent<VerticalLayoutGroup>();
    layout.Spacing = 10.f;
    layout.PaddingTop = 5.f;
    layout.PaddingLeft = 20.f;
    std::vector<GameObject*> rows;
    for (float height : {40.f, 60.f, 30.f}) {
        GameObject& row = Box(list, "Row", {}, {50.f, height});
        rows.push_back(&row);
    }
    // A hidden row must take up neither its 60 of height nor a gap.
    rows[1]->SetActive(false);
    rows[2]->GetTransform().SetAsFirstSibling();  // the newest first, like the message feed
    // The rows are placed during a step, so their corners are read after it.
    Engine.Step(0.01f);

    Vec3 corners[4];
    RectOf(*rows[2]).WorldCorners(corners);
    EXPECT_NEAR(corners[0].y, 545.f, 1e-3f);  // top-left: below the padding
    EXPECT_NEAR(corners[0].x, 220.f, 1e-3f);
    EXPECT_NEAR(corners[1].x, 400.f, 1e-3f);  // spans the width inside the padding
    RectOf(*rows[0]).WorldCorners(corners);
    // Below the 30-high row and one gap: the top is at 545 - 30 - 10 = 505 and the bottom 40
    // lower, at 465.
    EXPECT_NEAR(corners[0].y, 545.f - 30.f - 10.f, 1e-3f);
    EXPECT_NEAR(corners[3].y, 545.f - 30.f - 10.f - 40.f, 1e-3f);
}

TEST_F(Widgets, VerticalLayoutFollowsWhatChangesAfterItWasLaidOut) {
    GameObject& list = Box("List", {300.f, 400.f}, {200.f, 300.f});  // top edge at y 550
    auto& layout = list.AddComponent<VerticalLayoutGroup>();
    GameObject& first = Box(list, "First", {}, {50.f, 40.f});
    GameObject& second = Box(list, "Second", {}, {50.f, 60.f});
    // Corner 0 is the top left one, so its y is the row's top edge.
    const auto top = [&](GameObject& row) {
        Vec3 corners[4];
        RectOf(row).WorldCorners(corners);
        return corners[0].y;
    };
    Engine.Step(0.01f);
    // 550 less the 40 of the first row; this layout starts with no spacing and no padding.
    ASSERT_NEAR(top(second), 510.f, 1e-3f);

    GameObject* third = nullptr;
    // One change and where a chosen row's top must be after the next step. Top is a function
    // because it has to be measured after the change, and the third row does not exist until the
    // first change has run.
    struct Change {
        const char* What;
        std::function<void()> Make;
        std::function<float()> Top;
        float Expected;
    };
    // The changes build on each other, so their order matters and each expected value includes the
    // earlier ones. With all three rows and a spacing of 5 the third starts at 550 - 40 - 5 - 60 -
    // 5 = 440; hiding the first gives 550 - 60 - 5 = 485.
    const Change changes[] = {
        {"a row added",
         [&] {
             third = &Box(list, "Third", {}, {50.f, 30.f});
         },
         [&] { return top(*third); }, 450.f},
        {"a row moved by hand goes back",
         [&] {
             RectOf(second).SetAnchoredPosition({0.f, 0.f});
         },
         [&] { return top(second); }, 510.f},
        {"the spacing", [&] { layout.Spacing = 5.f; }, [&] { return top(*third); }, 440.f},
        {"a row hidden", [&] { first.SetActive(false); }, [&] { return top(*third); }, 485.f},
        {"a row reordered", [&] { third->GetTransform().SetAsFirstSibling(); },
         [&] { return top(second); }, 515.f},
        {"a row grown",
         [&] {
             RectOf(*third).SetSize({50.f, 50.f});
         },
         [&] { return top(second); }, 495.f},
        {"the layout switched off",
         [&] {
             layout.SetEnabled(false);
             // With the layout off the row stays where it is put: its centre 100 below the list's
             // top edge and its top half its height above that, 550 - 100 + 30 = 480.
             RectOf(second).SetAnchoredPosition({0.f, -100.f});
         },
         [&] { return top(second); }, 480.f},
    };
    for (const Change& change : changes) {
        change.Make();
        Engine.Step(0.01f);
        EXPECT_NEAR(change.Top(), change.Expected, 1e-3f) << change.What;
    }
}

TEST_F(Widgets, ButtonTakesItsPressedAndDisabledTintsFromItsStateAndGroups) {
    GameObject& panel = Box("Panel", {300.f, 300.f}, {400.f, 200.f});
    GameObject& object = Box(panel, "Button", {100.f, 100.f}, {100.f, 50.f});
    Image& image = WithImage(object);
    image.Color = {1.f, 0.5f, 0.f, 1.f};
    auto& button = object.AddComponent<Button>();
    // Steps first, because the drawn colour follows the button's state during a step; reading it
    // straight after an input would give the old tint.
    auto colour = [&] {
        Engine.Step(0.01f);
        return image.DrawnColor();
    };
    const Color normal = colour();
    EXPECT_EQ(normal, image.Color);

    // The button's centre: the panel's lower left corner is at (100, 200) and the button sits
    // (100, 100) from it.
    Input->PointerDown(0, {200.f, 300.f});
    EXPECT_EQ(colour(), (Color{0.78f, 0.39f, 0.f, 1.f}));  // pressed: the colour times 0.78
    Input->PointerUp(0, {200.f, 300.f});
    // The colour times 1.25; red goes past 1, so the tint is not clamped here.
    EXPECT_EQ(colour(), (Color{1.25f, 0.625f, 0.f, 1.f}));  // the mouse over it: brighter
    Input->Hover({900.f, 600.f});
    EXPECT_EQ(colour(), normal);

    button.Interactable = false;
    // Disabled darkens by the same 0.78 as pressed but also halves the alpha, which tells the two
    // apart.
    EXPECT_EQ(colour(), (Color{0.78f, 0.39f, 0.f, 0.5f}));
    button.Interactable = true;
    auto& group = panel.AddComponent<CanvasGroup>();
    group.Interactable = false;  // a group above switches it off too
    EXPECT_EQ(colour(), (Color{0.78f, 0.39f, 0.f, 0.5f}));
    group.Interactable = true;
    EXPECT_EQ(colour(), normal);
}
