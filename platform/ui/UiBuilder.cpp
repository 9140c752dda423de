/*
 * Builds UI object trees in code. Element and Stretch create a child and place its rectangle,
 * AddImage and AddText put a graphic on it, and the larger helpers compose these into panels,
 * buttons, toggles and sliders. For a toggle or slider the child graphics come first, then the
 * control is added, pointed at them and given its starting value without notifying.
 */
#include "platform/ui/UiBuilder.h"

#include "platform/core/Scene.h"
#include "platform/render/SpriteShapes.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"

namespace Platform::UiBuilder {

GameObject& CreateCanvas(Scene& scene, const std::string& name, int sortingOrder) {
    GameObject& object = scene.CreateObject<RectTransform>(name);
    object.AddComponent<Canvas>().SortingOrder = sortingOrder;
    return object;
}

RectTransform& RectOf(GameObject& object) {
    // The cast is unchecked: the object must have been created with a RectTransform, as
    // CreateCanvas, Element and Stretch do.
    return static_cast<RectTransform&>(object.GetTransform());
}

// An element anchored at one point of its parent (top-left by default).
GameObject& Element(GameObject& parent, const std::string& name, Vec2 position, Vec2 size,
                    Vec2 anchor, Vec2 pivot) {
    GameObject& object = parent.CreateChild<RectTransform>(name);
    RectOf(object).Place(anchor, anchor, pivot, position, size);
    return object;
}

GameObject& Stretch(GameObject& parent, const std::string& name) {
    GameObject& object = parent.CreateChild<RectTransform>(name);
    // Anchors on opposite corners with no offset and no extra size make it follow the parent's
    // rectangle.
    RectOf(object).Place({0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {}, {});
    return object;
}

Image& AddImage(GameObject& object, const Sprite& sprite, Color colour, bool hits) {
    auto& image = object.AddComponent<Image>();
    image.Sprite = sprite;
    image.Color = colour;
    image.RaycastTarget = hits;
    return image;
}

Text& AddText(GameObject& object, const std::string& value, float size, TextAnchor alignment,
              Color colour) {
    auto& text = object.AddComponent<Text>();
    text.Value = value;
    text.FontSize = size;
    text.Alignment = alignment;
    text.Color = colour;
    // A caption must not catch a press meant for the widget behind it.
    text.RaycastTarget = false;
    return text;
}

Text& Label(GameObject& parent, const std::string& value, Vec2 position, Vec2 size, float fontSize,
            TextAnchor alignment, Color colour) {
    return AddText(Element(parent, "Label", position, size), value, fontSize, alignment, colour);
}

GameObject& Panel(GameObject& canvas, const std::string& title, Vec2 position, Vec2 size) {
    GameObject& panel = Element(canvas, title, position, size);
    AddImage(panel, Sprites::RoundedRect, PanelColour).SliceScale = 0.6f;
    // The title keeps 16 units free on each side: a panel 300 wide gets a title 268 wide.
    Label(panel, title, {16.f, -8.f}, {size.x - 32.f, 30.f}, 20.f, TextAnchor::MiddleLeft, Muted)
        .Bold = true;
    return panel;
}

Button& MakeButton(GameObject& parent, const std::string& caption, Vec2 position, Vec2 size,
                   Color colour) {
    GameObject& object = Element(parent, caption, position, size);
    AddImage(object, Sprites::RoundedRect, colour).SliceScale = 0.5f;
    auto& button = object.AddComponent<Button>();
    AddText(Stretch(object, "Caption"), caption, 20.f, TextAnchor::MiddleCenter);
    return button;
}

Toggle& MakeToggle(GameObject& parent, const std::string& caption, Vec2 position, bool on,
                   ToggleGroup* group) {
    GameObject& object = Element(parent, caption, position, {150.f, 32.f});
    // Invisible but hit by raycasts, so the whole 150 by 32 row takes the click, caption included,
    // not only the box.
    AddImage(object, {}, Color::Clear());
    GameObject& box = Element(object, "Box", {0.f, -2.f}, {28.f, 28.f});
    AddImage(box, Sprites::RoundedRect, {0.85f, 0.88f, 0.95f, 1.f}).SliceScale = 0.25f;
    GameObject& mark =
        Element(box, "Checkmark", {0.f, 0.f}, {16.f, 16.f}, {0.5f, 0.5f}, {0.5f, 0.5f});
    AddImage(mark, Sprites::Circle, Accent, false);
    Label(object, caption, {38.f, 0.f}, {110.f, 32.f}, 19.f);
    auto& toggle = object.AddComponent<Toggle>();
    toggle.TargetGraphic = box.GetComponent<Image>();
    toggle.Checkmark = mark;
    // The state is set before joining, so the join itself turns the group's others off. Of several
    // toggles built as on in one group, the last one built stays on.
    toggle.SetIsOnWithoutNotify(on);
    if (group)
        toggle.SetGroup(group);
    return toggle;
}

Slider& MakeSlider(GameObject& parent, Vec2 position, float width, float value) {
    GameObject& object = Element(parent, "Slider", position, {width, 28.f});
    GameObject& track = Element(object, "Track", {0.f, 0.f}, {0.f, 10.f}, {0.f, 0.5f}, {0.f, 0.5f});
    // The width of 0 given above now counts from anchors on the left and right edges, so the track
    // spans the slider and stays 10 units high.
    RectOf(track).SetAnchors({0.f, 0.5f}, {1.f, 0.5f});
    AddImage(track, Sprites::RoundedRect, {0.3f, 0.33f, 0.4f, 1.f}, false).SliceScale = 0.2f;
    GameObject& fill = Stretch(track, "Fill");
    AddImage(fill, Sprites::RoundedRect, Accent, false).SliceScale = 0.2f;
    GameObject& area = Stretch(object, "HandleArea");
    GameObject& handle = area.CreateChild<RectTransform>("Handle");
    // Full height at the left edge and 28 wide; the slider is 28 high, so the circle comes out
    // round.
    RectOf(handle).Place({0.f, 0.f}, {0.f, 1.f}, {0.5f, 0.5f}, {}, {28.f, 0.f});
    AddImage(handle, Sprites::Circle, Color::White(), false);
    auto& slider = object.AddComponent<Slider>();
    slider.FillRect = &RectOf(fill);
    slider.HandleRect = &RectOf(handle);
    slider.TargetGraphic = handle.GetComponent<Image>();
    slider.SetValueWithoutNotify(value);
    return slider;
}

}  // namespace Platform::UiBuilder
