/*
 * Keeps a value within two bounds and mirrors it in the anchors of a fill and a handle. Pointer,
 * keyboard and code all reach the value through Set, which clamps, stores, redraws and then
 * notifies.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/RectTransform.h"

namespace Platform {

// Rounds before clamping, so a bound that is not whole is returned as it is.
float Slider::Clamped(float value) const {
    if (WholeNumbers)
        value = std::round(value);
    // Not std::clamp: the bounds may cross for a moment while a caller sets them one by one.
    if (value < _min)
        return _min;
    if (value > _max)
        return _max;
    return value;
}

void Slider::Set(float value, bool notify) {
    const float next = Clamped(value);
    if (next == _value)
        return;
    // Stored and shown before the callback, so listeners that read the slider find the new state.
    _value = next;
    UpdateVisuals();
    if (notify)
        OnValueChanged.Invoke(_value);
}

void Slider::SetValue(float value) {
    Set(value, true);
}

void Slider::SetValueWithoutNotify(float value) {
    Set(value, false);
}

void Slider::SetMinValue(float min) {
    _min = min;
    Set(_value, true);
    // Set returns early when the value stays, yet the fraction may have moved: 0.5 is half of 0..1
    // but a quarter of 0..2.
    UpdateVisuals();
}

void Slider::SetMaxValue(float max) {
    _max = max;
    Set(_value, true);
    UpdateVisuals();
}

float Slider::NormalizedValue() const {
    // Equal or crossed bounds give 0 instead of a division by zero.
    return _max > _min ? (_value - _min) / (_max - _min) : 0.f;
}

void Slider::SetNormalizedValue(float fraction) {
    SetValue(_min + (_max - _min) * Clamp01(fraction));
}

void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const float fraction = Clamp01(NormalizedValue());
    if (RectTransform* fill = FillRect.Get())
        fill->SetAnchors({0.f, 0.f}, {fraction, 1.f});
    if (RectTransform* handle = HandleRect.Get())
        handle->SetAnchors({fraction, 0.f}, {fraction, 1.f});
}

void Slider::SetFromPointer(Vec2 position) {
    const auto* rect = dynamic_cast<RectTransform*>(&GetTransform());
    if (!rect)
        return;
    const Rect local = rect->LocalRect();
    if (local.Size.x <= 0.f)
        return;
    const Vec3 point = rect->InverseTransformPoint({position.x, position.y, 0.f});
    // Min.x is negative for a centred pivot: 200 wide, a point at 50 gives (50 + 100) / 200 =
    // 0.75. Points past the ends are clamped by SetNormalizedValue.
    SetNormalizedValue((point.x - local.Min.x) / local.Size.x);
}

void Slider::OnPointerDown(const PointerEventData& event) {
    Selectable::OnPointerDown(event);
    _dragging = IsInteractable();
    if (_dragging)
        SetFromPointer(event.Position);
}

void Slider::OnPointerUp(const PointerEventData& event) {
    Selectable::OnPointerUp(event);
    _dragging = false;
}

void Slider::OnDrag(const PointerEventData& event) {
    if (_dragging && IsInteractable())
        SetFromPointer(event.Position);
}

}  // namespace Platform

namespace Platform {

bool Slider::OnNavigate(NavigationDirection direction) {
    if (direction != NavigationDirection::Left && direction != NavigationDirection::Right)
        return false;
    // A disabled slider still claims left and right, so the focus stays on it.
    if (!IsInteractable())
        return true;
    float step = (_max - _min) / 10.f;
    if (WholeNumbers)
        step = std::max(1.f, std::round(step));
    SetValue(_value + (direction == NavigationDirection::Right ? step : -step));
    return true;
}

}  // namespace Platform
