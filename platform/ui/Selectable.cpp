/*
 * Tracks the press, hover and focus of a widget and turns them into a tint once per LateUpdate.
 * IsInteractable decides both whether a press counts and whether the disabled tint shows.
 */
#include "platform/ui/Selectable.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/ui/CanvasGroup.h"

namespace Platform {

bool Selectable::IsInteractable() const {
    if (!Interactable)
        return false;
    const std::uint64_t revision = GetEngine().StructureRevision();
    // _groupsFound covers the first call, when the revision could equal the field's initial 0. The
    // groups' own flags are read afresh below.
    if (!_groupsFound || _groupsRevision != revision) {
        _groups.clear();
        for (const GameObject* o = &GetGameObject(); o; o = o->Parent())
            for (const auto& c : o->Components())
                if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get());
                    group && group->Enabled())
                    _groups.push_back(group);
        _groupsRevision = revision;
        _groupsFound = true;
    }
    for (const CanvasGroup* group : _groups) {
        // Tested before IgnoreParentGroups: a group that ignores its parents can still switch the
        // widget off itself.
        if (!group->Interactable)
            return false;
        if (group->IgnoreParentGroups)
            return true;
    }
    return true;
}

void Selectable::Awake() {
    if (!TargetGraphic)
        TargetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    _pressed = _pressAccepted = _hovered = _focused = false;
}

void Selectable::LateUpdate() {
    // The first match wins: disabled hides pressed, and pressed hides hover and focus.
    if (Graphic* graphic = TargetGraphic.Get())
        graphic->SetStateTint(!IsInteractable()      ? DisabledColor
                              : _pressed             ? PressedColor
                              : _hovered || _focused ? HighlightedColor
                                                     : NormalColor);
}

void Selectable::OnPointerDown(const PointerEventData&) {
    _pressed = _pressAccepted = IsInteractable();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // _pressAccepted stays set, so that a click handler can still ask about the press.
    _pressed = false;
}

}  // namespace Platform
