#pragma once

#include "platform/core/Math.h"
#include "platform/tween/Tween.h"

namespace Platform {

class CanvasGroup;
class Graphic;
class RectTransform;
class SpriteRenderer;
class Transform;

/// Tweens of UI and sprite looks on the engine's tween manager. Each is bound to what it
/// animates (TweenManager::Kill(&image) stops it) and linked to its object, whose destruction
/// stops it silently.
class UiTweens {
public:
    /// The graphic's colour alpha (an Image or a Text).
    static ValueTween<float>& Fade(Graphic& graphic, float to, float duration);
    static ValueTween<float>& Fade(CanvasGroup& group, float to, float duration);
    /// The sprite renderer's opacity.
    static ValueTween<float>& Fade(SpriteRenderer& sprite, float to, float duration);
    static ValueTween<Color>& Colour(Graphic& graphic, Color to, float duration);
    static ValueTween<Vec2>& AnchorPos(RectTransform& rect, Vec2 to, float duration);
    static ValueTween<float>& AnchorPosX(RectTransform& rect, float to, float duration);
    static ValueTween<float>& AnchorPosY(RectTransform& rect, float to, float duration);
    /// The local scale (any transform).
    static ValueTween<Vec3>& Scale(Transform& transform, Vec3 to, float duration);
};

}  // namespace Platform
