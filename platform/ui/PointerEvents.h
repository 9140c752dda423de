#pragma once

#include "platform/core/Math.h"

namespace Platform {

class GameObject;

/// One pointer (mouse button or finger) as a UI event sees it. Transient: do not store.
struct PointerEventData {
    int PointerId = 0;
    /// Screen (canvas) units, y up from the bottom-left.
    Vec2 Position;
    /// Where this press began.
    Vec2 PressPosition;
    /// Movement since the last event of this pointer.
    Vec2 Delta;
    /// The element the raycast hit when this press began (may be a child of the receiver).
    GameObject* PressHit = nullptr;
};

/// A component that wants to know when a press begins on its element (or a child of it with no
/// receiver of its own).
class IPointerDownHandler {
public:
    virtual void OnPointerDown(const PointerEventData& event) = 0;

protected:
    ~IPointerDownHandler() = default;
};

/// Told when the press that began on it ends, wherever the pointer is then.
class IPointerUpHandler {
public:
    virtual void OnPointerUp(const PointerEventData& event) = 0;

protected:
    ~IPointerUpHandler() = default;
};

/// Told when a press began and ended on it.
class IPointerClickHandler {
public:
    virtual void OnPointerClick(const PointerEventData& event) = 0;

protected:
    ~IPointerClickHandler() = default;
};

/// Told of every move of a pointer whose press began on it, until the press ends.
class IDragHandler {
public:
    virtual void OnDrag(const PointerEventData& event) = 0;

protected:
    ~IDragHandler() = default;
};

}  // namespace Platform
