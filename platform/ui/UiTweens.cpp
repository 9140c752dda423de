/*
 * Builds tweens for UI and sprite values from a getter and setter pair. All but Scale go through
 * Bound, which guards both against a destroyed component and ties the tween to its object; callers
 * can chain further settings on the returned reference.
 */
#include "platform/ui/UiTweens.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace Platform {
namespace {

// A tween of one value of a component, that reads and writes nothing once it is gone.
template <typename T, typename C, typename Get, typename Set>
ValueTween<T>& Bound(C& component, T to, float duration, Get get, Set set) {
    // The closures outlive this call and hold a Ref rather than the component reference, which
    // would dangle once the component is destroyed. The getter then yields a default T.
    Ref<C> target(component);
    auto& tween = component.GetEngine().Tweens().template To<T>(
        [target, get] { return target ? get(*target.Get()) : T{}; },
        [target, set](T v) {
            if (C* c = target.Get())
                set(*c, v);
        },
        to, duration);
    // The target is the component, not its object, so killing by one component leaves tweens of
    // its siblings running.
    tween.SetTarget(&component).SetLink(component.GetGameObject());
    return tween;
}

}  // namespace

ValueTween<float>& UiTweens::Fade(Graphic& graphic, float to, float duration) {
    return Bound<float>(
        graphic, to, duration, [](Graphic& g) { return g.Color.a; },
        [](Graphic& g, float a) { g.Color.a = a; });
}

ValueTween<float>& UiTweens::Fade(CanvasGroup& group, float to, float duration) {
    return Bound<float>(
        group, to, duration, [](CanvasGroup& g) { return g.Alpha; },
        [](CanvasGroup& g, float a) { g.Alpha = a; });
}

ValueTween<float>& UiTweens::Fade(SpriteRenderer& sprite, float to, float duration) {
    return Bound<float>(
        sprite, to, duration, [](SpriteRenderer& s) { return s.Opacity; },
        [](SpriteRenderer& s, float a) { s.Opacity = a; });
}

ValueTween<Color>& UiTweens::Colour(Graphic& graphic, Color to, float duration) {
    return Bound<Color>(
        graphic, to, duration, [](Graphic& g) { return g.Color; },
        [](Graphic& g, Color c) { g.Color = c; });
}

ValueTween<Vec2>& UiTweens::AnchorPos(RectTransform& rect, Vec2 to, float duration) {
    return Bound<Vec2>(
        rect, to, duration, [](RectTransform& r) { return r.AnchoredPosition(); },
        [](RectTransform& r, Vec2 p) { r.SetAnchoredPosition(p); });
}

ValueTween<float>& UiTweens::AnchorPosX(RectTransform& rect, float to, float duration) {
    return Bound<float>(
        rect, to, duration, [](RectTransform& r) { return r.AnchoredPosition().x; },
        [](RectTransform& r, float x) {
            // The current y is read at each write, so an X tween and a Y tween can run together
            // without undoing one another.
            r.SetAnchoredPosition({x, r.AnchoredPosition().y});
        });
}

ValueTween<float>& UiTweens::AnchorPosY(RectTransform& rect, float to, float duration) {
    return Bound<float>(
        rect, to, duration, [](RectTransform& r) { return r.AnchoredPosition().y; },
        [](RectTransform& r, float y) {
            r.SetAnchoredPosition({r.AnchoredPosition().x, y});
        });
}

ValueTween<Vec3>& UiTweens::Scale(Transform& transform, Vec3 to, float duration) {
    // Uses the manager's own scale tween instead of Bound.
    return transform.GetEngine().Tweens().Scale(transform, to, duration);
}

}  // namespace Platform
