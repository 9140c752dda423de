#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/input/InputEvent.h"
#include "platform/render/IRenderLayer.h"
#include "platform/render/IRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiNavigation.h"

namespace Platform {

class Canvas;
class Input;
class CanvasGroup;
class GameObject;
class GridLayoutGroup;
class Selectable;
class VerticalLayoutGroup;

/// Runs the UI: at the start of each frame it lays out vertical and grid groups and turns the
/// frame's pointer events (from the InputSystem, which must be added before it) into down, up,
/// click and drag calls on the elements hit; as a render layer it draws the canvases over the
/// world.
///
/// A press goes to the top-most element under the pointer that receives hits (later canvas
/// order, then later in draw order), then up the hierarchy to the first object with a receiver:
/// down and drag receivers get the press's moves, the down receiver gets the up wherever it
/// happens, and a click receiver gets a click when the up lands on itself again. An element that
/// receives hits but has no receiver above it swallows the press (a dimming layer). A modal
/// canvas (a window) takes every press on the screen while it is the top-most modal one: the
/// raycast never goes below it. Keys and gamepads drive the UiNavigation, and the element under
/// the mouse is shown hovered.
class UiSystem final : public EngineSystem, public IRenderLayer {
public:
    void BeginFrame(Engine& engine) override;
    void DrawLayer(Engine& engine, IRenderer& renderer, const ScreenMapping& mapping) override;

    /// Handles one pointer event now (the frame loop does this for every input event).
    void Dispatch(Engine& engine, const PointerEvent& event);
    /// The object of the top-most element that receives hits at a screen point, or nullptr.
    GameObject* Raycast(Engine& engine, Vec2 screenPoint);
    /// The keyboard and gamepad navigation of every screen.
    UiNavigation& Navigation() { return _navigation; }
    /// The drawn canvases, bottom first.
    std::vector<Canvas*> SortedCanvases(Engine& engine);
    /// The index in `canvases` of the top-most modal canvas, or 0 when none is modal: the
    /// canvases from there up take presses and the keyboard's focus.
    static std::size_t ScopeStart(const std::vector<Canvas*>& canvases);
    /// Applies every vertical and grid layout group now.
    void Layout(Engine& engine);

    /// UI elements drawn in the last frame.
    int DrawnElements() const { return _drawn; }
    /// Frames in which the canvases looked as in the frame before, so the renderer made the
    /// calls of that frame again instead of the elements being placed and drawn.
    int FramesRepeated() const { return _repeated; }

    static UiSystem* Of(const Engine& engine) { return engine.GetSystem<UiSystem>(); }

private:
    struct Element {
        Graphic* Target;
        float Alpha;
        bool Blocks;
    };
    struct Press {
        Ref<GameObject> Hit;
        Ref<GameObject> DownReceiver;
        Ref<GameObject> ClickReceiver;
        Ref<GameObject> DragReceiver;
        Vec2 PressPosition;
        Vec2 LastPosition;
    };

    struct LayoutGroup {
        VerticalLayoutGroup* Vertical;
        GridLayoutGroup* Grid;
    };
    // Canvases in tree order and the layout groups under them, walked again only when the
    // trees changed: the walk's casts were most of an idle menu's frame.
    // A canvas's graphics in draw order, each with the enabled canvas groups above it (top
    // down, a range of Groups), whose fields are read when drawn.
    struct CanvasElements {
        struct Entry {
            Graphic* Target;
            std::uint32_t GroupsBegin;
            std::uint32_t GroupsEnd;
            // As last drawn.
            GraphicLook Look{};
            float Alpha = -1.f;
        };
        std::vector<Entry> Entries;
        std::vector<const CanvasGroup*> Groups;
    };
    struct Walked {
        std::uint64_t Revision = 0;
        bool Valid = false;
        std::vector<Canvas*> Canvases;
        std::vector<LayoutGroup> Layouts;
        std::unordered_map<const Canvas*, CanvasElements> Elements;
    };
    Walked& Walk(Engine& engine);
    CanvasElements& ElementsOf(Engine& engine, Canvas& canvas);
    // Of the canvas groups above the entry.
    static float AlphaOf(const CanvasElements& elements, const CanvasElements::Entry& entry,
                         bool* blocks = nullptr);

    // What the last drawing of the canvases depended on beyond their graphics' looks.
    struct DrawnState {
        std::uint64_t Structure = 0;
        std::uint64_t Poses = 0;
        int OutputWidth = 0;
        int OutputHeight = 0;
        bool FocusVisible = false;
        const Selectable* Focused = nullptr;
        bool operator==(const DrawnState&) const = default;
    };
    struct LastDrawing {
        bool Valid = false;
        DrawnState State;
        std::vector<Canvas*> Canvases;
        DrawMark Begin;
        DrawMark End;
    };
    // Whether every graphic would draw as it did in the frame before.
    bool LooksKept(Engine& engine, const std::vector<Canvas*>& canvases);

    void UpdateHover(Engine& engine, const Input& input);
    void CollectElements(Engine& engine, Canvas& canvas, std::vector<Element>& out);

    std::map<int, Press> _presses;
    UiNavigation _navigation;
    Ref<GameObject> _hovered;
    Vec2 _lastMouse;
    bool _mouseSeen = false;
    std::vector<Element> _elements;  // reused
    Walked _walked;
    LastDrawing _last;
    int _drawn = 0;
    int _repeated = 0;
};

}  // namespace Platform
