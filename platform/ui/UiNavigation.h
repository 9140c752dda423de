#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <cstdint>

#include "base/Subscription.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/Screen.h"

namespace Platform {

class Canvas;
class Engine;
class IRenderer;
class Input;
class Selectable;

enum class NavigationDirection { Up, Down, Left, Right };

/// Keyboard and gamepad control of every screen, run by the UiSystem (so every screen has it
/// without code of its own):
/// - arrows, a pad's d-pad and left stick move a visible focus to the nearest widget that way;
///   Tab and Shift+Tab go through them in reading order; a held direction repeats;
/// - Enter, Space and a pad's A press the focused widget; a focused slider takes left and right;
/// - Escape, a pad's B or Back, and the phone's back key are the back action.
///
/// Only the widgets of the navigation scope take part: the canvases from the top down to the
/// top-most modal canvas (a window), or every canvas when none is modal. Back, while a modal
/// canvas is open, presses the scope's cancel button (Button::IsCancel) and goes no further, even
/// when there is none (a waiting popup cannot be escaped); with no modal canvas it goes to the
/// claims of ClaimBack, newest first. The focus shows once a key or pad button was used and hides
/// again at the next pointer press. Main thread only.
class UiNavigation {
public:
    /// Seconds a held direction waits before it repeats, and between repeats (real time).
    static constexpr float RepeatDelay = 0.4f;
    static constexpr float RepeatInterval = 0.12f;
    /// How far the left stick must lean to count as a direction.
    static constexpr float StickThreshold = 0.5f;

    /// One frame: reads this frame's keys and pads. `canvases` are the drawn canvases, bottom
    /// first; `scopeStart` the index of the first one in the scope.
    void Update(Engine& engine, const Input& input, const std::vector<Canvas*>& canvases,
                std::size_t scopeStart);

    /// Takes the back action while no modal canvas is open. The handler answers whether it took
    /// it; one that answers false lets older claims have it. Keep the Subscription while claiming.
    Subscription ClaimBack(std::function<bool()> handler);
    /// While held, directions and presses by key act only inside modal canvases: the scene under
    /// them uses those keys itself (a match drives with them). Back is not affected.
    Subscription KeepKeysForScene();

    /// The widget with the focus, or nullptr.
    Selectable* Focused() const { return _focused.Get(); }
    /// Whether the focus is drawn: a key or pad button was used since the last pointer press.
    bool FocusVisible() const { return _visible && _focused; }
    void SetFocus(Selectable* selectable);
    /// The mouse or a finger pressed: the focus hides until the next key.
    void PointerUsed() { _visible = false; }

    /// The widgets of the scope that can take the focus, in reading order.
    std::vector<Selectable*> Candidates(const std::vector<Canvas*>& canvases,
                                        std::size_t scopeStart) const;
    /// Whether the widget is one of Candidates, found without collecting them all.
    static bool IsCandidate(const Selectable& selectable, const std::vector<Canvas*>& canvases,
                            std::size_t scopeStart);

    /// Draws the focus frame, when visible.
    void DrawFocus(IRenderer& renderer, const ScreenMapping& mapping) const;

private:
    void Move(NavigationDirection direction, const std::vector<Selectable*>& candidates);
    void Step(int by, const std::vector<Selectable*>& candidates);
    bool Back(const std::vector<Canvas*>& canvases, std::size_t scopeStart, bool modal);
    // Collected at most once a frame, and only when a key needs them: an idle screen walks none.
    class LazyCandidates {
    public:
        LazyCandidates(const UiNavigation& owner, const std::vector<Canvas*>& canvases,
                       std::size_t scopeStart)
            : _owner(owner), _canvases(canvases), _scopeStart(scopeStart) {}
        const std::vector<Selectable*>& Get();

    private:
        const UiNavigation& _owner;
        const std::vector<Canvas*>& _canvases;
        std::size_t _scopeStart;
        bool _collected = false;
        std::vector<Selectable*> _list;
    };
    void FollowScope(const std::vector<Canvas*>& canvases, std::size_t scopeStart, bool modal,
                     LazyCandidates& candidates, bool pickFirst);

    Ref<Selectable> _focused;
    bool _visible = false;
    // The focus each modal canvas had when a window opened over it, to give back on close.
    struct Kept {
        Ref<Canvas> Scope;  // empty: the scene (no modal canvas)
        Ref<Selectable> Focus;
    };
    std::vector<Kept> _kept;
    Ref<Canvas> _scope;
    bool _scopeModal = false;
    bool _hadScope = false;

    // A held direction: which, and the real time until it repeats.
    int _held = -1;
    float _repeatIn = 0.f;

    struct Claim {
        std::uint64_t Id;
        std::shared_ptr<std::function<bool()>> Handler;
    };
    std::shared_ptr<std::vector<Claim>> _claims = std::make_shared<std::vector<Claim>>();
    std::uint64_t _nextClaim = 0;
    std::shared_ptr<int> _sceneKeys = std::make_shared<int>(0);
};

}  // namespace Platform
