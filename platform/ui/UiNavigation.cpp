/*
 * Turns each frame's keys and pads into focus moves, presses and back actions. Update reads the
 * input, lets FollowScope settle the focus for the current scope, then applies a direction or Tab,
 * a submit and a back, in that order. The widgets to choose from are collected only when one of
 * these steps asks for them. The focus, its visibility, the held direction and the focuses kept
 * for other scopes last from frame to frame. Back claims and the count of scene key holders sit
 * behind shared pointers, which their Subscriptions reach weakly.
 */
#include "platform/ui/UiNavigation.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "platform/render/IRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

namespace Platform {
namespace {

constexpr Color FocusColour{1.f, 0.84f, 0.2f, 1.f};
constexpr float FocusWidth = 3.f;   // canvas units
constexpr float FocusMargin = 4.f;  // canvas units outside the widget
constexpr float RowBand = 24.f;     // centres closer than this in height read as one row

Vec2 Centre(const Selectable& selectable) {
    Vec3 corners[4];
    static_cast<const RectTransform&>(selectable.GetTransform()).WorldCorners(corners);
    // Corners 0 and 2 are diagonally opposite, so their average is the centre even of a rotated
    // rectangle.
    return {(corners[0].x + corners[2].x) / 2.f, (corners[0].y + corners[2].y) / 2.f};
}

struct Box {
    Vec2 Min, Max;
};

Box BoxOf(const Selectable& selectable) {
    Vec3 corners[4];
    static_cast<const RectTransform&>(selectable.GetTransform()).WorldCorners(corners);
    // Starts from a real corner rather than from zero, so a widget lying wholly at negative
    // coordinates still gets the right bounds.
    Box box{{corners[0].x, corners[0].y}, {corners[0].x, corners[0].y}};
    for (const Vec3& c : corners) {
        box.Min = {std::min(box.Min.x, c.x), std::min(box.Min.y, c.y)};
        box.Max = {std::max(box.Max.x, c.x), std::max(box.Max.y, c.y)};
    }
    return box;
}

// The gap between two intervals, 0 when they overlap.
float Gap(float minA, float maxA, float minB, float maxB) {
    // Works whichever interval comes first: 0..10 and 25..40 give max(0, 15, -40) = 15.
    return std::max({0.f, minB - maxA, minA - maxB});
}

// World y grows upwards, so Up is positive; Candidates negates y for the same reason.
Vec2 DirectionVector(NavigationDirection direction) {
    switch (direction) {
        case NavigationDirection::Up:
            return {0.f, 1.f};
        case NavigationDirection::Down:
            return {0.f, -1.f};
        case NavigationDirection::Left:
            return {-1.f, 0.f};
        case NavigationDirection::Right:
            return {1.f, 0.f};
    }
    return {};
}

// Whether an object of the walk shows and takes touches, its groups folded into alpha and
// blocks; faded out or not taking touches, it and what lies under it are not there for the
// player.
bool Shown(const GameObject& object, float& alpha, bool& blocks) {
    if (!object.ActiveSelf() || !object.IsBuilt())
        return false;
    for (const auto& c : object.Components()) {
        const auto* group = dynamic_cast<const CanvasGroup*>(c.get());
        if (!group || !group->Enabled())
            continue;
        // Half alpha passed in and a group at half leave a quarter for what lies below; a group
        // that ignores its parents starts afresh from its own values.
        alpha = group->IgnoreParentGroups ? group->Alpha : alpha * group->Alpha;
        blocks =
            group->IgnoreParentGroups ? group->BlocksRaycasts : blocks && group->BlocksRaycasts;
    }
    // A false ends the walk at this object, so even a descendant whose group ignores its parents
    // is not reached.
    return blocks && alpha > 0.01f;
}

// The widget's own half of the test; Shown covers the objects above it. One with no width or
// height is passed over.
bool TakesFocus(const Selectable& selectable) {
    const auto* rect = dynamic_cast<const RectTransform*>(&selectable.GetTransform());
    return selectable.Enabled() && selectable.Navigable && selectable.IsInteractable() && rect &&
           rect->Size().x > 0.f && rect->Size().y > 0.f;
}

// Visible, reacting widgets under `object`, walked as the UiSystem draws it.
void CollectSelectables(GameObject& object, float alpha, bool blocks,
                        std::vector<Selectable*>& out) {
    // alpha and blocks are this call's own copies: what Shown folds into them reaches the children
    // but not the siblings.
    if (!Shown(object, alpha, blocks))
        return;
    for (auto* selectable : object.GetComponents<Selectable>())
        if (TakesFocus(*selectable))
            out.push_back(selectable);
    for (const auto& child : object.Children())
        CollectSelectables(*child, alpha, blocks, out);
}

// Searches depth first, an object's own buttons before its children, and goes on past a cancel
// button that is disabled or not interactable.
Button* FindCancel(GameObject& object) {
    if (!object.ActiveSelf() || !object.IsBuilt())
        return nullptr;
    for (auto* button : object.GetComponents<Button>())
        if (button->IsCancel && button->IsActiveAndEnabled() && button->IsInteractable())
            return button;
    for (const auto& child : object.Children())
        if (Button* found = FindCancel(*child))
            return found;
    return nullptr;
}

// What the player asked for this frame. While the scene keeps the keys all but Back stay at their
// defaults.
struct Pressed {
    int Direction = -1;  // a NavigationDirection, or -1
    int Step = 0;        // Tab: +1, Shift+Tab: -1
    bool Submit = false;
    bool Back = false;
};

// Directions held now (keys, d-pad, stick), as a NavigationDirection or -1.
int HeldDirection(const Input& input) {
    // The first match wins and keys come before pads, so Up and Right held together read as Up.
    if (input.GetKey(Key::Up))
        return static_cast<int>(NavigationDirection::Up);
    if (input.GetKey(Key::Down))
        return static_cast<int>(NavigationDirection::Down);
    if (input.GetKey(Key::Left))
        return static_cast<int>(NavigationDirection::Left);
    if (input.GetKey(Key::Right))
        return static_cast<int>(NavigationDirection::Right);
    for (const GamepadState& pad : input.Gamepads()) {
        if (pad.GetButton(GamepadButton::DpadUp))
            return static_cast<int>(NavigationDirection::Up);
        if (pad.GetButton(GamepadButton::DpadDown))
            return static_cast<int>(NavigationDirection::Down);
        if (pad.GetButton(GamepadButton::DpadLeft))
            return static_cast<int>(NavigationDirection::Left);
        if (pad.GetButton(GamepadButton::DpadRight))
            return static_cast<int>(NavigationDirection::Right);
        const float x = pad.Axis(GamepadAxis::LeftX), y = pad.Axis(GamepadAxis::LeftY);
        if (std::max(std::abs(x), std::abs(y)) >= UiNavigation::StickThreshold) {
            // The axis leaning further decides, and equal leans count as vertical: x 0.6 with y
            // -0.7 is Down.
            if (std::abs(x) > std::abs(y))
                return static_cast<int>(x > 0.f ? NavigationDirection::Right
                                                : NavigationDirection::Left);
            return static_cast<int>(y > 0.f ? NavigationDirection::Up : NavigationDirection::Down);
        }
    }
    return -1;
}

// Directions pressed this frame, also those pressed and released between two frames.
int DownDirection(const Input& input) {
    const std::pair<Key, NavigationDirection> keys[] = {{Key::Up, NavigationDirection::Up},
                                                        {Key::Down, NavigationDirection::Down},
                                                        {Key::Left, NavigationDirection::Left},
                                                        {Key::Right, NavigationDirection::Right}};
    for (const auto& [key, direction] : keys)
        if (input.GetKeyDown(key))
            return static_cast<int>(direction);
    const std::pair<GamepadButton, NavigationDirection> buttons[] = {
        {GamepadButton::DpadUp, NavigationDirection::Up},
        {GamepadButton::DpadDown, NavigationDirection::Down},
        {GamepadButton::DpadLeft, NavigationDirection::Left},
        {GamepadButton::DpadRight, NavigationDirection::Right}};
    for (const GamepadState& pad : input.Gamepads())
        for (const auto& [button, direction] : buttons)
            if (pad.GetButtonDown(button))
                return static_cast<int>(direction);
    return -1;
}

bool AnyPad(const Input& input, std::initializer_list<GamepadButton> buttons) {
    for (const GamepadState& pad : input.Gamepads())
        for (GamepadButton b : buttons)
            if (pad.GetButtonDown(b))
                return true;
    return false;
}

}  // namespace

Subscription UiNavigation::ClaimBack(std::function<bool()> handler) {
    // Each claim gets a new id, so ending a Subscription removes that claim alone, wherever it has
    // moved to in the list.
    const std::uint64_t id = ++_nextClaim;
    // Shared, so that the copy of the list made in Back keeps a running handler alive even if it
    // drops its own claim.
    _claims->push_back({id, std::make_shared<std::function<bool()>>(std::move(handler))});
    // The Subscription may outlive this object; it then finds the list gone and does nothing.
    std::weak_ptr<std::vector<Claim>> weak = _claims;
    return Subscription([weak, id] {
        if (auto claims = weak.lock())
            std::erase_if(*claims, [id](const Claim& c) { return c.Id == id; });
    });
}

Subscription UiNavigation::KeepKeysForScene() {
    // A count rather than a flag: with two holders the UI gets the keys back only when both have
    // let go.
    ++*_sceneKeys;
    std::weak_ptr<int> weak = _sceneKeys;
    return Subscription([weak] {
        if (auto count = weak.lock())
            --*count;
    });
}

void UiNavigation::SetFocus(Selectable* selectable) {
    // Unmark before marking: when the same widget is set again, it must end up marked.
    if (Selectable* old = _focused.Get())
        old->SetFocused(false);
    _focused = selectable;
    // A widget can hold the focus while it is hidden; it is marked only if the focus shows.
    if (selectable)
        selectable->SetFocused(_visible);
}

std::vector<Selectable*> UiNavigation::Candidates(const std::vector<Canvas*>& canvases,
                                                  std::size_t scopeStart) const {
    std::vector<Selectable*> out;
    // A scopeStart at or past the end gives an empty list.
    for (std::size_t i = scopeStart; i < canvases.size(); ++i)
        CollectSelectables(canvases[i]->GetGameObject(), 1.f, true, out);
    // Reading order: rows from the top, left to right in a row.
    std::vector<std::pair<Vec2, Selectable*>> placed;
    // Centres are worked out once per widget instead of in every comparison.
    placed.reserve(out.size());
    for (Selectable* s : out)
        placed.emplace_back(Centre(*s), s);
    // Rows are whole bands, since a plain "closer than" test would not be a consistent order: a
    // may be near b and b near c, but a not near c. Heights 700 and 690 both round to row -29 and
    // sort by x, while 650 gives -27 and comes later. Widgets at the same place keep their
    // hierarchy order.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        const float rowA = std::round(-a.first.y / RowBand),
                    rowB = std::round(-b.first.y / RowBand);
        if (rowA != rowB)
            return rowA < rowB;
        return a.first.x < b.first.x;
    });
    for (std::size_t i = 0; i < placed.size(); ++i)
        out[i] = placed[i].second;
    return out;
}

bool UiNavigation::IsCandidate(const Selectable& selectable, const std::vector<Canvas*>& canvases,
                               std::size_t scopeStart) {
    if (!TakesFocus(selectable))
        return false;
    // The path from the widget up to a canvas of the scope, then walked down as Candidates does.
    std::vector<const GameObject*> path;
    // scopeStart must not exceed the number of canvases, as it is added to the iterator below.
    for (const GameObject* o = &selectable.GetGameObject(); o; o = o->Parent()) {
        path.push_back(o);
        const bool scoped =
            std::any_of(canvases.begin() + static_cast<std::ptrdiff_t>(scopeStart), canvases.end(),
                        [o](const Canvas* c) { return &c->GetGameObject() == o; });
        if (!scoped)
            continue;
        // The path runs from the widget up, so it is walked backwards: groups have to be folded
        // from the canvas down, because one that ignores its parents discards what came before it.
        float alpha = 1.f;
        bool blocks = true;
        for (auto it = path.rbegin(); it != path.rend(); ++it)
            if (!Shown(**it, alpha, blocks))
                return false;
        return true;
    }
    // No canvas of the scope lies above the widget, for example when a window has opened over its
    // canvas.
    return false;
}

const std::vector<Selectable*>& UiNavigation::LazyCandidates::Get() {
    // A flag rather than a test for an empty list, so a scope without widgets is not walked again
    // at each call. The list is a snapshot and does not follow changes made later in the frame.
    if (!_collected) {
        _list = _owner.Candidates(_canvases, _scopeStart);
        _collected = true;
    }
    return _list;
}

void UiNavigation::FollowScope(const std::vector<Canvas*>& canvases, std::size_t scopeStart,
                               bool modal, LazyCandidates& candidates, bool pickFirst) {
    // modal implies that scopeStart is a valid index, as Update works it out. A null scope stands
    // for the scene.
    Canvas* scope = modal ? canvases[scopeStart] : nullptr;
    // _hadScope tells the very first frame, when there is nothing to remember, from the scene
    // scope, whose canvas is null too.
    const bool changed = !_hadScope || scope != _scope.Get() || modal != _scopeModal;
    if (changed && _hadScope) {
        // Remember where the focus was in the scope being left, to give it back on return.
        std::erase_if(_kept, [](const Kept& k) { return !k.Focus; });
        if (_focused)
            _kept.push_back({_scope, _focused});
    }
    _hadScope = true;
    _scope = scope;
    _scopeModal = modal;
    Selectable* focused = _focused.Get();
    // A focus that is still a candidate stays, even when the scope has changed around it.
    if (focused && IsCandidate(*focused, canvases, scopeStart))
        return;
    Selectable* next = nullptr;
    // Newest first, so a scope left several times gives back its latest focus. Say a window opens
    // while Play has the focus: Play is kept under the empty scope, and closing the window finds
    // it again. An entry whose canvas has since gone also reads as empty, so IsCandidate must
    // confirm that the widget lies in this scope.
    for (auto it = _kept.rbegin(); it != _kept.rend() && !next; ++it)
        if (it->Scope.Get() == scope && (it->Scope || !modal) && it->Focus &&
            IsCandidate(*it->Focus.Get(), canvases, scopeStart))
            next = it->Focus.Get();
    // The order of the tests matters: widgets are collected only when nothing kept fits and
    // pickFirst asks for one.
    if (!next && pickFirst && !candidates.Get().empty())
        next = candidates.Get().front();
    // next may be null here, which clears the focus.
    SetFocus(next);
}

void UiNavigation::Move(NavigationDirection direction, const std::vector<Selectable*>& candidates) {
    Selectable* from = _focused.Get();
    if (!from) {
        // With no focus there is nothing to move from, so any direction lands on the first widget.
        if (!candidates.empty())
            SetFocus(candidates.front());
        return;
    }
    // The widget is asked first, as a slider uses left and right itself; the focus then stays.
    if (from->OnNavigate(direction))
        return;
    const Vec2 origin = Centre(*from);
    const Box fromBox = BoxOf(*from);
    const Vec2 way = DirectionVector(direction);
    const bool vertical = way.x == 0.f;
    Selectable* best = nullptr;
    float bestScore = 0.f;
    for (Selectable* candidate : candidates) {
        if (candidate == from)
            continue;
        const Vec2 d = Centre(*candidate) - origin;
        const float along = d.x * way.x + d.y * way.y;
        // Only a centre more than one unit ahead counts, which leaves out widgets level with this
        // one or behind it.
        if (along <= 1.f)
            continue;
        // Off to the side counts by the gap between the two widgets, so that a wide row right
        // under a small button is "below" it; those in line win over nearer ones off the line.
        const Box box = BoxOf(*candidate);
        const float across = vertical ? Gap(fromBox.Min.x, fromBox.Max.x, box.Min.x, box.Max.x)
                                      : Gap(fromBox.Min.y, fromBox.Max.y, box.Min.y, box.Max.y);
        // Going down, a widget 100 ahead and in line scores 100, while one 60 ahead with a gap of
        // 30 to the side scores 60 + 2 * 30 = 120 and loses.
        const float score = along + 2.f * across;
        // On equal scores the one earlier in reading order stays.
        if (!best || score < bestScore) {
            best = candidate;
            bestScore = score;
        }
    }
    // With nothing that way the focus stays put; unlike Step, a direction does not wrap round.
    if (best)
        SetFocus(best);
}

void UiNavigation::Step(int by, const std::vector<Selectable*>& candidates) {
    if (candidates.empty())
        return;
    const auto it = std::find(candidates.begin(), candidates.end(), _focused.Get());
    const int n = static_cast<int>(candidates.size());
    // Without a focus in the list, Tab starts at the first widget and Shift+Tab at the last.
    // Adding n keeps the remainder from going negative: with 5 widgets, Shift+Tab on index 0 gives
    // (0 - 1 + 5) % 5 = 4.
    int index = it == candidates.end() ? (by > 0 ? 0 : n - 1)
                                       : (static_cast<int>(it - candidates.begin()) + by + n) % n;
    SetFocus(candidates[static_cast<std::size_t>(index)]);
}

bool UiNavigation::Back(const std::vector<Canvas*>& canvases, std::size_t scopeStart, bool modal) {
    if (modal) {
        // Top first: a canvas over the window (a store dialog) is asked before it.
        for (std::size_t i = canvases.size(); i-- > scopeStart;)
            if (Button* cancel = FindCancel(canvases[i]->GetGameObject())) {
                // The press may close the window, so the walk ends here and touches no canvas
                // after it.
                cancel->Press();
                return true;
            }
        return true;  // a window without a way out keeps the back action from what lies under it
    }
    auto claims = *_claims;  // a handler may claim or let go
    for (auto it = claims.rbegin(); it != claims.rend(); ++it) {
        // The copy may still hold a claim that an earlier handler has just let go, so each is
        // looked up in the live list before it is called. Claims made meanwhile wait for the next
        // back action.
        const bool present = std::any_of(_claims->begin(), _claims->end(),
                                         [&](const Claim& c) { return c.Id == it->Id; });
        if (present && (*it->Handler)())
            return true;
    }
    return false;
}

void UiNavigation::Update(Engine& engine, const Input& input, const std::vector<Canvas*>& canvases,
                          std::size_t scopeStart) {
    const bool modal = scopeStart < canvases.size() && canvases[scopeStart]->Modal;
    // A modal canvas overrides the scene's hold on the keys, so a window can be worked even while
    // the scene keeps them.
    const bool keysForUi = modal || *_sceneKeys == 0;

    Pressed pressed;
    if (keysForUi) {
        pressed.Direction = DownDirection(input);
        const int held = HeldDirection(input);
        // A new press acts at once and restarts the delay. _held takes what is down now, not what
        // was pressed, so a tap that began and ended between two frames does not repeat.
        if (pressed.Direction >= 0) {
            _held = held;
            _repeatIn = RepeatDelay;
        } else if (held != _held) {
            // Letting go comes through here as well: held is then -1, so no move follows.
            _held = held;
            _repeatIn = RepeatDelay;
            pressed.Direction = held;  // the stick has no "down": leaning it is the press
        } else if (held >= 0) {
            _repeatIn -= engine.GetTime().UnscaledDeltaTime;
            if (_repeatIn <= 0.f) {
                // Adding instead of assigning carries the overshoot over: at -0.02 the next wait
                // is 0.10 s, which keeps the average pace. A long frame still gives one move at
                // most.
                _repeatIn += RepeatInterval;
                pressed.Direction = held;
            }
        }
        if (input.GetKeyDown(Key::Tab))
            pressed.Step = input.GetKey(Key::LeftShift) || input.GetKey(Key::RightShift) ? -1 : 1;
        pressed.Submit = input.GetKeyDown(Key::Return) || input.GetKeyDown(Key::Space) ||
                         AnyPad(input, {GamepadButton::A});
    } else {
        // Forgets the direction, so one still held when the UI gets the keys back counts as a new
        // press.
        _held = -1;
    }
    pressed.Back = input.GetKeyDown(Key::Escape) || input.GetKeyDown(Key::AcBack) ||
                   AnyPad(input, {GamepadButton::B, GamepadButton::Back});

    const bool navigating = pressed.Direction >= 0 || pressed.Step != 0;
    LazyCandidates candidates(*this, canvases, scopeStart);
    // A focus lost with its window goes to the first widget, unless this frame's key places it.
    FollowScope(canvases, scopeStart, modal, candidates, _visible && !navigating);
    // A direction or Tab shows the focus and moves it in the same frame, whereas the first submit
    // only shows it.
    if (navigating && !_visible) {
        _visible = true;
        if (Selectable* focused = _focused.Get())
            focused->SetFocused(true);
    }
    if (pressed.Direction >= 0)
        Move(static_cast<NavigationDirection>(pressed.Direction), candidates.Get());
    else if (pressed.Step != 0)
        Step(pressed.Step, candidates.Get());
    if (pressed.Submit) {
        // The first press of a mouse user shows where the focus is rather than pressing blind.
        if (!_visible) {
            _visible = true;
            if (!_focused && !candidates.Get().empty())
                SetFocus(candidates.Get().front());
        } else if (Selectable* focused = _focused.Get()) {
            // _focused is read after the move, so a direction and Enter in one frame press the
            // widget just reached.
            focused->OnSubmit();
        }
    }
    if (pressed.Back)
        Back(canvases, scopeStart, modal);
    // Read again, since a submit or back handler may have changed the focus. Marking it every
    // frame is also what takes the mark off after PointerUsed, which only clears _visible.
    if (Selectable* focused = _focused.Get())
        focused->SetFocused(_visible);
}

void UiNavigation::DrawFocus(IRenderer& renderer, const ScreenMapping& mapping) const {
    const Selectable* focused = _focused.Get();
    // The widget may have been switched off since Update chose it, so this is tested again before
    // drawing.
    if (!_visible || !focused || !focused->IsActiveAndEnabled())
        return;
    const auto* rect = dynamic_cast<const RectTransform*>(&focused->GetTransform());
    if (!rect)
        return;
    Vec3 corners[4];
    rect->WorldCorners(corners);
    // Starts inside out, so the first corner replaces both ends.
    Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
    for (const Vec3& c : corners) {
        // Bounds are taken after the mapping, so they hold even if it flips an axis.
        const Vec2 p = mapping.ToOutput(c.XY());
        min = {std::min(min.x, p.x), std::min(min.y, p.y)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y)};
    }
    // Scaled with the canvas: at a scale of 1.5 the frame is 4.5 wide and starts 6 outside the
    // widget.
    const float margin = FocusMargin * mapping.Scale, width = FocusWidth * mapping.Scale;
    min = {min.x - margin, min.y - margin};
    max = {max.x + margin, max.y + margin};
    // Four bars inside the widened bounds. They overlap at the corners, which does not show
    // because the colour is opaque.
    renderer.FillRect(min, {max.x, min.y + width}, FocusColour);
    renderer.FillRect({min.x, max.y - width}, max, FocusColour);
    renderer.FillRect(min, {min.x + width, max.y}, FocusColour);
    renderer.FillRect({max.x - width, min.y}, max, FocusColour);
}

}  // namespace Platform
