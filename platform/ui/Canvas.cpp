/*
 * Gives the root rectangle of a UI tree its 1280x720 size when the component wakes, or logs an
 * error and places nothing when the object has a plain Transform.
 */
#include "platform/ui/Canvas.h"

#include "base/Log.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace Platform {

RectTransform* Canvas::Rect() const {
    return dynamic_cast<RectTransform*>(&GetTransform());
}

void Canvas::Awake() {
    RectTransform* rect = Rect();
    if (!rect) {
        Log::Error("Canvas: object '" + GetGameObject().Name() +
                   "' has no RectTransform; its UI is not drawn");
        return;
    }
    rect->Place({0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, {0.f, 0.f}, ReferenceResolution);
}

}  // namespace Platform
