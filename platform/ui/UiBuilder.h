#pragma once

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/render/Sprite.h"
#include "platform/render/TextAnchor.h"

namespace Platform {

class Button;
class Image;
class RectTransform;
class Scene;
class Slider;
class Text;
class Toggle;
class ToggleGroup;

/// Small helpers for laying out UI in code, shared by every scene and window template.
/// Positions and sizes are canvas units (the canvas is 1280x720).
namespace UiBuilder {

inline constexpr Color PanelColour{0.09f, 0.11f, 0.16f, 0.88f};
inline constexpr Color Accent{0.25f, 0.55f, 0.95f, 1.f};
inline constexpr Color Muted{0.7f, 0.74f, 0.82f, 1.f};
/// The full-screen ground of the game's scenes, and the warm colour of their titles.
inline constexpr Color BackdropColour{0.06f, 0.07f, 0.1f, 1.f};
inline constexpr Color TitleColour{1.f, 0.78f, 0.2f, 1.f};

RectTransform& RectOf(GameObject& object);
/// A root object with a RectTransform and a Canvas of that sorting order.
GameObject& CreateCanvas(Scene& scene, const std::string& name, int sortingOrder = 0);
/// An element anchored at one point of its parent (top-left by default).
GameObject& Element(GameObject& parent, const std::string& name, Vec2 position, Vec2 size,
                    Vec2 anchor = {0.f, 1.f}, Vec2 pivot = {0.f, 1.f});
/// An element filling its parent.
GameObject& Stretch(GameObject& parent, const std::string& name);
Image& AddImage(GameObject& object, const Sprite& sprite, Color colour, bool hits = true);
Text& AddText(GameObject& object, const std::string& value, float size,
              TextAnchor alignment = TextAnchor::MiddleLeft, Color colour = Color::White());
/// A text element at a place of its parent.
Text& Label(GameObject& parent, const std::string& value, Vec2 position, Vec2 size, float fontSize,
            TextAnchor alignment = TextAnchor::MiddleLeft, Color colour = Color::White());
/// A rounded panel with a title line.
GameObject& Panel(GameObject& canvas, const std::string& title, Vec2 position, Vec2 size);
/// A rounded button with a centred caption.
Button& MakeButton(GameObject& parent, const std::string& caption, Vec2 position, Vec2 size,
                   Color colour);
Toggle& MakeToggle(GameObject& parent, const std::string& caption, Vec2 position, bool on,
                   ToggleGroup* group);
/// A horizontal slider with a fill and a round handle, value 0..1.
Slider& MakeSlider(GameObject& parent, Vec2 position, float width, float value);

}  // namespace UiBuilder
}  // namespace Platform
