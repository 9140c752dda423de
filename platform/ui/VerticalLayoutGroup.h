#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace Platform {

/// Stacks the active child elements from the top down in sibling order, each at its own height,
/// Spacing apart, inside the padding. Children are anchored to the top; with ControlChildWidth
/// each spans the width inside the padding, else it keeps its width and is placed by
/// ChildAlignment (0 left .. 1 right). The UI system applies it before each raycast and draw.
class VerticalLayoutGroup final : public Component {
public:
    float Spacing = 0.f;
    float PaddingLeft = 0.f;
    float PaddingRight = 0.f;
    float PaddingTop = 0.f;
    bool ControlChildWidth = true;
    float ChildAlignment = 0.5f;

    /// Places the children now.
    void Apply();

protected:
    bool RunsPerFrame() const override { return false; }
};

}  // namespace Platform
