#include "game/menu/SkillTreeFitController.h"

#include <algorithm>
#include <limits>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/RectTransform.h"

namespace CoreEngine::Scripts::Views::MainMenu {

namespace {

constexpr float Margin = 14.f;  // the tree view's units

struct Bounds {
    Platform::Vec2 Min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    Platform::Vec2 Max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};

    bool Empty() const { return Min.x > Max.x; }
    void Add(Platform::Vec2 min, Platform::Vec2 max) {
        Min = {std::min(Min.x, min.x), std::min(Min.y, min.y)};
        Max = {std::max(Max.x, max.x), std::max(Max.y, max.y)};
    }
};

Platform::RectTransform* RectOf(Platform::GameObject& object) {
    return dynamic_cast<Platform::RectTransform*>(&object.GetTransform());
}

// A node's own rectangle and its unturned parts (the title under the disc), in its parent's space.
void AddNode(Platform::GameObject& node, Bounds& bounds) {
    Platform::RectTransform* rect = RectOf(node);
    if (!rect)
        return;
    const Platform::Vec2 at{rect->LocalPosition().x, rect->LocalPosition().y};
    const Platform::Rect own = rect->LocalRect();
    bounds.Add(at + own.Min, at + own.Max());
    for (const auto& part : node.Children()) {
        Platform::RectTransform* partRect = RectOf(*part);
        if (!part->ActiveSelf() || !partRect || partRect->LocalRotation() != 0.f)
            continue;
        const Platform::Vec2 offset{partRect->LocalPosition().x, partRect->LocalPosition().y};
        const Platform::Rect local = partRect->LocalRect();
        bounds.Add(at + offset + local.Min, at + offset + local.Max());
    }
}

}  // namespace

void SkillTreeFitController::LateUpdate() {
    Platform::RectTransform* tree = Tree.Get();
    Platform::RectTransform* area = RectOf(GetGameObject());
    if (!tree || !area)
        return;
    // Refitted only when something was built, destroyed or moved since: an idle menu moves nothing.
    Platform::Engine& engine = GetEngine();
    if (engine.StructureRevision() == _fittedStructure && engine.PoseRevision() == _fittedPoses)
        return;
    Fit(*tree, *area);
    _fittedStructure = engine.StructureRevision();
    _fittedPoses = engine.PoseRevision();
}

void SkillTreeFitController::Fit(Platform::RectTransform& tree, Platform::RectTransform& area) {
    Bounds bounds;
    for (const auto& node : tree.GetGameObject().Children())
        if (!node->IsDestroying())
            AddNode(*node, bounds);
    if (Platform::GameObject* note = EmptyNote.Get())
        note->SetActive(bounds.Empty());
    if (bounds.Empty())
        return;

    // A margin round the outer titles: text drawn at another window size may come out a little
    // wider than at the size it was laid out for.
    const Platform::Vec2 size =
        bounds.Max - bounds.Min + Platform::Vec2{2.f * Margin, 2.f * Margin};
    const Platform::Vec2 room = area.Size();
    const float scale =
        std::min({MaxScale, room.x / std::max(size.x, 1.f), room.y / std::max(size.y, 1.f)});
    const Platform::Vec2 centre = (bounds.Min + bounds.Max) * 0.5f;
    tree.SetLocalScale({scale, scale, 1.f});
    tree.SetAnchoredPosition(centre * -scale);
}

}  // namespace CoreEngine::Scripts::Views::MainMenu
