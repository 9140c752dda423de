#pragma once

#include "platform/core/Component.h"

namespace Platform {

/// Settings for an element and everything under it: opacity multiplied down the tree, and
/// whether its widgets react and whether pointer hits may stop in it, both inherited (a child
/// group cannot turn back on what a parent turned off, unless it ignores parent groups).
class CanvasGroup final : public Component {
public:
    /// 0 invisible .. 1 opaque.
    float Alpha = 1.f;
    bool Interactable = true;
    bool BlocksRaycasts = true;
    /// Starts afresh: groups above this one do not count for it and its children.
    bool IgnoreParentGroups = false;

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace Platform
