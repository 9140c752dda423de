/*
 * Turns one pointer's press and drags into a knob position and a value within the unit circle. The
 * pointer that pressed first owns the stick through _pointer until Release sets it back to -1.
 */
#include "platform/ui/Joystick.h"

#include "platform/ui/RectTransform.h"

namespace Platform {

float Joystick::EffectiveRadius() const {
    if (Radius > 0.f)
        return Radius;
    const auto* rect = dynamic_cast<const RectTransform*>(&GetTransform());
    return rect ? rect->Size().x * 0.5f : 0.f;
}

void Joystick::MoveTo(Vec2 screenPoint) {
    const float radius = EffectiveRadius();
    if (radius <= 0.f)
        return;
    Vec2 offset = GetTransform().InverseTransformPoint({screenPoint.x, screenPoint.y, 0.f}).XY();
    // Dropped before the clamp, so sideways drift costs no travel: with radius 50, (30, 80)
    // reports 0.6 horizontally.
    if (Axes == JoystickAxes::HorizontalOnly)
        offset.y = 0.f;
    if (Axes == JoystickAxes::VerticalOnly)
        offset.x = 0.f;
    if (offset.Length() > radius)
        offset = offset.Normalized() * radius;
    if (RectTransform* knob = Knob.Get())
        knob->SetAnchoredPosition(offset);
    // The knob has moved already, so inside the dead zone it still follows the pointer while the
    // value reads 0.
    _value = offset / radius;
    if (_value.Length() < DeadZone)
        _value = {};
}

void Joystick::Release() {
    _pointer = -1;
    _value = {};
    if (RectTransform* knob = Knob.Get())
        knob->SetAnchoredPosition({});
}

void Joystick::OnPointerDown(const PointerEventData& event) {
    if (_pointer >= 0 && _pointer != event.PointerId)
        return;  // a second finger does not steal the stick
    _pointer = event.PointerId;
    MoveTo(event.Position);
}

void Joystick::OnDrag(const PointerEventData& event) {
    if (event.PointerId == _pointer)
        MoveTo(event.Position);
}

void Joystick::OnPointerUp(const PointerEventData& event) {
    if (event.PointerId == _pointer)
        Release();
}

void Joystick::OnDisable() {
    Release();
}

}  // namespace Platform
