#pragma once

#include "platform/core/CallbackList.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace Platform {

class RectTransform;

/// A value between a minimum and a maximum, shown by a fill and a handle from left to right,
/// set by pressing or dragging along the slider's own rectangle.
class Slider final : public Selectable, public IDragHandler {
public:
    /// Called with the new value once per real change (not when a set leaves it as it was).
    CallbackList<float> OnValueChanged;
    /// Stretched from the left edge to the value (anchors 0..fraction of its parent).
    Ref<RectTransform> FillRect;
    /// Kept at the value's place along its parent.
    Ref<RectTransform> HandleRect;
    /// Rounds values to whole numbers.
    bool WholeNumbers = false;

    float Value() const { return _value; }
    float MinValue() const { return _min; }
    float MaxValue() const { return _max; }
    /// Clamps into [min, max] (min wins should they cross) and notifies on a change.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    /// Changing a bound clamps the value again, notifying when that moves it.
    void SetMinValue(float min);
    void SetMaxValue(float max);
    /// 0 at the minimum .. 1 at the maximum.
    float NormalizedValue() const;
    void SetNormalizedValue(float fraction);

    void Awake() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    /// Left and right move the value by a tenth of the range (at least 1 for whole numbers).
    bool OnNavigate(NavigationDirection direction) override;

private:
    float Clamped(float value) const;
    void Set(float value, bool notify);
    void UpdateVisuals();
    void SetFromPointer(Vec2 position);

    float _min = 0.f;
    float _max = 1.f;
    float _value = 0.f;
    bool _dragging = false;
};

}  // namespace Platform
