#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class GameObject;
class RectTransform;
}  // namespace Platform

namespace CoreEngine::Scripts::Views::MainMenu {

/// On the area that holds the tree view: every frame scales and moves the tree view so that
/// all its nodes fit the area, centred, and shows a note while there are none. The nodes keep
/// their places in the tree view's own space.
class SkillTreeFitController final : public Platform::Component {
public:
    // Set where the scene is built.
    /// The tree view: anchored at this area's centre, pivot at its origin.
    Platform::Ref<Platform::RectTransform> Tree;
    /// Shown while the tree view has no node.
    Platform::Ref<Platform::GameObject> EmptyNote;
    /// Never drawn larger than this, however small the tree.
    float MaxScale = 0.7f;

    void LateUpdate() override;

private:
    void Fit(Platform::RectTransform& tree, Platform::RectTransform& area);

    // The engine's revisions when the tree was last fitted: nothing to fit again until they move.
    std::uint64_t _fittedStructure = 0;
    std::uint64_t _fittedPoses = 0;
};

}  // namespace CoreEngine::Scripts::Views::MainMenu
