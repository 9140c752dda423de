/*
 * Builds the pieces that popup templates are assembled from. Root turns an object into a canvas
 * and Frame puts the visible panel in it; the other builders then hang labels, buttons and
 * pictures on that panel or on a smaller one. Nearly all of them go through Element or Stretch to
 * create a child with a RectTransform, then add components and return a reference, so the caller
 * can go on adjusting what was made. No state is kept between calls.
 */
#include "game/ui/popups/PopupWidgets.h"

#include <cmath>

#include "game/ui/ButtonClickCloseTopWindow.h"
#include "game/ui/LocalizationTextController.h"
#include "game/ui/ShowPopupOnlyTextController.h"
#include "game/ui/SpinAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace CoreEngine::Scripts::Views::Popups {

using Platform::Color;
using Platform::GameObject;
using Platform::Vec2;

// The cast is unchecked, so the object must already have a RectTransform: Element and Stretch
// create their children with one, and Root swaps one in.
Platform::RectTransform& PopupWidgets::RectOf(GameObject& object) {
    return static_cast<Platform::RectTransform&>(object.GetTransform());
}

GameObject& PopupWidgets::Element(GameObject& parent, const std::string& name, Vec2 anchor,
                                  Vec2 pivot, Vec2 position, Vec2 size) {
    GameObject& object = parent.CreateChild<Platform::RectTransform>(name);
    // Both anchors are the same point, so `size` is the real size and does not follow the parent.
    // With anchor and pivot {1, 1} and position {-12, -10}, the child's top-right corner sits 12
    // left of and 10 below the parent's.
    RectOf(object).Place(anchor, anchor, pivot, position, size);
    return object;
}

GameObject& PopupWidgets::Stretch(GameObject& parent, const std::string& name, float left,
                                  float right, float top, float bottom) {
    GameObject& object = parent.CreateChild<Platform::RectTransform>(name);
    // The anchors span the whole parent, so the size is what is added to the parent's: margins of
    // 48, 48, 96 and 120 give position {48, 120} and size {-96, -216}. The pivot is the
    // bottom-left corner, which is why only `left` and `bottom` appear in the position.
    RectOf(object).Place({0.f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {left, bottom},
                         {-(left + right), -(top + bottom)});
    return object;
}

void PopupWidgets::Root(GameObject& root, int sortingOrder) {
    Platform::RectTransform& rect = root.ReplaceTransform<Platform::RectTransform>();
    // The canvas takes the screen's size when it wakes; lay the children out as if it had.
    rect.Place({}, {}, {}, {}, Platform::Canvas::ReferenceResolution);
    root.AddComponent<Platform::Canvas>().SortingOrder = sortingOrder;
    root.AddComponent<Platform::CanvasGroup>();
}

// The shadow is 16 larger than the frame and its centre lies 6 right and 10 down, so it shows 14
// on the right, 2 on the left and 18 below, and stops 2 short of the frame's top edge.
GameObject& PopupWidgets::Frame(GameObject& window, Vec2 size, float offsetY) {
    // A soft shadow sets a window apart from one under it.
    GameObject& shadow = Element(window, "Shadow", {0.5f, 0.5f}, {0.5f, 0.5f},
                                 {6.f, offsetY - 10.f}, {size.x + 16.f, size.y + 16.f});
    AddImage(shadow, Platform::Sprites::RoundedRect.Name, {0.f, 0.f, 0.f, 0.45f}).SliceScale = 0.8f;
    GameObject& frame = Element(window, "Frame", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, offsetY}, size);
    // The frame takes the touches that land on it, so nothing under the window gets them.
    AddImage(frame, Platform::Sprites::RoundedRect.Name, FrameEdgeColour, true).SliceScale = 0.6f;
    // The inset of 3 on each side leaves the frame's own image visible as a thin border in the
    // edge colour.
    AddImage(Stretch(frame, "Inside", 3.f, 3.f, 3.f, 3.f), Platform::Sprites::RoundedRect.Name,
             FrameColour)
        .SliceScale = 0.6f;
    return frame;
}

Platform::Image& PopupWidgets::AddImage(GameObject& object, const std::string& sprite, Color colour,
                                        bool receivesHits) {
    auto& image = object.AddComponent<Platform::Image>();
    image.Sprite = Platform::Sprite{sprite};
    image.Color = colour;
    image.RaycastTarget = receivesHits;
    return image;
}

Platform::Text& PopupWidgets::AddText(GameObject& object, float fontSize,
                                      Platform::TextAnchor alignment, Color colour) {
    auto& text = object.AddComponent<Platform::Text>();
    text.FontSize = fontSize;
    text.Alignment = alignment;
    text.Color = colour;
    // A label never takes the touch, so a press on a caption or on the "?" reaches the button's
    // image under it.
    text.RaycastTarget = false;
    return text;
}

Platform::Text& PopupWidgets::Localized(Platform::Text& text, const std::string& ids) {
    text.Value = ids;  // what shows should nothing fill it
    text.GetGameObject().AddComponent<HelperControllers::LocalizationTextController>().IDS = ids;
    return text;
}

Platform::Text& PopupWidgets::Title(GameObject& frame, float sideMargin, float top) {
    // The width is worked out once from the frame's present size, so the frame must have its size
    // before the title is added, and a later resize does not carry over. A 1040 wide frame with
    // margins of 96 gives 848.
    const float width = RectOf(frame).Size().x - 2.f * sideMargin;
    GameObject& title =
        Element(frame, "Title", {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -top}, {width, 48.f});
    Platform::Text& text = AddText(title, 34.f, Platform::TextAnchor::MiddleCenter, TitleColour);
    text.Bold = true;
    return text;
}

Platform::Text& PopupWidgets::Body(GameObject& frame, float bottom) {
    // The top margin of 96 clears the default title, which ends at 28 + 48 = 76, and leaves a gap
    // of 20.
    GameObject& body = Stretch(frame, "Body", 48.f, 48.f, 96.f, bottom);
    return AddText(body, 26.f, Platform::TextAnchor::MiddleCenter, BodyColour);
}

Platform::Button& PopupWidgets::HelpButton(GameObject& panel, const std::string& titleIds,
                                           const std::string& textIds) {
    GameObject& object =
        Element(panel, "Help", {1.f, 1.f}, {1.f, 1.f}, {-12.f, -10.f}, {36.f, 36.f});
    AddImage(object, Platform::Sprites::Circle.Name, AccentColour, true);
    auto& button = object.AddComponent<Platform::Button>();
    Platform::Text& mark =
        AddText(Stretch(object, "Mark"), 24.f, Platform::TextAnchor::MiddleCenter, TitleColour);
    mark.Bold = true;
    mark.Value = "?";
    auto& help = object.AddComponent<HelperControllers::ShowPopupOnlyTextController>();
    help.TitleIds = titleIds;
    help.TextIds = textIds;
    return button;
}

Platform::Button& PopupWidgets::TextButton(GameObject& frame, const std::string& name,
                                           const std::string& captionIds, Vec2 position,
                                           Color colour) {
    // Positions count from the bottom centre to the button's own bottom centre, so two buttons
    // side by side need x values more than 220 apart: -120 and 120 leave a gap of 20.
    GameObject& object = Element(frame, name, {0.5f, 0.f}, {0.5f, 0.f}, position, ButtonSize);
    AddImage(object, Platform::Sprites::RoundedRect.Name, colour, true).SliceScale = 0.5f;
    auto& button = object.AddComponent<Platform::Button>();
    Platform::Text& caption =
        AddText(Stretch(object, "Caption"), 26.f, Platform::TextAnchor::MiddleCenter, TitleColour);
    caption.Bold = true;
    Localized(caption, captionIds);
    return button;
}

Platform::Button& PopupWidgets::CloseCross(GameObject& frame) {
    GameObject& object =
        Element(frame, "Close", {1.f, 1.f}, {1.f, 1.f}, {-18.f, -18.f}, {52.f, 52.f});
    AddImage(object, Platform::Sprites::Circle.Name, NoColour, true);
    auto& button = object.AddComponent<Platform::Button>();
    button.IsCancel = true;
    object.AddComponent<HelperControllers::ButtonClickCloseTopWindow>();
    // Two equal bars turned opposite ways make the cross. Each spans about (28 + 6) * 0.707 = 24
    // units across, well inside the circle of 52. They take no touches, so the whole circle acts
    // as the button.
    for (const float turn : {45.f, -45.f}) {
        GameObject& bar =
            Element(object, "Bar", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 0.f}, {28.f, 6.f});
        bar.GetTransform().SetLocalRotation(turn);
        AddImage(bar, Platform::Sprites::Square.Name, TitleColour);
    }
    return button;
}

GameObject& PopupWidgets::Spinner(GameObject& parent, Vec2 position, float radius) {
    GameObject& spinner = Element(parent, "Spinner", {0.5f, 0.5f}, {0.5f, 0.5f}, position,
                                  {2.f * radius, 2.f * radius});
    constexpr int Dots = 10;
    constexpr float Pi = 3.14159265f;
    // Share divides by Dots - 1 so that the last dot reaches exactly 1, while the angle divides by
    // Dots so that the last dot stops at 324 degrees and does not land on the first. Sizes run
    // from 0.26 to 0.4 of the radius and alpha from 0.15 to 1. The largest dot reaches 0.8 + 0.2 =
    // 1 radius, the edge of the spinner's square.
    for (int i = 0; i < Dots; ++i) {
        // The dots fade behind the leading one, so the turn reads as motion.
        const float share = static_cast<float>(i) / static_cast<float>(Dots - 1);
        const float angle = 2.f * Pi * static_cast<float>(i) / static_cast<float>(Dots);
        const float size = radius * (0.26f + 0.14f * share);
        GameObject& dot = Element(
            spinner, "Dot", {0.5f, 0.5f}, {0.5f, 0.5f},
            {radius * 0.8f * std::cos(angle), radius * 0.8f * std::sin(angle)}, {size, size});
        AddImage(dot, Platform::Sprites::Circle.Name,
                 AccentColour.WithAlpha(0.15f + 0.85f * share));
    }
    // The dots grow brighter counter-clockwise, so the ring has to turn that way for the faint
    // ones to trail the bright one.
    spinner.AddComponent<Utils::Animation::SpinAnimation>().Clockwise = false;
    return spinner;
}

Platform::Slider& PopupWidgets::VolumeSlider(GameObject& parent, const std::string& name,
                                             Vec2 position, float width, float value) {
    GameObject& object = Element(parent, name, {0.f, 1.f}, {0.f, 0.5f}, position, {width, 36.f});
    // Margins of 12 above and below leave a track 12 high in the 36 high slider.
    GameObject& track = Stretch(object, "Track", 0.f, 0.f, 12.f, 12.f);
    AddImage(track, {}, {0.3f, 0.34f, 0.44f, 1.f});
    GameObject& fill = Stretch(track, "Fill");
    AddImage(fill, {}, AccentColour);
    GameObject& area = Stretch(object, "HandleArea");
    GameObject& handle = area.CreateChild<Platform::RectTransform>("Handle");
    // The handle stretches to the area's height and is 36 wide, which makes it square. Its pivot
    // is its centre, so at the left end it hangs 18 over the slider's edge.
    RectOf(handle).Place({0.f, 0.f}, {0.f, 1.f}, {0.5f, 0.5f}, {}, {36.f, 0.f});
    AddImage(handle, Platform::Sprites::Circle.Name, TitleColour);
    // The whole bar takes the press, not only the thin track.
    AddImage(object, {}, Color::Clear(), true);
    auto& slider = object.AddComponent<Platform::Slider>();
    slider.FillRect = &RectOf(fill);
    slider.HandleRect = &RectOf(handle);
    // The slider's own image is clear, so the handle is the graphic that can show a press.
    slider.TargetGraphic = handle.GetComponent<Platform::Image>();
    // The value goes in last, once the fill and handle are assigned, and without a change notice,
    // since setting a starting value is not a player's move. It is passed on as given, with no
    // clamping here.
    slider.SetValueWithoutNotify(value);
    return slider;
}

}  // namespace CoreEngine::Scripts::Views::Popups
