#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace Platform {

class RectTransform;

/// Which axes an on-screen joystick reports.
enum class JoystickAxes { Both, HorizontalOnly, VerticalOnly };

/// An on-screen stick: put it on a UI element that receives hits (its background image); a
/// press on it and the drags that follow pull the knob towards the pointer, at most Radius from
/// the element's pivot. Horizontal and Vertical are the knob's offset over Radius, each in
/// [-1, 1]; both go back to 0, with the knob, when the press ends or the stick is disabled.
class Joystick final : public Component,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IDragHandler {
public:
    /// The knob, a child anchored at the joystick's centre.
    Ref<RectTransform> Knob;
    /// Canvas units; 0 takes half the element's width.
    float Radius = 0.f;
    JoystickAxes Axes = JoystickAxes::Both;
    /// Offsets below this share of the radius count as 0.
    float DeadZone = 0.f;

    float Horizontal() const { return _value.x; }
    float Vertical() const { return _value.y; }

    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void OnDisable() override;

protected:
    bool RunsPerFrame() const override { return false; }

private:
    void MoveTo(Vec2 screenPoint);
    void Release();
    float EffectiveRadius() const;

    Vec2 _value;
    int _pointer = -1;
};

}  // namespace Platform
