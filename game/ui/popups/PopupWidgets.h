#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/render/TextAnchor.h"

namespace Platform {
class Button;
class GameObject;
class Image;
class RectTransform;
class Slider;
class Text;
}  // namespace Platform

namespace CoreEngine::Scripts::Views::Popups {

/// The building blocks of the popup templates, so that every window shares one look: a dark
/// rounded frame, a bold title, a centred body, wide buttons along the bottom and a close
/// cross in the top-right corner. Positions are canvas units of the 1280x720 screen.
class PopupWidgets {
public:
    static constexpr Platform::Color FrameColour{0.13f, 0.15f, 0.22f, 1.f};
    static constexpr Platform::Color FrameEdgeColour{0.36f, 0.42f, 0.58f, 1.f};
    static constexpr Platform::Color TitleColour{1.f, 1.f, 1.f, 1.f};
    static constexpr Platform::Color BodyColour{0.84f, 0.87f, 0.94f, 1.f};
    static constexpr Platform::Color AccentColour{0.25f, 0.55f, 0.95f, 1.f};
    static constexpr Platform::Color YesColour{0.2f, 0.68f, 0.4f, 1.f};
    static constexpr Platform::Color NoColour{0.78f, 0.3f, 0.3f, 1.f};
    static constexpr Platform::Color CoinColour{1.f, 0.8f, 0.22f, 1.f};
    static constexpr Platform::Color GoldColour{1.f, 0.62f, 0.1f, 1.f};
    static constexpr Platform::Vec2 ButtonSize{220.f, 64.f};

    static Platform::RectTransform& RectOf(Platform::GameObject& object);
    /// A child placed at one point of its parent: anchor and pivot as fractions, position from
    /// the anchor to the pivot.
    static Platform::GameObject& Element(Platform::GameObject& parent, const std::string& name,
                                         Platform::Vec2 anchor, Platform::Vec2 pivot,
                                         Platform::Vec2 position, Platform::Vec2 size);
    /// A child filling its parent less the margins (left, right, top, bottom).
    static Platform::GameObject& Stretch(Platform::GameObject& parent, const std::string& name,
                                         float left = 0.f, float right = 0.f, float top = 0.f,
                                         float bottom = 0.f);

    /// Makes a template's root a full-screen canvas on the given layer with a UI group.
    static void Root(Platform::GameObject& root, int sortingOrder);
    /// The window's frame, centred and moved up by `offsetY`; its content goes in.
    static Platform::GameObject& Frame(Platform::GameObject& window, Platform::Vec2 size,
                                       float offsetY = 0.f);
    static Platform::Image& AddImage(Platform::GameObject& object, const std::string& sprite,
                                     Platform::Color colour, bool receivesHits = false);
    static Platform::Text& AddText(Platform::GameObject& object, float fontSize,
                                   Platform::TextAnchor alignment, Platform::Color colour);
    /// A label whose text is the vocabulary text of `ids`.
    static Platform::Text& Localized(Platform::Text& text, const std::string& ids);

    /// The frame's title, its top `top` below the frame's top edge.
    static Platform::Text& Title(Platform::GameObject& frame, float sideMargin = 40.f,
                                 float top = 28.f);
    /// The frame's body between the title and the button row.
    static Platform::Text& Body(Platform::GameObject& frame, float bottom = 120.f);
    /// A wide button with a vocabulary caption, its bottom-centre at `position` from the
    /// frame's bottom centre.
    static Platform::Button& TextButton(Platform::GameObject& frame, const std::string& name,
                                        const std::string& captionIds, Platform::Vec2 position,
                                        Platform::Color colour);
    /// A round "?" in the panel's top-right corner; it opens a text popup with the vocabulary
    /// texts of the two ids.
    static Platform::Button& HelpButton(Platform::GameObject& panel, const std::string& titleIds,
                                        const std::string& textIds);
    /// The cross in the frame's top-right corner; it closes the top window.
    static Platform::Button& CloseCross(Platform::GameObject& frame);
    /// Dots on a ring, turning, centred at `position` from the parent's centre.
    static Platform::GameObject& Spinner(Platform::GameObject& parent, Platform::Vec2 position,
                                         float radius);
    /// A 0..1 slider at `value`, its left edge at `position` from the parent's top-left.
    static Platform::Slider& VolumeSlider(Platform::GameObject& parent, const std::string& name,
                                          Platform::Vec2 position, float width, float value);
};

}  // namespace CoreEngine::Scripts::Views::Popups
