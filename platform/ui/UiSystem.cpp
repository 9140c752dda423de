/*
 * Caches a walk of the scene trees and answers input and drawing from it. Walk rebuilds the canvas
 * and layout lists when the engine's structure revision changes, and ElementsOf fills in a
 * canvas's graphics on first request, so raycasts and drawing share one order. In a frame, layout
 * comes first, then pointer events, hover and navigation; DrawLayer lays out again and either
 * repeats the last drawing or redraws the elements. Handlers may destroy objects while events are
 * being sent, so presses and hover are kept as Ref and looked up again before use.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <functional>

#include "platform/core/GameObject.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace Platform {
namespace {

// The search stops at an enabled canvas that has a rect, so a canvas nested below it is not listed
// separately and its graphics are drawn as part of the outer one. A disabled canvas does not stop
// the search, and its children may still supply canvases. Inactive or unbuilt objects cut off
// their whole subtree.
void FindCanvases(GameObject& object, std::vector<Canvas*>& out) {
    if (!object.ActiveSelf() || !object.IsBuilt())
        return;
    if (auto* canvas = object.GetComponent<Canvas>();
        canvas && canvas->Enabled() && canvas->Rect()) {
        out.push_back(canvas);
        return;
    }
    for (const auto& child : object.Children())
        FindCanvases(*child, out);
}

// Group is deduced from the vector because UiSystem::LayoutGroup is private and cannot be named
// here. An object is recorded before its children, which gives Layout its parent-first order. One
// of the two pointers in an entry is set, the other is null.
template <typename Group>
void FindLayouts(GameObject& object, std::vector<Group>& out) {
    if (!object.ActiveSelf() || !object.IsBuilt())
        return;
    for (auto* group : object.GetComponents<VerticalLayoutGroup>())
        if (group->Enabled())
            out.push_back({group, nullptr});
    for (auto* grid : object.GetComponents<GridLayoutGroup>())
        if (grid->Enabled())
            out.push_back({nullptr, grid});
    for (const auto& child : object.Children())
        FindLayouts(*child, out);
}

// The first object from `from` up the hierarchy with an enabled receiver of this kind.
template <typename Handler>
GameObject* FindReceiver(GameObject* from) {
    for (GameObject* o = from; o; o = o->Parent())
        for (const auto& c : o->Components())
            if (dynamic_cast<Handler*>(c.get()) && c->IsActiveAndEnabled())
                return o;
    return nullptr;
}

// Calls every enabled receiver of this kind on the object; one may destroy another.
template <typename Handler>
void Send(GameObject* target, const std::function<void(Handler&)>& call) {
    if (!target)
        return;
    // The receivers are gathered before the first call, since a handler may change the component
    // list being iterated. Whether one is enabled is checked at its turn, so a receiver switched
    // off by an earlier one is skipped.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->Components())
        if (dynamic_cast<Handler*>(c.get()))
            receivers.emplace_back(c.get());
    for (auto& ref : receivers)
        if (Component* c = ref.Get(); c && c->IsActiveAndEnabled())
            call(*dynamic_cast<Handler*>(c));
}

}  // namespace

UiSystem::Walked& UiSystem::Walk(Engine& engine) {
    // Valid is needed besides the revision: a fresh cache holds revision 0, which could equal the
    // engine's before anything was walked.
    if (_walked.Valid && _walked.Revision == engine.StructureRevision())
        return _walked;
    _walked.Canvases.clear();
    _walked.Layouts.clear();
    // Dropping the elements here makes ElementsOf rebuild them on demand, and also forgets the
    // looks and alphas they were last drawn with.
    _walked.Elements.clear();
    for (Scene* scene : engine.Scenes().AllScenes())
        for (const auto& root : scene->RootObjects())
            FindCanvases(*root, _walked.Canvases);
    for (Canvas* canvas : _walked.Canvases)
        FindLayouts(canvas->GetGameObject(), _walked.Layouts);
    _walked.Revision = engine.StructureRevision();
    _walked.Valid = true;
    return _walked;
}

std::vector<Canvas*> UiSystem::SortedCanvases(Engine& engine) {
    // A copy is sorted, so the cached list keeps its tree order. The stable sort leaves canvases
    // of equal order in that tree order: orders 0, 10, 0 come out as first, third, second.
    std::vector<Canvas*> canvases = Walk(engine).Canvases;
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        return a->SortingOrder < b->SortingOrder;
    });
    return canvases;
}

UiSystem::CanvasElements& UiSystem::ElementsOf(Engine& engine, Canvas& canvas) {
    Walked& walked = Walk(engine);
    // An insertion into an unordered_map leaves references to other elements intact, so a
    // CanvasElements reference holds until Walk clears the map.
    auto [it, fresh] = walked.Elements.try_emplace(&canvas);
    CanvasElements& elements = it->second;
    if (fresh) {
        // The enabled groups on the path from the canvas object down to the current one, used as a
        // stack. Groups on objects above the canvas are not included, because the walk starts at
        // the canvas itself.
        std::vector<const CanvasGroup*> above;
        std::function<void(GameObject&)> walk = [&](GameObject& object) {
            if (!object.ActiveSelf() || !object.IsBuilt())
                return;
            const std::size_t depth = above.size();
            // An object's groups are pushed before its graphics are recorded, in a separate pass,
            // so a group affects graphics on its own object whatever the component order.
            for (const auto& c : object.Components())
                if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get());
                    group && group->Enabled())
                    above.push_back(group);
            for (const auto& c : object.Components())
                if (auto* graphic = dynamic_cast<Graphic*>(c.get());
                    graphic && graphic->Enabled()) {
                    const auto begin = static_cast<std::uint32_t>(elements.Groups.size());
                    elements.Groups.insert(elements.Groups.end(), above.begin(), above.end());
                    elements.Entries.push_back(
                        {graphic, begin, static_cast<std::uint32_t>(elements.Groups.size())});
                }
            for (const auto& child : object.Children())
                walk(*child);
            // Pops this object's own groups, so that they do not leak into its siblings.
            above.resize(depth);
        };
        walk(canvas.GetGameObject());
    }
    return elements;
}

float UiSystem::AlphaOf(const CanvasElements& elements, const CanvasElements::Entry& entry,
                        bool* blocks) {
    float alpha = 1.f;
    bool block = true;
    // Runs from the outermost group inwards, so a group that ignores its parents discards what was
    // gathered so far. Alphas 0.5 then 0.8 give 0.4; if the second ignores its parents, the result
    // is 0.8. With no groups the answer is 1 and blocking.
    for (std::uint32_t i = entry.GroupsBegin; i < entry.GroupsEnd; ++i) {
        const CanvasGroup& group = *elements.Groups[i];
        if (group.IgnoreParentGroups) {
            alpha = group.Alpha;
            block = group.BlocksRaycasts;
        } else {
            alpha *= group.Alpha;
            block = block && group.BlocksRaycasts;
        }
    }
    if (blocks)
        *blocks = block;
    return alpha;
}

void UiSystem::CollectElements(Engine& engine, Canvas& canvas, std::vector<Element>& out) {
    const CanvasElements& elements = ElementsOf(engine, canvas);
    for (const CanvasElements::Entry& entry : elements.Entries) {
        bool blocks = true;
        const float alpha = AlphaOf(elements, entry, &blocks);
        out.push_back({entry.Target, alpha, blocks});
    }
}

void UiSystem::Layout(Engine& engine) {
    // Parents before children, so a nested group sees the size its parent group gave it.
    for (const LayoutGroup& group : Walk(engine).Layouts) {
        if (group.Vertical)
            group.Vertical->Apply();
        else
            group.Grid->Apply();
    }
}

std::size_t UiSystem::ScopeStart(const std::vector<Canvas*>& canvases) {
    // The index is decremented after the test, so the unsigned counter ends cleanly at zero and an
    // empty list returns 0.
    for (std::size_t i = canvases.size(); i-- > 0;)
        if (canvases[i]->Modal)
            return i;
    return 0;
}

GameObject* UiSystem::Raycast(Engine& engine, Vec2 point) {
    auto canvases = SortedCanvases(engine);
    const std::size_t scopeStart = ScopeStart(canvases);
    // Goes from the top canvas down to scopeStart inclusive. With three canvases and the modal one
    // at index 1, it tests 2 and 1 and leaves 0 out. Within a canvas the reverse loop tests what
    // is drawn last first.
    for (std::size_t i = canvases.size(); i-- > scopeStart;) {
        _elements.clear();
        CollectElements(engine, *canvases[i], _elements);
        for (auto e = _elements.rbegin(); e != _elements.rend(); ++e) {
            if (!e->Blocks || !e->Target->RaycastTarget)
                continue;
            const RectTransform* rect = e->Target->Rect();
            if (rect && rect->ContainsWorldPoint(point))
                return &e->Target->GetGameObject();
        }
    }
    return nullptr;
}

void UiSystem::Dispatch(Engine& engine, const PointerEvent& event) {
    switch (event.What) {
        case PointerEvent::Phase::Down: {
            _navigation.PointerUsed();
            Press press;
            GameObject* hit = Raycast(engine, event.Position);
            press.Hit = hit;
            press.PressPosition = press.LastPosition = event.Position;
            press.DownReceiver = FindReceiver<IPointerDownHandler>(hit);
            press.ClickReceiver = FindReceiver<IPointerClickHandler>(hit);
            press.DragReceiver = FindReceiver<IDragHandler>(hit);
            // Stored before the handlers run, and it replaces an earlier press with the same
            // pointer id.
            _presses[event.PointerId] = press;
            const PointerEventData data{event.PointerId, event.Position, event.Position, {}, hit};
            Send<IPointerDownHandler>(press.DownReceiver.Get(),
                                      [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
            break;
        }
        case PointerEvent::Phase::Move: {
            auto it = _presses.find(event.PointerId);
            // A pointer that is not pressed has no entry, so its moves reach no handler.
            if (it == _presses.end())
                break;
            Press& press = it->second;
            // The delta counts from the previous event, the press position stays put. Pressed at x
            // 100 and moved to 110, then 125, the deltas are 10 and 15. The data must be built
            // before LastPosition is overwritten.
            const PointerEventData data{event.PointerId, event.Position, press.PressPosition,
                                        event.Position - press.LastPosition, press.Hit.Get()};
            press.LastPosition = event.Position;
            Send<IDragHandler>(press.DragReceiver.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
            break;
        }
        case PointerEvent::Phase::Up: {
            auto it = _presses.find(event.PointerId);
            if (it == _presses.end())
                break;
            // The press is copied and erased before the handlers run, so a handler that dispatches
            // another event for this pointer finds no stale press.
            const Press press = it->second;
            _presses.erase(it);
            const PointerEventData data{event.PointerId, event.Position, press.PressPosition,
                                        event.Position - press.LastPosition, press.Hit.Get()};
            Send<IPointerUpHandler>(press.DownReceiver.Get(),
                                    [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            // Looked up after the up handlers have run: if they destroyed the click receiver, no
            // click is sent. The new raycast must lead to the same receiver, though it may hit
            // another of its children.
            GameObject* clicked = press.ClickReceiver.Get();
            if (clicked &&
                FindReceiver<IPointerClickHandler>(Raycast(engine, event.Position)) == clicked)
                Send<IPointerClickHandler>(
                    clicked, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
            break;
        }
    }
}

void UiSystem::UpdateHover(Engine& engine, const Input& input) {
    // Only a mouse that moved hovers: headless, or with touches only, nothing is.
    const Vec2 mouse = input.MousePosition();
    // The first call only records where the mouse is, since there is no earlier position to tell a
    // movement from.
    if (!_mouseSeen) {
        _mouseSeen = true;
        _lastMouse = mouse;
        return;
    }
    // Pointer events force a new raycast even with a still mouse, because a click may have opened
    // or closed something under it.
    if (mouse == _lastMouse && input.PointerEvents().empty())
        return;
    _lastMouse = mouse;
    GameObject* hovered = nullptr;
    for (GameObject* o = Raycast(engine, mouse); o && !hovered; o = o->Parent())
        for (auto* selectable : o->GetComponents<Selectable>())
            if (selectable->IsActiveAndEnabled()) {
                hovered = o;
                break;
            }
    if (hovered == _hovered.Get())
        return;
    // If the old object was destroyed, Get gives null and there is nothing to unhover.
    if (GameObject* old = _hovered.Get())
        for (auto* selectable : old->GetComponents<Selectable>())
            selectable->SetHovered(false);
    _hovered = hovered;
    if (hovered)
        for (auto* selectable : hovered->GetComponents<Selectable>())
            selectable->SetHovered(true);
}

void UiSystem::BeginFrame(Engine& engine) {
    // Must come before the events, so that raycasts test children where their groups place them.
    Layout(engine);
    const Input* input = InputSystem::Of(engine);
    if (!input)
        return;
    for (const PointerEvent& event : input->PointerEvents())
        Dispatch(engine, event);
    UpdateHover(engine, *input);
    // Sorted again after the dispatch, because handlers may have opened or closed a modal canvas,
    // which changes the scope of navigation.
    const auto canvases = SortedCanvases(engine);
    _navigation.Update(engine, *input, canvases, ScopeStart(canvases));
}

bool UiSystem::LooksKept(Engine& engine, const std::vector<Canvas*>& canvases) {
    for (Canvas* canvas : canvases) {
        const CanvasElements& elements = ElementsOf(engine, *canvas);
        // A freshly built entry has alpha -1, which no product of alphas from 0 to 1 equals, so a
        // rebuilt canvas with graphics is redrawn.
        for (const CanvasElements::Entry& entry : elements.Entries)
            if (entry.Alpha != AlphaOf(elements, entry) || !entry.Target->HasLook(entry.Look))
                return false;
    }
    return true;
}

void UiSystem::DrawLayer(Engine& engine, IRenderer& renderer, const ScreenMapping& mapping) {
    // Runs before the state is read, so that the comparison sees the elements after they have been
    // placed.
    Layout(engine);
    const std::vector<Canvas*> canvases = SortedCanvases(engine);
    const DrawMark begin = renderer.Mark();
    const DrawnState state{engine.StructureRevision(), engine.PoseRevision(),
                           mapping.OutputWidth,        mapping.OutputHeight,
                           _navigation.FocusVisible(), _navigation.Focused()};
    // An idle screen makes the calls of the frame before: only the renderer's copy of them is
    // taken, not a walk that places every element again.
    if (_last.Valid && begin.Frame != 0 && state == _last.State && canvases == _last.Canvases &&
        !engine.DrawnPosesMoving() && LooksKept(engine, canvases) &&
        renderer.RepeatLast(_last.Begin, _last.End)) {
        // The range moves on to this frame's copy, so the next idle frame repeats from here. The
        // drawn count keeps its value from the last full drawing. If RepeatLast returns false,
        // everything is drawn afresh below.
        _last.Begin = begin;
        _last.End = renderer.Mark();
        ++_repeated;
        return;
    }
    _drawn = 0;
    for (Canvas* canvas : canvases) {
        CanvasElements& elements = ElementsOf(engine, *canvas);
        for (CanvasElements::Entry& entry : elements.Entries) {
            // The alpha and look are stored as they are drawn, which gives LooksKept its basis for
            // the next frame.
            entry.Alpha = AlphaOf(elements, entry);
            entry.Target->TakeLook(entry.Look);
            entry.Target->Draw(renderer, mapping, entry.Alpha);
            ++_drawn;
        }
    }
    // Drawn before the closing mark, so a repeated range includes the focus; that is why the focus
    // is part of DrawnState.
    _navigation.DrawFocus(renderer, mapping);
    _last = {true, state, canvases, begin, renderer.Mark()};
}

}  // namespace Platform
